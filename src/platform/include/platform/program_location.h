#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace kolm::platform {

// The folder of the running program file; empty when the system cannot tell.
std::filesystem::path RunningProgramFolder();

// The installation folder, where the program's data files live: the folder after "--home" among
// the program's arguments, else `homeVariable` (the value of KOLM_HOME), else `programFolder`.
// Empty values count as not given. Paths are returned as given, relative ones included.
std::filesystem::path ChooseInstallationFolder(std::span<const std::string> arguments,
                                               std::string_view homeVariable,
                                               const std::filesystem::path& programFolder);

// ChooseInstallationFolder with this process's KOLM_HOME and program folder; a relative folder is
// made absolute against the current folder, so that it keeps its meaning for the whole run.
std::filesystem::path FindInstallationFolder(std::span<const std::string> arguments);

}  // namespace kolm::platform
