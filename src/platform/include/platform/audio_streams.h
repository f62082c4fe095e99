#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/audio_mixer.h"
#include "platform/event_loop.h"
#include "platform/types.h"

namespace kolm::platform {

// Interleaved signed 16-bit PCM, little-endian in memory as the machine holds it.
struct PcmFormat {
    std::uint32_t rate = 0;      // frames per second
    std::uint16_t channels = 0;  // samples per frame

    std::size_t bytesPerFrame() const { return std::size_t{channels} * sizeof(std::int16_t); }
    bool operator==(const PcmFormat&) const = default;
};

inline constexpr std::uint32_t kMinPcmRate = 8000;
inline constexpr std::uint32_t kMaxPcmRate = 192000;
inline constexpr std::uint16_t kMaxPcmChannels = 8;

inline bool IsSupportedPcmFormat(const PcmFormat& format) {
    return format.rate >= kMinPcmRate && format.rate <= kMaxPcmRate && format.channels >= 1 &&
           format.channels <= kMaxPcmChannels;
}

// What a stream notice reports in its wParam; its lParam is the request's tag.
enum class StreamEvent : std::uint8_t {
    kProgress = 1,  // playback: samples were played, there is room for more; capture: samples wait to be read
    kEnded = 2,     // playback only: everything written before finish() has been played
    kFailed = 3,    // the device went away or the sound system failed; the stream is dead
};

// A stream tag that tells apart the streams one owner opens one after another: the owner's own tag
// in the low 16 bits and the stream's number above them, so that a late notice of a stream the owner
// has since replaced is not taken for one of the current stream.
inline LParam StreamTag(LParam ownerTag, std::uint32_t streamNumber) {
    return ownerTag | static_cast<LParam>(std::uint64_t{streamNumber} << 16);
}
inline bool IsPartsTag(LParam tag, LParam ownerTag) { return (tag & 0xFFFF) == ownerTag; }
inline std::uint32_t StreamNumberOf(LParam tag) { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(tag) >> 16); }

// How a stream is opened and tells its caller what happens.
struct StreamRequest {
    // A device name of AudioDeviceList; empty: the system's default device of that side.
    std::string device;
    PcmFormat format;
    // Notices are posted to `loop` as `message` (wParam a StreamEvent, lParam `tag`).
    EventLoop* loop = nullptr;
    MessageId message = 0;
    LParam tag = 0;
    // How much the stream buffers between the caller and the device, and how often progress is told.
    Milliseconds buffer{500};
    Milliseconds period{50};
};

// A playback stream: the caller writes samples, the device consumes them at the stream's rate.
// Destroying the stream stops it and drops what was not played. Loop thread only.
class PlaybackStream {
public:
    virtual ~PlaybackStream() = default;

    // Queues whole frames of `samples` as far as the buffer has room; returns how many samples it
    // took (a multiple of the channel count; 0 once finished, failed or full).
    virtual std::size_t write(std::span<const std::int16_t> samples) = 0;
    // No more samples come: kEnded is posted once the queued ones are played.
    virtual void finish() = 0;
    // Frames the device has played so far, and frames still queued.
    virtual std::uint64_t playedFrames() const = 0;
    virtual std::size_t queuedFrames() const = 0;
};

// A capture stream: the device produces samples at the stream's rate into the buffer, the caller
// reads them. When the caller does not keep up, the newest samples that find no room are dropped
// (and counted). Destroying the stream stops it. Loop thread only.
class CaptureStream {
public:
    virtual ~CaptureStream() = default;

    // Moves whole frames from the buffer into `samples`; returns how many samples it moved.
    virtual std::size_t read(std::span<std::int16_t> samples) = 0;
    virtual std::size_t availableFrames() const = 0;
    virtual std::uint64_t droppedFrames() const = 0;
};

// Opens streams on the sound devices. kNoDevice for an unknown device name, kRefused for an
// unsupported format, a missing loop or a buffer shorter than a period.
class AudioStreams {
public:
    virtual ~AudioStreams() = default;

    virtual AudioResult<std::unique_ptr<PlaybackStream>> openPlayback(const StreamRequest& request) = 0;
    virtual AudioResult<std::unique_ptr<CaptureStream>> openCapture(const StreamRequest& request) = 0;
};

}  // namespace kolm::platform
