#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kolm::sim {

// One line of a handset-sim script (see the program's help for the language).
struct ScriptCommand {
    enum class Verb {
        Press,          // key
        Hold,           // key, count (repeats)
        Release,        // key
        Status,         // code (status bits)
        Request,        // code, a, b
        Digit,          // code
        Wait,           // count (milliseconds)
        Plug,
        Unplug,
        ExpectDisplay,  // item, text (and number when the text is one)
        ExpectLed,      // mask, value
        Dump,
        Quit,
        Speak,          // frequency, count (milliseconds)
        Listen,         // count (milliseconds)
    };
    Verb verb = Verb::Dump;
    int key = 0;
    int count = 0;
    int frequency = 0;
    std::uint8_t code = 0;
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    int item = 0;
    std::string text;
    std::optional<int> number;
    std::uint8_t mask = 0;
    std::uint8_t value = 0;
};

// A parsed line: a command, nothing (a blank line or a comment), or why the line is wrong.
struct ScriptLine {
    std::optional<ScriptCommand> command;
    std::string error;
};

inline constexpr std::size_t kMaxScriptLineLength = 1024;
inline constexpr int kMaxWaitMilliseconds = 60000;
// The tones the handset speaks: the telephone band.
inline constexpr int kMinSpeakFrequency = 100;
inline constexpr int kMaxSpeakFrequency = 4000;

class KeyMap;

// `keys`, when given, lets a key be named by the action the settings map it to.
ScriptLine ParseScriptLine(std::string_view line, const KeyMap* keys = nullptr);

// A number in decimal or with a 0x prefix, within [min, max].
std::optional<int> ParseBoundedNumber(std::string_view text, int min, int max);

}  // namespace kolm::sim
