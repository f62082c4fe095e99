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

    // Opens a document, folder or address with the desktop's opener. False when it cannot start or
    // says at once (within a second) that it found no application for the target.
    virtual bool openWithDesktop(std::string_view target, const std::filesystem::path& workingFolder) = 0;

    // Asks the session manager to restart the computer. False when it refuses or cannot be reached.
    virtual bool requestReboot() = 0;

    // This computer's name as the network knows it.
    virtual std::string computerName() = 0;

    // The user's locale for messages, as "ll" or "ll_CC" (for example "en_US", "zh_TW"); "C" when
    // none is set.
    virtual std::string userLocale() = 0;

    // Keeps the computer from going to sleep, also when the desktop is idle, until released. True
    // while held: taking it again keeps the one hold. False when the system refused or cannot be
    // reached. `why` is what tools that list such holds show.
    virtual bool holdKeepAwake(std::string_view why) = 0;
    // Lets the computer sleep again; nothing happens when nothing is held.
    virtual void releaseKeepAwake() = 0;

    // Starts `program` (an absolute path) with `arguments` whenever the user logs in to the desktop,
    // by an entry called `name` (letters, digits, '.', '_', '-'; not starting with '.'). Replaces an
    // entry of that name. False when the name, the program or an argument is unusable (control
    // characters) or the entry cannot be written.
    virtual bool enableAutostart(std::string_view name, const std::filesystem::path& program,
                                 const std::vector<std::string>& arguments) = 0;
    // Removes the entry; true also when there was none.
    virtual bool disableAutostart(std::string_view name) = 0;
    // Whether an entry of that name exists and the desktop has not been told to skip it.
    virtual bool autostartEnabled(std::string_view name) = 0;
};

// Whether `name` is usable as the name of an autostart entry (see enableAutostart).
bool IsAutostartName(std::string_view name);
// Whether an autostart entry can start this: an absolute program path, and no control characters in
// it nor in the arguments.
bool IsAutostartCommand(const std::filesystem::path& program, const std::vector<std::string>& arguments);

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
