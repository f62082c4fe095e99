/*
 * Maps a status word or a status code to an index into kStatusIconResources.
 */
#include "status_icon.h"

namespace kolm::manager {

int StatusIconIndex(std::string_view connectStatus) {
    constexpr std::array<std::string_view, 9> kWords = {"OFFLINE", "ONLINE",    "AWAY",     "NA",       "DND",
                                                        "SKYPEOUT", "SKYPEME", "INVISIBLE", "LOGGEDOUT"};
    for (std::size_t i = 0; i < kWords.size(); ++i) {
        // Words match exactly and case-sensitively, and the index is the position plus one: "AWAY"
        // at position 2 gives 3, while "away" matches nothing and falls back to 1.
        if (kWords[i] == connectStatus) return static_cast<int>(i) + 1;
    }
    return 1;
}

int StatusIconIndexForCode(int statusCode) { return statusCode >= 0 && statusCode <= 9 ? statusCode : 0; }

}  // namespace kolm::manager
