#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How values are encoded in the settings files, for the writers and readers on both sides.
namespace kolm::shared {

// VM/AMPRODUCT holds the answering machine's four-digit remote password multiplied by this.
inline constexpr std::int64_t kRemotePasswordFactor = 9137;
// The password when none is set: no keyed entry (digits, '*', '#') can match it.
inline constexpr std::string_view kNoRemotePassword = "----";

// The stored AMPRODUCT text for a typed password ("0123" → "1123851").
std::string StoreRemotePassword(std::string_view passwordDigits);
// The password as the middleware compares it: the stored value / 9137 with "%04d" ("0123" stays
// "0123"); kNoRemotePassword for a missing or empty key.
std::string RemotePasswordFromStored(std::optional<std::string_view> stored);

// VM/CALLNUM as handset key codes: '1'..'9' → 1..9, '0' → 11, '*' → 10, '#' → 12, ',' (pause) →
// 13; any other character is dropped.
std::vector<std::uint8_t> HandsetKeyCodesFromNumber(std::string_view number);

// MCUINFO/VERSION as shown: "%.2x - %.2x - %.2x" of (v >> 12), (v >> 7) & 0x1F and v & 0x7F.
std::string McuVersionText(int version);

// An integer text as Skype sends it and the middleware stores it (BALANCE/<user>, in hundredths):
// leading spaces, an optional sign and decimal digits; "12abc" gives 12, "abc" and "" give 0;
// digits beyond the 64-bit range stay at its end instead of wrapping.
std::int64_t LeadingInt64(std::string_view text);

// Flag words.
std::string_view FlagText(bool on);    // "1" / "0"
std::string_view EnableText(bool on);  // "ENABLE" / "DISABLE" (SKYPEINFO/CALLACTIVE)
bool IsEnableText(std::string_view text);
// Skype's "TRUE" becomes "1", anything else "0" (ISBLOCKED, VOICEMAILENABLE).
std::string_view FlagFromSkypeBoolean(std::string_view word);

}  // namespace kolm::shared
