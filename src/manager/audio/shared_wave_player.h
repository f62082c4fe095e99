#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "audio/wave_player.h"
#include "platform/audio_streams.h"
#include "platform/event_loop.h"

namespace kolm::manager {

// The manager's one wave player, shared by the pages that play messages. Whoever starts a file hears
// of its end through `ended`; a later start or a stop from elsewhere (the main window switching pages)
// ends the earlier playback without telling its starter, who asks playing() when it needs to know.
// Lives on the main window's loop: the window's procedure hands it every message first.
class SharedWavePlayer {
public:
    // The sound stream's notices, and the end of a played file, as messages of the window.
    static constexpr platform::MessageId kStreamNotice = 2838;
    static constexpr platform::MessageId kPlaybackEnd = 2840;

    SharedWavePlayer(platform::EventLoop& loop, platform::AudioStreams& streams);
    SharedWavePlayer(const SharedWavePlayer&) = delete;
    SharedWavePlayer& operator=(const SharedWavePlayer&) = delete;

    // Stops what plays and plays `file` on the playback device `device` (empty: the system's
    // default). False, with nothing playing, when the file is no usable WAV or the device cannot be
    // opened.
    bool play(const std::filesystem::path& file, const std::string& device, std::function<void()> ended);
    void stop();
    bool playing() const { return player_.busy(); }
    // The file playing now (empty when none).
    const std::filesystem::path& file() const { return file_; }

    // True when `message` was the player's (a stream notice or the end of the file).
    bool onNotice(const platform::Message& message);

private:
    WavePlayer player_;
    platform::EventLoop& loop_;
    std::function<void()> ended_;
    std::filesystem::path file_;
    // Cleared by the source at the end of the file; the engine's own state is what counts.
    bool sourcePlaying_ = false;
    // End messages of files stopped after they had posted it, to be dropped when they come.
    int staleEnds_ = 0;
};

}  // namespace kolm::manager
