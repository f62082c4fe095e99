#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linux_system_services.h"

namespace kolm::platform::linux_backend {

// Autostart entries of the XDG desktops: "<name>.desktop" files in "$XDG_CONFIG_HOME/autostart"
// ("~/.config/autostart" when XDG_CONFIG_HOME is not set or not an absolute path), which the
// desktop starts at login.

// The autostart folder, or nothing when neither XDG_CONFIG_HOME nor HOME gives an absolute path.
std::optional<std::filesystem::path> AutostartFolder(const EnvironmentLookup& lookup);

// The Exec value that starts `program` with `arguments`: each argument that holds a reserved
// character (blank, quote, '\', '$', ...) or is empty is put in double quotes with '"', '`', '$' and
// '\' escaped; '%' is doubled; then, as for every string value, each '\' is written as "\\".
// Nothing for what IsAutostartCommand refuses.
std::optional<std::string> DesktopEntryExec(const std::filesystem::path& program,
                                            const std::vector<std::string>& arguments);

// The whole entry file.
std::optional<std::string> AutostartEntryText(std::string_view name, const std::filesystem::path& program,
                                              const std::vector<std::string>& arguments);

// Writes the entry (a complete file replaces the old one at once), creating the folder as needed.
bool WriteAutostartEntry(const std::filesystem::path& folder, std::string_view name,
                         const std::filesystem::path& program, const std::vector<std::string>& arguments);
// Removes it; true also when there was none.
bool RemoveAutostartEntry(const std::filesystem::path& folder, std::string_view name);
// True when the entry exists and says neither "Hidden=true" nor "X-GNOME-Autostart-enabled=false"
// (how desktops mark an entry the user switched off).
bool AutostartEntryEnabled(const std::filesystem::path& folder, std::string_view name);

}  // namespace kolm::platform::linux_backend
