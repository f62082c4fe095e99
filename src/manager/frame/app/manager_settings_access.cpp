/*
 * Reads and writes the few shared-settings values that the application object needs, all in the
 * one settings file derived from the installation folder. Play device names are trimmed both when
 * read and when written.
 */
#include "manager_settings_access.h"

#include "shared/settings_keys.h"
#include "shared/settings_path.h"

namespace kolm::manager {

namespace ini = shared::ini;

namespace {
// Strips only spaces and tabs at both ends; an all-blank text gives an empty string, e.g. "
// Speakers\t" gives "Speakers".
std::string Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}
}  // namespace

ProfileSettingsAccess::ProfileSettingsAccess(const std::filesystem::path& installFolder)
    : file_(shared::SettingsFilePath(installFolder)) {}

std::string ProfileSettingsAccess::productName() {
    std::string name = files_.readText(file_, ini::section::kCustomer, ini::key::kProduct, "");
    return name.empty() ? std::string(kDefaultProductName) : name;
}

std::string ProfileSettingsAccess::playDevice() {
    return Trimmed(files_.readText(file_, ini::section::kVm, ini::key::kPlayDev, ""));
}

bool ProfileSettingsAccess::setPlayDevice(std::string_view name) {
    return files_.writeText(file_, ini::section::kVm, ini::key::kPlayDev, Trimmed(name));
}

int ProfileSettingsAccess::hasVoicemail() {
    return files_.readInt(file_, ini::section::kVm, ini::key::kHasVoicemail, 0);
}

}  // namespace kolm::manager
