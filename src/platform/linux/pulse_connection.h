#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include <pulse/pulseaudio.h>

namespace kolm::platform::linux_backend {

// One connection to the PulseAudio server (PipeWire's too) on a thread of its own, kept up for the
// program's life: a server that is not running yet, or that restarts, is connected again from a
// retry timer whose wait doubles from `retryFirst` up to `retryLongest`. A server is never started.
//
// Callers lock the connection for every use of the context; the callbacks given here run on the
// connection's thread with the lock held.
class PulseConnection {
public:
    struct Options {
        // As libpulse takes it ("unix:/run/user/1000/pulse/native"); empty: the user's default server.
        std::string server;
        // The longest a caller waits for one answer of the server.
        std::chrono::milliseconds timeout{2000};
        std::chrono::milliseconds retryFirst{500};
        std::chrono::milliseconds retryLongest{8000};
        std::string clientName = "kolm";
    };

    explicit PulseConnection(Options options);
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;
    ~PulseConnection();

    // Holds the connection's lock for a scope; the callbacks do not run meanwhile.
    class Lock {
    public:
        explicit Lock(const PulseConnection& connection);
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        ~Lock();

    private:
        pa_threaded_mainloop* loop_;
    };

    // The context while the server is connected, else null. Under the lock.
    pa_context* context() const { return ready_ ? context_ : nullptr; }
    // How many times the connection became ready; a change means a new server (or the same one
    // again) whose devices have new indexes. Under the lock.
    unsigned generation() const { return generation_; }
    // An attempt to reach the server is under way: neither connected nor waiting to try again.
    // Under the lock.
    bool connecting() const { return context_ != nullptr && !ready_ && retry_ == nullptr; }

    // Under the lock, not on the connection's thread: waits until `done()` holds, the connection
    // drops or the time-out passes. True when `done()` holds.
    bool waitFor(const std::function<bool()>& done) const;
    // From a callback: wakes the callers that wait.
    void wake() const;

    // Called on the connection's thread each time the server becomes ready.
    void onReady(std::function<void()> callback);
    // Called on the connection's thread for every subscription event (the server's changes of sinks,
    // sources and its defaults), as pa_context_subscribe_cb_t gets them.
    void onEvent(std::function<void(pa_subscription_event_type_t type, std::uint32_t index)> callback);

private:
    static void StateChanged(pa_context* context, void* self);
    static void Subscribed(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index, void* self);
    static void RetryDue(pa_mainloop_api* api, pa_time_event* event, const struct timeval* when, void* self);
    void connect();
    void scheduleRetry();
    void dropContext();

    Options options_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_time_event* retry_ = nullptr;
    std::chrono::milliseconds nextRetry_;
    bool ready_ = false;
    unsigned generation_ = 0;
    std::function<void()> readyCallback_;
    std::function<void(pa_subscription_event_type_t, std::uint32_t)> eventCallback_;
};

}  // namespace kolm::platform::linux_backend
