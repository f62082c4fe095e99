/*
 * Presses and releases the call-out number's keys on one loop timer, with keyDown_ alternating
 * between a key's code and its release.
 */
#include "answering/call_out_dialer.h"

namespace kolm::middleware {

void CallOutDialer::start(std::vector<std::uint8_t> codes) {
    stop();
    codes_ = std::move(codes);
    next_ = 0;
    keyDown_ = false;
    wait(kFirstWait);
}

void CallOutDialer::stop() {
    loop_.killTimer(timer_);
    codes_.clear();
    next_ = 0;
    keyDown_ = false;
}

// For codes {5, 13, 7}: 2500 ms, then 5, 100 ms, 0, 100 ms, the pause code waits 3000 ms, then 7,
// 100 ms, 0, 100 ms, then 255.
bool CallOutDialer::onTimer(std::uint32_t id) {
    if (id != timer_) return false;
    loop_.killTimer(timer_);
    if (keyDown_) {
        handset_.sendMcuItem(kKeyCodeItem, kNoKey);
        keyDown_ = false;
        wait(kKeyStep);
        return true;
    }
    if (next_ >= codes_.size()) {
        handset_.sendMcuItem(kKeyCodeItem, kNumberEnd);
        // No timer is set after the end, so running() turns false.
        codes_.clear();
        return true;
    }
    const std::uint8_t code = codes_[next_++];
    if (code == kPauseCode) {
        wait(kPause);
        return true;
    }
    handset_.sendMcuItem(kKeyCodeItem, code);
    keyDown_ = true;
    wait(kKeyStep);
    return true;
}

}  // namespace kolm::middleware
