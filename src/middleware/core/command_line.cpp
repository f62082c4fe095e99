/*
 * Turns the program's arguments into a CommandLine. Dashed options are taken one by one, and every
 * other argument is joined with single spaces into one text. That text is then searched anywhere,
 * as substrings, for the action and flag words. Only one action is chosen, in the order reboot,
 * link, uninstall; the flags are independent of it and of each other.
 */
#include "command_line.h"

namespace kolm::middleware {

namespace {
constexpr std::string_view kReboot = "REBOOTSYSTEM";
constexpr std::string_view kSkypeLink = "SKYPELINK-";
constexpr std::string_view kUninstall = "UNINTALL:";
constexpr std::string_view kNoSkype = "NOSKYPE";
constexpr std::string_view kShortcut = "SHORTCUT";
constexpr std::string_view kRunStart = "RUNSTART";
constexpr std::string_view kOpenManager = "MANAGER";

// Longer command lines are not something a user or the desktop passes; refusing them keeps every
// later search bounded.
constexpr std::size_t kMaxCommandLine = 32 * 1024;

// Callers pass only a word they found in text. The result runs to the end of the text, so later
// words are part of it.
std::string TextAfter(const std::string& text, std::string_view word) {
    return text.substr(text.find(word) + word.size());
}
}  // namespace

CommandLine ParseCommandLine(std::span<const std::string> arguments) {
    CommandLine result;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        // Help and version end the parse at once, so the words before them are not searched and
        // later options are not read.
        if (word == "--help" || word == "-h") {
            result.action = CommandLine::Action::ShowHelp;
            return result;
        }
        if (word == "--version") {
            result.action = CommandLine::Action::ShowVersion;
            return result;
        }
        if (word == "--trace") {
            result.trace = true;
            continue;
        }
        // Without a value after it, "--home" is not an option and becomes part of the text; the
        // same holds for "--handset".
        if (word == "--home" && i + 1 < arguments.size()) {
            result.home = arguments[++i];
            continue;
        }
        if (word.starts_with("--home=")) {
            result.home = word.substr(7);
            continue;
        }
        if (word == "--handset" && i + 1 < arguments.size()) {
            result.handset = arguments[++i];
            continue;
        }
        // The first word that would push the text past 32 KiB, counting its separating space, ends
        // the joining; it and every argument after it, options too, are dropped.
        if (result.text.size() + word.size() + 1 > kMaxCommandLine) break;
        if (!result.text.empty()) result.text += ' ';
        result.text += word;
    }

    const std::string& text = result.text;
    if (text.find(kReboot) != std::string::npos) {
        result.action = CommandLine::Action::Reboot;
    } else if (text.find(kSkypeLink) != std::string::npos) {
        result.action = CommandLine::Action::OpenLink;
        // For "SKYPELINK-chat NOSKYPE" the target is "chat NOSKYPE", and noSkype is set as well.
        result.actionText = TextAfter(text, kSkypeLink);
    } else if (text.find(kUninstall) != std::string::npos) {
        result.action = CommandLine::Action::RunUninstall;
        result.actionText = TextAfter(text, kUninstall);
    }
    // These are plain substring tests: a word such as "NOSKYPEX", or one inside a link target,
    // still sets the flag.
    result.noSkype = text.find(kNoSkype) != std::string::npos;
    result.shortcut = text.find(kShortcut) != std::string::npos;
    result.runStart = text.find(kRunStart) != std::string::npos;
    result.openManager = text.find(kOpenManager) != std::string::npos;
    return result;
}

std::string_view UsageText() {
    return "Usage: middleware [--home DIR] [--handset hidapi|sim] [--trace] [WORD...]\n"
           "Runs the handset middleware in the background (one instance per session).\n"
           "\n"
           "Options:\n"
           "  --home DIR    installation folder to use (default: $KOLM_HOME, else the program's folder)\n"
           "  --trace       print start-up and message milestones on standard error\n"
           "  --handset sim use the virtual handset (handset-sim) instead of a USB handset\n"
           "  --help        show this text and end\n"
           "  --version     show the version and end\n"
           "\n"
           "Words (searched anywhere on the command line):\n"
           "  REBOOTSYSTEM          restart the computer and end\n"
           "  SKYPELINK-<target>    open <target> with the desktop and end\n"
           "  UNINTALL:<command>    start <command> and end\n"
           "  NOSKYPE               run without connecting to Skype\n"
           "  SHORTCUT              started from a shortcut: open the manager shortly\n"
           "  RUNSTART              started at log-on: end at once when autostart is off\n"
           "  MANAGER               open the manager's main window (also through a running middleware)\n"
           "A second start while the middleware runs brings up the running one and ends.\n";
}

}  // namespace kolm::middleware
