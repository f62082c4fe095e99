/*
 * Queries the sound server for sinks, sources and default devices, runs single success-reporting
 * operations, and converts volumes between the server's scale and the mixer's. The blocking calls
 * collect callback results into a struct on the caller's stack and wait on the connection until it
 * is marked finished, cancelling the operation on time-out. The ...Later calls instead give a heap
 * LaterCollection to the operation's state callback, which reports once through done and frees it
 * when the operation ends. Both kinds fill lists through Collection, which converts entries with
 * StateOfInfo, truncates texts to kMaxPulseText and caps a list at kMaxPulseDevices.
 */
#include "pulse_operations.h"

#include <algorithm>
#include <memory>

namespace kolm::platform::linux_backend {
namespace {

std::string BoundedText(const char* text) {
    // A missing text becomes an empty string; a longer one is cut to its first kMaxPulseText
    // characters.
    if (text == nullptr) return {};
    const std::string_view view(text);
    return std::string(view.substr(0, kMaxPulseText));
}

template <typename Info>
PulseDeviceState StateOf(const Info& info, bool monitor) {
    PulseDeviceState state;
    state.index = info.index;
    state.name = BoundedText(info.name);
    state.description = BoundedText(info.description);
    state.card = info.card;
    // The channel count is clamped to PA_CHANNELS_MAX so a larger count never reads past the fixed
    // values array.
    state.volumes.assign(info.volume.values, info.volume.values + std::min<unsigned>(info.volume.channels, PA_CHANNELS_MAX));
    state.muted = info.mute != 0;
    state.monitor = monitor;
    return state;
}

PulseDeviceState StateOfInfo(const pa_sink_info& info) { return StateOf(info, false); }
PulseDeviceState StateOfInfo(const pa_source_info& info) {
    // A source is a monitor exactly when it names the sink it monitors; for other sources
    // monitorOf holds PA_INVALID_INDEX.
    PulseDeviceState state = StateOf(info, info.monitor_of_sink != PA_INVALID_INDEX);
    state.monitorOf = info.monitor_of_sink;
    return state;
}

// A list as its callbacks build it up.
struct Collection {
    std::vector<PulseDeviceState> devices;
    bool finished = false;
    bool failed = false;

    // eol: 0 one entry, 1 the end, negative an error.
    template <typename Info>
    void take(const Info* info, int eol) {
        // Entries arriving after the end was seen are ignored.
        if (finished) return;
        // An error is remembered and ends the list; a null entry with eol 0 is skipped without
        // ending it.
        if (eol != 0 || info == nullptr) {
            failed = failed || eol < 0;
            finished = eol != 0;
            return;
        }
        // Past the cap the list is marked failed but not finished, so the wait still runs until
        // the server's end-of-list, and the caller then gets nothing.
        if (devices.size() >= kMaxPulseDevices) {
            failed = true;
            return;
        }
        devices.push_back(StateOfInfo(*info));
    }
};

struct WaitedCollection {
    const PulseConnection* connection;
    Collection collection;
};

template <typename Info>
void OnWaitedEntry(pa_context*, const Info* info, int eol, void* data) {
    auto& waited = *static_cast<WaitedCollection*>(data);
    waited.collection.take(info, eol);
    // The connection is woken only at the end of the list, not for every entry.
    if (waited.collection.finished) waited.connection->wake();
}

pa_operation* StartList(pa_context* context, AudioDirection side, WaitedCollection& waited) {
    return side == AudioDirection::kPlayback
               ? pa_context_get_sink_info_list(context, OnWaitedEntry<pa_sink_info>, &waited)
               : pa_context_get_source_info_list(context, OnWaitedEntry<pa_source_info>, &waited);
}

// Waits for `operation` to finish as `finished` tells; one left waiting is cancelled so that its
// callback never sees the caller's data again.
bool Await(const PulseConnection& connection, pa_operation* operation, const bool& finished) {
    // A null operation means the request could not be started, so there is nothing to wait for.
    if (operation == nullptr) return false;
    const bool done = connection.waitFor([&] { return finished; });
    if (!done) pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return done;
}

struct LaterCollection {
    Collection collection;
    std::function<void(std::optional<std::vector<PulseDeviceState>>)> done;
    bool told = false;

