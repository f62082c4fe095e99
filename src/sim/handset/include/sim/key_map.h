#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kolm::sim {

// The action names of the handset's keys as the settings file maps them ("KEY23=PHONELIST"), so a
// script can press a key by the action it performs: "press PHONELIST", "press HAND_OFF".
class KeyMap {
public:
    // Settings files are small; a larger text is not one.
    static constexpr std::size_t kMaxTextBytes = 1 << 20;

    // Every "KEYn=NAME" line of the settings text (any section; n a key index 0..63). Lines that are
    // not such are skipped; a later line for the same key wins. Nothing for a text beyond the bound.
    static std::optional<KeyMap> FromSettingsText(std::string_view text);

    // The lowest key index whose action is `name` (without regard to case; '_' stands for a blank).
    std::optional<int> keyFor(std::string_view name) const;
    bool empty() const { return keys_.empty(); }

private:
    // Action name (folded) -> key indexes in order.
    std::map<int, std::string> keys_;
};

}  // namespace kolm::sim
