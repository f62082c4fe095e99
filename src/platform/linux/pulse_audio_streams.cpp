/*
 * Opens playback and capture streams on the PulseAudio server and serves the caller's writes and
 * reads, while libpulse calls back on the connection's thread. PulseStream holds what both share:
 * it connects the server's stream and waits under the connection's lock until the stream is ready
 * or has failed. It also posts the caller's message for progress, end and failure. PulsePlayback
 * hands written samples straight to the server and derives played frames from the server's timing;
 * PulseCapture copies recorded fragments into a ring of its own for the caller to read. Open
 * checks the request, builds the stream and opens it under the lock; every caller-side method also
 * takes that lock, which keeps it apart from the callbacks.
 */
#include "pulse_audio_streams.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "linux/pulse_operations.h"

namespace kolm::platform::linux_backend {
namespace {

// In a pa_buffer_attr, the all-ones value leaves that field to the server.
constexpr std::uint32_t kServerChooses = std::numeric_limits<std::uint32_t>::max();

// Frames in the duration, rounded down but at least one, times the frame size. Example: at 48000
// Hz, 20 ms gives 960 frames, which are 3840 bytes with 4-byte frames.
std::uint32_t BytesFor(const PcmFormat& format, Milliseconds duration) {
    const std::uint64_t frames = std::uint64_t{format.rate} * static_cast<std::uint64_t>(duration.count()) / 1000;
    return static_cast<std::uint32_t>(std::max<std::uint64_t>(frames, 1) * format.bytesPerFrame());
}

// A request is refused before any server work. The buffer must hold at least one period and at
// most 60 000 ms, and there must be a loop to post to.
bool Refused(const StreamRequest& request) {
    return !IsSupportedPcmFormat(request.format) || request.loop == nullptr || request.period.count() <= 0 ||
           request.buffer < request.period || request.buffer.count() > 60'000;
}

// What both kinds of stream share: the server's stream, its state and how it tells its caller.
class PulseStream {
public:
    PulseStream(PulseConnection& connection, const StreamRequest& request, bool monitorOfSink = false)
        : connection_(connection), request_(request), monitorOfSink_(monitorOfSink) {}
    PulseStream(const PulseStream&) = delete;
    PulseStream& operator=(const PulseStream&) = delete;

    // Under the lock: makes the server's stream and connects it through `connect`; the status says
    // why not.
    template <typename Connect>
    AudioStatus open(AudioDirection side, pa_stream_request_cb_t ready, Connect connect) {
        if (connection_.context() == nullptr) return AudioStatus::kFailed;
        std::string device;
        // Without a device name the server's default device is used, except for monitor capture,
        // which always needs the sink's name. A found device is then addressed by its server name,
        // even when the request gave its description.
        if (!request_.device.empty() || monitorOfSink_) {
            auto found = monitorOfSink_ ? FindPulseMonitor(connection_, request_.device)
                                        : FindPulseDevice(connection_, side, request_.device);
            if (!found.ok()) return found.status;
            device = std::move(found.value.name);
        }
        // Samples are signed 16-bit in the machine's own byte order, so the caller's int16 buffers
        // pass through unconverted.
        const pa_sample_spec spec{PA_SAMPLE_S16NE, request_.format.rate,
                                  static_cast<std::uint8_t>(request_.format.channels)};
        stream_ = pa_stream_new(connection_.context(), "kolm", &spec, nullptr);
        if (stream_ == nullptr) return AudioStatus::kRefused;
        // Both callbacks get the address of the PulseStream part, which the static callbacks cast
        // back.
        pa_stream_set_state_callback(stream_, StateChanged, this);
        if (side == AudioDirection::kPlayback) {
            pa_stream_set_write_callback(stream_, ready, this);
        } else {
            pa_stream_set_read_callback(stream_, ready, this);
        }
        // DONT_MOVE makes a stream fail with its device instead of following another one; the
        // timing flags keep pa_stream_get_time current for the count of played frames.
        const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY |
                                                          PA_STREAM_INTERPOLATE_TIMING |
                                                          PA_STREAM_AUTO_TIMING_UPDATE);
        if (connect(stream_, device.empty() ? nullptr : device.c_str(), flags) < 0) return AudioStatus::kFailed;
        // Blocks, holding the lock, until the stream settles; StateChanged wakes this wait at each
        // change.
        connection_.waitFor([this] {
            const pa_stream_state_t state = pa_stream_get_state(stream_);
            return state == PA_STREAM_READY || state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED;
        });
        return pa_stream_get_state(stream_) == PA_STREAM_READY ? AudioStatus::kOk : AudioStatus::kFailed;
    }

