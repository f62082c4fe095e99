/*
 * Loads a whole WAV file into memory as 16-bit samples and plays it through one playback stream
 * that the event loop drives. play() opens the stream and fills it, each progress notice that
 * onNotice() accepts calls feed() to top it up, and an end or failure notice drops the stream.
 * prepare() must come before play(). playTone() chains the two for the looping tones and records
 * in toneFlags_ which tone runs.
 */
#include "audio/sound_player.h"

#include <span>

#include "shared/pcm_samples.h"
#include "audio/stream_tags.h"
#include "shared/wav_file.h"

namespace kolm::middleware {

std::string_view ToneFileName(LoopingTone tone) {
    switch (tone) {
    case LoopingTone::kResponding: return "RespondingTone.wav";
    case LoopingTone::kCallWaiting: return "IntercutingTone.wav";
    case LoopingTone::kWrongNumber: return "WrongNumber.wav";
    }
    return {};
}

bool SoundPlayer::prepare(const std::filesystem::path& name) {
    // Drops any earlier sound and stream first, so a failed load leaves nothing loaded and play()
    // then refuses.
    release();
    shared::WavFile file;
    if (file.open(name, nullptr, shared::WavFile::Mode::kRead) != shared::WavResult::kOk) return false;
    const shared::WavFormat& wav = file.format();
    const auto sampleBytes = shared::PcmSampleBytes(wav);
    const std::uint32_t size = file.dataSize();
    if (!sampleBytes || size == 0 || size > kMaxSoundBytes) return false;
    const platform::PcmFormat format{wav.sampleRate, wav.channels};
    if (!platform::IsSupportedPcmFormat(format)) return false;
    std::vector<std::uint8_t> bytes(size);
    std::size_t read = 0;
    if (file.read(bytes, read) != shared::WavResult::kOk) return false;
    // Only whole frames are kept: with blockAlign 4, a 1030-byte read is cut to 1028 bytes.
    bytes.resize(read - read % wav.blockAlign);
    if (bytes.empty()) return false;
    shared::AppendAsS16(bytes, *sampleBytes, samples_);
    format_ = format;
    length_ = size / wav.avgBytesPerSec;
    return true;
}

bool SoundPlayer::play(bool loop) {
    if (samples_.empty()) return false;
    if (isPlaying()) return true;
    platform::StreamRequest request;
    request.device = device_;
    request.format = format_;
    request.loop = &loop_;
    request.message = message_;
    // A fresh number for each stream lets onNotice() ignore late notices of the stream this one
    // replaces.
    ++streamNumber_;
    request.tag = StreamTag(tag_, streamNumber_);
    auto opened = OpenOnDeviceOrDefault(
        request, [&](const platform::StreamRequest& on) { return streams_.openPlayback(on); });
    if (!opened.ok() || opened.value == nullptr) return false;
    stream_ = std::move(opened.value);
    position_ = 0;
    looping_ = loop;
    finished_ = false;
    feed();
    return true;
}

void SoundPlayer::feed() {
    if (stream_ == nullptr || finished_) return;
    // Writes until the stream takes nothing more, and the next progress notice resumes from
    // position_. A looping sound wraps to its first sample; a single one finishes the stream once,
    // after which feed() does nothing.
    while (true) {
        if (position_ == samples_.size()) {
            if (!looping_) {
                stream_->finish();
                finished_ = true;
                return;
            }
            position_ = 0;
        }
        const std::size_t taken = stream_->write(std::span(samples_).subspan(position_));
        if (taken == 0) return;
        position_ += taken;
    }
}

void SoundPlayer::stop() {
    stream_.reset();
    toneFlags_ = 0;
}

void SoundPlayer::release() {
    stop();
    samples_.clear();
    samples_.shrink_to_fit();
    length_ = 0;
    format_ = {};
}

bool SoundPlayer::playTone(const std::filesystem::path& folder, LoopingTone tone) {
    if (!prepare(folder / std::string(ToneFileName(tone)))) return false;
    if (!play(/*loop=*/true)) return false;
    // Set after play(), because prepare() called stop(), which clears the flags.
    toneFlags_ = static_cast<int>(tone);
    return true;
}

void SoundPlayer::stopTone(LoopingTone tone) {
    if ((toneFlags_ & static_cast<int>(tone)) != 0) stop();
}

bool SoundPlayer::onNotice(const platform::Message& message) {
    if (message.id != message_ || !IsPartsTag(message.lParam, tag_)) return false;
    const auto number = StreamNumberOf(message.lParam);
    // A notice that has this player's tag but an older stream number is consumed and ignored.
    if (stream_ == nullptr || number != streamNumber_) return true;
    switch (static_cast<platform::StreamEvent>(message.wParam)) {
    case platform::StreamEvent::kProgress: feed(); break;
    case platform::StreamEvent::kEnded:
    case platform::StreamEvent::kFailed: stop(); break;
    }
    return true;
}

}  // namespace kolm::middleware
