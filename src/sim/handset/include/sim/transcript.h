#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "sim/handset_config.h"

namespace kolm::sim {

// One line of the handset's transcript: a report it received or sent, or a note about something it
// refused, with what it meant.
struct TranscriptEntry {
    enum class Kind {
        Output,  // an output report from the host
        Input,   // an input report the handset sends
        Note,
    };
    Kind kind = Kind::Note;
    Report bytes;
    std::string description;
};

using TranscriptSink = std::function<void(const TranscriptEntry&)>;

// "00 40 97 41 42"
std::string FormatHex(std::span<const std::uint8_t> bytes);
// "0x83", "0x8005".
std::string HexByte(std::uint8_t byte);
std::string HexWord(std::uint16_t word);
// 'A' for printable ASCII, else the hex value (0x83).
std::string DescribeByte(std::uint8_t byte);
// "OUT 00 40 97 41 42  item 23 text 'A' 'B'", "IN  ...", "NOTE ...".
std::string FormatTranscriptLine(const TranscriptEntry& entry);

}  // namespace kolm::sim