    void tell() {
        if (told) return;
        told = true;
        // A list that never finished (start failed or the operation was cancelled) or that failed
        // is reported as nothing.
        if (collection.finished && !collection.failed) {
            done(std::move(collection.devices));
        } else {
            done(std::nullopt);
        }
    }
};

template <typename Info>
void OnLaterEntry(pa_context*, const Info* info, int eol, void* data) {
    auto& later = *static_cast<LaterCollection*>(data);
    later.collection.take(info, eol);
    if (later.collection.finished) later.tell();
}

// The operation's end, whether answered or cancelled (a lost server): the one place that frees.
void OnLaterOperationState(pa_operation* operation, void* data) {
    // Called on each state change; only the first non-running state (done or cancelled) reports
    // and frees. tell() is guarded, so done runs once even if the end-of-list already reported.
    if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) return;
    auto* later = static_cast<LaterCollection*>(data);
    later->tell();
    delete later;
}

void StartLater(std::unique_ptr<LaterCollection> later,
                const std::function<pa_operation*(LaterCollection*)>& start) {
    pa_operation* operation = start(later.get());
    // Nothing was started: tell() reports nothing right away and the unique_ptr frees the
    // collection.
    if (operation == nullptr) {
        later->tell();
        return;
    }
    // Ownership moves to the state callback, the single place that deletes it.
    pa_operation_set_state_callback(operation, OnLaterOperationState, later.release());
    pa_operation_unref(operation);
}

}  // namespace

std::optional<std::vector<PulseDeviceState>> ListPulseDevices(const PulseConnection& connection, AudioDirection side) {
    pa_context* context = connection.context();
    if (context == nullptr) return std::nullopt;
    WaitedCollection waited{&connection, {}};
    if (!Await(connection, StartList(context, side, waited), waited.collection.finished) ||
        waited.collection.failed) {
        return std::nullopt;
    }
    return std::move(waited.collection.devices);
}

AudioResult<PulseDeviceState> FindPulseDevice(const PulseConnection& connection, AudioDirection side,
                                              std::string_view device) {
    if (device.empty()) return {AudioStatus::kNoDevice, {}};
    auto devices = ListPulseDevices(connection, side);
    if (!devices) return {AudioStatus::kFailed, {}};
    // Monitor sources are dropped so a device is matched only against real sinks or sources.
    std::erase_if(*devices, [](const PulseDeviceState& state) { return state.monitor; });
    // Server names are tried first, then descriptions: a device named X wins over another whose
    // description is X.
    auto found = std::find_if(devices->begin(), devices->end(),
                              [&](const PulseDeviceState& state) { return state.name == device; });
    if (found == devices->end()) {
        found = std::find_if(devices->begin(), devices->end(),
                             [&](const PulseDeviceState& state) { return state.description == device; });
    }
    if (found == devices->end()) return {AudioStatus::kNoDevice, {}};
    return {AudioStatus::kOk, std::move(*found)};
}

AudioResult<PulseDeviceState> FindPulseMonitor(const PulseConnection& connection, std::string_view sink) {
    const auto found = FindPulseDevice(connection, AudioDirection::kPlayback, sink);
    // The sink's status (kNoDevice, kFailed) is passed on unchanged.
    if (!found.ok()) return {found.status, {}};
    auto sources = ListPulseDevices(connection, AudioDirection::kCapture);
    if (!sources) return {AudioStatus::kFailed, {}};
    // The monitor is the source whose monitorOf equals the sink's index.
    const auto monitor = std::find_if(sources->begin(), sources->end(), [&](const PulseDeviceState& state) {
        return state.monitor && state.monitorOf == found.value.index;
    });
    if (monitor == sources->end()) return {AudioStatus::kNoDevice, {}};
    return {AudioStatus::kOk, std::move(*monitor)};
}

