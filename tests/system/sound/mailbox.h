#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/event_loop.h"

namespace kolm::testing {

using platform::LoopTime;
using platform::Message;
using platform::Milliseconds;
using platform::WindowProc;

// A loop that only keeps what is posted to it, for any thread, and lets the test wait for it.
class Mailbox final : public platform::EventLoop {
public:
    void setWindowProc(WindowProc) override {}
    bool post(const Message& message) override {
        const std::lock_guard lock(mutex_);
        messages_.push_back(message);
        arrived_.notify_all();
        return true;
    }
    std::int64_t send(const Message&) override { return 0; }
    void setTimer(std::uint32_t, Milliseconds) override {}
    void killTimer(std::uint32_t) override {}
    bool timerActive(std::uint32_t) const override { return false; }
    void wait(Milliseconds) override {}
    LoopTime now() const override { return {}; }
    std::int64_t unixTime() const override { return 0; }
    int run() override { return 0; }
    void quit(int) override {}

    // Waits for a message with these values and takes it (and the ones before it) out.
    bool take(platform::MessageId id, platform::WParam wParam, platform::LParam lParam,
              std::chrono::milliseconds within = std::chrono::seconds(5)) {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, within, [&] {
            for (auto it = messages_.begin(); it != messages_.end(); ++it) {
                if (it->id == id && it->wParam == wParam && it->lParam == lParam) {
                    messages_.erase(messages_.begin(), it + 1);
                    return true;
                }
            }
            return false;
        });
    }
    // The oldest message, waiting for one at most `within`.
    std::optional<Message> next(std::chrono::milliseconds within) {
        std::unique_lock lock(mutex_);
        if (!arrived_.wait_for(lock, within, [&] { return !messages_.empty(); })) return std::nullopt;
        const Message message = messages_.front();
        messages_.pop_front();
        return message;
    }
    std::vector<Message> takeAll() {
        const std::lock_guard lock(mutex_);
        std::vector<Message> all(messages_.begin(), messages_.end());
        messages_.clear();
        return all;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Message> messages_;
};

}  // namespace kolm::testing
