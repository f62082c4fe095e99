#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "parts/plugins.h"
#include "platform/library_loader.h"

namespace kolm::middleware {

// The handset's media keys and the pause while a call rings reach a desktop media player through
// the optional library `KolmMplayer.dll`. Without that library, or without its `SetPlayCommand`,
// the feature is off: commands do nothing and no player counts as playing.
class MediaControl final : public MediaPlayerPort {
public:
    static constexpr std::string_view kLibraryName = "KolmMplayer.dll";
    static constexpr std::string_view kMediaPlayer = "MEDIAPLAYER";
    // What `GetCurrentPlayStatus` reports for a playing player.
    static constexpr int kStatusPlaying = 3;

    // The library's C entry points.
    using SetPlayCommandFunction = int(int player, int command);
    using GetCurrentPlayStatusFunction = int(int player);

    // Without a loader nothing is ever loaded.
    explicit MediaControl(platform::LibraryLoader* loader) : loader_(loader) {}

    void LoadMediaControl();
    void UnloadMediaControl();
    bool loaded() const { return setPlayCommand_ != nullptr; }

    // True when the library took the command (it returned 0).
    bool PlayerCommand(std::string_view player, std::string_view command);
    bool PlayerIsPlaying(std::string_view player) const;

    bool playing() const override { return PlayerIsPlaying(kMediaPlayer); }
    void pause() override { PlayerCommand(kMediaPlayer, "PAUSE"); }
    void play() override { PlayerCommand(kMediaPlayer, "PLAY"); }
    void playerCommand(std::string_view player, std::string_view command) override { PlayerCommand(player, command); }

private:
    platform::LibraryLoader* loader_;
    std::unique_ptr<platform::LoadedLibrary> library_;
    SetPlayCommandFunction* setPlayCommand_ = nullptr;
    GetCurrentPlayStatusFunction* getCurrentPlayStatus_ = nullptr;
};

// The player's id: "MEDIAPLAYER" 1 and "ITUNE" 0 in any case, "WINAMP" 2 exactly; none for others.
std::optional<int> MediaPlayerId(std::string_view player);
// The command's code: "PLAY" 1986 ... "OPENPLAYER" 1994; 255 for any other word.
int MediaCommandCode(std::string_view command);

}  // namespace kolm::middleware
