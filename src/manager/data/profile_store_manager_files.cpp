// The files that belong to the manager alone: its own KolmAVOP.ini and the installed country and
// ring-tone lists.
#include <algorithm>
#include <system_error>

#include "data/profile_store.h"
#include "data/profile_text.h"
#include "shared/setting_values.h"
#include "shared/settings_keys.h"

namespace kolm::manager {

namespace ini = shared::ini;

namespace {

// Serves two paths: under the program folder it names the default stored reserve folder, and under
// kWorkingFolderName it names the working copy.
constexpr std::string_view kReserveFolderName = "Voice Reserve";
constexpr std::string_view kWorkingFolderName = "temp";
// Reserve folder sections are numbered from 1, as FindReserveFolder scans them, and a first setup
// writes both the folder count and the current folder as this number.
constexpr int kFirstReserveFolder = 1;

}  // namespace

// With no manager file known, every lookup reports the key as absent, so callers fall back exactly
// as they do for a missing key.
std::optional<std::string> ProfileStore::findManagerData(std::string_view section, std::string_view key) {
    if (managerFile_.empty()) {
        return std::nullopt;
    }
    return files_.find(managerFile_, section, key);
}

int ProfileStore::readManagerInt(std::string_view section, std::string_view key, int fallback) {
    if (managerFile_.empty()) {
        return fallback;
    }
    return files_.readInt(managerFile_, section, key, fallback);
}

// Fails at once without a manager file; otherwise the changes go to the file in one apply, and
// that outcome, with file and changes, is handed to checked, whose answer is returned.
bool ProfileStore::applyToManagerData(const std::vector<shared::IniChange>& changes) {
    return !managerFile_.empty() && checked(managerFile_, changes, files_.apply(managerFile_, changes));
}

// ---- installed data ------------------------------------------------------------------------------

std::vector<Country> ProfileStore::GetCountries() {
    std::vector<Country> countries;
    if (programFolder_.empty()) {
        return countries;
    }
    // Sections run per letter A to Z and, within a letter, by number from 1; the first missing or
    // empty name ends that letter, so with A1, A2 and A4 present, A4 is never read.
    const std::filesystem::path file = programFolder_ / ini::file::kCountryCodes;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        for (int n = 1; n <= kMaxListEntries; ++n) {
            const std::string section = ini::CountrySection(letter, n);
            const auto name = files_.find(file, section, ini::key::kName);
            if (!name || name->empty()) {
                break;
            }
            countries.push_back(Country{FromProfileText(*name),
                                        FromProfileText(files_.readText(file, section, ini::key::kDesc, "")),
                                        FromProfileText(files_.readText(file, section, ini::key::kCode, ""))});
        }
    }
    return countries;
}

std::vector<int> ProfileStore::OrderRingTones(const QString& ringFolder, const QStringList& files) {
    std::vector<int> order;
    if (ringFolder.isEmpty() || files.isEmpty()) {
        return order;
    }
    // The file is read once: a COUNT in the tens of thousands must not mean as many file checks.
    const shared::IniDocument& list = files_.document(ToPath(ringFolder) / ini::file::kDefaultRingOrder);
    // The stored count is capped at kMaxListEntries; a missing count gives 0 and so an empty
    // order.
    const int count = std::min(list.readInt(ini::section::kRingDialing, ini::key::kCount, 0), kMaxListEntries);
    // One flag per given file, so each file index enters the order at most once even if the list
    // names it twice; the loop also stops early once every file is placed.
    std::vector<bool> taken(static_cast<std::size_t>(files.size()), false);
    for (int i = 0; i < count && order.size() < taken.size(); ++i) {
        const auto ring = list.find(ini::section::kRingDialing, ini::IndexedName(ini::key::kRingPrefix, i));
        // A gap in the numbering is skipped, unlike the country list, where a gap ends the scan.
        if (!ring) {
            continue;
        }
        // The entry is cut to kMaxProfileText bytes as a buffer-limited profile read would cut it;
        // FromProfileText then drops a multi-byte character the cut split.
        const QString name = FromProfileText(std::string(ring->substr(0, shared::kMaxProfileText)));
        for (qsizetype f = 0; f < files.size(); ++f) {
            const auto index = static_cast<std::size_t>(f);
            // Names match without regard to case and the first free file wins: for files b.wav and
            // A.wav with entries a.wav then B.WAV, the order is 1, 0; files the list never names
            // are left out.
            if (!taken[index] && files[f].compare(name, Qt::CaseInsensitive) == 0) {
                taken[index] = true;
                order.push_back(static_cast<int>(f));
                break;
            }
        }
    }
    return order;
}

