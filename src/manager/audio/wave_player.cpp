/*
 * Plays a source through a playback stream. feed reads one block of whole frames, converts it to
 * 16-bit samples in pending_, and writes as much as the stream takes; the next progress notice
 * calls feed again. When Fill gives 0, the stream is told to finish, and deviceEnded then closes
 * it and has the source post its end. holdFlow rewinds the source by every unplayed frame, so
 * Resume goes on from the sample heard last.
 */
#include "audio/wave_player.h"

#include <span>

#include "shared/pcm_samples.h"

namespace kolm::manager {

bool WavePlayer::Attach(std::unique_ptr<WaveInputFile> source, std::string device) {
    Stop();
    if (source == nullptr) return false;
    source_ = std::move(source);
    const WaveFormatInfo format = source_->Format();
    // For example, 16-bit gives 2 and 24-bit gives 3; the conversion to 16-bit uses this.
    sampleBytes_ = format.bits / 8u;
    // On failure the source stays held with the engine attached; Stop lets it go.
    if (!attachFormat(format, std::move(device))) return false;
    block_.assign(framesPerBuffer() * blockAlign(), 0);
    return true;
}

bool WavePlayer::openDevice(const platform::StreamRequest& request) {
    auto opened = streams().openPlayback(request);
    if (!opened.ok()) return false;
    stream_ = std::move(opened.value);
    return stream_ != nullptr;
}

void WavePlayer::startFlow() {
    finishing_ = false;
    feed();
}

void WavePlayer::feed() {
    while (state() == State::kRunning && stream_ != nullptr && !finishing_) {
        // A new block is read only once all of pending_ was written; what a partial write left
        // waits for the next call.
        if (pendingAt_ == pending_.size()) {
            pending_.clear();
            pendingAt_ = 0;
            const std::size_t filled = source_->Fill(block_);
            if (filled == 0) {
                stream_->finish();
                finishing_ = true;
                return;
            }
            shared::AppendAsS16(std::span(block_).first(filled), sampleBytes_, pending_);
        }
        const std::size_t taken = stream_->write(std::span(pending_).subspan(pendingAt_));
        // The stream is full; the next progress notice feeds again.
        if (taken == 0) return;
        pendingAt_ += taken;
    }
}

void WavePlayer::holdFlow() {
    // What the device held and what waited for room go back to the source, so that the playback
    // goes on from the sample heard last.
    std::size_t unplayedFrames = (pending_.size() - pendingAt_) / format().channels;
    if (stream_ != nullptr) unplayedFrames += stream_->queuedFrames();
    source_->Seek(-static_cast<std::int64_t>(unplayedFrames * blockAlign()), false);
    pending_.clear();
    pendingAt_ = 0;
    finishing_ = false;
}

void WavePlayer::deviceEnded() {
    closeDevice();
    finishing_ = false;
    // Attached, not detached: the source stays at its end for Seek or Resume, and busy() is false.
    setState(State::kAttached);
    source_->FinishPlaying(false);
}

void WavePlayer::deviceFailed() {
    // Nothing more can be heard: the window hears the end, as after the last sample.
    pending_.clear();
    pendingAt_ = 0;
    finishing_ = false;
    setState(State::kAttached);
    source_->FinishPlaying(true);
}

void WavePlayer::Seek(std::int64_t position, bool absolute) {
    if (state() == State::kDetached) return;
    // Pausing first rewinds the source to the sample heard last, so a relative seek counts from
    // there.
    if (state() == State::kRunning) Pause();
    source_->Seek(position, absolute);
}

}  // namespace kolm::manager
