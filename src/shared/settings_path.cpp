/*
 * Finds the settings file in an install folder, first creating it from the template beside it when
 * it is absent.
 */
#include "shared/settings_path.h"

#include "file_io.h"
#include "shared/profile_files.h"
#include "shared/settings_keys.h"

namespace kolm::shared {

std::filesystem::path SettingsFilePath(const std::filesystem::path& installFolder) {
    return installFolder / ini::file::kSettings;
}

std::filesystem::path GetSettingsPath(const std::filesystem::path& installFolder) {
    const std::filesystem::path settings = SettingsFilePath(installFolder);
    // Only an absent file is created; any other status leaves what is there.
    if (file_io::StatFile(settings).status == file_io::FileStatus::kAbsent) {
        const file_io::ReadResult factoryCopy =
            file_io::ReadWholeFile(installFolder / ini::file::kSettingsTemplate, kMaxSettingsFileBytes);
        if (factoryCopy.status == file_io::FileStatus::kPresent) {
            // Losing the race to another program is fine: its copy is the same template.
            file_io::CreateFileAtomically(settings, factoryCopy.bytes);
        }
    }
    // Applied whether or not a copy was made, and the path is returned even if no file exists.
    file_io::MakeOwnerOnly(settings);
    return settings;
}

}  // namespace kolm::shared
