#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "audio/canonical_wave_header.h"
#include "platform/audio_streams.h"
#include "platform/event_loop.h"

namespace kolm::manager {

// What an engine runs on: the window's loop, the sound streams, and the message its stream's
// notices come back as (lParam carries `tag` in its low 16 bits; tags tell engines apart that share
// the message).
struct WaveEngineContext {
    platform::EventLoop& loop;
    platform::AudioStreams& streams;
    platform::MessageId streamMessage = 0;
    platform::LParam tag = 0;
};

// The part of the wave player and recorder that is the same in both directions: the format and
// buffer arithmetic, the device (a sound stream on the device the settings name) and the life of a
// playback or recording:
//
//   Detached -> Attached (device open, nothing flows) -> Running (Resume) <-> Paused (Pause) -> Detached (Stop)
//
// Everything runs on the window's loop: the stream tells the loop when it has room for more sound
// or holds recorded sound, and the engine feeds or drains it right then. The window's procedure
// hands every message to onNotice(). A pause closes the stream, so that nothing the device still
// held is heard (or recorded) late; Resume opens it again. Stop returns at once, paused or not.
class WaveEngine {
public:
    enum class State : std::uint8_t { kDetached, kAttached, kRunning, kPaused };

    // The device holds this many buffers of sound ahead of what it plays (or behind what it recorded).
    static constexpr std::size_t kBufferCount = 8;
    static constexpr platform::Milliseconds kNoticePeriod{50};
    // 100 ms of sound: (bytes per second / 20) x 2.
    static constexpr std::size_t BufferSizeFor(std::uint32_t bytesPerSecond) { return bytesPerSecond / 20 * 2; }

    virtual ~WaveEngine() = default;
    WaveEngine(const WaveEngine&) = delete;
    WaveEngine& operator=(const WaveEngine&) = delete;

    // Starts or continues the flow; nothing happens unless attached to a device that could be opened.
    void Resume();
    // Holds the flow where it is.
    void Pause();
    // Ends the flow, closes the device and lets go of the source or sink.
    void Stop();

    // A notice of this engine's stream: feeds or drains it. False for every other message.
    bool onNotice(const platform::Message& message);

    State state() const { return state_; }
    // Playing or recording, paused or not.
    bool busy() const { return state_ == State::kRunning || state_ == State::kPaused; }
    const WaveFormatInfo& format() const { return format_; }
    std::uint32_t bytesPerSecond() const { return format_.bytesPerSecond(); }
    std::uint16_t blockAlign() const { return format_.blockAlign(); }
    std::size_t bufferSize() const { return bufferSize_; }
    // The device name the last Attach asked for (empty: the system's default device).
    const std::string& device() const { return device_; }

protected:
    explicit WaveEngine(WaveEngineContext context) : context_(context) {}

    // Takes the format, works out the buffer size and opens the device; false when it cannot be
    // opened (the engine then stays attached, and every later device call is skipped).
    bool attachFormat(const WaveFormatInfo& format, std::string device);
    // A request for a new stream on the device, in the format, with notices for this engine.
    platform::StreamRequest streamRequest();
    // Whole sample frames that fit one buffer (at least one).
    std::size_t framesPerBuffer() const;
    platform::EventLoop& loop() { return context_.loop; }
    platform::AudioStreams& streams() { return context_.streams; }
    void setState(State state) { state_ = state; }

    virtual bool openDevice(const platform::StreamRequest& request) = 0;
    virtual void closeDevice() = 0;
    virtual bool deviceOpen() const = 0;
    // The flow starts (Resume) or stops (Pause, Stop) with the device still open.
    virtual void startFlow() = 0;
    virtual void holdFlow() = 0;
    // Stop: the source or sink goes.
    virtual void detach() = 0;
    // The device has room for sound, or holds recorded sound.
    virtual void deviceProgress() = 0;
    // Playback: everything written before the end was played.
    virtual void deviceEnded() {}
    // The device went away; it is closed already.
    virtual void deviceFailed() = 0;

private:
    WaveEngineContext context_;
    State state_ = State::kDetached;
    WaveFormatInfo format_;
    std::size_t bufferSize_ = 0;
    std::string device_;
    bool deviceUsable_ = false;
    std::uint32_t streamNumber_ = 0;
};

}  // namespace kolm::manager
