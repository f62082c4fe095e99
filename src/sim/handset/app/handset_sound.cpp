/*
 * Plays tones into the feed sink and records the speaker sink's monitor, one activity at a time,
 * driven only by Qt timers and stream notices. speak or listen store the request and call begin,
 * which creates the event loop and the sound server connection on first use, then calls open. open
 * tries the stream and retries for a short grace period while a freshly made server is still
 * connecting. Progress notices drive writeTone or takeRecording. end is the single way out: it
 * stops the timers, drops the streams, bumps the tag so that late notices are ignored, and hands
 * the result to the stored callback.
 */
#include "handset_sound.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <numbers>
#include <span>

#include "linux/pulse_sound_server.h"
#include "linux/qt_event_loop.h"

namespace kolm::sim {

namespace {
using namespace std::chrono_literals;
using platform::AudioStatus;
using platform::StreamEvent;

// Given straight to the new request's callback when an activity is already running; the running
// one carries on.
const std::string kBusy = "the handset is already speaking or listening";

// Stream notices come to the loop under this id (the loop serves nothing else).
constexpr platform::MessageId kStreamNotice = 0x8001;
// A server that has just been asked for may take a moment to answer the first time.
constexpr auto kConnectGrace = 3000ms;
// Together with kConnectGrace this allows about 30 attempts before a failure to connect is
// reported.
constexpr auto kRetryEvery = 100ms;
// How long past its length a tone may take to be played, and a recording's samples to arrive
// (a sink that plays nothing sends none: that is silence).
constexpr auto kSpeakSlack = 5000ms;
// A recording that reaches its deadline is still a success: whatever samples arrived are analysed.
constexpr auto kListenSlack = 500ms;
// Peak sample value on the signed 16-bit scale, roughly 37% of full scale.
constexpr double kToneAmplitude = 12000;
// The tone rises and falls over this many frames, so that it starts and ends without a click.
constexpr std::size_t kRampFrames = HandsetSound::kRate / 200;

// Any status other than kNoDevice or kRefused, including kFailed once the grace period is over, is
// reported as an unreachable server.
std::string StatusProblem(AudioStatus status, const std::string& device) {
    switch (status) {
        case AudioStatus::kNoDevice:
            return "the sound server has no sink \"" + device + "\"";
        case AudioStatus::kRefused:
            return "the sound server refused the stream";
        default:
            return "the sound server cannot be reached";
    }
}
}  // namespace

// Both timers are single-shot and restarted by open. A retry reruns open. The deadline ends a
// recording successfully but ends a tone with an error.
HandsetSound::HandsetSound(std::string speakerSink, std::string feedSink)
    : speakerSink_(std::move(speakerSink)), feedSink_(std::move(feedSink)) {
    retryOpen_.setSingleShot(true);
    deadline_.setSingleShot(true);
    connect(&retryOpen_, &QTimer::timeout, this, &HandsetSound::open);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        if (activity_ == Activity::kListening) {
            takeRecording();
            end({});
        } else {
            end("the tone did not end in time");
        }
    });
}

HandsetSound::~HandsetSound() {
    // The streams go before the server whose connection they use.
    playback_.reset();
    capture_.reset();
}

void HandsetSound::speak(int frequency, int milliseconds, Spoken done) {
    // The callback runs before speak returns, and the running activity's state is left untouched.
    if (activity_ != Activity::kIdle) return done(kBusy);
    spoken_ = std::move(done);
    frequency_ = frequency;
    // Multiplying before dividing keeps whole frames: 250 ms gives 16000 * 250 / 1000 = 4000
    // frames.
    toneFrames_ = std::size_t{kRate} * static_cast<std::size_t>(milliseconds) / 1000;
    writtenFrames_ = 0;
    toneFinished_ = false;
    length_ = std::chrono::milliseconds(milliseconds);
    std::string problem;
    // begin sets activity_ even when it fails, so end knows to call the Spoken callback rather
    // than the Heard one.
    if (!begin(Activity::kSpeaking, feedSink_, "--audio-feed", problem)) end(problem);
}

void HandsetSound::listen(int milliseconds, Heard done) {
    if (activity_ != Activity::kIdle) return done({}, kBusy);
    heard_ = std::move(done);
    // Same arithmetic as for a tone; the buffer is reserved for the full count so that appending
    // never reallocates.
    wantedFrames_ = std::size_t{kRate} * static_cast<std::size_t>(milliseconds) / 1000;
    recording_.clear();
    recording_.reserve(wantedFrames_);
    length_ = std::chrono::milliseconds(milliseconds);
    std::string problem;
    if (!begin(Activity::kListening, speakerSink_, "--audio-sink", problem)) end(problem);
}

bool HandsetSound::begin(Activity activity, const std::string& device, const char* option, std::string& problem) {
    // Set before any check so that a failure here still routes end to the right callback.
    activity_ = activity;
    if (device.empty()) {
        problem = std::string("no sink was given (") + option + ")";
        return false;
    }
    device_ = device;
    // Only the first activity creates the loop and the server, and the grace clock starts then, so
    // a later activity that fails to connect is not retried.
    if (!server_) {
        loop_ = std::make_unique<platform::linux_backend::QtEventLoop>();
        loop_->setWindowProc([this](const platform::Message& message) -> std::int64_t {
            // Notices are accepted only under this id and with the current tag; anything from a
            // stream that end has already dropped carries an older tag.
            if (message.id == kStreamNotice && message.lParam == tag_) {
                onStreamEvent(static_cast<StreamEvent>(message.wParam));
            }
            return 0;
        });
        platform::linux_backend::PulseConnection::Options options;
        options.clientName = "handset-sim";
        server_ = std::make_unique<platform::linux_backend::PulseSoundServer>(std::move(options));
        sinceServerMade_.start();
    }
    open();
    return true;
}

