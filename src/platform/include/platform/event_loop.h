#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/types.h"

namespace kolm::platform {

using Milliseconds = std::chrono::milliseconds;
// Monotonic time of the loop; virtual in tests.
using LoopClock = std::chrono::steady_clock;
using LoopTime = LoopClock::time_point;

// The window procedure of the program's message window. Its result answers a send.
using WindowProc = std::function<std::int64_t(const Message&)>;

// A thread's message loop with the one message window it serves.
//
// Ordering follows the desktop's rules: posted messages are handled first, in the order they were
// posted; a due timer is delivered (as msg::kTimer with the timer id in wParam) only when no posted
// message is waiting. Every handler runs to completion before the next starts.
class EventLoop {
public:
    virtual ~EventLoop() = default;

    virtual void setWindowProc(WindowProc proc) = 0;

    // Queues a message for the window. The only member that other threads may call, with quit().
    // The queue holds at most kMaxPostedMessages; a post to a full queue is dropped and answers
    // false (a quit request is always taken).
    virtual bool post(const Message& message) = 0;
    bool post(MessageId id, WParam wParam = 0, LParam lParam = 0) { return post(Message{id, wParam, lParam, 0}); }

    static constexpr std::size_t kMaxPostedMessages = 100000;

    // Calls the window procedure at once, on the loop thread, and returns its result.
    virtual std::int64_t send(const Message& message) = 0;
    std::int64_t send(MessageId id, WParam wParam = 0, LParam lParam = 0) {
        return send(Message{id, wParam, lParam, 0});
    }

    // Starts timer `id`, or restarts it with a new period when it runs. Timers repeat until killed;
    // a one-shot timer kills itself in its handler.
    virtual void setTimer(std::uint32_t id, Milliseconds period) = 0;
    virtual void killTimer(std::uint32_t id) = 0;
    virtual bool timerActive(std::uint32_t id) const = 0;

    // Blocks the loop thread for `duration`: no message of this loop is handled meanwhile.
    virtual void wait(Milliseconds duration) = 0;

    virtual LoopTime now() const = 0;
    // Wall-clock time, seconds since 1970-01-01 UTC.
    virtual std::int64_t unixTime() const = 0;

    // Runs until quit() and returns its exit code.
    virtual int run() = 0;
    // Ends run() once the messages already handled return. Callable from any thread.
    virtual void quit(int exitCode) = 0;
};

}  // namespace kolm::platform
