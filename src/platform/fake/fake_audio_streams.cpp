/*
 * Runs fake audio streams on virtual time. Stream is the shared base: its constructor sets a
 * VirtualTime alarm one period after the start. Each alarm runs step(), which looks the device up
 * again, works out the frames due for that step and hands them to the derived run(). step() sets
 * the next alarm while run() returns true. FakePlayback moves samples from its queue into the
 * device's played samples, and FakeCapture moves the device's toCapture samples into its buffer.
 * openPlayback and openCapture build a stream only after check() accepts the request and logs it
 * in opened_.
 */
#include "fake_audio_streams.h"

#include <algorithm>
#include <deque>

namespace kolm::platform::fake {

// What playback and capture share: the steps on virtual time and the notices.
class FakeAudioStreams::Stream {
public:
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

protected:
    // Capacity in frames is rate times buffer milliseconds over 1000, computed in 64 bits: 48000
    // Hz with a 100 ms buffer holds 4800 frames. The request's loop is dereferenced here, so
    // check() must already have refused a null loop. The first alarm is set at once.
    Stream(FakeAudioStreams& owner, AudioDirection side, std::string device, const StreamRequest& request)
        : owner_(owner),
          side_(side),
          device_(std::move(device)),
          format_(request.format),
          loop_(*request.loop),
          message_(request.message),
          tag_(request.tag),
          period_(request.period),
          capacityFrames_(static_cast<std::size_t>(std::uint64_t{request.format.rate} *
                                                   static_cast<std::uint64_t>(request.buffer.count()) / 1000)),
          start_(owner.time_.now()) {
        ++owner_.live_;
        schedule();
    }
    // The alarm's action captures this, so it must be cancelled before the object goes. Once a
    // step has cleared alarm_ to 0, the cancel finds nothing and does nothing.
    virtual ~Stream() {
        owner_.time_.cancelAlarm(alarm_);
        --owner_.live_;
    }

    // Moves `frames` frames between the device and the buffer; false ends the stream's steps.
    virtual bool run(FakeSoundDevice& device, std::size_t frames) = 0;

    void post(StreamEvent event) {
        loop_.post(Message{message_, static_cast<WParam>(event), tag_, 0});
    }
    std::size_t channels() const { return format_.channels; }
    std::size_t capacityFrames() const { return capacityFrames_; }
    bool dead() const { return dead_; }

private:
    // Gives the frames due from the start through `steps` steps, rounded down. step() takes the
    // difference of two totals, so remainders carry over. At 44100 Hz in 7 ms steps, step 1 gives
    // 308700/1000 = 308 and step 2 gives 617400/1000 = 617, so the second step moves 309 frames.
    std::uint64_t framesDue(std::uint64_t steps) const {
        return std::uint64_t{format_.rate} * steps * static_cast<std::uint64_t>(period_.count()) / 1000;
    }
    void schedule() {
        // Due times count from start_, not from the last alarm, so a late step does not shift the
        // later ones.
        alarm_ = owner_.time_.setAlarm(start_ + period_ * static_cast<std::int64_t>(steps_ + 1), [this] { step(); });
    }
    void step() {
        alarm_ = 0;
        ++steps_;
        FakeSoundDevice* device = owner_.devices_.device(side_, device_);
        // The device is looked up by name at each step, so removal or unreachable devices show at
        // the next step. The stream then posts kFailed once and sets no more alarms.
        if (device == nullptr || !owner_.devices_.reachable()) {
            dead_ = true;
            post(StreamEvent::kFailed);
            return;
        }
        if (run(*device, static_cast<std::size_t>(framesDue(steps_) - framesDue(steps_ - 1)))) schedule();
    }

    FakeAudioStreams& owner_;
    const AudioDirection side_;
    const std::string device_;
    const PcmFormat format_;
    EventLoop& loop_;
    const MessageId message_;
    const LParam tag_;
    const Milliseconds period_;
    const std::size_t capacityFrames_;
    const LoopTime start_;
    std::uint64_t steps_ = 0;
    std::uint64_t alarm_ = 0;
    bool dead_ = false;
};

class FakeAudioStreams::FakePlayback final : public PlaybackStream, private Stream {
public:
    FakePlayback(FakeAudioStreams& owner, std::string device, const StreamRequest& request)
        : Stream(owner, AudioDirection::kPlayback, std::move(device), request) {}

