#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sim/skype/skype_world.h"

namespace kolm::sim::skype {

// One line of a skype-sim script; the language is described in the simulator's README.
struct ScriptCommand {
    enum class Verb {
        Login,         // handle
        Logout,
        Friend,        // buddy
        Unfriend,      // handle
        Status,        // handle, text = status word
        Ring,          // handle, pstn
        Call,          // handle = target (Skype's own call button)
        Answer,        // callId (optional), likewise the far-end verbs below
        Hangup,
        GiveUp,
        Busy,
        Fail,
        Hold,
        Resume,
        Voicemail,     // handle = sender, number = seconds
        Balance,       // number = hundredths, text = currency
        Chat,          // handle = sender, text = body
        AttachResult,  // number = 0..3
        Send,          // text = a raw notification line
        Wait,          // number = milliseconds
        ExpectCommand, // text = pattern, number = time-out in milliseconds
        Echo,          // text
        Quit,
        Voice,         // the caller's voice from now on: number = tone in Hz, or text = a WAV file; neither: silence
    };
    Verb verb = Verb::Echo;
    std::string handle;
    std::string text;
    bool pstn = false;
    std::optional<int> callId;
    std::int64_t number = 0;
    Friend buddy;
};

// A parsed line: a command, nothing (blank line or '#' comment), or why the line is wrong.
struct ScriptLine {
    std::optional<ScriptCommand> command;
    std::string error;
};

inline constexpr std::size_t kMaxScriptLineLength = 1024;
inline constexpr std::int64_t kMaxScriptWaitMilliseconds = 600000;
inline constexpr std::int64_t kDefaultExpectMilliseconds = 5000;
inline constexpr std::int64_t kMinVoiceToneHz = 50;
inline constexpr std::int64_t kMaxVoiceToneHz = 4000;

ScriptLine ParseScriptLine(std::string_view line);

// Reads a whole script before it runs: "line N: <problem>" for the first bad line, else empty.
std::string CheckScript(std::string_view text);

}  // namespace kolm::sim::skype
