/*
 * Turns the handset-sim argument list into a SimOptions. Two lookup tables drive it: value options
 * map a name to a setter that validates its text and stores it, and flag options map a name to a
 * function that sets one bool. ParseSimOptions walks the arguments and splits "--name=value". It
 * tries the flags before the value options and stops at the first problem, returning its message
 * instead of options. Once every argument has been taken, it checks the combinations the single
 * setters cannot see: the screenshot against headless mode, and the handset configuration through
 * ConfigProblem.
 */
#include "sim_options.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>

#include "sim/handset_script.h"

namespace kolm::sim {

namespace {
// A USB string descriptor holds at most 126 UTF-16 units.
constexpr std::size_t kMaxProductLength = 126;
// Bounds the file names that PathSetter takes; --key-map has its own setter and is only refused
// when empty.
constexpr std::size_t kMaxPathLength = 4096;

// Takes the text by value so the prefix can be erased in place; at most four hex digits remain, so
// the value always fits the 16-bit cast. Example: "0x4B4D" becomes "4B4D" and yields 19277; "0x"
// alone leaves an empty text and is refused, "12345" is too long, and "1g" fails the end check.
std::optional<std::uint16_t> ParseHexWord(std::string text) {
    if (text.starts_with("0x") || text.starts_with("0X")) text.erase(0, 2);
    if (text.empty() || text.size() > 4) return std::nullopt;
    unsigned value = 0;
    // from_chars in base 16 does not accept a 0x prefix or a sign, which is why the prefix is
    // stripped first; the end comparison refuses trailing characters that from_chars would
    // otherwise leave unread.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

using Setter = std::function<std::string(SimOptions&, const std::string&)>;

// Every setter returns an empty string on success and the message for the user otherwise, and it
// leaves the options untouched when it refuses.
std::string SetModel(SimOptions& options, const std::string& value) {
    const auto model = ParseHandsetModel(value);
    if (!model) return "--model takes mcu128, mcu129, mcu130, scan4x4, scan4x5, scan2x3, scan2x2, scan1x8 or matrix";
    options.handset.model = *model;
    return {};
}

std::string SetMcuVersion(SimOptions& options, const std::string& value) {
    const auto version = ParseBoundedNumber(value, 0, 0xFFFF);
    if (!version) return "--mcu-version takes a number 0..65535 (decimal or 0x hex)";
    options.handset.mcuVersion = static_cast<std::uint16_t>(*version);
    return {};
}

// A pointer to a member lets one lambda serve both --vid and --pid; the option name is captured by
// value so the message can name the option that was given.
Setter HexWordSetter(std::uint16_t SimOptions::*field, std::string name) {
    return [field, name](SimOptions& options, const std::string& value) -> std::string {
        const auto word = ParseHexWord(value);
        if (!word) return name + " takes 1 to 4 hex digits";
        options.*field = *word;
        return {};
    };
}

// Only the length is checked: the file is neither opened nor required to exist here.
Setter PathSetter(std::string SimOptions::*field, std::string name) {
    return [field, name](SimOptions& options, const std::string& value) -> std::string {
        if (value.empty() || value.size() > kMaxPathLength) return name + " takes a file name";
        options.*field = value;
        return {};
    };
}

std::string SetProduct(SimOptions& options, const std::string& value) {
    // The bound counts bytes of the argument, so an ASCII product string may have up to 126
    // characters, and a text with multi-byte UTF-8 characters reaches the bound sooner.
    if (value.empty() || value.size() > kMaxProductLength) return "--product takes a text of 1 to 126 characters";
    options.product = value;
    return {};
}

Setter DeviceNameSetter(std::string SimOptions::*field, std::string name) {
    return [field, name](SimOptions& options, const std::string& value) -> std::string {
        // A byte passes when it is above the space and is not DEL; the unsigned cast lets bytes of
        // 0x80 and above through, so non-ASCII UTF-8 names are accepted.
        const bool printable = std::all_of(value.begin(), value.end(),
                                           [](char c) { return static_cast<unsigned char>(c) > ' ' && c != 0x7F; });
        if (value.empty() || value.size() > kMaxProductLength || !printable) {
            return name + " takes a sound device name (1 to 126 characters, no blanks)";
        }
        options.*field = value;
        return {};
    };
}

std::string SetReportLength(SimOptions& options, const std::string& value) {
    // Only 5 and 6 are accepted, in decimal or as 0x5 or 0x6; this selects whether report id 1 is
    // used.
    const auto length = ParseBoundedNumber(value, 5, 6);
    if (!length) return "--report-length takes 5 or 6";
    options.handset.inputReportLength = static_cast<std::size_t>(*length);
    return {};
}

std::string SetOutputLength(SimOptions& options, const std::string& value) {
    // Storing a nonzero length means effectiveOutputLength no longer follows the input length.
    const auto length = ParseBoundedNumber(value, 5, static_cast<int>(kMaxOutputReportLength));
    if (!length) return "--output-length takes 5..64";
    options.handset.outputReportLength = static_cast<std::size_t>(*length);
    return {};
}

std::string SetCodePage(SimOptions& options, const std::string& value) {
    // Only the length is checked here; whether iconv knows the name is checked when the display
    // opens it.
    if (value.empty() || value.size() > 64) return "--code-page takes an iconv character set name";
    options.handset.displayCodePage = value;
    return {};
}

std::string SetExpectWait(SimOptions& options, const std::string& value) {
    // The upper bound is the same one that limits a script's wait command.
    const auto milliseconds = ParseBoundedNumber(value, 1, kMaxWaitMilliseconds);
    if (!milliseconds) return "--expect-wait takes 1.." + std::to_string(kMaxWaitMilliseconds) + " milliseconds";
    options.expectWait = std::chrono::milliseconds(*milliseconds);
    return {};
}

// The static map is built once, on the first call, and is then shared; lookups need the exact
// name, since std::map compares whole strings.
const std::map<std::string, Setter>& ValueOptions() {
    static const std::map<std::string, Setter> options{
        {"--model", SetModel},
        {"--mcu-version", SetMcuVersion},
        {"--vid", HexWordSetter(&SimOptions::vendorId, "--vid")},
        {"--pid", HexWordSetter(&SimOptions::productId, "--pid")},
        {"--product", SetProduct},
        {"--report-length", SetReportLength},
        {"--output-length", SetOutputLength},
        {"--code-page", SetCodePage},
        {"--script", PathSetter(&SimOptions::scriptFile, "--script")},
        {"--transcript", PathSetter(&SimOptions::transcriptFile, "--transcript")},
        {"--screenshot", PathSetter(&SimOptions::screenshotFile, "--screenshot")},
        {"--expect-wait", SetExpectWait},
        {"--audio-sink", DeviceNameSetter(&SimOptions::audioSink, "--audio-sink")},
        {"--audio-source", DeviceNameSetter(&SimOptions::audioSource, "--audio-source")},
        {"--audio-feed", DeviceNameSetter(&SimOptions::audioFeed, "--audio-feed")},
        {"--key-map", [](SimOptions& options, const std::string& value) -> std::string {
             // Unlike the path options, this value has no upper length bound.
             if (value.empty()) return "--key-map takes a settings file";
             options.keyMapFile = value;
             return {};
         }},
    };
    return options;
}

// These names do not overlap the value options, so the order in which ParseSimOptions tries the
// two tables decides nothing.
const std::map<std::string, std::function<void(SimOptions&)>>& FlagOptions() {
    static const std::map<std::string, std::function<void(SimOptions&)>> flags{
        {"--headless", [](SimOptions& options) { options.headless = true; }},
        {"--unplugged", [](SimOptions& options) { options.startUnplugged = true; }},
        {"--pull-high", [](SimOptions& options) { options.handset.gpioPullHigh = true; }},
        {"--status-in-byte5", [](SimOptions& options) { options.handset.statusBitsInLastByte = true; }},
        {"--help", [](SimOptions& options) { options.help = true; }},
    };
    return flags;
}
}  // namespace

ParsedOptions ParseSimOptions(const std::vector<std::string>& arguments) {
    SimOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> inlineValue;
        // Only arguments that start with "--" are split, at the first '=': "--product=a=b" gives
        // the value "a=b", "--vid=" gives an empty value that the setter refuses, and "-x=1" is
        // looked up whole and reported as unknown.
        if (const auto equals = name.find('='); name.starts_with("--") && equals != std::string::npos) {
            inlineValue = name.substr(equals + 1);
            name.erase(equals);
        }
        if (const auto flag = FlagOptions().find(name); flag != FlagOptions().end()) {
            // An attached value is refused even when it is empty, as in "--headless=".
            if (inlineValue) return {std::nullopt, name + " takes no value"};
            flag->second(options);
            continue;
        }
        const auto setter = ValueOptions().find(name);
        // The message quotes the argument as given, including any "=value" part.
        if (setter == ValueOptions().end()) return {std::nullopt, "unknown option \"" + arguments[i] + "\""};
        // Without an attached value the next argument is taken as the value whatever it looks
        // like, so "--script --headless" sets the script file to "--headless".
        if (!inlineValue && i + 1 >= arguments.size()) return {std::nullopt, name + " needs a value"};
        const std::string value = inlineValue ? *inlineValue : arguments[++i];
        // The first failing setter ends the parse; the arguments after it are not examined and the
        // partly filled options are dropped.
        if (std::string problem = setter->second(options, value); !problem.empty()) return {std::nullopt, problem};
    }
    // This is checked after the loop, so the order of --headless and --screenshot on the command
    // line does not matter.
    if (options.headless && !options.screenshotFile.empty()) {
        return {std::nullopt, "--screenshot renders the window and cannot be combined with --headless"};
    }
    // ConfigProblem sees the handset settings only after every option has been applied, so the
    // report lengths, the model and the other handset fields are judged together.
    if (std::string problem = ConfigProblem(options.handset); !problem.empty()) return {std::nullopt, problem};
    return {options, {}};
}

// The defaults quoted in this text are written out by hand rather than taken from the initializers
// of SimOptions and HandsetConfig or from the --expect-wait default, so a change to any of those
// defaults needs the matching change here.
std::string SimHelpText() {
    return R"(Usage: handset-sim [options]

A virtual USB handset on the session bus (service net.kolm.HandsetSim, object /net/kolm/HandsetSim,
interface net.kolm.VirtualHid1): it answers the host's output reports like the handset firmware,
shows its display, LEDs and buzzer, and sends keys.

Handset:
  --model NAME          mcu128 | mcu129 | mcu130 (controller with display), scan4x4 | scan4x5 |
                        scan2x3 (host-scanned keypads), scan2x2 | scan1x8 (direct pins), matrix
                        (key codes, no controller); default mcu129
  --mcu-version N       controller version word, decimal or 0x hex; default 0x8005
  --vid HEX, --pid HEX  USB vendor and product id; default 1209 and 4B4D
  --product TEXT        product string; default "Orvane Pavrin USB Phone"
  --report-length 5|6   input report length; 6 adds report id 1 to both directions; default 5
  --output-length N     output report length 5..64; default the input length
  --status-in-byte5     6-byte reports: status bits in the sixth byte
  --pull-high           direct-pin keypads: pins idle at 1, a pressed key pulls its pin to 0
  --code-page NAME      display character set (iconv name); UTF-16LE for Unicode texts;
                        default WINDOWS-1252
  --unplugged           start unplugged

Running:
  --headless            no window; run a script (default: standard input) and write the
                        transcript (default: standard output)
  --script FILE         run this script
  --transcript FILE     write the transcript to FILE
  --expect-wait MS      how long expect-display and expect-led wait; default 5000
  --audio-sink NAME     the handset's speaker: a sink of the sound server (PulseAudio name)
  --audio-source NAME   the handset's microphone: a source of the sound server
  --audio-feed NAME     the sink whose sound the microphone picks up (speak plays into it)
  --key-map FILE        the settings file whose KEYn lines let a script name a key by its
                        action (press PHONELIST, press HAND_OFF); default: KolmSkype.ini,
                        else _KolmSetup.dll, beside this program
  --screenshot FILE     render the window to a PNG file and end (after the script, if any)
  --help                this text

Script, one command per line ('#' starts a comment line):
  press KEY | release KEY     KEY: a key index 0..63 or call, end, up, down, contacts, menu,
                              skype, hook, hookoff, star (*), hash (#), digit0 .. digit9, or
                              the action the key map gives a key (PHONELIST, HAND_OFF, ...)
  hold KEY N                  press (unless held) and send N repeat codes
  status BITS                 1 volume up, 2 volume down, 4 speaker mute, 8 mute button
  request CODE [A [B]]        controller request 0xC0..0xCF with data bytes
  digit CODE                  controller dial code 0xA0..0xBF
  wait MS                     let the host talk for MS milliseconds (at most 60000)
  plug | unplug
  expect-display ITEM TEXT    wait until the item shows TEXT (or the value, for a number)
  expect-led MASK VALUE       wait until (LED word & MASK) == VALUE
  dump                        print the display, the LEDs and the buzzer
  speak FREQ MS               play a tone of FREQ Hz (100..4000) for MS milliseconds (1..60000)
                              into the --audio-feed sink; done when it has been played
  listen MS                   record MS milliseconds (1..60000) of what the --audio-sink sink
                              plays; notes "heard <Hz> Hz level <RMS>" of the loudest half
                              second (0 Hz level 0: silence); a missing sink or sound
                              server is a NOTE and the script goes on
  quit
Numbers are decimal or 0x hex. The script ends at quit or at its end.

Exit status: 0 done, 1 an expectation failed, 2 a bad command line or script line, 3 the bus
name is taken or no session bus is available.
)";
}

}  // namespace kolm::sim
