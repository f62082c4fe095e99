/*
 * Turns command-line arguments into SimOptions. /shutdown, --headless, --help and --sound are
 * flags and take no value. --script, --transcript, --attach-result, --handle and --greeting-delay
 * take a value, either as --name=value or as the next argument, and SetValue checks it. The first
 * problem stops parsing and is returned as text with no options. SimHelpText gives the matching
 * usage text.
 */
#include "sim/skype/sim_options.h"

#include <algorithm>

#include "sim/skype/api_text.h"

namespace kolm::sim::skype {

namespace {
constexpr std::size_t kMaxPathLength = 4096;
constexpr std::size_t kMaxOwnHandleLength = 64;
constexpr std::int64_t kLongestGreetingDelayMs = 10000;

// 1 to 64 ASCII characters: a letter first, then letters, digits, '.', '-' or '_'. "a.b-1" passes
// and "1abc" does not.
bool IsSkypeName(const std::string& name) {
    if (name.empty() || name.size() > kMaxOwnHandleLength) return false;
    if (!((name.front() >= 'a' && name.front() <= 'z') || (name.front() >= 'A' && name.front() <= 'Z'))) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
               c == '_';
    });
}

// Sets the option from its value; the problem, empty when it was fine.
std::string SetValue(SimOptions& options, const std::string& name, const std::string& value) {
    if (name == "--script" || name == "--transcript") {
        // A file name must be 1 to 4096 characters.
        if (value.empty() || value.size() > kMaxPathLength) return name + " takes a file name";
        (name == "--script" ? options.scriptFile : options.transcriptFile) = value;
        return {};
    }
    if (name == "--attach-result") {
        // 0 to 3, cast directly to AttachResult.
        const auto result = ParseInteger(value, 0, 3);
        if (!result) return "--attach-result takes 0 (success), 1 (pending), 2 (refused) or 3 (not available)";
        options.attachResult = static_cast<AttachResult>(*result);
        return {};
    }
    if (name == "--greeting-delay") {
        // 0 to 10000 milliseconds.
        const auto delay = ParseInteger(value, 0, kLongestGreetingDelayMs);
        if (!delay) return "--greeting-delay takes milliseconds, 0 to " + std::to_string(kLongestGreetingDelayMs);
        options.greetingDelay = std::chrono::milliseconds(*delay);
        return {};
    }
    // Only --handle reaches this point, because ParseSimOptions passes no other names through.
    if (!IsSkypeName(value)) return "--handle takes a Skype name (a letter, then letters, digits, . - _)";
    options.handle = value;
    return {};
}
}  // namespace

ParsedSimOptions ParseSimOptions(const std::vector<std::string>& arguments) {
    SimOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> value;
        // Only arguments starting with "--" are split, at the first '='. "--handle=bob" gives name
        // "--handle" and value "bob", while "/shutdown=x" stays whole and is refused as unknown.
        if (const auto equals = name.find('='); name.starts_with("--") && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        if (name == "/shutdown") {
            options.shutdown = true;
            continue;
        }
        if (name == "--headless" || name == "--help" || name == "--sound") {
            if (value) return {std::nullopt, name + " takes no value"};
            (name == "--headless" ? options.headless : name == "--help" ? options.help : options.sound) = true;
            continue;
        }
        if (name != "--script" && name != "--transcript" && name != "--attach-result" && name != "--handle" &&
            name != "--greeting-delay") {
            return {std::nullopt, "unknown option " + name};
        }
        if (!value) {
            if (i + 1 >= arguments.size()) return {std::nullopt, name + " needs a value"};
            // The next argument is taken verbatim even when it looks like an option. "--handle
            // --help" sets the handle to "--help", which IsSkypeName then refuses.
            value = arguments[++i];
        }
        if (std::string problem = SetValue(options, name, *value); !problem.empty()) return {std::nullopt, problem};
    }
    return {options, {}};
}

// The ranges and defaults quoted here repeat the checks in SetValue and ParseSimOptions, so they
// must be changed together.
std::string SimHelpText() {
    return R"(skype-sim: a stand-in Skype desktop client on the session bus

Usage: skype-sim [options]
  --script FILE         run the script in FILE (the program ends with the script)
  --headless            no window; the script comes from standard input unless --script is given
  --transcript FILE     write the transcript to FILE instead of standard output
  --attach-result N     answer discoveries with 0 success (default), 1 pending, 2 refused,
                        3 not available
  --handle NAME         the signed-in Skype name; default kolmuser
  --greeting-delay MS   a new client gets the status lines MS after the attach answer
                        (0 to 10000, default 200; 0 sends them right behind it)
  --sound               calls in progress carry sound on the sound server (PulseAudio): the
                        caller's voice (script line "voice") plays on Skype's AUDIO_OUT, and
                        what reaches AUDIO_IN is written to heard_<call id>.wav beside the
                        transcript (in the current folder without --transcript)
  --help                this text
  /shutdown             end the skype-sim that runs on this bus (as Skype's own option does)

Script lines (one a line, '#' starts a comment):
  login HANDLE | logout
  friend HANDLE [status=WORD] [speed=CODE] [phone=NUMBER] [blocked] [pending] DISPLAY NAME...
  unfriend HANDLE | status HANDLE WORD
  ring HANDLE [pstn]                 an incoming call
  call TARGET                        an outgoing call from Skype's own window
  answer|hangup|giveup|busy|fail|hold|resume [CALLID]
  voicemail FROM SECONDS | balance HUNDREDTHS CURRENCY | chat FROM TEXT...
  attach-result N | send LINE... | echo TEXT...
  voice tone=HZ | voice file=WAV | voice silence   the callers' voice from now on (--sound)
  wait MS | expect-command PATTERN [Nms] | quit

Control interface: net.kolm.SkypeSim on the session bus, object /net/kolm/SkypeSim,
interface net.kolm.SkypeSim1.
Exit status: 0 done, 1 an expected command did not arrive, 2 a bad option or script line,
3 no session bus or another skype-sim owns it.
)";
}

}  // namespace kolm::sim::skype
