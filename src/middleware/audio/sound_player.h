#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio_streams.h"
#include "platform/event_loop.h"

namespace kolm::middleware {

// The tones that loop through the player, as its flag bits, and their files in the installation
// folder.
enum class LoopingTone : std::uint8_t { kResponding = 1, kCallWaiting = 2, kWrongNumber = 4 };
std::string_view ToneFileName(LoopingTone tone);

// Plays one WAV file, held whole in memory, on the handset's sink (the default sink when the
// sink is not there), fed from the loop as the stream asks for more. Its stream's notices come to
// the loop as `message` with `tag` in the low 16 bits of lParam; onNotice() takes them. Failures are quiet: nothing plays.
class SoundPlayer {
public:
    // The largest sound it loads (the data chunk, in bytes).
    static constexpr std::uint32_t kMaxSoundBytes = 64u << 20;

    SoundPlayer(platform::EventLoop& loop, platform::AudioStreams& streams, platform::MessageId message,
                platform::LParam tag)
        : loop_(loop), streams_(streams), message_(message), tag_(tag) {}
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // The sink it plays on; empty: the default sink.
    void setDevice(std::string playbackDevice) { device_ = std::move(playbackDevice); }
    const std::string& device() const { return device_; }

    // Loads a WAV file (or the embedded ring, shared::kEmbeddedSoundName) in place of the sound
    // before; false for a missing, empty, oversized or non-PCM file.
    bool prepare(const std::filesystem::path& name);
    // Starts the loaded sound from its beginning unless it plays already.
    bool play(bool loop);
    bool isPlaying() const { return stream_ != nullptr; }
    void stop();
    // Stops and drops the loaded sound.
    void release();
    // Playing time of the loaded sound in whole seconds.
    std::uint32_t length() const { return length_; }
    // The format the loaded sound is played in.
    const platform::PcmFormat& format() const { return format_; }

    // Loads and loops a tone from `folder` and notes its flag; a missing file plays nothing.
    bool playTone(const std::filesystem::path& folder, LoopingTone tone);
    // Stops the tone if it is the one playing.
    void stopTone(LoopingTone tone);
    int toneFlags() const { return toneFlags_; }

    // A notice of this player's stream: feeds it, ends it. False for any other message.
    bool onNotice(const platform::Message& message);

private:
    void feed();

    platform::EventLoop& loop_;
    platform::AudioStreams& streams_;
    const platform::MessageId message_;
    const platform::LParam tag_;
    std::string device_;
    std::vector<std::int16_t> samples_;
    platform::PcmFormat format_;
    std::uint32_t length_ = 0;
    std::unique_ptr<platform::PlaybackStream> stream_;
    // Each stream's notices carry its own number above the tag, so a late notice of a stream
    // that was stopped does not touch the next one.
    std::uint32_t streamNumber_ = 0;
    std::size_t position_ = 0;
    bool looping_ = false;
    bool finished_ = false;
    int toneFlags_ = 0;
};

}  // namespace kolm::middleware
