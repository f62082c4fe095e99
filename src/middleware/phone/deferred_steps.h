#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

#include "platform/event_loop.h"

namespace kolm::middleware {

// The pauses inside the phone's call actions (hold, 500 ms, answer the other call) without blocking
// the window thread: the steps after a pause run from a one-shot timer, and whatever the phone is
// asked to do meanwhile (keys, the held-symbol timer, manager requests) waits in a queue and runs,
// in order, once the pause and its steps are over. So a key never overtakes the action it follows,
// while Skype's notifications and the other parts of the program go on during the pause.
class DeferredSteps {
public:
    // More than this many waiting jobs means the user hammers the keys while Skype hangs: later
    // jobs are dropped rather than piling up.
    static constexpr std::size_t kMaxQueued = 64;

    DeferredSteps(platform::EventLoop& loop, std::uint32_t timerId);
    DeferredSteps(const DeferredSteps&) = delete;
    DeferredSteps& operator=(const DeferredSteps&) = delete;

    // Runs `step` once `delay` has passed. Asked while a pause runs, the new pause starts only
    // after the running one and every job queued before it.
    void after(platform::Milliseconds delay, std::function<void()> step);
    // Runs `job` at once when no pause runs, else after the pause and the jobs queued before it.
    // False when the job was dropped (the queue is full).
    bool runOrQueue(std::function<void()> job);
    // A pause runs or jobs wait.
    bool busy() const { return pending_ || !queue_.empty(); }
    std::size_t queued() const { return queue_.size(); }
    // The pause's timer; false for any other timer.
    bool onTimer(std::uint32_t id);
    // Forgets the pause and everything queued (the handset went away, the program ends).
    void cancel();

private:
    void drain();

    platform::EventLoop& loop_;
    std::uint32_t timerId_;
    std::function<void()> pending_;
    std::deque<std::function<void()>> queue_;
    bool draining_ = false;
};

}  // namespace kolm::middleware
