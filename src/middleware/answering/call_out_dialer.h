#pragma once

#include <cstdint>
#include <vector>

#include "parts/handset.h"
#include "platform/event_loop.h"

namespace kolm::middleware {

// Dials the call-out number on the extended controller after it answered a call on its line: a
// wait, then each key code as item 34 with the code and item 34 with 0, 100 ms apart; a pause code
// (a ',' of CALLNUM) waits 3 s instead; item 34 with 255 ends the number. Runs on one loop timer,
// so nothing else waits meanwhile.
class CallOutDialer {
public:
    static constexpr std::uint8_t kKeyCodeItem = 34;
    static constexpr std::uint8_t kPauseCode = 13;
    static constexpr std::uint8_t kNoKey = 0;
    static constexpr std::uint8_t kNumberEnd = 255;
    static constexpr platform::Milliseconds kFirstWait{2500};
    static constexpr platform::Milliseconds kKeyStep{100};
    static constexpr platform::Milliseconds kPause{3000};

    CallOutDialer(platform::EventLoop& loop, HandsetDisplayPort& handset, std::uint32_t timer)
        : loop_(loop), handset_(handset), timer_(timer) {}

    // Starts dialling `codes` from the beginning; a dialling that runs is dropped first.
    void start(std::vector<std::uint8_t> codes);
    void stop();
    bool running() const { return loop_.timerActive(timer_); }
    // The dialler's timer; false for others.
    bool onTimer(std::uint32_t id);

private:
    void wait(platform::Milliseconds duration) { loop_.setTimer(timer_, duration); }

    platform::EventLoop& loop_;
    HandsetDisplayPort& handset_;
    const std::uint32_t timer_;
    std::vector<std::uint8_t> codes_;
    std::size_t next_ = 0;
    // Between a key's code and its release.
    bool keyDown_ = false;
};

}  // namespace kolm::middleware
