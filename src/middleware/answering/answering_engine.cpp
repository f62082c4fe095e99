/*
 * Runs the answering machine on the handset driver: it plays a greeting and then records the
 * caller, and it also records a whole call. Each driver command is an encoded file request set
 * through the kFilePlayRecord property. A one-second tick timer on the event loop polls the
 * greeting's playback and counts recorded seconds. state_, callRecording_ and the timer together
 * decide idle(), and call recording can only start when all three are idle.
 */
#include "answering/answering_engine.h"

namespace kolm::middleware {

namespace driver_file = platform::driver_file;
using driver_file::RequestType;
using driver_file::Stream;

namespace {
constexpr platform::Milliseconds kTick{1000};
}  // namespace

AnsweringEngine::AnsweringEngine(platform::EventLoop& loop, HandsetDriver& driver, std::uint32_t tickTimer,
                                 std::function<void()> messageFull)
    : loop_(loop), driver_(driver), tickTimer_(tickTimer), messageFull_(std::move(messageFull)) {}

bool AnsweringEngine::idle() const {
    // Idle needs no answer in progress, no call recording and no tick timer running.
    return state_ == State::kIdle && !callRecording_ && !loop_.timerActive(tickTimer_);
}

bool AnsweringEngine::send(RequestType type, Stream stream, const std::filesystem::path& file) {
    const auto block = driver_file::Encode({type, stream, file.string()});
    // Returns false when encoding fails or the driver refuses the property.
    return block && driver_.DriverPropertySet(driver_property::kFilePlayRecord, *block);
}

bool AnsweringEngine::stillPlaying() {
    if (!send(RequestType::kQuery, Stream::kPlay)) return false;
    driver_file::Block answer{};
    if (!driver_.DriverPropertyGet(driver_property::kFilePlayRecord, answer)) return false;
    // The query is set first and the answer is read back from the same property. Any failure
    // counts as not playing, which moves a greeting on to recording.
    return driver_file::QueryAnswer(answer) != 0;
}

bool AnsweringEngine::start(const std::filesystem::path& file, const std::filesystem::path& greeting, int maxSeconds) {
    // Refuses when the driver is unavailable, an answer is already running or no file is given;
    // call recording is not checked here.
    if (!available() || state_ != State::kIdle || file.empty()) return false;
    file_ = file;
    maxSeconds_ = maxSeconds;
    seconds_ = 0;
    fullReported_ = false;
    state_ = State::kGreeting;
    // Without a greeting the caller is recorded at once; the tick then only counts.
    std::error_code error;
    // A missing, non-regular or unstartable greeting falls back to recording the caller at once.
    const bool greets = !greeting.empty() && std::filesystem::is_regular_file(greeting, error) &&
                        send(RequestType::kStart, Stream::kPlay, greeting);
    if (!greets) startRecording();
    loop_.setTimer(tickTimer_, kTick);
    return true;
}

void AnsweringEngine::startRecording() {
    send(RequestType::kStart, Stream::kRecordCaller, file_);
    // The state becomes recording whether or not the start request succeeded.
    state_ = State::kRecording;
}

bool AnsweringEngine::onTimer(std::uint32_t id) {
    if (id != tickTimer_) return false;
    if (state_ == State::kGreeting) {
        if (!stillPlaying()) {
            send(RequestType::kStop, Stream::kPlay);
            startRecording();
        }
    } else if (state_ == State::kRecording) {
        ++seconds_;
        // Example with maxSeconds 60: the 61st tick while recording makes seconds_ 61, which
        // exceeds 60, and the full notice is sent once.
        if (seconds_ > maxSeconds_ && !fullReported_) {
            // The hang-up that follows ends the call, and the call's end stops the engine.
            fullReported_ = true;
            if (messageFull_) messageFull_();
        }
    } else {
        // A tick arriving in idle state ends the timer.
        loop_.killTimer(tickTimer_);
    }
    return true;
}

void AnsweringEngine::stop() {
    loop_.killTimer(tickTimer_);
    // The timer is killed even when idle. A running call recording is left alone;
    // stopCallRecording ends it.
    if (state_ == State::kIdle) return;
    send(RequestType::kStop, Stream::kRecordCaller);
    send(RequestType::kStop, Stream::kPlay);
    state_ = State::kIdle;
}

bool AnsweringEngine::startCallRecording(const std::filesystem::path& file) {
    // The engine must be fully idle, including no running tick timer.
    if (!available() || !idle() || file.empty()) return false;
    if (!send(RequestType::kStart, Stream::kRecordCall, file)) return false;
    file_ = file;
    callRecording_ = true;
    return true;
}

bool AnsweringEngine::stopCallRecording() {
    // Returns false when no call recording is running; otherwise the stop is sent and true is
    // returned whatever the driver answers.
    if (!callRecording_) return false;
    send(RequestType::kStop, Stream::kRecordCall);
    callRecording_ = false;
    return true;
}

}  // namespace kolm::middleware