    // Under the lock: no callback of the stream runs after this.
    void close() {
        if (stream_ == nullptr) return;
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        // Only a ready stream is disconnected; a failed one is just released.
        if (pa_stream_get_state(stream_) == PA_STREAM_READY) pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }

protected:
    ~PulseStream() = default;

    // A stream is usable only while it exists, is ready and has not been marked failed.
    bool usable() const { return stream_ != nullptr && !failed_ && pa_stream_get_state(stream_) == PA_STREAM_READY; }

    void tell(StreamEvent event) const {
        // The event goes in the first parameter and the request's tag in the second, so one
        // message id can serve several streams.
        request_.loop->post(Message{request_.message, static_cast<WParam>(event), request_.tag, 0});
    }
    // Progress is told once until the caller comes to write or read.
    void tellProgress() {
        if (progressTold_) return;
        progressTold_ = true;
        tell(StreamEvent::kProgress);
    }
    // Called at the start of every write and read, which lets the next progress message be posted.
    void callerCame() { progressTold_ = false; }

    static void StateChanged(pa_stream* stream, void* self) {
        auto& me = *static_cast<PulseStream*>(self);
        const pa_stream_state_t state = pa_stream_get_state(stream);
        // failed_ makes kFailed posted once, even when FAILED is followed by TERMINATED.
        if ((state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) && !me.failed_) {
            me.failed_ = true;
            me.tell(StreamEvent::kFailed);
        }
        // Every state change wakes whoever waits in open.
        me.connection_.wake();
    }

    PulseConnection& connection_;
    StreamRequest request_;
    // The request names a sink whose monitor is recorded.
    bool monitorOfSink_;
    pa_stream* stream_ = nullptr;
    bool failed_ = false;
    bool progressTold_ = false;
};

class PulsePlayback final : public PlaybackStream, public PulseStream {
public:
    using PulseStream::PulseStream;

    // A drain still pending is cancelled before the stream is closed, so Drained never runs on a
    // destroyed stream.
    ~PulsePlayback() override {
        const PulseConnection::Lock lock(connection_);
        if (drain_ != nullptr) {
            pa_operation_cancel(drain_);
            pa_operation_unref(drain_);
        }
        close();
    }

    AudioStatus open() {
        // The target length is the whole buffer. Playback starts once one period is queued, and
        // the server asks for more one period at a time.
        const pa_buffer_attr attributes{kServerChooses, BytesFor(request_.format, request_.buffer),
                                        BytesFor(request_.format, request_.period),
                                        BytesFor(request_.format, request_.period), kServerChooses};
        return PulseStream::open(AudioDirection::kPlayback, RoomMade,
                                 [&](pa_stream* stream, const char* device, pa_stream_flags_t flags) {
                                     return pa_stream_connect_playback(stream, device, &attributes, flags, nullptr,
                                                                       nullptr);
                                 });
    }

