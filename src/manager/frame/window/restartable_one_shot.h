#pragma once

#include <cstdint>
#include <functional>

#include "platform/event_loop.h"

namespace kolm::manager {

// A one-shot loop timer that every trigger pushes back: a burst of triggers runs the action once,
// one period after the last of them.
class RestartableOneShot {
public:
    RestartableOneShot(platform::EventLoop& loop, std::uint32_t timerId, platform::Milliseconds period,
                       std::function<void()> action);
    ~RestartableOneShot();
    RestartableOneShot(const RestartableOneShot&) = delete;
    RestartableOneShot& operator=(const RestartableOneShot&) = delete;

    void trigger();
    // Hand every timer message of the loop here; true when it was this timer's (the action has run).
    bool onTimer(const platform::Message& message);
    bool pending() const;

private:
    platform::EventLoop& loop_;
    const std::uint32_t timerId_;
    const platform::Milliseconds period_;
    std::function<void()> action_;
};

}  // namespace kolm::manager
