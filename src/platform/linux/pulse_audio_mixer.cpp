/*
 * Carries out the mixer's requests on the PulseAudio server and turns its change events into
 * messages for watchers. Each public call takes the connection's lock and finds the device by side
 * and name. It then either reads the state the lookup returned, or runs one server operation and
 * makes its outcome the status. Each watch keeps an anchor, the watched device as last seen, and
 * known_ keeps the last state of every device on an anchor's card. serverReady and serverEvent run
 * on the connection's thread, refresh that map and post kVolume, kMute or kServerBack. Pending
 * callbacks reach the mixer only through the shared self_ pointer, which the destructor nulls
 * under the lock.
 */
#include "pulse_audio_mixer.h"

#include <algorithm>

namespace kolm::platform::linux_backend {
namespace {

// Maps a server operation's outcome onto a status: true is kOk, false is kFailed.
AudioStatus Done(bool ok) { return ok ? AudioStatus::kOk : AudioStatus::kFailed; }

}  // namespace

PulseAudioMixer::PulseAudioMixer(PulseConnection& connection)
    : connection_(connection), self_(std::make_shared<PulseAudioMixer*>(this)) {
    connection_.onReady([this] { serverReady(); });
    connection_.onEvent([this](pa_subscription_event_type_t type, std::uint32_t index) { serverEvent(type, index); });
}

PulseAudioMixer::~PulseAudioMixer() {
    // The connection's callbacks are dropped first, so no new serverReady or serverEvent begins.
    // Then, under the lock, the shared pointer is nulled, so callbacks of operations still pending
    // find it null and do nothing.
    connection_.onReady({});
    connection_.onEvent({});
    const PulseConnection::Lock lock(connection_);
    *self_ = nullptr;
}

AudioResult<PulseDeviceState> PulseAudioMixer::find(AudioDirection side, std::string_view device) const {
    // Every caller in this file takes the connection's lock before this lookup.
    return FindPulseDevice(connection_, side, device);
}

AudioResult<std::vector<std::uint16_t>> PulseAudioMixer::volume(AudioDirection side, std::string_view device) {
    const PulseConnection::Lock lock(connection_);
    const auto found = find(side, device);
    if (!found.ok()) return {found.status, {}};
    std::vector<std::uint16_t> channels;
    // One mixer value per channel, in the order the device state lists them.
    for (const pa_volume_t value : found.value.volumes) channels.push_back(ToMixerVolume(value));
    return {AudioStatus::kOk, std::move(channels)};
}

AudioStatus PulseAudioMixer::setVolume(AudioDirection side, std::string_view device,
                                       std::span<const std::uint16_t> channels) {
    const PulseConnection::Lock lock(connection_);
    const auto found = find(side, device);
    if (!found.ok()) return found.status;
    // The caller must give exactly one value per channel of the device: a stereo sink takes two
    // values, and one or three are refused without asking the server.
    if (channels.size() != found.value.volumes.size()) return AudioStatus::kRefused;
    pa_cvolume volume{};
    volume.channels = static_cast<std::uint8_t>(channels.size());
    std::transform(channels.begin(), channels.end(), volume.values, ToPulseVolume);
    const std::uint32_t index = found.value.index;
    // The lambda only picks the sink or the source call by side; the operation's boolean outcome
    // becomes kOk or kFailed.
    return Done(RunPulseOperation(connection_, [&](pa_context* context, pa_context_success_cb_t answered, void* data) {
        return side == AudioDirection::kPlayback
                   ? pa_context_set_sink_volume_by_index(context, index, &volume, answered, data)
                   : pa_context_set_source_volume_by_index(context, index, &volume, answered, data);
    }));
}

AudioResult<bool> PulseAudioMixer::mute(AudioDirection side, std::string_view device) {
    const PulseConnection::Lock lock(connection_);
    const auto found = find(side, device);
    if (!found.ok()) return {found.status, false};
    return {AudioStatus::kOk, found.value.muted};
}

AudioStatus PulseAudioMixer::setMute(AudioDirection side, std::string_view device, bool muted) {
    const PulseConnection::Lock lock(connection_);
    const auto found = find(side, device);
    if (!found.ok()) return found.status;
    const std::uint32_t index = found.value.index;
    return Done(RunPulseOperation(connection_, [&](pa_context* context, pa_context_success_cb_t answered, void* data) {
        return side == AudioDirection::kPlayback
                   ? pa_context_set_sink_mute_by_index(context, index, muted ? 1 : 0, answered, data)
                   : pa_context_set_source_mute_by_index(context, index, muted ? 1 : 0, answered, data);
    }));
}

// A device that is found still answers kNotThere, since the server has no card switches; a missing
// one answers with the lookup's own status.
AudioResult<bool> PulseAudioMixer::cardSwitch(AudioDirection side, std::string_view device, CardSwitch /*which*/) {
    const PulseConnection::Lock lock(connection_);
    const auto found = find(side, device);
    return {found.ok() ? AudioStatus::kNotThere : found.status, false};
}

AudioStatus PulseAudioMixer::setCardSwitch(AudioDirection side, std::string_view device, CardSwitch /*which*/,
                                           bool /*on*/) {
    const PulseConnection::Lock lock(connection_);
    const auto found = find(side, device);
    return found.ok() ? AudioStatus::kNotThere : found.status;
}

AudioResult<std::string> PulseAudioMixer::defaultDevice(AudioDirection side) {
    const PulseConnection::Lock lock(connection_);
    auto name = PulseDefaultDevice(connection_, side);
    // No answer and an empty default name are both kFailed.
    if (!name || name->empty()) return {AudioStatus::kFailed, {}};
    return {AudioStatus::kOk, std::move(*name)};
}

AudioStatus PulseAudioMixer::setDefaultDevice(AudioDirection side, std::string_view device) {
    const PulseConnection::Lock lock(connection_);
    const auto found = find(side, device);
    if (!found.ok()) return found.status;
    // The default is set by the device's server name, even when the caller named it by its
    // description.
    const std::string& name = found.value.name;
    return Done(RunPulseOperation(connection_, [&](pa_context* context, pa_context_success_cb_t answered, void* data) {
        return side == AudioDirection::kPlayback ? pa_context_set_default_sink(context, name.c_str(), answered, data)
                                                 : pa_context_set_default_source(context, name.c_str(), answered, data);
    }));
}

AudioResult<std::uint64_t> PulseAudioMixer::watch(AudioDirection side, std::string_view device, EventLoop& loop,
                                                  MessageId message) {
    const PulseConnection::Lock lock(connection_);
    if (device.empty()) return {AudioStatus::kNoDevice, 0};
    // Without a context the server has not been reached, so the name cannot be checked and the
    // watch is made unchecked; the device is matched once serverReady lists the devices.
    if (connection_.context() != nullptr && find(side, device).status == AudioStatus::kNoDevice) {
        return {AudioStatus::kNoDevice, 0};
    }
    // Watch ids start at 1 and only grow, so an id is not reused within one mixer.
    const std::uint64_t id = nextWatch_++;
    watches_.emplace(id, Watch{side, std::string(device), &loop, message, std::nullopt});
    // What the card's devices are now, so that only later changes are told. A server that is not
    // there yet is learned when it comes.
    const auto sinks = ListPulseDevices(connection_, AudioDirection::kPlayback);
    const auto sources = ListPulseDevices(connection_, AudioDirection::kCapture);
    // relearn needs both lists. When either fails the watch keeps no baseline, and its first
    // changes are learned without a message.
    if (sinks && sources) relearn(*sinks, *sources);
    return {AudioStatus::kOk, id};
}

void PulseAudioMixer::unwatch(std::uint64_t watchId) {
    const PulseConnection::Lock lock(connection_);
    watches_.erase(watchId);
    // With no watch left the known states are dropped, and serverEvent stops asking the server
    // about changed devices.
    if (watches_.empty()) known_.clear();
}

void PulseAudioMixer::serverReady() {
    // The indexes of a server that came back mean other devices now.
    known_.clear();
    // Anchors hold the old server's indexes too, so they are cleared until the fresh lists set
    // them again.
    for (auto& [id, watch] : watches_) watch.anchor.reset();
    if (watches_.empty()) return;
    pa_context* context = connection_.context();
    // Sinks are listed first and sources from inside the sinks' callback, so both lists arrive
    // together. Each step checks the shared self pointer because the mixer may be destroyed in
    // between.
    ListPulseDevicesLater(context, AudioDirection::kPlayback, [self = self_, context](auto sinks) {
        if (*self == nullptr || !sinks) return;
        ListPulseDevicesLater(context, AudioDirection::kCapture, [self, sinks = std::move(*sinks)](auto sources) {
            PulseAudioMixer* mixer = *self;
            if (mixer == nullptr) return;
            if (sources) mixer->relearn(sinks, *sources);
            // Every watch is told kServerBack, even when the sources could not be listed.
            for (const auto& [id, watch] : mixer->watches_) mixer->post(watch, watch.side, MixerChange::kServerBack);
        });
    });
}

void PulseAudioMixer::serverEvent(pa_subscription_event_type_t type, std::uint32_t index) {
    // Only sink and source events matter; events of every other facility are ignored.
    const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    if (facility != PA_SUBSCRIPTION_EVENT_SINK && facility != PA_SUBSCRIPTION_EVENT_SOURCE) return;
    const AudioDirection side =
        facility == PA_SUBSCRIPTION_EVENT_SINK ? AudioDirection::kPlayback : AudioDirection::kCapture;
    if ((type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE) {
        // A removed device is only forgotten; no message is posted for it.
        known_.erase(DeviceKey{side, index});
        return;
    }
    if (watches_.empty()) return;
    // New and changed devices are fetched by index and compared with the known state once the
    // answer comes.
    PulseDeviceLater(connection_.context(), side, index, [self = self_, side](auto state) {
        if (*self != nullptr && state) (*self)->deviceSeen(side, std::move(*state), true);
    });
}

void PulseAudioMixer::deviceSeen(AudioDirection side, PulseDeviceState state, bool tell) {
    // Monitor sources are never anchors and are never compared.
    if (state.monitor) return;
    std::vector<const Watch*> concerned;
    for (auto& [id, watch] : watches_) {
        const bool itself = watch.side == side && (state.name == watch.device || state.description == watch.device);
        if (itself) watch.anchor = state;
        // A device concerns every watch whose anchor is on the same card. The anchor is updated
        // first, so the watched device's own fresh state is used for the comparison.
        if (watch.anchor && watch.anchor->sameCard(state)) concerned.push_back(&watch);
    }
    if (concerned.empty()) return;
    const DeviceKey key{side, state.index};
    // Messages are posted only when tell is set and an earlier state exists. A device seen for the
    // first time, or any device during relearn, just becomes the baseline. Example: a known sink
    // at volumes {40000, 40000} now seen at {30000, 30000}, with mute unchanged, posts one kVolume
    // to each concerned watch.
    if (const auto before = known_.find(key); before != known_.end() && tell) {
        for (const Watch* watch : concerned) {
            if (before->second.volumes != state.volumes) post(*watch, side, MixerChange::kVolume);
            if (before->second.muted != state.muted) post(*watch, side, MixerChange::kMute);
        }
    }
    // Only devices that concern some watch are stored, because of the early return above.
    known_.insert_or_assign(key, std::move(state));
}

void PulseAudioMixer::relearn(const std::vector<PulseDeviceState>& sinks, const std::vector<PulseDeviceState>& sources) {
    known_.clear();
    // The watched devices themselves first: they say which card the others must be on.
    for (const auto* list : {&sinks, &sources}) {
        const AudioDirection side = list == &sinks ? AudioDirection::kPlayback : AudioDirection::kCapture;
        for (const PulseDeviceState& state : *list) {
            for (auto& [id, watch] : watches_) {
                if (!state.monitor && watch.side == side &&
                    (state.name == watch.device || state.description == watch.device)) {
                    watch.anchor = state;
                }
            }
        }
    }
    // With the anchors set, every device is recorded silently as the baseline for later events.
    for (const PulseDeviceState& state : sinks) deviceSeen(AudioDirection::kPlayback, state, false);
    for (const PulseDeviceState& state : sources) deviceSeen(AudioDirection::kCapture, state, false);
}

void PulseAudioMixer::post(const Watch& watch, AudioDirection side, MixerChange what) const {
    // The side goes in the first parameter and the kind of change in the second.
    watch.loop->post(Message{watch.message, static_cast<WParam>(side), static_cast<LParam>(what), 0});
}

}  // namespace kolm::platform::linux_backend
