/*
 * Resolves a script's key word to a key index, from a number, a fixed name or a digitN word.
 */
#include "sim/key_names.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>

#include "sim/handset_script.h"
#include "sim/keypad_pins.h"

namespace kolm::sim {

namespace {
constexpr std::array<std::pair<std::string_view, int>, 13> kNamedKeys{{
    {"call", keys::kCall},
    {"end", keys::kEnd},
    {"up", keys::kUp},
    {"down", keys::kDown},
    {"contacts", keys::kContacts},
    {"menu", keys::kMenu},
    {"skype", keys::kSkype},
    {"hook", keys::kHookSwitch},
    {"hookoff", keys::kHookOff},
    {"star", keys::kStar},
    {"*", keys::kStar},
    {"hash", keys::kHash},
    {"#", keys::kHash},
}};
constexpr std::string_view kDigitPrefix = "digit";
}  // namespace

std::optional<int> KeyIndexFromName(std::string_view name) {
    // Words longer than 16 characters are refused before any lookup.
    if (name.empty() || name.size() > 16) return std::nullopt;
    if (std::isdigit(static_cast<unsigned char>(name.front())) != 0) {
        // A word that starts with a digit is read only as a number, decimal or 0x hex, in
        // 0..kMaxKeyCount-1; it never falls through to the names.
        return ParseBoundedNumber(name, 0, kMaxKeyCount - 1);
    }
    std::string lower;
    // Names are compared in lower case, so "CALL" and "Call" both give the call key.
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& [keyName, index] : kNamedKeys) {
        if (keyName == lower) return index;
    }
    // Exactly one decimal digit must follow "digit": "digit7" gives keys::Digit(7), while
    // "digit10" gives nothing.
    if (lower.size() == kDigitPrefix.size() + 1 && lower.starts_with(kDigitPrefix) &&
        std::isdigit(static_cast<unsigned char>(lower.back())) != 0) {
        return keys::Digit(lower.back() - '0');
    }
    return std::nullopt;
}

}  // namespace kolm::sim
