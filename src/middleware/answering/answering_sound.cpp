/*
 * Adapts the handset audio part's player, mixer and recorder to the sound port the answering
 * machine and its line menu use.
 */
#include "answering/answering_sound.h"

namespace kolm::middleware {

namespace {
constexpr std::uint32_t kRecordingRate = 8000;
constexpr std::uint16_t kRecordingBits = 16;
constexpr std::uint16_t kRecordingChannels = 1;
}  // namespace

std::optional<std::uint32_t> HandsetAudioSound::playFile(const std::filesystem::path& file) {
    SoundPlayer& player = audio_.player();
    // Stopping first frees the player from a tone or an earlier prompt; a failing prepare or play
    // gives nothing instead of a length.
    player.stop();
    if (!player.prepare(file) || !player.play(/*loop=*/false)) return std::nullopt;
    return player.length();
}

void HandsetAudioSound::playTone(LoopingTone tone) {
    audio_.player().stop();
    audio_.player().playTone(toneFolder_, tone);
}

bool HandsetAudioSound::tonePlaying(LoopingTone tone) const {
    const SoundPlayer& player = audio_.player();
    // toneFlags is a bit set tested with the tone's value, so a tone counts only while the player
    // runs and its bit is set.
    return player.isPlaying() && (player.toneFlags() & static_cast<int>(tone)) != 0;
}

bool HandsetAudioSound::startRecording(const std::filesystem::path& file) {
    const auto format = shared::WavFormat::pcm(kRecordingChannels, kRecordingRate, kRecordingBits);
    // The recording comes from the device the mixer names for recording.
    return audio_.recorder().start(audio_.mixer().names().recording, format, file);
}

}  // namespace kolm::middleware
