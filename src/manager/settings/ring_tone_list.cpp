/*
 * Builds and stores the call-out ring list. Load appends the shipped WAV files in the order the
 * store gives, records their number as defaultCount, then appends the added names the store keeps
 * and finds the stored choice. That boundary decides isAdded() and so the folder RingToneFile()
 * resolves to. Save writes back the names past the stored boundary, the chosen name and whether it
 * was added, and then the chosen file's full path.
 */
#include "ring_tone_list.h"

#include <algorithm>
#include <system_error>

#include "data/profile_store.h"
#include "pages/plain_file.h"
#include "settings/file_utility.h"

namespace kolm::manager {

namespace fs = std::filesystem;

namespace {
constexpr const char* kToneFolder = "Tone";
constexpr const char* kCallOutFolder = "Call out";
constexpr const char* kMissingRingPath = " ";

QString PathText(const fs::path& path) { return QString::fromStdString(path.string()); }
fs::path ToPath(const QString& text) { return fs::path(text.toStdString()); }

// The index of `name` among rings [first, last) of the list, compared ignoring case.
int FindRing(const RingToneList& list, const QString& name, int first, int last) {
    for (int i = first; i < last; ++i) {
        if (list.names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}
}  // namespace

// names and sizesKB grow and shrink together here and in remove(), so an index is valid for both.
void RingToneList::append(const QString& name, std::int64_t sizeKB) {
    names.push_back(name);
    sizesKB.push_back(sizeKB);
}

// An index outside the list is ignored.
void RingToneList::remove(int index) {
    if (index < 0 || index >= size()) return;
    names.removeAt(index);
    sizesKB.erase(sizesKB.begin() + index);
}

fs::path RingFolder(const fs::path& installFolder) { return installFolder / kToneFolder / kCallOutFolder; }

// With defaultCount 2, index 3 resolves to <ring>/temp/<name> and index 1 to <ring>/<name>; an
// index outside the list gives an empty path.
fs::path RingToneFile(const fs::path& ringFolder, const RingToneList& list, int index) {
    if (index < 0 || index >= list.size()) return {};
    const fs::path name = ToPath(list.names[index]);
    return list.isAdded(index) ? ringFolder / kAddedRingFolder / name : ringFolder / name;
}

LoadedRingTones LoadRingTones(ProfileStore& store, const fs::path& ringFolder) {
    LoadedRingTones loaded;
    RingToneList& list = loaded.list;
    const CFileUtility::Listing shipped = CFileUtility::ListFilesWithSize(ringFolder, QStringLiteral(".WAV"), true);
    // The store returns indexes into the shipped listing, and only the files it names are
    // appended, in its order.
    for (const int index : store.OrderRingTones(PathText(ringFolder), shipped.names)) {
        list.append(shipped.names[index], shipped.sizesKB[static_cast<std::size_t>(index)]);
    }
    // defaultCount is set before any added ring is appended, so it counts only the shipped rings.
    list.defaultCount = list.size();
    store.SetRingToneDefaultCount(list.defaultCount);

    const RingToneListSetting stored = store.GetRingToneList();
    for (const QString& name : stored.addedFiles) {
        if (!IsPlainFileName(name)) continue;
        // The size of an added ring is measured again from the temp folder on every load.
        list.append(name, CFileUtility::FileSizeKB(ringFolder / kAddedRingFolder / ToPath(name)));
    }
    if (stored.chosenFile) {
        // The choice is only looked for among the rings of its own kind, so an added ring with the
        // same name as a shipped one still resolves to the added one.
        const int found = stored.chosenIsAdded ? FindRing(list, *stored.chosenFile, list.defaultCount, list.size())
                                               : FindRing(list, *stored.chosenFile, 0, list.defaultCount);
        loaded.selected = std::max(found, 0);
    }
    return loaded;
}

void SaveRingTones(ProfileStore& store, const fs::path& ringFolder, const RingToneList& list, int selected) {
    // An empty list also ends up at 0, and is caught by the size checks below.
    if (selected < 0 || selected >= list.size()) selected = 0;
    // The shipped rings' number as the file holds it now: the list was built from it.
    const int defaultCount = std::clamp(store.GetRingToneList().defaultCount, 0, list.size());
    const QStringList added = list.names.mid(defaultCount);
    const QString chosen = list.size() > 0 ? list.names[selected] : QString();
    store.SetRingToneList(added, chosen, selected >= defaultCount && list.size() > 0);

    // The copy carries the stored boundary, so RingToneFile() picks the same folder the stored
    // choice flag implies.
    RingToneList stored = list;
    stored.defaultCount = defaultCount;
    const fs::path file = RingToneFile(ringFolder, stored, selected);
    std::error_code error;
    // The error_code form gives false instead of throwing, which leads to the blank path.
    const bool exists = !file.empty() && fs::is_regular_file(file, error);
    store.SetRingTone(1, exists ? PathText(file) : QString::fromLatin1(kMissingRingPath));
}

}  // namespace kolm::manager
