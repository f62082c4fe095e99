/*
 * Maps a status word to its StatusCode by searching a fixed table of nine words, answering
 * kOffline for anything not found.
 */
#include "data/status_code.h"

#include <array>
#include <utility>

namespace kolm::manager {

StatusCode StatusCodeOf(QStringView word) {
    static constexpr std::array<std::pair<char16_t const*, StatusCode>, 9> kWords = {{
        {u"OFFLINE", StatusCode::kOffline},
        {u"ONLINE", StatusCode::kOnline},
        {u"AWAY", StatusCode::kAway},
        {u"NA", StatusCode::kNa},
        {u"DND", StatusCode::kDnd},
        {u"SKYPEOUT", StatusCode::kSkypeOut},
        {u"SKYPEME", StatusCode::kSkypeMe},
        {u"INVISIBLE", StatusCode::kInvisible},
        {u"LOGGEDOUT", StatusCode::kLoggedOut},
    }};
    for (const auto& [text, code] : kWords) {
        // The match is exact and case-sensitive: "online" gives kOffline.
        if (word == QStringView(text)) {
            return code;
        }
    }
    return StatusCode::kOffline;
}

}  // namespace kolm::manager