    std::size_t write(std::span<const std::int16_t> samples) override {
        const PulseConnection::Lock lock(connection_);
        callerCame();
        // After finish nothing more is accepted.
        if (!usable() || finished_) return 0;
        const std::size_t frameBytes = request_.format.bytesPerFrame();
        const std::size_t room = pa_stream_writable_size(stream_);
        // libpulse reports an error as (size_t)-1.
        if (room == static_cast<std::size_t>(-1)) return 0;
        // Whole frames only, bounded by what the caller gave and by the server's room. Example:
        // 1000 stereo samples with room for 300 frames writes 300 frames and returns 600.
        const std::size_t frames = std::min(samples.size() / request_.format.channels, room / frameBytes);
        if (frames == 0) return 0;
        // libpulse copies the samples when no free function is given.
        if (pa_stream_write(stream_, samples.data(), frames * frameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) return 0;
        // written_ counts frames; the return value counts samples.
        written_ += frames;
        return frames * request_.format.channels;
    }

    void finish() override {
        const PulseConnection::Lock lock(connection_);
        if (finished_ || !usable()) return;
        finished_ = true;
        // The drain's result arrives in Drained; until then playedFrames still follows the
        // server's clock.
        drain_ = pa_stream_drain(stream_, Drained, this);
    }

    std::uint64_t playedFrames() const override {
        const PulseConnection::Lock lock(connection_);
        return played();
    }

    std::size_t queuedFrames() const override {
        const PulseConnection::Lock lock(connection_);
        // Frames written but not yet played; played() never exceeds written_, so this cannot go
        // below zero.
        return static_cast<std::size_t>(written_ - played());
    }

private:
    std::uint64_t played() const {
        // Once drained, everything written has played.
        if (drained_) return written_;
        if (stream_ == nullptr) return 0;
        pa_usec_t time = 0;
        // Without timing information nothing counts as played yet.
        if (pa_stream_get_time(stream_, &time) < 0) return 0;
        // Microseconds of playing turned into frames and capped at what was written: 0.5 s at
        // 48000 Hz is 24000 frames.
        return std::min<std::uint64_t>(written_, time * request_.format.rate / PA_USEC_PER_SEC);
    }

    // A cast straight from void* to PulsePlayback would miss the offset of the PulseStream base,
    // hence the two-step cast.
    static void RoomMade(pa_stream* /*stream*/, std::size_t /*bytes*/, void* self) {
        // The callbacks were given the shared part's address.
        auto& me = static_cast<PulsePlayback&>(*static_cast<PulseStream*>(self));
        // After finish no progress is told: the next event is kEnded.
        if (!me.finished_) me.tellProgress();
    }

    static void Drained(pa_stream* /*stream*/, int success, void* self) {
        // Drained gets the PulsePlayback address itself, as passed by finish.
        auto& me = *static_cast<PulsePlayback*>(self);
        pa_operation_unref(me.drain_);
        me.drain_ = nullptr;
        // A failed drain, or a stream that has already failed, posts nothing more.
        if (success == 0 || me.failed_) return;
        me.drained_ = true;
        me.tell(StreamEvent::kEnded);
    }

    pa_operation* drain_ = nullptr;
    bool finished_ = false;
    bool drained_ = false;
    std::uint64_t written_ = 0;
};

class PulseCapture final : public CaptureStream, public PulseStream {
public:
    // The ring holds the buffer's duration in samples: 48000 Hz stereo with a 100 ms buffer gives
    // 9600 samples.
    PulseCapture(PulseConnection& connection, const StreamRequest& request, bool monitorOfSink = false)
        : PulseStream(connection, request, monitorOfSink),
          capacity_(BytesFor(request.format, request.buffer) / sizeof(std::int16_t)),
          ring_(capacity_) {}

    ~PulseCapture() override {
        const PulseConnection::Lock lock(connection_);
        close();
    }

    AudioStatus open() {
        // Only fragsize is set: the server delivers about one period per read callback.
        const pa_buffer_attr attributes{kServerChooses, kServerChooses, kServerChooses, kServerChooses,
                                        BytesFor(request_.format, request_.period)};
        return PulseStream::open(AudioDirection::kCapture, Recorded,
                                 [&](pa_stream* stream, const char* device, pa_stream_flags_t flags) {
                                     return pa_stream_connect_record(stream, device, &attributes, flags);
                                 });
    }

