/*
 * Formats and parses USB id text in the form `VID_xxxx&PID_xxxx`. Formatting always writes four
 * uppercase hex digits per id. Parsing needs exactly 17 characters and accepts the fixed words and
 * the hex digits in either case.
 */
#include "platform/usb_id_text.h"

#include <cstdio>

namespace kolm::platform {

namespace {
// Uppercases only ASCII letters in `text`; `upperWord` must already be uppercase. For example,
// "vid_" matches "VID_".
bool SameWord(std::string_view text, std::string_view upperWord) {
    if (text.size() != upperWord.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 'a' + 'A') : text[i];
        if (c != upperWord[i]) return false;
    }
    return true;
}
}  // namespace

std::string UsbIdText(UsbIds ids) {
    // 17 characters plus the terminator fit, as long as each id is at most 0xFFFF and so takes
    // four digits.
    char text[24];
    std::snprintf(text, sizeof text, "VID_%04X&PID_%04X", static_cast<unsigned>(ids.vendorId),
                  static_cast<unsigned>(ids.productId));
    return text;
}

std::optional<UsbIds> ParseUsbIdText(std::string_view text) {
    constexpr std::size_t kLength = 17;  // VID_xxxx&PID_xxxx
    if (text.size() != kLength || !SameWord(text.substr(0, 4), "VID_") || !SameWord(text.substr(8, 5), "&PID_")) {
        return std::nullopt;
    }
    // The vendor digits are at positions 4-7 and the product digits at 13-16, after the checked
    // words.
    const auto vendor = ParseHexDigits(text.substr(4, 4));
    const auto product = ParseHexDigits(text.substr(13, 4));
    if (!vendor || !product) return std::nullopt;
    // Four hex digits are at most 0xFFFF, so the casts lose nothing.
    return UsbIds{static_cast<std::uint16_t>(*vendor), static_cast<std::uint16_t>(*product)};
}

// Empty text gives 0. Digits beyond the width of `unsigned` wrap around, as unsigned arithmetic
// does.
std::optional<unsigned> ParseHexDigits(std::string_view text) {
    unsigned value = 0;
    for (char c : text) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return std::nullopt;
        }
        value = value * 16 + digit;
    }
    return value;
}

}  // namespace kolm::platform
