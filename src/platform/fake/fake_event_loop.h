#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/event_loop.h"

namespace kolm::platform::fake {

class FakeEventLoop;

// Virtual time shared by the fake loops of one test (one loop per simulated program). Nothing moves
// until the test advances it; advancing runs every due timer and posted message in the order real
// loops would.
class VirtualTime {
public:
    VirtualTime();

    LoopTime now() const { return now_; }
    std::int64_t unixTime() const;

    // Handles every posted message of every loop, without moving the clock.
    void runPending();
    // Moves the clock forward by `duration`, stopping at each due timer and alarm on the way.
    void advance(Milliseconds duration);

    // For fakes of devices that run on their own clock (a sound card consuming samples): runs
    // `action` when the clock reaches `when`, in time order with the loops' timers (after the timers
    // due at the same instant). An alarm already due runs in the next advance(). An action may set
    // and cancel alarms. Returns an id (never 0) for cancelAlarm.
    std::uint64_t setAlarm(LoopTime when, std::function<void()> action);
    void cancelAlarm(std::uint64_t id);
    std::size_t alarmCount() const { return alarms_.size(); }

private:
    friend class FakeEventLoop;
    void attach(FakeEventLoop* loop);
    void detach(FakeEventLoop* loop);
    void skip(Milliseconds duration) { now_ += duration; }
    std::optional<LoopTime> nextDue() const;

    LoopTime now_;
    std::int64_t unixAtStart_;
    std::vector<FakeEventLoop*> loops_;
    // By due time, then by id (the order they were set).
    std::map<std::pair<LoopTime, std::uint64_t>, std::function<void()>> alarms_;
    std::map<std::uint64_t, LoopTime> alarmDue_;
    std::uint64_t nextAlarm_ = 1;
};

class FakeEventLoop final : public EventLoop {
public:
    explicit FakeEventLoop(VirtualTime& time);
    ~FakeEventLoop() override;
    FakeEventLoop(const FakeEventLoop&) = delete;
    FakeEventLoop& operator=(const FakeEventLoop&) = delete;

    // The base's shorthands stay visible beside the overrides.
    using EventLoop::post;
    using EventLoop::send;

    void setWindowProc(WindowProc proc) override { proc_ = std::move(proc); }
    bool post(const Message& message) override;
    std::int64_t send(const Message& message) override;
    void setTimer(std::uint32_t id, Milliseconds period) override;
    void killTimer(std::uint32_t id) override;
    bool timerActive(std::uint32_t id) const override;
    // Virtual time passes at once; no message of any loop runs meanwhile.
    void wait(Milliseconds duration) override { time_.skip(duration); }
    LoopTime now() const override { return time_.now(); }
    std::int64_t unixTime() const override { return time_.unixTime(); }
    // Runs messages and timers on virtual time until quit(); returns at once when nothing is left.
    int run() override;
    void quit(int exitCode) override;

    bool quitRequested() const;
    int exitCode() const;
    std::size_t pendingCount() const;
    // Posts dropped because the queue was full.
    std::uint64_t droppedCount() const;
    std::optional<Milliseconds> timerPeriod(std::uint32_t id) const;

private:
    friend class VirtualTime;
    struct Timer {
        Milliseconds period;
        LoopTime due;
    };

    // Handles one posted message; false when none waits.
    bool dispatchOnePosted();
    // Delivers the earliest timer due at or before `now`; false when none is due.
    bool dispatchDueTimer();
    std::optional<LoopTime> nextDue() const;

    VirtualTime& time_;
    WindowProc proc_;
    mutable std::mutex queueMutex_;
    std::deque<Message> queue_;
    std::uint64_t dropped_ = 0;  // guarded by queueMutex_
    std::map<std::uint32_t, Timer> timers_;
    bool quit_ = false;
    int exitCode_ = 0;
};

}  // namespace kolm::platform::fake