    std::size_t read(std::span<std::int16_t> samples) override {
        const PulseConnection::Lock lock(connection_);
        callerCame();
        const std::size_t channels = request_.format.channels;
        // Rounded down to whole frames: a 7-sample span in stereo takes at most 6 samples.
        const std::size_t count = std::min(samples.size() / channels * channels, size_);
        for (std::size_t i = 0; i < count; ++i) samples[i] = ring_[(head_ + i) % capacity_];
        // head_ moves past what was read; the freed slots are where keep writes next.
        head_ = (head_ + count) % capacity_;
        size_ -= count;
        return count;
    }

    std::size_t availableFrames() const override {
        const PulseConnection::Lock lock(connection_);
        return size_ / request_.format.channels;
    }

    std::uint64_t droppedFrames() const override {
        const PulseConnection::Lock lock(connection_);
        return dropped_;
    }

private:
    // Keeps whole frames while there is room; the rest of the fragment is dropped and counted.
    void keep(const std::uint8_t* bytes, std::size_t length) {
        const std::size_t channels = request_.format.channels;
        const std::size_t frames = length / request_.format.bytesPerFrame();
        // Room is counted in whole frames, so a frame is never split.
        const std::size_t roomFrames = (capacity_ - size_) / channels;
        const std::size_t keptFrames = std::min(frames, roomFrames);
        for (std::size_t i = 0; i < keptFrames * channels; ++i) {
            std::int16_t sample = 0;
            // memcpy reads each sample without assuming the fragment is aligned for int16.
            std::memcpy(&sample, bytes + i * sizeof(sample), sizeof(sample));
            // Appended after the unread samples, wrapping at the end of the ring.
            ring_[(head_ + size_ + i) % capacity_] = sample;
        }
        size_ += keptFrames * channels;
        // Frames that did not fit are lost instead of overwriting the ring, so older unread audio
        // is kept.
        dropped_ += frames - keptFrames;
    }

    static void Recorded(pa_stream* stream, std::size_t /*bytes*/, void* self) {
        auto& me = static_cast<PulseCapture&>(*static_cast<PulseStream*>(self));
        // Every fragment the server holds is taken now; each successful peek is followed by a
        // drop, holes included.
        while (pa_stream_readable_size(stream) > 0) {
            const void* data = nullptr;
            std::size_t length = 0;
            if (pa_stream_peek(stream, &data, &length) < 0 || length == 0) break;
            // A hole (data missing on the server's side) is skipped.
            if (data != nullptr) me.keep(static_cast<const std::uint8_t*>(data), length);
            pa_stream_drop(stream);
        }
        // Progress is told only when there is something to read.
        if (me.size_ > 0) me.tellProgress();
    }

    std::size_t capacity_;
    std::vector<std::int16_t> ring_;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
    std::uint64_t dropped_ = 0;
};

template <typename Stream, typename Contract, typename... Extra>
AudioResult<std::unique_ptr<Contract>> Open(PulseConnection& connection, const StreamRequest& request,
                                            Extra... extra) {
    // The request is checked before any object is built or the server is called.
    if (Refused(request)) return {AudioStatus::kRefused, nullptr};
    auto stream = std::make_unique<Stream>(connection, request, extra...);
    AudioStatus status;
    {
        // The lock ends before the return, so a stream that failed to open is destroyed outside
        // it; its destructor takes the lock itself to close.
        const PulseConnection::Lock lock(connection);
        status = stream->open();
    }
    if (status != AudioStatus::kOk) return {status, nullptr};
    return {AudioStatus::kOk, std::move(stream)};
}

}  // namespace

AudioResult<std::unique_ptr<PlaybackStream>> PulseAudioStreams::openPlayback(const StreamRequest& request) {
    return Open<PulsePlayback, PlaybackStream>(connection_, request);
}

AudioResult<std::unique_ptr<CaptureStream>> PulseAudioStreams::openCapture(const StreamRequest& request) {
    return Open<PulseCapture, CaptureStream>(connection_, request);
}

AudioResult<std::unique_ptr<CaptureStream>> PulseAudioStreams::openMonitorCapture(const StreamRequest& request) {
    // Monitor capture is ordinary capture with the request's device taken as a sink name.
    return Open<PulseCapture, CaptureStream>(connection_, request, true);
}

}  // namespace kolm::platform::linux_backend
