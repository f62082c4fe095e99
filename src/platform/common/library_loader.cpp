#include "platform/library_loader.h"

namespace kolm::platform {

bool IsBareFileName(std::string_view fileName) {
    // Library names are short; anything longer than a file name can be is not one.
    constexpr std::size_t kMaxName = 255;
    if (fileName.empty() || fileName.size() > kMaxName) return false;
    if (fileName == "." || fileName == "..") return false;
    return fileName.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

}  // namespace kolm::platform
