/*
 * Runs a libpulse threaded main loop and keeps one context on it connected to the sound server,
 * reconnecting after failure. The constructor starts the loop thread and calls connect() under the
 * lock. A context that cannot be made, cannot begin connecting, or later fails or terminates arms
 * a single retry timer; its handler drops the old context and connects again, and each retry
 * doubles the wait up to retryLongest. StateChanged marks readiness, bumps generation_, resets the
 * backoff, subscribes to sink, source and server events and runs the ready callback, and every
 * state change signals waiters. waitFor lets a locked caller sleep on the loop until a predicate
 * holds, a time-out timer fires, or the connection drops or is replaced.
 */
#include "pulse_connection.h"

#include <sys/time.h>

#include <algorithm>

namespace kolm::platform::linux_backend {
namespace {

// Absolute wall time `wait` from now, the form libpulse time events take; e.g. 500 ms adds 500 *
// 1000 = 500000 microseconds to the current time.
timeval After(std::chrono::milliseconds wait) {
    timeval when{};
    pa_gettimeofday(&when);
    pa_timeval_add(&when, static_cast<pa_usec_t>(wait.count()) * PA_USEC_PER_MSEC);
    return when;
}

}  // namespace

PulseConnection::Lock::Lock(const PulseConnection& connection) : loop_(connection.loop_) {
    if (loop_ != nullptr) pa_threaded_mainloop_lock(loop_);
}

PulseConnection::Lock::~Lock() {
    if (loop_ != nullptr) pa_threaded_mainloop_unlock(loop_);
}

PulseConnection::PulseConnection(Options options) : options_(std::move(options)), nextRetry_(options_.retryFirst) {
    loop_ = pa_threaded_mainloop_new();
    if (loop_ == nullptr) return;
    pa_threaded_mainloop_set_name(loop_, "kolm sound");
    // Without a running loop thread nothing would dispatch callbacks, so the loop is freed and
    // loop_ stays null: Lock does nothing, context() stays null and waitFor just evaluates
    // `done()`.
    if (pa_threaded_mainloop_start(loop_) < 0) {
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
        return;
    }
    // The loop thread already runs, so connect() must touch the new context under the lock.
    const Lock lock(*this);
    connect();
}

PulseConnection::~PulseConnection() {
    if (loop_ == nullptr) return;
    {
        const Lock lock(*this);
        if (retry_ != nullptr) pa_threaded_mainloop_get_api(loop_)->time_free(retry_);
        retry_ = nullptr;
        dropContext();
    }
    // The timer and context are torn down under the lock; the loop is stopped only after the lock
    // is released, because pa_threaded_mainloop_stop must not be called with it held.
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

void PulseConnection::onReady(std::function<void()> callback) {
    const Lock lock(*this);
    readyCallback_ = std::move(callback);
}

void PulseConnection::onEvent(std::function<void(pa_subscription_event_type_t, std::uint32_t)> callback) {
    const Lock lock(*this);
    eventCallback_ = std::move(callback);
}

void PulseConnection::connect() {
    // Each call makes a fresh context, with the callbacks set before connecting so the first state
    // change is seen; on a failed connect the context stays in context_ for RetryDue to drop.
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), options_.clientName.c_str());
    if (context_ == nullptr) {
        scheduleRetry();
        return;
    }
    pa_context_set_state_callback(context_, StateChanged, this);
    pa_context_set_subscribe_callback(context_, Subscribed, this);
    // Null makes libpulse pick the user's default server; NOAUTOSPAWN keeps a missing server from
    // being started.
    const char* server = options_.server.empty() ? nullptr : options_.server.c_str();
    if (pa_context_connect(context_, server, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) scheduleRetry();
}

// The callbacks are detached before disconnecting so the disconnect's own state change cannot
// reach StateChanged and schedule another retry.
void PulseConnection::dropContext() {
    ready_ = false;
    if (context_ == nullptr) return;
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
}

void PulseConnection::scheduleRetry() {
    // At most one timer is armed; a failure while one waits is absorbed by it.
    if (retry_ != nullptr) return;
    const timeval when = After(nextRetry_);
    retry_ = pa_threaded_mainloop_get_api(loop_)->time_new(pa_threaded_mainloop_get_api(loop_), &when, RetryDue, this);
    // With the defaults the waits run 500, 1000, 2000, 4000, 8000, 8000 ... ms.
    nextRetry_ = std::min(nextRetry_ * 2, options_.retryLongest);
}

void PulseConnection::RetryDue(pa_mainloop_api* api, pa_time_event* event, const timeval* /*when*/, void* self) {
    auto& connection = *static_cast<PulseConnection*>(self);
    // The timer is one-shot; it is freed and retry_ cleared so scheduleRetry can arm the next one.
    api->time_free(event);
    connection.retry_ = nullptr;
    // The failed context goes here rather than in its own state callback, which still uses it.
    connection.dropContext();
    connection.connect();
}

void PulseConnection::StateChanged(pa_context* context, void* self) {
    auto& connection = *static_cast<PulseConnection*>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY: {
        connection.ready_ = true;
        // Counts every transition to ready, so a reconnect to the same server is still told apart
        // from the session before it.
        ++connection.generation_;
        connection.nextRetry_ = connection.options_.retryFirst;
        const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE |
                                                              PA_SUBSCRIPTION_MASK_SERVER);
        // The subscription's answer is not waited for; the handle is released at once.
        if (pa_operation* operation = pa_context_subscribe(context, mask, nullptr, nullptr)) {
            pa_operation_unref(operation);
        }
        if (connection.readyCallback_) connection.readyCallback_();
        break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        connection.ready_ = false;
        connection.scheduleRetry();
        break;
    default: break;
    }
    // Every state change signals waiters so waitFor rechecks ready_ and generation_ as well as its
    // predicate.
    connection.wake();
}

void PulseConnection::Subscribed(pa_context* /*context*/, pa_subscription_event_type_t type, std::uint32_t index,
                                 void* self) {
    auto& connection = *static_cast<PulseConnection*>(self);
    if (connection.eventCallback_) connection.eventCallback_(type, index);
}

void PulseConnection::wake() const {
    if (loop_ != nullptr) pa_threaded_mainloop_signal(loop_, 0);
}

// pa_threaded_mainloop_wait releases the lock while sleeping, so callbacks run meanwhile; each
// wake comes from wake(), from a state change, a load answer or the alarm.
bool PulseConnection::waitFor(const std::function<bool()>& done) const {
    if (loop_ == nullptr) return done();
    struct Alarm {
        const PulseConnection* connection;
        bool rang = false;
    } alarm{this, false};
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    const timeval when = After(options_.timeout);
    // A captureless lambda converts to the C callback; the Alarm on this frame stays valid because
    // the event is freed before returning.
    pa_time_event* event = api->time_new(
        api, &when,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* data) {
            auto& ringing = *static_cast<Alarm*>(data);
            ringing.rang = true;
            ringing.connection->wake();
        },
        &alarm);
    // A reconnect completed during the wait leaves ready_ true again, so the generation snapshot
    // is what ends the wait then.
    const unsigned generation = generation_;
    while (!done() && !alarm.rang && ready_ && generation_ == generation) pa_threaded_mainloop_wait(loop_);
    // Freed whether or not it rang; done() is asked once more so a success that came with the
    // alarm still counts.
    api->time_free(event);
    return done();
}

}  // namespace kolm::platform::linux_backend
