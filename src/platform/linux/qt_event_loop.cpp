/*
 * Runs the window's messages and timers inside Qt's event loop. post() appends to a mutex-guarded
 * queue and, unless a wake-up is already pending, posts a single Qt event to the Receiver, whose
 * onWake() hands out the messages waiting at that moment. Timers are Qt timers started on the
 * Receiver and mapped to the window's ids in two maps; a due timer first dispatches any queued
 * messages. A quit message sets stopping_, which ends the current dispatch and either exits exec()
 * or, before any run(), is kept for the next run().
 */
#include "linux/qt_event_loop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <QTimerEvent>
#include <algorithm>
#include <cassert>
#include <chrono>
#include <limits>
#include <thread>

namespace kolm::platform::linux_backend {

namespace {
// Only this loop posts to its private receiver, so a fixed user type cannot collide.
constexpr auto kWakeEvent = static_cast<QEvent::Type>(QEvent::User);
}  // namespace

// The QObject that Qt delivers the wake-up event and the timers to.
class QtEventLoop::Receiver final : public QObject {
public:
    explicit Receiver(QtEventLoop& loop) : loop_(loop) {}

protected:
    bool event(QEvent* event) override {
        if (event->type() == kWakeEvent) {
            loop_.onWake();
            return true;
        }
        return QObject::event(event);
    }
    void timerEvent(QTimerEvent* event) override { loop_.onQtTimer(event->timerId()); }

private:
    QtEventLoop& loop_;
};

// The Receiver belongs to the constructing thread, so that thread becomes the loop thread that
// assertLoopThread() checks and the one Qt delivers wake events and timers on.
QtEventLoop::QtEventLoop() : receiver_(std::make_unique<Receiver>(*this)) {
    assert(QCoreApplication::instance() != nullptr);
}

QtEventLoop::~QtEventLoop() = default;

void QtEventLoop::assertLoopThread() const { assert(QThread::currentThread() == receiver_->thread()); }

void QtEventLoop::setWindowProc(WindowProc proc) {
    assertLoopThread();
    proc_ = std::move(proc);
}

bool QtEventLoop::post(const Message& message) {
    {
        std::lock_guard lock(queueMutex_);
        // A quit request stays possible however full the queue is.
        if (queue_.size() >= kMaxPostedMessages && message.id != msg::kQuit) {
            // Only posts refused here are counted; a quit beyond the limit is still queued, so the
            // queue can exceed kMaxPostedMessages.
            ++dropped_;
            return false;
        }
        queue_.push_back(message);
        // The loop is already woken for earlier messages: it takes this one with them.
        if (wakePending_) return true;
        wakePending_ = true;
    }
    // Posted outside the lock; wakePending_ keeps at most one wake event in flight, and Qt takes
    // ownership of the event.
    QCoreApplication::postEvent(receiver_.get(), new QEvent(kWakeEvent));
    return true;
}

std::uint64_t QtEventLoop::droppedCount() {
    std::lock_guard lock(queueMutex_);
    return dropped_;
}

void QtEventLoop::requestWake() {
    {
        std::lock_guard lock(queueMutex_);
        if (wakePending_ || queue_.empty()) return;
        wakePending_ = true;
    }
    QCoreApplication::postEvent(receiver_.get(), new QEvent(kWakeEvent));
}

std::int64_t QtEventLoop::send(const Message& message) {
    assertLoopThread();
    return proc_ ? proc_(message) : 0;
}

void QtEventLoop::onWake() {
    {
        std::lock_guard lock(queueMutex_);
        // Cleared before dispatching, so a post made by a handler during this pass asks for a
        // fresh wake-up.
        wakePending_ = false;
    }
    if (!stopping_) dispatchWaiting();
}

void QtEventLoop::dispatchWaiting() {
    std::size_t waiting = 0;
    {
        std::lock_guard lock(queueMutex_);
        // Only this many are handled now. With 3 waiting and a handler that posts 2, this pass
        // handles 3 and the final requestWake() schedules another pass for the 2.
        waiting = queue_.size();
    }
    for (; waiting > 0 && !stopping_; --waiting) {
        Message message;
        {
            std::lock_guard lock(queueMutex_);
            if (queue_.empty()) break;
            message = queue_.front();
            queue_.pop_front();
        }
        if (message.id == msg::kQuit) {
            stop(static_cast<int>(message.wParam));
        } else if (proc_) {
            proc_(message);
        }
    }
    // Messages posted during the pass get their own Qt event, so Qt's other events run in between.
    if (!stopping_) requestWake();
}

void QtEventLoop::stop(int exitCode) {
    stopping_ = true;
    if (running_) {
        QCoreApplication::exit(exitCode);
    } else {
        // Kept until the next run(), which then returns this code at once without entering exec().
        exitBeforeRun_ = exitCode;
    }
}

void QtEventLoop::onQtTimer(int qtTimerId) {
    if (stopping_) return;
    // A timer is due only when no posted message waits.
    dispatchWaiting();
    if (stopping_) return;
    // A message handled just now may have killed or restarted this timer.
    const auto it = ourTimerOf_.find(qtTimerId);
    if (it == ourTimerOf_.end()) return;
    if (proc_) proc_(Message{msg::kTimer, it->second, 0, 0});
}

void QtEventLoop::setTimer(std::uint32_t id, Milliseconds period) {
    assertLoopThread();
    // Killing first makes setTimer() on an id that already has a timer replace that timer.
    killTimer(id);
    // A zero or negative period becomes 1 ms, and one beyond the int range is cut to its maximum.
    const auto clamped = std::clamp<Milliseconds::rep>(period.count(), 1, std::numeric_limits<int>::max());
    const int qtId = receiver_->startTimer(std::chrono::milliseconds(clamped), Qt::PreciseTimer);
    // Qt returns 0 when it could not start a timer; the id then stays unmapped and timerActive()
    // reports false.
    if (qtId == 0) return;
    qtTimerOf_[id] = qtId;
    ourTimerOf_[qtId] = id;
}

void QtEventLoop::killTimer(std::uint32_t id) {
    assertLoopThread();
    const auto it = qtTimerOf_.find(id);
    if (it == qtTimerOf_.end()) return;
    receiver_->killTimer(it->second);
    ourTimerOf_.erase(it->second);
    qtTimerOf_.erase(it);
}

bool QtEventLoop::timerActive(std::uint32_t id) const { return qtTimerOf_.contains(id); }

void QtEventLoop::wait(Milliseconds duration) {
    assertLoopThread();
    // Blocks the loop thread, so nothing posted and no timer is handled while it sleeps.
    std::this_thread::sleep_for(duration);
}

LoopTime QtEventLoop::now() const { return LoopClock::now(); }

std::int64_t QtEventLoop::unixTime() const {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int QtEventLoop::run() {
    assertLoopThread();
    if (running_) return -1;
    stopping_ = false;
    if (exitBeforeRun_) {
        const int code = *exitBeforeRun_;
        exitBeforeRun_.reset();
        return code;
    }
    // Messages posted before run() had no pending wake-up to carry them.
    requestWake();
    running_ = true;
    const int code = QCoreApplication::exec();
    running_ = false;
    stopping_ = false;
    return code;
}

// Goes through the queue, so every message posted earlier is handled before the loop stops.
void QtEventLoop::quit(int exitCode) { post(Message{msg::kQuit, static_cast<WParam>(exitCode), 0, 0}); }

}  // namespace kolm::platform::linux_backend