    // Only whole frames are taken, up to the free room. With 2 channels, 5 samples and room for 10
    // frames, 2 frames are queued and 4 is returned.
    std::size_t write(std::span<const std::int16_t> samples) override {
        if (finished_ || dead()) return 0;
        const std::size_t room = capacityFrames() - queuedFrames();
        const std::size_t frames = std::min(samples.size() / channels(), room);
        queue_.insert(queue_.end(), samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(frames * channels()));
        return frames * channels();
    }
    void finish() override { finished_ = true; }
    std::uint64_t playedFrames() const override { return played_; }
    std::size_t queuedFrames() const override { return queue_.size() / channels(); }

private:
    // A finished stream ends only in the step that finds its queue empty. That step posts kEnded
    // instead of kProgress, and returning false stops the alarms.
    bool run(FakeSoundDevice& device, std::size_t frames) override {
        const std::size_t taken = std::min(frames, queuedFrames());
        const auto end = queue_.begin() + static_cast<std::ptrdiff_t>(taken * channels());
        device.played.insert(device.played.end(), queue_.begin(), end);
        queue_.erase(queue_.begin(), end);
        played_ += taken;
        if (finished_ && queue_.empty()) {
            post(StreamEvent::kEnded);
            return false;
        }
        if (taken > 0) post(StreamEvent::kProgress);
        return true;
    }

    std::deque<std::int16_t> queue_;
    std::uint64_t played_ = 0;
    bool finished_ = false;
};

class FakeAudioStreams::FakeCapture final : public CaptureStream, private Stream {
public:
    FakeCapture(FakeAudioStreams& owner, std::string device, const StreamRequest& request)
        : Stream(owner, AudioDirection::kCapture, std::move(device), request) {}

    std::size_t read(std::span<std::int16_t> samples) override {
        // Copies whole frames only, limited by the buffered frames and by what fits in `samples`.
        const std::size_t frames = std::min(samples.size() / channels(), availableFrames());
        const auto end = buffer_.begin() + static_cast<std::ptrdiff_t>(frames * channels());
        std::copy(buffer_.begin(), end, samples.begin());
        buffer_.erase(buffer_.begin(), end);
        return frames * channels();
    }
    std::size_t availableFrames() const override { return buffer_.size() / channels(); }
    std::uint64_t droppedFrames() const override { return dropped_; }

private:
    bool run(FakeSoundDevice& device, std::size_t frames) override {
        std::size_t kept = 0;
        for (std::size_t frame = 0; frame < frames; ++frame) {
            // Room is judged frame by frame, so one step can keep its first frames and drop the
            // rest once the buffer is full.
            const bool room = availableFrames() < capacityFrames();
            for (std::size_t channel = 0; channel < channels(); ++channel) {
                std::int16_t sample = 0;
                // Device samples are consumed even for dropped frames, and an exhausted device
                // yields zeros.
                if (!device.toCapture.empty()) {
                    sample = device.toCapture.front();
                    device.toCapture.pop_front();
                }
                if (room) buffer_.push_back(sample);
            }
            if (room) {
                ++kept;
            } else {
                ++dropped_;
            }
        }
        if (kept > 0) post(StreamEvent::kProgress);
        return true;
    }

    std::deque<std::int16_t> buffer_;
    std::uint64_t dropped_ = 0;
};

AudioStatus FakeAudioStreams::check(AudioDirection side, const StreamRequest& request, std::string& deviceName) {
    // Malformed requests are refused before the devices are consulted. Only a successful check is
    // recorded in opened_, under the resolved device name.
    if (request.loop == nullptr || !IsSupportedPcmFormat(request.format) || request.period.count() <= 0 ||
        request.buffer < request.period) {
        return AudioStatus::kRefused;
    }
    if (!devices_.reachable()) return AudioStatus::kFailed;
    const FakeSoundDevice* device = devices_.deviceOrDefault(side, request.device);
    if (device == nullptr) return AudioStatus::kNoDevice;
    deviceName = device->name;
    opened_.push_back(Opened{side, deviceName, request.format});
    return AudioStatus::kOk;
}

AudioResult<std::unique_ptr<PlaybackStream>> FakeAudioStreams::openPlayback(const StreamRequest& request) {
    std::string device;
    const AudioStatus status = check(AudioDirection::kPlayback, request, device);
    if (status != AudioStatus::kOk) return {status, nullptr};
    return {AudioStatus::kOk, std::make_unique<FakePlayback>(*this, std::move(device), request)};
}

AudioResult<std::unique_ptr<CaptureStream>> FakeAudioStreams::openCapture(const StreamRequest& request) {
    std::string device;
    const AudioStatus status = check(AudioDirection::kCapture, request, device);
    if (status != AudioStatus::kOk) return {status, nullptr};
    return {AudioStatus::kOk, std::make_unique<FakeCapture>(*this, std::move(device), request)};
}

}  // namespace kolm::platform::fake
