/*
 * Decides which folder the installation lives in. A `--home` argument comes first, then the
 * `KOLM_HOME` environment variable, then the folder of the running executable, found through
 * `/proc/self/exe`. `ChooseInstallationFolder` takes all three as parameters.
 * `FindInstallationFolder` collects them from the process and makes a relative result absolute
 * against the current directory.
 */
#include "platform/program_location.h"

#include <cstdlib>
#include <system_error>

namespace kolm::platform {

namespace {
constexpr std::string_view kHomeOption = "--home";
constexpr const char* kHomeVariable = "KOLM_HOME";
}  // namespace

std::filesystem::path RunningProgramFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // A program file replaced while it runs reads as "<path> (deleted)"; its folder is still right.
    if (error || !program.is_absolute()) return {};
    return program.parent_path();
}

std::filesystem::path ChooseInstallationFolder(std::span<const std::string> arguments,
                                               std::string_view homeVariable,
                                               const std::filesystem::path& programFolder) {
    // Stops one short of the end so every `--home` has a value after it. The first non-empty value
    // wins and an empty one is skipped. For example, {"--home", "", "--home", "/opt/k"} gives
    // "/opt/k".
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == kHomeOption && !arguments[i + 1].empty()) return arguments[i + 1];
    }
    // An empty variable is treated the same as an unset one.
    if (!homeVariable.empty()) return homeVariable;
    return programFolder;
}

std::filesystem::path FindInstallationFolder(std::span<const std::string> arguments) {
    const char* homeVariable = std::getenv(kHomeVariable);
    std::filesystem::path folder =
        ChooseInstallationFolder(arguments, homeVariable ? homeVariable : "", RunningProgramFolder());
    // An empty result means all three sources were empty, for example when `/proc/self/exe` could
    // not be read.
    if (folder.empty() || folder.is_absolute()) return folder;
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(folder, error);
    // If `absolute` fails, the relative path is returned unchanged rather than nothing.
    return error ? folder : absolute;
}

}  // namespace kolm::platform
