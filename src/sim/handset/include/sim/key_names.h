#pragma once

#include <optional>
#include <string_view>

namespace kolm::sim {

// Key indexes of the handset's labelled keys. The installed settings template maps each of these
// key indexes to the action with the same number (KEYDEFINE), so a key index here is the action
// the middleware performs for it.
namespace keys {
inline constexpr int kSkype = 0;        // SKYPE
inline constexpr int kCall = 1;         // DIALING (green key)
inline constexpr int kEnd = 2;          // HAND OFF (red key)
inline constexpr int kUp = 3;           // UP
inline constexpr int kDown = 4;         // DOWN
inline constexpr int kContacts = 5;     // CONTACT LIST
inline constexpr int kDigit0 = 6;       // NUMBER_0 .. NUMBER_9 are 6 .. 15
inline constexpr int kHash = 16;        // NUMBER_#
inline constexpr int kStar = 17;        // NUMBER_*
inline constexpr int kHookOff = 22;     // HOOK_OFF
inline constexpr int kHookSwitch = 24;  // HOOK_SWITCH: answers a ringing call, else hangs up
inline constexpr int kMenu = 44;        // LISTLOOPQUERY: cycles idle, contacts and call history
constexpr int Digit(int digit) { return kDigit0 + digit; }
}  // namespace keys

// A key index from a script or command word: a number 0..63, or one of the names call, end, up,
// down, contacts, menu, skype, hook, hookoff, star (or *), hash (or #), digit0 .. digit9 (any case).
std::optional<int> KeyIndexFromName(std::string_view name);

}  // namespace kolm::sim
