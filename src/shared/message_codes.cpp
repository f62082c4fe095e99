#include "shared/message_codes.h"

namespace kolm::shared {

std::optional<ChangeCode> ChangeCodeFromWParam(std::uint64_t wParam) {
    // 1853 is the one number of the range that carries no meaning.
    constexpr std::uint64_t kUnused = 1853;
    if (wParam < static_cast<std::uint64_t>(kFirstChangeCode) || wParam > static_cast<std::uint64_t>(kLastChangeCode) ||
        wParam == kUnused) {
        return std::nullopt;
    }
    return static_cast<ChangeCode>(wParam);
}

}  // namespace kolm::shared
