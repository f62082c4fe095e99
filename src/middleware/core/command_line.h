#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kolm::middleware {

// What the words of the middleware's command line ask for. The action words are searched as
// substrings of the whole command line, in a fixed order; the first one found ends the run.
struct CommandLine {
    enum class Action {
        Run,          // start normally (possibly with the flags below)
        Reboot,       // "REBOOTSYSTEM": restart the computer, then end
        OpenLink,     // "SKYPELINK-<target>": open the target with the desktop, then end
        RunUninstall, // "UNINTALL:<command line>": start that command line, then end
        ShowHelp,     // --help
        ShowVersion,  // --version
    };

    Action action = Action::Run;
    std::string actionText;  // the target of OpenLink, the command line of RunUninstall
    bool noSkype = false;    // "NOSKYPE": no Skype connection for this run
    bool shortcut = false;   // "SHORTCUT": started from a shortcut, open the manager soon
    bool runStart = false;   // "RUNSTART": started at log-on by autostart
    bool openManager = false;  // "MANAGER": open the manager's main window (the desktop menu's entry)
    bool trace = false;      // --trace: milestones on standard error
    std::optional<std::string> home;  // --home DIR
    std::optional<std::string> handset;  // --handset NAME: "hidapi" (the real device) or "sim"
    std::string text;        // the words joined by blanks, as the desktop passes a command line
};

// Reads the program's arguments (without the program name). Unknown words are ignored.
CommandLine ParseCommandLine(std::span<const std::string> arguments);

std::string_view UsageText();

}  // namespace kolm::middleware