// ---- KolmAVOP.ini ---------------------------------------------------------------------------------

RingToneListSetting ProfileStore::GetRingToneList() {
    RingToneListSetting list;
    list.defaultCount = readManagerInt(ini::section::kCallOut, ini::key::kDefaultCount, 1);
    const int added = readManagerInt(ini::section::kCallOut, ini::key::kCountAdd, 0);
    // At most kMaxListEntries names are read; a missing name yields an empty entry so each
    // position stays matched to its index.
    for (int i = 0; i < std::min(added, kMaxListEntries); ++i) {
        const auto name = findManagerData(ini::section::kCallOut, ini::IndexedName(ini::key::kAddFilePrefix, i));
        list.addedFiles.push_back(FromProfileText(name.value_or("")));
    }
    if (const auto chosen = findManagerData(ini::section::kCallOut, ini::key::kItemXs)) {
        list.chosenFile = FromProfileText(*chosen);
    }
    list.chosenIsAdded = readManagerInt(ini::section::kCallOut, ini::key::kIsAdded, 0) != 0;
    return list;
}

bool ProfileStore::SetRingToneDefaultCount(int defaultCount) {
    return applyToManagerData(
        {shared::IniChange::write(ini::section::kCallOut, ini::key::kDefaultCount, std::to_string(defaultCount))});
}

bool ProfileStore::SetRingToneList(const QStringList& addedFiles, const QString& chosenFile, bool chosenIsAdded) {
    std::vector<shared::IniChange> changes;
    changes.reserve(static_cast<std::size_t>(addedFiles.size()) + 3);
    for (qsizetype i = 0; i < addedFiles.size(); ++i) {
        changes.push_back(shared::IniChange::write(ini::section::kCallOut,
                                                   ini::IndexedName(ini::key::kAddFilePrefix, static_cast<int>(i)),
                                                   ToProfileText(addedFiles[i])));
    }
    changes.push_back(
        shared::IniChange::write(ini::section::kCallOut, ini::key::kCountAdd, std::to_string(addedFiles.size())));
    changes.push_back(shared::IniChange::write(ini::section::kCallOut, ini::key::kItemXs, ToProfileText(chosenFile)));
    changes.push_back(
        shared::IniChange::write(ini::section::kCallOut, ini::key::kIsAdded, shared::FlagText(chosenIsAdded)));
    // All writes go in one apply, so names, count and choice are saved together; names at indices
    // from the new count upward stay in the file, but GetRingToneList stops at the count and never
    // reads them.
    return applyToManagerData(changes);
}

std::vector<int> ProfileStore::ReadFlags(const QStringList& names) {
    std::vector<int> flags;
    flags.reserve(static_cast<std::size_t>(names.size()));
    for (const QString& name : names) {
        // One value per name, in the names' order, 0 where that user's read key is absent.
        flags.push_back(
            readManagerInt(ini::section::kAnsweringMachine, ini::UserKey(ToProfileText(name), ini::word::kRead), 0));
    }
    return flags;
}

bool ProfileStore::SetReadFlag(const QString& name, int value) {
    return applyToManagerData({shared::IniChange::write(
        ini::section::kAnsweringMachine, ini::UserKey(ToProfileText(name), ini::word::kRead), std::to_string(value))});
}

