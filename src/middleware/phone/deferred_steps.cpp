#include "deferred_steps.h"

#include <utility>

namespace kolm::middleware {

DeferredSteps::DeferredSteps(platform::EventLoop& loop, std::uint32_t timerId) : loop_(loop), timerId_(timerId) {}

void DeferredSteps::after(platform::Milliseconds delay, std::function<void()> step) {
    if (pending_) {
        // A second pause asked for while one runs (an action started from a queued job's own
        // steps cannot do that; another part calling in can): it queues like any other job.
        runOrQueue([this, delay, step = std::move(step)]() mutable { after(delay, std::move(step)); });
        return;
    }
    pending_ = std::move(step);
    loop_.setTimer(timerId_, delay);
}

bool DeferredSteps::runOrQueue(std::function<void()> job) {
    if (!busy() && !draining_) {
        job();
        return true;
    }
    if (queue_.size() >= kMaxQueued) return false;
    queue_.push_back(std::move(job));
    return true;
}

bool DeferredSteps::onTimer(std::uint32_t id) {
    if (id != timerId_) return false;
    loop_.killTimer(timerId_);
    if (!pending_) return true;
    std::function<void()> step = std::move(pending_);
    pending_ = nullptr;
    step();
    drain();
    return true;
}

void DeferredSteps::drain() {
    if (draining_) return;
    draining_ = true;
    while (!pending_ && !queue_.empty()) {
        std::function<void()> job = std::move(queue_.front());
        queue_.pop_front();
        job();
    }
    draining_ = false;
}

void DeferredSteps::cancel() {
    loop_.killTimer(timerId_);
    pending_ = nullptr;
    queue_.clear();
}

}  // namespace kolm::middleware
