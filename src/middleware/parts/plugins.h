#pragma once

#include <cstdint>
#include <string_view>

// The optional extras loaded at run time: the notification plug-in and the desktop media player.
namespace kolm::middleware {

class PluginsPort {
public:
    virtual ~PluginsPort() = default;
    // A handset with a controller of this version is there; or it went away.
    virtual void devicePresent(std::uint16_t mcuVersion) = 0;
    virtual void deviceGone() = 0;
    // Loaded at the window's creation, released at its destruction.
    virtual void start() = 0;
    virtual void stop() = 0;
};

// The desktop media player, paused while a call rings.
class MediaPlayerPort {
public:
    virtual ~MediaPlayerPort() = default;
    virtual bool playing() const = 0;
    virtual void pause() = 0;
    virtual void play() = 0;
    // A command of the handset's media keys ("PLAY", "PAUSE", "STOP", "PREV", "NEXT", "OPENPLAYER",
    // "PLAYPAUSE") to a player ("MEDIAPLAYER"). Nothing by default: no player library is loaded.
    virtual void playerCommand(std::string_view, std::string_view) {}
};

// No plug-in loaded and no media player: nothing plays.
class QuietPlugins : public PluginsPort, public MediaPlayerPort {
public:
    void devicePresent(std::uint16_t) override {}
    void deviceGone() override {}
    void start() override {}
    void stop() override {}
    bool playing() const override { return false; }
    void pause() override {}
    void play() override {}
};

}  // namespace kolm::middleware
