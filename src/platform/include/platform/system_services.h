#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kolm::platform {

// Process and desktop services of the operating system.
class SystemServices {
public:
    virtual ~SystemServices() = default;

    // Starts a command line (split by SplitCommandLine, no shell). With `wait`, blocks until the
    // program ends. False when the text is empty or the program cannot be started; a program that
    // started counts as success whatever its exit status.
    virtual bool runProgram(std::string_view commandLine, bool wait) = 0;

    // Opens a document, folder or address with the desktop's opener. False when it cannot start.
    virtual bool openWithDesktop(std::string_view target, const std::filesystem::path& workingFolder) = 0;

    // Asks the session manager to restart the computer. False when it refuses or cannot be reached.
    virtual bool requestReboot() = 0;

    // This computer's name as the network knows it.
    virtual std::string computerName() = 0;

    // The user's locale for messages, as "ll" or "ll_CC" (for example "en_US", "zh_TW"); "C" when
    // none is set.
    virtual std::string userLocale() = 0;
};

// The longest command line the desktop accepts; longer text is refused.
constexpr std::size_t kMaxCommandLineLength = 32 * 1024;

// Splits a command line into arguments by the desktop's classic rules: blanks separate arguments,
// double quotes group, a backslash escapes a quote only in a run of backslashes before a quote
// (2n backslashes + quote: n backslashes and a grouping quote; 2n+1: n backslashes and a literal
// quote), and "" inside a quoted argument is a literal quote. The first argument, the program, is
// read with quotes only: its backslashes are path separators. Blank, empty, over-long
// (kMaxCommandLineLength) or NUL-carrying text gives no arguments.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

}  // namespace kolm::platform
