#pragma once

#include <filesystem>

namespace kolm::shared {

// <installFolder>/KolmSkype.ini as the manager uses it: the path only, nothing is created.
std::filesystem::path SettingsFilePath(const std::filesystem::path& installFolder);

// The middleware's path of KolmSkype.ini, computed before each access. When the file is missing
// and the template _KolmSetup.dll is there, the template is copied first, all at once and without
// overwriting (two programs starting together produce one whole copy). The file is then made
// owner-only (0600), the Linux stand-in for the desktop's "hidden": it holds a password.
std::filesystem::path GetSettingsPath(const std::filesystem::path& installFolder);

}  // namespace kolm::shared
