/*
 * Wraps one loop timer id so that each trigger restarts its period and the action runs once, a
 * period after the last trigger; the owner must pass every timer message to onTimer.
 */
#include "restartable_one_shot.h"

namespace kolm::manager {

RestartableOneShot::RestartableOneShot(platform::EventLoop& loop, std::uint32_t timerId,
                                       platform::Milliseconds period, std::function<void()> action)
    : loop_(loop), timerId_(timerId), period_(period), action_(std::move(action)) {}

RestartableOneShot::~RestartableOneShot() { loop_.killTimer(timerId_); }

void RestartableOneShot::trigger() { loop_.setTimer(timerId_, period_); }

bool RestartableOneShot::onTimer(const platform::Message& message) {
    if (message.id != platform::msg::kTimer || message.wParam != timerId_) return false;
    // Another program cannot fire our timers.
    if (message.sender != 0) return false;
    // Killed before the action runs, so a trigger made from inside the action starts a new period
    // instead of being cancelled straight after.
    loop_.killTimer(timerId_);
    if (action_) action_();
    return true;
}

bool RestartableOneShot::pending() const { return loop_.timerActive(timerId_); }

}  // namespace kolm::manager
