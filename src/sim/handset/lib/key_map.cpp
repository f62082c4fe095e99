/*
 * Builds a key map from settings text made of KEYn=ACTION lines and finds a key by its action
 * name. Both sides pass through Folded, so matching ignores case and outer blanks, and "call log"
 * matches "CALL_LOG".
 */
#include "sim/key_map.h"

#include <cctype>

#include "sim/handset_script.h"

namespace kolm::sim {
namespace {

constexpr int kMaxKeyIndex = 63;
constexpr std::size_t kMaxActionName = 40;

// Upper case, blanks as '_', outer blanks gone.
std::string Folded(std::string_view name) {
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.front())) != 0) name.remove_prefix(1);
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back())) != 0) name.remove_suffix(1);
    std::string folded;
    // Only spaces become underscores; a tab inside a name stays a tab.
    for (const char c : name) folded += c == ' ' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return folded;
}

}  // namespace

std::optional<KeyMap> KeyMap::FromSettingsText(std::string_view text) {
    if (text.size() > kMaxTextBytes) return std::nullopt;
    KeyMap map;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        std::string_view line = text.substr(0, end);
        // CR and LF each end a line, so CRLF text yields an empty line in between, which the
        // missing '=' then skips.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string key = Folded(line.substr(0, equals));
        if (key.size() < 4 || !key.starts_with("KEY")) continue;
        // The index after KEY goes through ParseBoundedNumber: "key12" gives 12, "KEY0x10" (folded
        // to "0X10") gives 16, and "key 12" folds to "KEY_12" and is skipped.
        const auto index = ParseBoundedNumber(std::string_view(key).substr(3), 0, kMaxKeyIndex);
        const std::string action = Folded(line.substr(equals + 1));
        if (!index || action.empty() || action.size() > kMaxActionName) continue;
        // A later line for the same index replaces the earlier action.
        map.keys_[*index] = action;
    }
    return map;
}

std::optional<int> KeyMap::keyFor(std::string_view name) const {
    const std::string wanted = Folded(name);
    for (const auto& [index, action] : keys_) {
        if (action == wanted) return index;
    }
    return std::nullopt;
}

}  // namespace kolm::sim