QString ProfileStore::VoiceReserveFolder() {
    if (managerFile_.empty()) {
        return {};
    }
    // The folder is worked out once and cached; later calls only recreate the working folder.
    if (reserveFolder_.isEmpty()) {
        // The current folder number defaults to the first; its section's folder name, when present
        // and not empty, is taken as it stands.
        const int current = readManagerInt(ini::section::kVoiceReserve, ini::key::kCurrentFolder, kFirstReserveFolder);
        const auto stored = findManagerData(ini::ReserveFolderSection(current), ini::key::kFolderName);
        if (stored && !stored->empty()) {
            reserveFolder_ = FromProfileText(*stored);
        } else {
            const std::filesystem::path folder = programFolder_ / kReserveFolderName;
            // With no usable name, a single reserve folder under the program folder is registered
            // as both count and current folder; the path is cached and returned whatever the write
            // returns.
            applyToManagerData({
                shared::IniChange::write(ini::section::kVoiceReserve, ini::key::kCountFolder,
                                         std::to_string(kFirstReserveFolder)),
                shared::IniChange::write(ini::section::kVoiceReserve, ini::key::kCurrentFolder,
                                         std::to_string(kFirstReserveFolder)),
                shared::IniChange::write(ini::ReserveFolderSection(kFirstReserveFolder), ini::key::kFolderName,
                                         folder.native()),
            });
            reserveFolder_ = FromPath(folder);
        }
    }
    std::error_code ignored;  // a folder that cannot be made shows up when a copy into it fails
    // Runs on every call and makes the working folder under temp, not the returned reserve folder.
    std::filesystem::create_directories(ToPath(WorkingReserveFolder()), ignored);
    return reserveFolder_;
}

QString ProfileStore::WorkingReserveFolder() const {
    if (programFolder_.empty()) {
        return {};
    }
    return FromPath(programFolder_ / kWorkingFolderName / kReserveFolderName);
}

std::optional<int> ProfileStore::FindReserveFolder(const QString& folder) {
    const std::string wanted = ToProfileText(folder);
    const int count = readManagerInt(ini::section::kVoiceReserve, ini::key::kCountFolder, 0);
    for (int n = 1; n <= std::min(count, kMaxListEntries); ++n) {
        // Stored names are compared byte for byte with the UTF-8 of the given folder, and an
        // absent name compares unequal; with a count of 3 and the folder stored as number 2, the
        // answer is 2.
        if (findManagerData(ini::ReserveFolderSection(n), ini::key::kFolderName) == wanted) {
            return n;
        }
    }
    return std::nullopt;
}

ReservedMessageInfo ProfileStore::GetReservedMessage(const QString& folder, const QString& name) {
    const auto number = FindReserveFolder(folder);
    if (!number) {
        // An unregistered folder gives an empty time and account rather than an error.
        return {};
    }
    const std::string section = ini::ReserveFolderSection(*number);
    const std::string message = ToProfileText(name);
    return ReservedMessageInfo{
        FromProfileText(findManagerData(section, ini::UserKey(message, ini::word::kTime)).value_or("")),
        FromProfileText(findManagerData(section, ini::UserKey(message, ini::word::kAccount)).value_or(""))};
}

bool ProfileStore::SetReservedMessage(const QString& folder, const QString& name, const ReservedMessageInfo& info) {
    const auto number = FindReserveFolder(folder);
    if (!number) {
        return false;
    }
    const std::string section = ini::ReserveFolderSection(*number);
    const std::string message = ToProfileText(name);
    // Time and account of the message are written together under the folder's numbered section; an
    // unregistered folder writes nothing.
    return applyToManagerData({
        shared::IniChange::write(section, ini::UserKey(message, ini::word::kTime), ToProfileText(info.time)),
        shared::IniChange::write(section, ini::UserKey(message, ini::word::kAccount), ToProfileText(info.account)),
    });
}

}  // namespace kolm::manager
