/*
 * Maps player names and command words to the integer codes of the optional media library, and
 * holds that library's two entry points while it is loaded. A load first unloads, then keeps the
 * library only when SetPlayCommand resolves; GetCurrentPlayStatus may stay missing. Commands and
 * status queries check the load and the player id before calling into the library, so either
 * missing yields false.
 */
#include "plugins/media_control.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace kolm::middleware {
namespace {

// Each byte goes through unsigned char before toupper, since a negative char there is undefined.
// Lengths that differ never match.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

constexpr int kUnknownCommand = 255;
constexpr std::array<std::pair<std::string_view, int>, 9> kCommands{{
    {"PLAY", 1986},
    {"STOP", 1987},
    {"NEXT", 1988},
    {"PREV", 1989},
    {"PAUSE", 1990},
    {"CLOSE", 1991},
    {"OPEN", 1992},
    {"PLAYPAUSE", 1993},
    {"OPENPLAYER", 1994},
}};

}  // namespace

// Only MEDIAPLAYER and ITUNE ignore case, so "winamp" finds no id while "WINAMP" gives 2.
std::optional<int> MediaPlayerId(std::string_view player) {
    if (SameIgnoringCase(player, "MEDIAPLAYER")) return 1;
    if (SameIgnoringCase(player, "ITUNE")) return 0;
    if (player == "WINAMP") return 2;
    return std::nullopt;
}

// Words match exactly, so "play" gives 255, and that code is still sent to the library.
int MediaCommandCode(std::string_view command) {
    for (const auto& [word, code] : kCommands) {
        if (word == command) return code;
    }
    return kUnknownCommand;
}

void MediaControl::LoadMediaControl() {
    // Dropping any earlier library and its pointers first means a failed reload never leaves stale
    // entry points behind.
    UnloadMediaControl();
    if (loader_ == nullptr) return;
    library_ = loader_->load(kLibraryName);
    if (!library_) return;
    setPlayCommand_ = library_->entry<SetPlayCommandFunction>("SetPlayCommand");
    if (setPlayCommand_ == nullptr) {
        // Without its one required entry point the library is of no use.
        library_.reset();
        return;
    }
    getCurrentPlayStatus_ = library_->entry<GetCurrentPlayStatusFunction>("GetCurrentPlayStatus");
}

void MediaControl::UnloadMediaControl() {
    setPlayCommand_ = nullptr;
    getCurrentPlayStatus_ = nullptr;
    library_.reset();
}

bool MediaControl::PlayerCommand(std::string_view player, std::string_view command) {
    if (!loaded()) return false;
    const std::optional<int> id = MediaPlayerId(player);
    if (!id) return false;
    // For example, "itune" with "NEXT" calls the library with 0 and 1988, and only a result of 0
    // counts as taken.
    return setPlayCommand_(*id, MediaCommandCode(command)) == 0;
}

bool MediaControl::PlayerIsPlaying(std::string_view player) const {
    if (!loaded() || getCurrentPlayStatus_ == nullptr) return false;
    const std::optional<int> id = MediaPlayerId(player);
    if (!id) return false;
    return getCurrentPlayStatus_(*id) == kStatusPlaying;
}

}  // namespace kolm::middleware
