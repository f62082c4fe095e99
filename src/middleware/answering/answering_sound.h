#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "audio/handset_audio.h"
#include "audio/sound_player.h"

namespace kolm::middleware {

// The sound player and recorder as the answering machine uses them: the telephone-line menu's
// prompts and recordings, the tones, the last call recording played back.
class AnsweringSoundPort {
public:
    virtual ~AnsweringSoundPort() = default;
    // Stops the player, then plays the file once: its length in whole seconds, nothing when it
    // cannot be played (missing, not PCM).
    virtual std::optional<std::uint32_t> playFile(const std::filesystem::path& file) = 0;
    virtual bool playing() const = 0;
    virtual void stopPlayer() = 0;
    // Stops the player, then loops the tone's file of the installation folder (a missing file plays
    // nothing).
    virtual void playTone(LoopingTone tone) = 0;
    // Stops the tone only when it is the one playing.
    virtual void stopTone(LoopingTone tone) = 0;
    virtual bool tonePlaying(LoopingTone tone) const = 0;
    // Records the handset's microphone into a WAV file: PCM 8000 Hz, 16 bits, one channel.
    virtual bool startRecording(const std::filesystem::path& file) = 0;
    virtual void stopRecording() = 0;
};

// The handset audio part's player and recorder; the tones come from the installation folder.
class HandsetAudioSound final : public AnsweringSoundPort {
public:
    HandsetAudioSound(HandsetAudio& audio, std::filesystem::path toneFolder)
        : audio_(audio), toneFolder_(std::move(toneFolder)) {}

    std::optional<std::uint32_t> playFile(const std::filesystem::path& file) override;
    bool playing() const override { return audio_.player().isPlaying(); }
    void stopPlayer() override { audio_.player().stop(); }
    void playTone(LoopingTone tone) override;
    void stopTone(LoopingTone tone) override { audio_.player().stopTone(tone); }
    bool tonePlaying(LoopingTone tone) const override;
    bool startRecording(const std::filesystem::path& file) override;
    void stopRecording() override { audio_.recorder().stop(); }

private:
    HandsetAudio& audio_;
    std::filesystem::path toneFolder_;
};

}  // namespace kolm::middleware
