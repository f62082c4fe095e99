/*
 * Asks the sound server once for its sink and source lists on a private, non-threaded main loop
 * driven on the caller's thread. list() makes a loop and a context, connects, and iterates the
 * loop until the Collection is finished or the deadline passes. OnStateChange requests both lists
 * once the context is ready, and OnSink and OnSource append entries through Keep until each list
 * reports its end. An error, an over-long list or a lost connection marks the collection failed,
 * and list() then yields nothing; CardDeviceNames picks one card's devices from a list it
 * returned.
 */
#include "pulse_device_query.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/proplist.h>

#include <algorithm>
#include <memory>

namespace kolm::platform::linux_backend {
namespace {

// Deleters for unique_ptr, so every early return frees the loop and disconnects and releases the
// context.
struct MainloopFree {
    void operator()(pa_mainloop* loop) const { pa_mainloop_free(loop); }
};
struct ContextRelease {
    void operator()(pa_context* context) const {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
};

// What the callbacks build up while the loop runs.
struct Collection {
    PulseDeviceList devices;
    // One per list, sinks and sources; each end-of-list marker takes one off.
    int listsPending = 2;
    bool failed = false;

    bool finished() const { return failed || listsPending == 0; }
};

// The text when it is there and within bounds, else empty.
std::string BoundedText(const char* text) {
    if (text == nullptr) return {};
    const std::string_view view(text);
    // A name over kMaxNameLength becomes empty, which makes Keep skip the entry; an over-long
    // description or card property is only blanked.
    return view.size() > PulseDeviceQuery::kMaxNameLength ? std::string() : std::string(view);
}

template <typename Info>
void Keep(std::vector<PulseDevice>& into, const Info& info, bool monitor, Collection& collection) {
    std::string name = BoundedText(info.name);
    if (name.empty()) return;
    // Hitting kMaxDevices in one list fails the whole query rather than truncating it.
    if (into.size() >= PulseDeviceQuery::kMaxDevices) {
        collection.failed = true;
        return;
    }
    // Only ALSA devices carry this property; other devices get an empty card.
    const char* card = info.proplist != nullptr ? pa_proplist_gets(info.proplist, "alsa.card") : nullptr;
    into.push_back(PulseDevice{std::move(name), BoundedText(card), monitor, BoundedText(info.description)});
}

// eol: 0 one entry, 1 end of the list, negative an error.
bool EndOfList(int eol, Collection& collection) {
    if (eol < 0) {
        collection.failed = true;
        return true;
    }
    if (eol > 0) {
        --collection.listsPending;
        return true;
    }
    return false;
}

void OnSink(pa_context* /*context*/, const pa_sink_info* info, int eol, void* data) {
    auto& collection = *static_cast<Collection*>(data);
    // On an end marker or error the info is not examined; an entry with null info is skipped.
    if (EndOfList(eol, collection) || info == nullptr) return;
    Keep(collection.devices.sinks, *info, false, collection);
}

void OnSource(pa_context* /*context*/, const pa_source_info* info, int eol, void* data) {
    auto& collection = *static_cast<Collection*>(data);
    if (EndOfList(eol, collection) || info == nullptr) return;
    // A source that monitors some sink is flagged, so CardDeviceNames can pass it over.
    Keep(collection.devices.sources, *info, info->monitor_of_sink != PA_INVALID_INDEX, collection);
}

bool Started(pa_operation* operation) {
    if (operation == nullptr) return false;
    pa_operation_unref(operation);  // the callbacks still run; we need no handle on it
    return true;
}

void OnStateChange(pa_context* context, void* data) {
    auto& collection = *static_cast<Collection*>(data);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        // The lists can only be asked for once ready; if the sink request cannot start, the source
        // request is not tried.
        if (!Started(pa_context_get_sink_info_list(context, OnSink, &collection)) ||
            !Started(pa_context_get_source_info_list(context, OnSource, &collection))) {
            collection.failed = true;
        }
        break;
    case PA_CONTEXT_FAILED:
    // A connection that fails or ends before both lists are complete ends the loop as failed.
    case PA_CONTEXT_TERMINATED: collection.failed = true; break;
    default: break;
    }
}

}  // namespace

std::optional<PulseDeviceList> PulseDeviceQuery::list() const {
    // Declared first so that it outlives the context, whose disconnect may still call back.
    Collection collection;
    const std::unique_ptr<pa_mainloop, MainloopFree> loop(pa_mainloop_new());
    if (!loop) return std::nullopt;
    // Declared after the loop, so the context is released before the loop is freed.
    const std::unique_ptr<pa_context, ContextRelease> context(
        pa_context_new(pa_mainloop_get_api(loop.get()), "kolm device lookup"));
    if (!context) return std::nullopt;

    pa_context_set_state_callback(context.get(), OnStateChange, &collection);
    if (pa_context_connect(context.get(), server_.empty() ? nullptr : server_.c_str(), PA_CONTEXT_NOAUTOSPAWN,
                           nullptr) < 0) {
        return std::nullopt;
    }
    // One deadline covers connecting and both answers together.
    const auto deadline = std::chrono::steady_clock::now() + timeout_;
    while (!collection.finished()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        // Each pass polls for at most the time left, e.g. 1.5 s left gives 1500000 microseconds,
        // then dispatches callbacks; a loop error ends the wait like a time-out.
        if (pa_mainloop_prepare(loop.get(), static_cast<int>(left.count())) < 0 || pa_mainloop_poll(loop.get()) < 0 ||
            pa_mainloop_dispatch(loop.get()) < 0) {
            break;
        }
    }
    // A time-out leaves listsPending above zero, which also yields nothing.
    if (collection.failed || collection.listsPending != 0) return std::nullopt;
    PulseDeviceList devices = std::move(collection.devices);
    return devices;
}

std::optional<AudioDeviceNames> CardDeviceNames(const PulseDeviceList& devices, int card) {
    // The property holds the card number as text, so card 2 matches the string "2".
    const std::string cardText = std::to_string(card);
    const auto onCard = [&](const PulseDevice& device) { return !device.monitor && device.alsaCard == cardText; };
    const auto sink = std::find_if(devices.sinks.begin(), devices.sinks.end(), onCard);
    const auto source = std::find_if(devices.sources.begin(), devices.sources.end(), onCard);
    if (sink == devices.sinks.end() || source == devices.sources.end()) return std::nullopt;
    return AudioDeviceNames{sink->name, source->name};
}

}  // namespace kolm::platform::linux_backend
