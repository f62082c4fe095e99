#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace kolm::manager {

class ProfileStore;

// The call-out rings the user chooses from: the rings shipped in the ring folder that
// DefaultRing.ini names, in its order, then the rings the user added (copied into the folder's
// "temp" subfolder), each with its size in kilobytes rounded up.
struct RingToneList {
    QStringList names;
    std::vector<std::int64_t> sizesKB;
    int defaultCount = 0;

    int size() const { return static_cast<int>(names.size()); }
    bool isAdded(int index) const { return index >= defaultCount; }
    void append(const QString& name, std::int64_t sizeKB);
    void remove(int index);
};

// The ring folder's subfolder that holds the rings the user added.
inline constexpr const char* kAddedRingFolder = "temp";

// <install>/Tone/Call out
std::filesystem::path RingFolder(const std::filesystem::path& installFolder);
// The file of ring `index`: a shipped ring in the ring folder, an added one in its "temp" folder.
std::filesystem::path RingToneFile(const std::filesystem::path& ringFolder, const RingToneList& list, int index);

struct LoadedRingTones {
    RingToneList list;
    int selected = 0;
};

// Lists the shipped rings (writing their number back as CALLOUT/DEFAULTCOUNT), appends the added
// ones and finds the chosen one (0 when none is stored or it is no longer listed). Added names
// that are no plain file name of the temp folder are left out: KolmAVOP.ini is a file anyone can
// edit, and such a name would point out of the ring folder.
LoadedRingTones LoadRingTones(ProfileStore& store, const std::filesystem::path& ringFolder);

// Stores the list and the choice (a choice outside the list counts as the first ring) and gives
// the middleware the chosen file's full path in RINGTONE/DIALING, or a single blank when that file
// is missing, so that it falls back to its own ring.
void SaveRingTones(ProfileStore& store, const std::filesystem::path& ringFolder, const RingToneList& list,
                   int selected);

}  // namespace kolm::manager
