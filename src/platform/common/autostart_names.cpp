/*
 * Checks an autostart entry's name and command. A name is 1 to 64 letters, digits, dots,
 * underscores or hyphens, with no leading dot. A command needs an absolute program path with a
 * file name, and no control characters in it or in any argument.
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system_services.h"

namespace kolm::platform {

namespace {
constexpr std::size_t kMaxAutostartName = 64;

bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}
}  // namespace

bool IsAutostartName(std::string_view name) {
    return !name.empty() && name.size() <= kMaxAutostartName && name.front() != '.' &&
           std::all_of(name.begin(), name.end(), IsNameCharacter);
}

bool IsAutostartCommand(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    const auto printable = [](std::string_view text) {
        // The unsigned cast keeps bytes above 0x7F from going negative, so UTF-8 text passes and
        // only bytes below 0x20 and DEL fail.
        return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
    };
    return program.is_absolute() && program.has_filename() && printable(program.native()) &&
           std::all_of(arguments.begin(), arguments.end(), printable);
}

}  // namespace kolm::platform
