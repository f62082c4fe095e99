#pragma once

#include <QObject>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/event_loop.h"

namespace kolm::platform::linux_backend {

// The message loop of a program's main thread, on Qt's event loop, so that the window's messages
// and timers interleave with Qt's own work (GUI input, sockets, D-Bus).
//
// Posted messages wait in a queue of our own (at most kMaxPostedMessages; further posts are dropped
// and counted); one Qt event wakes the loop for them. Keeping them
// out of Qt's queue lets quit() stop exactly after the messages posted before it (later ones stay
// queued for a later run()) and lets a due timer first hand over every message already waiting,
// as the desktop's loop does. Timers use Qt's timers under our own ids.
//
// Needs a QCoreApplication (or QApplication) created by the program's main. Everything except
// post() and quit() must be called on the thread that created the loop.
class QtEventLoop final : public EventLoop {
public:
    QtEventLoop();
    ~QtEventLoop() override;
    QtEventLoop(const QtEventLoop&) = delete;
    QtEventLoop& operator=(const QtEventLoop&) = delete;

    using EventLoop::post;
    using EventLoop::send;

    void setWindowProc(WindowProc proc) override;
    bool post(const Message& message) override;
    std::int64_t send(const Message& message) override;
    void setTimer(std::uint32_t id, Milliseconds period) override;
    void killTimer(std::uint32_t id) override;
    bool timerActive(std::uint32_t id) const override;
    void wait(Milliseconds duration) override;
    LoopTime now() const override;
    std::int64_t unixTime() const override;
    // QCoreApplication::exec() until quit(); not reentrant (a nested run() returns -1 at once).
    int run() override;
    void quit(int exitCode) override;

    // Posts dropped because the queue was full.
    std::uint64_t droppedCount();

private:
    class Receiver;
    friend class Receiver;

    void onWake();
    void onQtTimer(int qtTimerId);
    // Handles the messages that wait now; later posts get a wake-up of their own so that Qt's other
    // events are not starved by a handler that keeps posting.
    void dispatchWaiting();
    void stop(int exitCode);
    // Wakes the loop for queued messages unless a wake-up is already on its way.
    void requestWake();
    void assertLoopThread() const;

    std::unique_ptr<Receiver> receiver_;
    WindowProc proc_;

    std::mutex queueMutex_;
    std::deque<Message> queue_;
    bool wakePending_ = false;  // guarded by queueMutex_
    std::uint64_t dropped_ = 0;  // guarded by queueMutex_

    // Timer ids both ways: ours are what the window sees, Qt's never leave this class.
    std::map<std::uint32_t, int> qtTimerOf_;
    std::map<int, std::uint32_t> ourTimerOf_;

    bool running_ = false;
    // Set by a quit message until run() returns: nothing more is handled in this run.
    bool stopping_ = false;
    // A quit handled while no run() was active ends the next run() at once.
    std::optional<int> exitBeforeRun_;
};

}  // namespace kolm::platform::linux_backend