bool RunPulseOperation(const PulseConnection& connection,
                       const std::function<pa_operation*(pa_context*, pa_context_success_cb_t, void*)>& start) {
    pa_context* context = connection.context();
    if (context == nullptr) return false;
    struct Outcome {
        const PulseConnection* connection;
        bool finished = false;
        bool success = false;
    } outcome{&connection, false, false};
    const auto answered = [](pa_context*, int success, void* data) {
        auto& told = *static_cast<Outcome*>(data);
        told.finished = true;
        told.success = success != 0;
        told.connection->wake();
    };
    // True only when the server answered within the wait and reported success.
    return Await(connection, start(context, answered, &outcome), outcome.finished) && outcome.success;
}

std::optional<std::string> PulseDefaultDevice(const PulseConnection& connection, AudioDirection side) {
    pa_context* context = connection.context();
    if (context == nullptr) return std::nullopt;
    struct Answer {
        const PulseConnection* connection;
        AudioDirection side;
        bool finished = false;
        std::string name;
    } answer{&connection, side, false, {}};
    const auto told = [](pa_context*, const pa_server_info* info, void* data) {
        auto& reply = *static_cast<Answer*>(data);
        reply.finished = true;
        // A null info still ends the wait, so the result is an empty name rather than nothing.
        if (info != nullptr) {
            reply.name = BoundedText(reply.side == AudioDirection::kPlayback ? info->default_sink_name
                                                                            : info->default_source_name);
        }
        reply.connection->wake();
    };
    if (!Await(connection, pa_context_get_server_info(context, told, &answer), answer.finished)) return std::nullopt;
    return answer.name;
}

void ListPulseDevicesLater(pa_context* context, AudioDirection side,
                           std::function<void(std::optional<std::vector<PulseDeviceState>>)> done) {
    auto later = std::make_unique<LaterCollection>();
    later->done = std::move(done);
    // The start lambda captures context and side by reference, which holds because StartLater
    // calls it before returning.
    StartLater(std::move(later), [&](LaterCollection* data) {
        return side == AudioDirection::kPlayback
                   ? pa_context_get_sink_info_list(context, OnLaterEntry<pa_sink_info>, data)
                   : pa_context_get_source_info_list(context, OnLaterEntry<pa_source_info>, data);
    });
}

void PulseDeviceLater(pa_context* context, AudioDirection side, std::uint32_t index,
                      std::function<void(std::optional<PulseDeviceState>)> done) {
    auto later = std::make_unique<LaterCollection>();
    later->done = [done = std::move(done)](std::optional<std::vector<PulseDeviceState>> devices) {
        // A by-index query yields one entry; zero entries (no such device) or a failed list become
        // nothing.
        if (devices && devices->size() == 1) {
            done(std::move(devices->front()));
        } else {
            done(std::nullopt);
        }
    };
    StartLater(std::move(later), [&](LaterCollection* data) {
        return side == AudioDirection::kPlayback
                   ? pa_context_get_sink_info_by_index(context, index, OnLaterEntry<pa_sink_info>, data)
                   : pa_context_get_source_info_by_index(context, index, OnLaterEntry<pa_source_info>, data);
    });
}

std::uint16_t ToMixerVolume(pa_volume_t volume) {
    // Volumes above PA_VOLUME_NORM are clamped to it, so norm and louder both map to
    // kMaxMixerVolume. The product is formed in 64 bits so it cannot wrap, and adding half the
    // divisor rounds to nearest: PA_VOLUME_NORM / 2 gives half of kMaxMixerVolume rounded, not
    // truncated.
    const auto scaled = (static_cast<std::uint64_t>(std::min<pa_volume_t>(volume, PA_VOLUME_NORM)) * kMaxMixerVolume +
                         PA_VOLUME_NORM / 2) /
                        PA_VOLUME_NORM;
    return static_cast<std::uint16_t>(scaled);
}

pa_volume_t ToPulseVolume(std::uint16_t volume) {
    // The inverse scale with the same rounding: kMaxMixerVolume maps to PA_VOLUME_NORM and 0 to 0.
    return static_cast<pa_volume_t>((static_cast<std::uint64_t>(volume) * PA_VOLUME_NORM + kMaxMixerVolume / 2) /
                                    kMaxMixerVolume);
}

}  // namespace kolm::platform::linux_backend
