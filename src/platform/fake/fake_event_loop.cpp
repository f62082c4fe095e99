/*
 * Runs virtual time and the fake event loops that share it. VirtualTime holds the clock, the
 * attached loops and a map of alarms. advance() repeatedly drains every posted queue, then fires
 * whichever comes first: the earliest alarm or the earliest loop timer, until nothing is due by
 * the target. Each FakeEventLoop owns a locked message queue, its timers and its quit state, and
 * is attached to the time for its lifetime. run() alternates runPending() and advance() up to the
 * next timer of any loop.
 */
#include "fake_event_loop.h"

#include <algorithm>

namespace kolm::platform::fake {

namespace {
// A fixed start date keeps time stamps of tests reproducible: 2024-01-01 00:00:00 UTC.
constexpr std::int64_t kUnixStart = 1704067200;
}  // namespace

// The clock starts one hour past LoopTime's zero point, and unixTime() measures from that same
// point.
VirtualTime::VirtualTime() : now_(LoopTime{} + std::chrono::hours(1)), unixAtStart_(kUnixStart) {}

std::int64_t VirtualTime::unixTime() const {
    // Adds whole virtual seconds since the start, truncated, to the fixed start.
    return unixAtStart_ + std::chrono::duration_cast<std::chrono::seconds>(
                              now_ - (LoopTime{} + std::chrono::hours(1))).count();
}

void VirtualTime::attach(FakeEventLoop* loop) { loops_.push_back(loop); }

void VirtualTime::detach(FakeEventLoop* loop) { std::erase(loops_, loop); }

void VirtualTime::runPending() {
    // Handlers may post to other loops, so sweep until every queue stays empty. A loop is looked up
    // by index each time because a handler may create or destroy loops.
    bool handled = true;
    while (handled) {
        handled = false;
        for (std::size_t i = 0; i < loops_.size(); ++i) {
            while (i < loops_.size() && loops_[i]->dispatchOnePosted()) handled = true;
        }
    }
}

std::optional<LoopTime> VirtualTime::nextDue() const {
    std::optional<LoopTime> earliest;
    for (const FakeEventLoop* loop : loops_) {
        const auto due = loop->nextDue();
        if (due && (!earliest || *due < *earliest)) earliest = due;
    }
    return earliest;
}

void VirtualTime::advance(Milliseconds duration) {
    const LoopTime target = now_ + duration;
    for (;;) {
        runPending();
        // Timers of all loops fire in the order they fell due, also when several are overdue after
        // a wait().
        FakeEventLoop* earliest = nullptr;
        std::optional<LoopTime> earliestDue;
        for (FakeEventLoop* loop : loops_) {
            const auto due = loop->nextDue();
            if (due && (!earliestDue || *due < *earliestDue)) {
                earliest = loop;
                earliestDue = due;
            }
        }
        // An alarm wins only when it is strictly earlier than every loop timer, so a timer due at
        // the same instant fires first. Alarms past the target wait for a later advance.
        const bool alarmFirst = !alarms_.empty() && alarms_.begin()->first.first <= target &&
                                (!earliest || alarms_.begin()->first.first < *earliestDue);
        if (alarmFirst) {
            auto alarm = alarms_.begin();
            // The max keeps the clock from going back when wait() has already skipped past the due
            // time.
            now_ = std::max(now_, alarm->first.first);
            // The action is moved out and its entries erased before it runs, so it may set or
            // cancel alarms freely.
            const std::function<void()> action = std::move(alarm->second);
            alarmDue_.erase(alarm->first.second);
            alarms_.erase(alarm);
            action();
            continue;
        }
        if (!earliest || *earliestDue > target) break;
        now_ = std::max(now_, *earliestDue);
        earliest->dispatchDueTimer();
    }
    now_ = std::max(now_, target);
}

std::uint64_t VirtualTime::setAlarm(LoopTime when, std::function<void()> action) {
    const std::uint64_t id = nextAlarm_++;
    alarms_.emplace(std::make_pair(when, id), std::move(action));
    alarmDue_.emplace(id, when);
    return id;
}

void VirtualTime::cancelAlarm(std::uint64_t id) {
    const auto due = alarmDue_.find(id);
    if (due == alarmDue_.end()) return;
    alarms_.erase(std::make_pair(due->second, id));
    alarmDue_.erase(due);
}

FakeEventLoop::FakeEventLoop(VirtualTime& time) : time_(time) { time_.attach(this); }

FakeEventLoop::~FakeEventLoop() { time_.detach(this); }

bool FakeEventLoop::post(const Message& message) {
    std::lock_guard lock(queueMutex_);
    // A quit request stays possible however full the queue is.
    if (queue_.size() >= kMaxPostedMessages && message.id != msg::kQuit) {
        ++dropped_;
        return false;
    }
    queue_.push_back(message);
    return true;
}

std::int64_t FakeEventLoop::send(const Message& message) { return proc_ ? proc_(message) : 0; }

void FakeEventLoop::setTimer(std::uint32_t id, Milliseconds period) {
    // A period of at least 1 ms keeps each rescheduled due time ahead of now, so advance() cannot
    // fire one timer forever at one instant.
    const Milliseconds effective = std::max(period, Milliseconds(1));
    timers_[id] = Timer{effective, time_.now() + effective};
}

void FakeEventLoop::killTimer(std::uint32_t id) { timers_.erase(id); }

bool FakeEventLoop::timerActive(std::uint32_t id) const { return timers_.contains(id); }

std::optional<Milliseconds> FakeEventLoop::timerPeriod(std::uint32_t id) const {
    const auto it = timers_.find(id);
    if (it == timers_.end()) return std::nullopt;
    return it->second.period;
}

bool FakeEventLoop::dispatchOnePosted() {
    // A program whose loop has ended handles nothing more.
    if (quit_) return false;
    Message message;
    {
        std::lock_guard lock(queueMutex_);
        if (queue_.empty()) return false;
        message = queue_.front();
        queue_.pop_front();
    }
    if (message.id == msg::kQuit) {
        quit_ = true;
        exitCode_ = static_cast<int>(message.wParam);
        return true;
    }
    if (proc_) proc_(message);
    return true;
}

std::optional<LoopTime> FakeEventLoop::nextDue() const {
    std::optional<LoopTime> earliest;
    // A loop that has quit reports no timers, so advance() and run() stop waiting on it.
    if (quit_) return earliest;
    for (const auto& [id, timer] : timers_) {
        if (!earliest || timer.due < *earliest) earliest = timer.due;
    }
    return earliest;
}

bool FakeEventLoop::dispatchDueTimer() {
    if (quit_) return false;
    auto chosen = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        // Among overdue timers the earliest due wins, and a tie keeps the lowest id.
        if (it->second.due <= time_.now() && (chosen == timers_.end() || it->second.due < chosen->second.due)) {
            chosen = it;
        }
    }
    if (chosen == timers_.end()) return false;
    const std::uint32_t id = chosen->first;
    // Like the desktop's timers, a late timer fires once and then keeps its period from now.
    chosen->second.due = time_.now() + chosen->second.period;
    if (proc_) proc_(Message{msg::kTimer, id, 0, 0});
    return true;
}

int FakeEventLoop::run() {
    while (!quit_) {
        time_.runPending();
        if (quit_) break;
        const auto due = time_.nextDue();
        // Only loop timers count as due here, so run() returns once no loop has a timer, even with
        // alarms still set.
        if (!due) break;
        time_.advance(std::max(Milliseconds(0),
                               std::chrono::duration_cast<Milliseconds>(*due - time_.now())));
    }
    return exitCode_;
}

void FakeEventLoop::quit(int exitCode) { post(Message{msg::kQuit, static_cast<WParam>(exitCode), 0, 0}); }

bool FakeEventLoop::quitRequested() const { return quit_; }

int FakeEventLoop::exitCode() const { return exitCode_; }

std::uint64_t FakeEventLoop::droppedCount() const {
    std::lock_guard lock(queueMutex_);
    return dropped_;
}

std::size_t FakeEventLoop::pendingCount() const {
    std::lock_guard lock(queueMutex_);
    return queue_.size();
}

}  // namespace kolm::platform::fake
