/*
 * Turns bytes and transcript entries into text: hex dumps, single hex bytes and words, quoted
 * printable characters, and one line per entry tagged OUT, IN or NOTE.
 */
#include "sim/transcript.h"

#include <cstdio>

namespace kolm::sim {

// Uppercase two-digit hex joined by single blanks: {0x01, 0xAB} gives "01 AB". An empty span gives
// an empty string.
std::string FormatHex(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size() * 3);
    for (std::uint8_t byte : bytes) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02X", byte);
        if (!text.empty()) text += ' ';
        text += digits;
    }
    return text;
}

std::string HexByte(std::uint8_t byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

std::string HexWord(std::uint16_t word) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", word);
    return text;
}

std::string DescribeByte(std::uint8_t byte) {
    // Control bytes and 0x7F and above fall back to hex: 0x41 gives "'A'", and 0x0A gives "0x0A".
    if (byte < 0x20 || byte >= 0x7F) return HexByte(byte);
    return std::string("'") + static_cast<char>(byte) + "'";
}

// Output and Input lines carry the hex dump, then two blanks, then the description. Note, and any
// kind not listed, print only the description.
std::string FormatTranscriptLine(const TranscriptEntry& entry) {
    switch (entry.kind) {
        case TranscriptEntry::Kind::Output:
            return "OUT " + FormatHex(entry.bytes) + "  " + entry.description;
        case TranscriptEntry::Kind::Input:
            return "IN  " + FormatHex(entry.bytes) + "  " + entry.description;
        case TranscriptEntry::Kind::Note:
            break;
    }
    return "NOTE " + entry.description;
}

}  // namespace kolm::sim
