/*
 * Converts setting values between their stored text and their use: the remote password, leading
 * integers, handset key codes, the version word and on/off words.
 */
#include "shared/setting_values.h"

#include <cstdio>
#include <limits>

#include "shared/ini_document.h"
#include "shared/settings_keys.h"

namespace kolm::shared {

std::string StoreRemotePassword(std::string_view passwordDigits) {
    // The digits are stored multiplied by kRemotePasswordFactor; RemotePasswordFromStored divides
    // by the same factor.
    return std::to_string(static_cast<std::int64_t>(ParseProfileInt(passwordDigits)) * kRemotePasswordFactor);
}

std::int64_t LeadingInt64(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ') ++at;
    bool negative = false;
    // One sign is consumed; the first non-digit after it ends the number, so " -42x" gives -42 and
    // "abc" gives 0.
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        const int digit = text[at] - '0';
        // On overflow the value saturates at the int64 maximum, and a leading minus then gives its
        // negation.
        if (value > (kLimit - digit) / 10) {
            value = kLimit;
            break;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

std::string RemotePasswordFromStored(std::optional<std::string_view> stored) {
    if (!stored || stored->empty()) {
        return std::string(kNoRemotePassword);
    }
    const auto password = static_cast<long long>(ParseProfileInt(*stored) / kRemotePasswordFactor);
    char text[24];
    // At least four digits, padded with leading zeros, so 7 becomes "0007".
    std::snprintf(text, sizeof text, "%04lld", password);
    return text;
}

std::vector<std::uint8_t> HandsetKeyCodesFromNumber(std::string_view number) {
    std::vector<std::uint8_t> codes;
    codes.reserve(number.size());
    // Characters other than digits, '*', '#' and ',' are skipped, so "0*1#" gives 11, 10, 1, 12.
    for (const char c : number) {
        if (c >= '1' && c <= '9') {
            codes.push_back(static_cast<std::uint8_t>(c - '0'));
        } else if (c == '0') {
            codes.push_back(11);
        } else if (c == '*') {
            codes.push_back(10);
        } else if (c == '#') {
            codes.push_back(12);
        } else if (c == ',') {
            codes.push_back(13);
        }
    }
    return codes;
}

std::string McuVersionText(int version) {
    const auto word = static_cast<unsigned>(version);
    char text[48];
    // Splits the word into bits 12 and up, bits 7 to 11 and bits 0 to 6, each printed as at least
    // two hex digits: 0x1234 gives "01 - 04 - 34".
    std::snprintf(text, sizeof text, "%.2x - %.2x - %.2x", word >> 12, (word >> 7) & 0x1FU, word & 0x7FU);
    return text;
}

std::string_view FlagText(bool on) { return on ? ini::value::kOn : ini::value::kOff; }

std::string_view EnableText(bool on) { return on ? ini::value::kEnable : ini::value::kDisable; }

bool IsEnableText(std::string_view text) { return text == ini::value::kEnable; }

// Only the exact kTrue word gives the on flag; any other text gives off.
std::string_view FlagFromSkypeBoolean(std::string_view word) { return FlagText(word == ini::value::kTrue); }

}  // namespace kolm::shared
