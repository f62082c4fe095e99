#include "pulse_audio_devices.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

#include <memory>
#include <string_view>

namespace kolm::platform::linux_backend {
namespace {

struct MainloopFree {
    void operator()(pa_mainloop* loop) const { pa_mainloop_free(loop); }
};
struct ContextRelease {
    void operator()(pa_context* context) const {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
};

// What the callbacks collect while the loop runs.
struct Collection {
    bool inputs = false;  // sources rather than sinks
    std::vector<std::string> names;
    bool done = false;
    bool failed = false;

    bool finished() const { return done || failed; }

    void keep(const char* description) {
        if (description == nullptr) return;
        const std::string_view text(description);
        if (text.size() > PulseAudioDevices::kMaxDescriptionLength || names.size() >= PulseAudioDevices::kMaxDevices) {
            failed = true;
            return;
        }
        names.emplace_back(text);
    }
    // eol: 0 one entry, 1 end of the list, negative an error. True when no entry came.
    bool ended(int eol) {
        if (eol < 0) failed = true;
        if (eol > 0) done = true;
        return eol != 0;
    }
};

void OnSink(pa_context* /*context*/, const pa_sink_info* info, int eol, void* data) {
    auto& collection = *static_cast<Collection*>(data);
    if (collection.ended(eol) || info == nullptr) return;
    collection.keep(info->description);
}

void OnSource(pa_context* /*context*/, const pa_source_info* info, int eol, void* data) {
    auto& collection = *static_cast<Collection*>(data);
    if (collection.ended(eol) || info == nullptr) return;
    // A monitor records what a sink plays: no microphone a user would pick.
    if (info->monitor_of_sink != PA_INVALID_INDEX) return;
    collection.keep(info->description);
}

void OnStateChange(pa_context* context, void* data) {
    auto& collection = *static_cast<Collection*>(data);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY: {
        pa_operation* operation = collection.inputs
                                      ? pa_context_get_source_info_list(context, OnSource, &collection)
                                      : pa_context_get_sink_info_list(context, OnSink, &collection);
        if (operation == nullptr) {
            collection.failed = true;
        } else {
            pa_operation_unref(operation);  // the callbacks still run; no handle is needed
        }
        break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED: collection.failed = true; break;
    default: break;
    }
}

}  // namespace

std::vector<std::string> PulseAudioDevices::outputDevices() { return query(Direction::Output); }

std::vector<std::string> PulseAudioDevices::inputDevices() { return query(Direction::Input); }

std::vector<std::string> PulseAudioDevices::query(Direction direction) const {
    // Declared first so that it outlives the context, whose disconnect may still call back.
    Collection collection;
    collection.inputs = direction == Direction::Input;
    const std::unique_ptr<pa_mainloop, MainloopFree> loop(pa_mainloop_new());
    if (!loop) return {};
    const std::unique_ptr<pa_context, ContextRelease> context(
        pa_context_new(pa_mainloop_get_api(loop.get()), "kolm sound device list"));
    if (!context) return {};

    pa_context_set_state_callback(context.get(), OnStateChange, &collection);
    if (pa_context_connect(context.get(), server_.empty() ? nullptr : server_.c_str(), PA_CONTEXT_NOAUTOSPAWN,
                           nullptr) < 0) {
        return {};
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    while (!collection.finished()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        if (pa_mainloop_prepare(loop.get(), static_cast<int>(left.count())) < 0 || pa_mainloop_poll(loop.get()) < 0 ||
            pa_mainloop_dispatch(loop.get()) < 0) {
            break;
        }
    }
    if (!collection.done || collection.failed) return {};
    return std::move(collection.names);
}

}  // namespace kolm::platform::linux_backend
