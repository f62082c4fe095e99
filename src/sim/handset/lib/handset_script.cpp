/*
 * Parses one line of a handset script into a ScriptCommand or an error message. ParseScriptLine
 * trims the line, looks its first word up in kVerbs and hands the rest to KeyCommand for press,
 * hold and release, to ExpectDisplayCommand for expect-display, or to NumbersCommand for
 * everything else. NumbersCommand checks each argument against its range through ReadNumbers,
 * which relies on ParseBoundedNumber. Key words resolve through the built-in names first and the
 * optional KeyMap second.
 */
#include "sim/handset_script.h"

#include <array>
#include <charconv>
#include <utility>
#include <vector>

#include "sim/handset_display.h"
#include "sim/key_map.h"
#include "sim/key_names.h"
#include "sim/virtual_handset.h"

namespace kolm::sim {

namespace {
using Verb = ScriptCommand::Verb;

constexpr std::array<std::pair<std::string_view, Verb>, 15> kVerbs{{
    {"press", Verb::Press},
    {"hold", Verb::Hold},
    {"release", Verb::Release},
    {"status", Verb::Status},
    {"request", Verb::Request},
    {"digit", Verb::Digit},
    {"wait", Verb::Wait},
    {"plug", Verb::Plug},
    {"unplug", Verb::Unplug},
    {"expect-display", Verb::ExpectDisplay},
    {"expect-led", Verb::ExpectLed},
    {"dump", Verb::Dump},
    {"quit", Verb::Quit},
    {"speak", Verb::Speak},
    {"listen", Verb::Listen},
}};

// Line feed is not a blank here, so lines must arrive already split.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Splits off the first word; `rest` keeps what follows it, leading blanks removed.
std::string_view NextWord(std::string_view& rest) {
    std::size_t end = 0;
    while (end < rest.size() && !IsBlank(rest[end])) ++end;
    const std::string_view word = rest.substr(0, end);
    // Trimming the remainder means a run of blanks between words never yields an empty word, and
    // Words stops exactly when rest is empty.
    rest = Trim(rest.substr(end));
    return word;
}

std::vector<std::string_view> Words(std::string_view rest) {
    std::vector<std::string_view> words;
    while (!rest.empty()) words.push_back(NextWord(rest));
    return words;
}

ScriptLine Error(std::string message) { return {std::nullopt, std::move(message)}; }

// Reads `words` as numbers within the given bounds; the names say what each is for the message.
struct NumberSpec {
    std::string_view name;
    int min;
    int max;
};

// Accepts from `required` up to specs.size() words, checks them in order against the specs and
// pushes only the values of words present; for request that is 1 to 3 words, with the message
// "expects 1 to 3 arguments".
std::optional<std::string> ReadNumbers(const std::vector<std::string_view>& words, std::size_t required,
                                       std::initializer_list<NumberSpec> specs, std::vector<int>& values) {
    if (words.size() < required || words.size() > specs.size()) {
        return "expects " + std::to_string(required) +
               (required == specs.size() ? "" : " to " + std::to_string(specs.size())) + " arguments";
    }
    std::size_t index = 0;
    for (const NumberSpec& spec : specs) {
        if (index >= words.size()) break;
        const auto value = ParseBoundedNumber(words[index], spec.min, spec.max);
        if (!value) {
            return std::string(spec.name) + " \"" + std::string(words[index]) + "\" is not a number in " +
                   std::to_string(spec.min) + ".." + std::to_string(spec.max);
        }
        values.push_back(*value);
        ++index;
    }
    return std::nullopt;
}

ScriptLine KeyCommand(Verb verb, const std::vector<std::string_view>& words, const KeyMap* keys) {
    // Hold takes a key and a repeat count, press and release only the key.
    const std::size_t expected = verb == Verb::Hold ? 2 : 1;
    if (words.size() != expected) return Error(expected == 2 ? "expects KEY and a count" : "expects one KEY");
    auto key = KeyIndexFromName(words[0]);
    // Built-in names win over the key map, so a mapped action spelled like a built-in key still
    // gives the built-in key.
    if (!key && keys != nullptr) key = keys->keyFor(words[0]);
    if (!key) return Error("unknown key \"" + std::string(words[0]) + "\"");
    ScriptCommand command;
    command.verb = verb;
    command.key = *key;
    if (verb == Verb::Hold) {
        // A count of 0 is allowed and asks for no repeat codes.
        const auto repeats = ParseBoundedNumber(words[1], 0, VirtualHandset::kMaxRepeats);
        if (!repeats) return Error("the repeat count must be 0.." + std::to_string(VirtualHandset::kMaxRepeats));
        command.count = *repeats;
    }
    return {command, {}};
}

ScriptLine NumbersCommand(Verb verb, const std::vector<std::string_view>& words) {
    ScriptCommand command;
    command.verb = verb;
    std::vector<int> values;
    std::optional<std::string> problem;
    switch (verb) {
        case Verb::Status:
            // A zero status word is refused; only bits 1..15 are taken.
            problem = ReadNumbers(words, 1, {{"BITS", 1, 15}}, values);
            if (!problem) command.code = static_cast<std::uint8_t>(values[0]);
            break;
        case Verb::Request:
            problem = ReadNumbers(words, 1, {{"CODE", 0xC0, 0xCF}, {"A", 0, 255}, {"B", 0, 255}}, values);
            if (!problem) {
                // Missing A and B become zero: "request 0xC3" gives code 0xC3, a 0, b 0.
                values.resize(3, 0);
                command.code = static_cast<std::uint8_t>(values[0]);
                command.a = static_cast<std::uint8_t>(values[1]);
                command.b = static_cast<std::uint8_t>(values[2]);
            }
            break;
        case Verb::Digit:
            problem = ReadNumbers(words, 1, {{"CODE", 0xA0, 0xBF}}, values);
            if (!problem) command.code = static_cast<std::uint8_t>(values[0]);
            break;
        case Verb::Wait:
            problem = ReadNumbers(words, 1, {{"MS", 0, kMaxWaitMilliseconds}}, values);
            if (!problem) command.count = values[0];
            break;
        case Verb::Speak:
            problem = ReadNumbers(words, 2,
                                  {{"FREQ", kMinSpeakFrequency, kMaxSpeakFrequency}, {"MS", 1, kMaxWaitMilliseconds}},
                                  values);
            if (!problem) {
                command.frequency = values[0];
                command.count = values[1];
            }
            break;
        case Verb::Listen:
            problem = ReadNumbers(words, 1, {{"MS", 1, kMaxWaitMilliseconds}}, values);
            if (!problem) command.count = values[0];
            break;
        case Verb::ExpectLed:
            problem = ReadNumbers(words, 2, {{"MASK", 0, 255}, {"VALUE", 0, 255}}, values);
            if (!problem) {
                command.mask = static_cast<std::uint8_t>(values[0]);
                command.value = static_cast<std::uint8_t>(values[1]);
                // Every VALUE bit must lie inside MASK: mask 0x0F with value 0x10 is refused,
                // while value 0x05 is taken.
                if ((command.value & ~command.mask) != 0) problem = "VALUE has bits outside MASK";
            }
            break;
        // Plug, unplug, dump and quit arrive here and must have no words after the verb.
        default:
            if (!words.empty()) problem = "takes no arguments";
            break;
    }
    if (problem) return Error(*problem);
    return {command, {}};
}

ScriptLine ExpectDisplayCommand(std::string_view rest) {
    const std::string_view itemWord = NextWord(rest);
    const auto item = ParseBoundedNumber(itemWord, 0, HandsetDisplay::kItemCount - 1);
    if (!item) return Error("expects an ITEM 0..127 and a text or value");
    if (rest.empty()) return Error("expects a text or value after the item");
    ScriptCommand command;
    command.verb = Verb::ExpectDisplay;
    command.item = *item;
    // The text is the whole rest of the line with its inner blanks kept, and number is set as well
    // when that text is a single number 0..255: "5 0x10" keeps text "0x10" and number 16, while "5
    // AB" keeps only the text.
    command.text = std::string(rest);
    command.number = ParseBoundedNumber(rest, 0, 255);
    return {command, {}};
}
}  // namespace

std::optional<int> ParseBoundedNumber(std::string_view text, int min, int max) {
    int base = 10;
    // The hex prefix counts only with digits after it; "0x" alone is read in base 10 and fails on
    // the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty()) return std::nullopt;
    long long value = 0;
    // from_chars reports values too large for long long as an error and takes no leading plus
    // sign.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole text must be used, so "12a" fails; the range check runs on the long long before
    // narrowing, so no large value can wrap into range.
    if (error != std::errc() || end != text.data() + text.size() || value < min || value > max) return std::nullopt;
    return static_cast<int>(value);
}

ScriptLine ParseScriptLine(std::string_view line, const KeyMap* keys) {
    // The length limit applies to the raw line, blanks included.
    if (line.size() > kMaxScriptLineLength) {
        return Error("line longer than " + std::to_string(kMaxScriptLineLength) + " characters");
    }
    std::string_view rest = Trim(line);
    // A blank line, or one whose first non-blank character is '#', gives an empty result with no
    // command and no message.
    if (rest.empty() || rest.front() == '#') return {};
    const std::string_view verbWord = NextWord(rest);
    // Verbs match case-sensitively, so "Press" is an unknown command.
    for (const auto& [name, verb] : kVerbs) {
        if (name != verbWord) continue;
        switch (verb) {
            case Verb::Press:
            case Verb::Hold:
            case Verb::Release:
                return KeyCommand(verb, Words(rest), keys);
            case Verb::ExpectDisplay:
                return ExpectDisplayCommand(rest);
            default:
                return NumbersCommand(verb, Words(rest));
        }
    }
    return Error("unknown command \"" + std::string(verbWord) + "\"");
}

}  // namespace kolm::sim
