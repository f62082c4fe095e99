/*
 * Holds the life cycle shared by player and recorder. attachFormat stores the format and buffer
 * size and opens a first stream; Resume, Pause and Stop move between the states and call the
 * subclass hooks in a fixed order; onNotice routes this engine's stream notices to those hooks.
 * Each stream request takes a fresh number into its tag, so notices from a stream closed since
 * then are swallowed. deviceUsable_, set at attach time, decides whether any later Resume can run.
 */
#include "audio/wave_engine.h"

#include <algorithm>

namespace kolm::manager {

bool WaveEngine::attachFormat(const WaveFormatInfo& format, std::string device) {
    format_ = format;
    bufferSize_ = BufferSizeFor(format.bytesPerSecond());
    device_ = std::move(device);
    state_ = State::kAttached;
    // The state becomes attached even when the open fails; deviceUsable_ false then makes every
    // Resume return at once until Stop and a new attach.
    deviceUsable_ = openDevice(streamRequest());
    return deviceUsable_;
}

platform::StreamRequest WaveEngine::streamRequest() {
    platform::StreamRequest request;
    request.device = device_;
    request.format = platform::PcmFormat{format_.sampleRate, format_.channels};
    request.loop = &context_.loop;
    request.message = context_.streamMessage;
    // Counting up on each request gives every stream its own number, which onNotice compares
    // against.
    request.tag = platform::StreamTag(context_.tag, ++streamNumber_);
    // For example, 44100 Hz 16-bit stereo is 176400 bytes per second, so a 17640-byte buffer is
    // 100 ms, and 8 buffers ask for 800 ms. The request never asks for less than one notice
    // period, and the max with 1 avoids dividing by zero for an empty format.
    const auto bufferTime = platform::Milliseconds(1000 * bufferSize_ / std::max<std::uint32_t>(1, bytesPerSecond()));
    request.buffer = std::max(kNoticePeriod, bufferTime * static_cast<int>(kBufferCount));
    request.period = kNoticePeriod;
    return request;
}

std::size_t WaveEngine::framesPerBuffer() const {
    // For example, 17640 bytes / 4 bytes per frame = 4410 frames.
    return std::max<std::size_t>(1, bufferSize_ / std::max<std::uint16_t>(1, blockAlign()));
}

void WaveEngine::Resume() {
    if (state_ == State::kDetached || state_ == State::kRunning || !deviceUsable_) return;
    // After Pause the stream is closed, so Resume opens a new one (with a new number); if that
    // fails, the state stays paused.
    if (!deviceOpen() && !openDevice(streamRequest())) return;
    state_ = State::kRunning;
    startFlow();
}

void WaveEngine::Pause() {
    if (state_ != State::kRunning) return;
    holdFlow();
    // The flow is held before the close, so holdFlow can still ask the open stream what it had
    // queued.
    closeDevice();
    state_ = State::kPaused;
}

void WaveEngine::Stop() {
    if (state_ == State::kDetached) return;
    // A paused engine already held its flow and closed its stream, so only a running one holds
    // here.
    if (state_ == State::kRunning) holdFlow();
    closeDevice();
    detach();
    deviceUsable_ = false;
    state_ = State::kDetached;
}

bool WaveEngine::onNotice(const platform::Message& message) {
    if (message.id != context_.streamMessage || !platform::IsPartsTag(message.lParam, context_.tag)) return false;
    // A late notice of a stream closed since then.
    if (platform::StreamNumberOf(message.lParam) != streamNumber_ || !deviceOpen()) return true;
    switch (static_cast<platform::StreamEvent>(message.wParam)) {
    case platform::StreamEvent::kProgress: deviceProgress(); break;
    case platform::StreamEvent::kEnded: deviceEnded(); break;
    case platform::StreamEvent::kFailed:
        // Closed before deviceFailed, which expects the device to be gone already.
        closeDevice();
        deviceFailed();
        break;
    }
    return true;
}

}  // namespace kolm::manager