void HandsetSound::open() {
    // Guards a retry that fires after the activity has already ended.
    if (activity_ == Activity::kIdle) return;
    // A mono stream at kRate, posting notices to this object's loop under the current tag; the two
    // durations depend on whether a tone is played or a monitor is captured.
    const platform::StreamRequest request{device_, {kRate, 1}, loop_.get(), kStreamNotice, tag_,
                                          activity_ == Activity::kSpeaking ? 500ms : 2000ms, 50ms};
    AudioStatus status = AudioStatus::kFailed;
    if (activity_ == Activity::kSpeaking) {
        auto opened = server_->streams().openPlayback(request);
        status = opened.status;
        playback_ = std::move(opened.value);
    } else {
        auto opened = server_->streams().openMonitorCapture(request);
        status = opened.status;
        capture_ = std::move(opened.value);
    }
    if (status == AudioStatus::kOk) {
        // The deadline counts from the moment the stream opens: a 1000 ms tone must finish within
        // 6000 ms, and a 1000 ms recording ends by 1500 ms at the latest.
        deadline_.start(length_ + (activity_ == Activity::kSpeaking ? kSpeakSlack : kListenSlack));
        if (activity_ == Activity::kSpeaking) writeTone();
        return;
    }
    // Only a plain failure is retried, and only within 3 s of the server's creation; a missing
    // device or a refusal ends the activity at once.
    if (status == AudioStatus::kFailed && std::chrono::milliseconds(sinceServerMade_.elapsed()) < kConnectGrace) {
        retryOpen_.start(kRetryEvery);
        return;
    }
    end(StatusProblem(status, device_));
}

void HandsetSound::onStreamEvent(StreamEvent event) {
    switch (event) {
        case StreamEvent::kProgress:
            if (activity_ == Activity::kSpeaking) {
                writeTone();
            } else {
                takeRecording();
                // A recording ends as soon as enough frames have been read, without waiting for
                // the deadline.
                if (recording_.size() >= wantedFrames_) end({});
            }
            break;
        case StreamEvent::kEnded:
            end({});
            break;
        case StreamEvent::kFailed:
            if (activity_ == Activity::kListening) takeRecording();
            end("the sink \"" + device_ + "\" went away");
            break;
    }
}

// Fills the stream in chunks of up to 1600 frames (100 ms at kRate) and resumes from
// writtenFrames_ on the next progress notice. Each sample is computed from its absolute frame
// number, so a partly written chunk carries on in phase.
void HandsetSound::writeTone() {
    if (!playback_ || toneFinished_) return;
    std::array<std::int16_t, 1600> chunk{};
    const double step = 2 * std::numbers::pi * frequency_ / kRate;
    while (writtenFrames_ < toneFrames_) {
        const std::size_t count = std::min(chunk.size(), toneFrames_ - writtenFrames_);
        // The ramp is kRate / 200 = 80 frames (5 ms), shortened to half the tone for short tones:
        // a 100-frame tone ramps over 50 frames each way.
        const std::size_t ramp = std::min(kRampFrames, toneFrames_ / 2);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t frame = writtenFrames_ + i;
            // Distance to the nearer end of the tone: with an 80-frame ramp, frame 40 and frame
            // toneFrames_ - 41 both get a gain of 0.5.
            const std::size_t edge = std::min(frame, toneFrames_ - 1 - frame);
            const double gain = ramp == 0 || edge >= ramp ? 1.0 : static_cast<double>(edge) / static_cast<double>(ramp);
            chunk[i] = static_cast<std::int16_t>(std::lround(kToneAmplitude * gain * std::sin(step * static_cast<double>(frame))));
        }
        // The stream may take fewer frames than offered. Only what it took is counted, so the rest
        // is recomputed and offered again later.
        const std::size_t taken = playback_->write(std::span<const std::int16_t>(chunk.data(), count));
        writtenFrames_ += taken;
        // Full: the stream tells when there is room again.
        if (taken < count) return;
    }
    // Reached only once every frame has been taken; the stream's kEnded notice then ends the
    // activity.
    toneFinished_ = true;
    playback_->finish();
}

void HandsetSound::takeRecording() {
    if (!capture_) return;
    std::array<std::int16_t, 1600> chunk{};
    // Reads until the wanted count is reached or the stream has nothing more for now.
    while (recording_.size() < wantedFrames_) {
        const std::size_t room = std::min(chunk.size(), wantedFrames_ - recording_.size());
        const std::size_t got = capture_->read(std::span<std::int16_t>(chunk.data(), room));
        if (got == 0) break;
        recording_.insert(recording_.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
    }
}

void HandsetSound::end(const std::string& problem) {
    // The activity is captured first because it is reset to idle before the callback runs.
    const Activity ended = activity_;
    activity_ = Activity::kIdle;
    // Bumping the tag makes every notice still queued for the dropped streams fail the check in
    // the loop's handler.
    ++tag_;
    retryOpen_.stop();
    deadline_.stop();
    playback_.reset();
    capture_.reset();
    // Timers and streams are gone and the callback is moved out before it runs, so the callback
    // may start a new activity straight away. The recording is analysed only when there is no
    // problem; otherwise an empty HeardTone is passed.
    if (ended == Activity::kListening) {
        Heard done = std::move(heard_);
        heard_ = nullptr;
        const HeardTone heard = problem.empty() ? AnalyseHeardTone(recording_, kRate) : HeardTone{};
        recording_.clear();
        if (done) done(heard, problem);
    } else {
        Spoken done = std::move(spoken_);
        spoken_ = nullptr;
        if (done) done(problem);
    }
}

}  // namespace kolm::sim
