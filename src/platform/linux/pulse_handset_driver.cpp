/*
 * Serves the handset's property interface at kInterfacePath on top of the sound server. Attaching
 * loads two null sinks and a remapped source under fixed names, then a route of loopbacks between
 * them and the real handset devices, optionally through echo cancellation and a LADSPA pitch-shift
 * sink. Every module load goes through load(), which queues a PendingLoad whose Loaded callback
 * records the index; awaitLoads() waits on the connection until all are answered and reports
 * whether each loaded. Property reads and writes, all under the connection's lock, turn
 * little-endian 32-bit words into route changes, file playback or recording, and one-shot query
 * answers. When the server becomes ready with a new generation, serverBack rebuilds devices and
 * route on the loop thread.
 */
#include "pulse_handset_driver.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "linux/pulse_modules.h"

namespace kolm::platform::linux_backend {
namespace {

constexpr std::uint32_t kVoiceEffectSwitch = 16;
constexpr std::uint32_t kVoiceEffectItem = 24;
constexpr std::uint32_t kFilePlayRecord = driver_file::kPropertyId;
constexpr std::uint32_t kEchoCancellation = 100;

// kEchoSwitch is the word of the echo block holding the on/off value; kItemEnable and kItemType
// are keys of effectItems_, and an item word with kQueryBit set is a query rather than a write.
constexpr std::size_t kEchoSwitch = 2;
constexpr std::int32_t kItemEnable = 0;
constexpr std::int32_t kItemType = 4;
constexpr std::uint32_t kQueryBit = 0x8000'0000U;
constexpr std::int32_t kUnsupported = -1;
constexpr std::int32_t kLastEffect = 4;

// Every module this driver loads names one of its devices, all of which start so.
constexpr const char* kDevicePrefix = "kolm_call_";
constexpr const char* kVoiceSink = "kolm_call_voice";
constexpr const char* kEchoSink = "kolm_call_aec_sink";
constexpr const char* kEchoSource = "kolm_call_aec_source";

// The Rubber Band pitch shifter; its controls in port order: cents, semitones, octaves, crispness,
// formant preserving, wet-dry mix (0: only the shifted voice).
constexpr const char* kPluginFile = "ladspa-rubberband.so";
constexpr const char* kPluginName = "ladspa-rubberband";
constexpr const char* kPluginLabel = "rubberband-pitchshifter-mono";
struct VoiceShape {
    int semitones;
    bool keepFormants;
};
// Indexed by the effect code: monster an octave down with the formants going along, cartoon up
// by a sixth likewise; men and women a third down or up with the formants kept, so that they stay
// a human voice.
constexpr std::array<VoiceShape, kLastEffect + 1> kVoiceShapes{{{0, true}, {-12, false}, {9, false}, {-4, true}, {4, true}}};

// Reads the index-th little-endian 32-bit word whatever the host byte order; e.g. bytes 01 00 00
// 80 give 0x80000001, a negative value. The span must hold index * 4 + 4 bytes; nothing here
// checks it.
std::int32_t Int32At(std::span<const std::uint8_t> data, std::size_t index) {
    const std::size_t at = index * 4;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8 |
                                     static_cast<std::uint32_t>(data[at + 2]) << 16 |
                                     static_cast<std::uint32_t>(data[at + 3]) << 24);
}

// The inverse of Int32At, under the same size precondition.
void PutInt32(std::span<std::uint8_t> data, std::size_t index, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i) data[index * 4 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// The server takes a property list's value in single quotes inside the argument's double quotes.
std::string Description(const char* text) {
    return PulseModuleValue(std::string("device.description='") + text + "'");
}

std::vector<std::filesystem::path> DefaultPluginFolders() {
    std::vector<std::filesystem::path> folders;
    // A non-empty LADSPA_PATH replaces the built-in folders entirely; its colon-separated entries
    // keep their order, and empty ones, as from "::", are dropped.
    if (const char* path = std::getenv("LADSPA_PATH"); path != nullptr && *path != '\0') {
        std::istringstream list(path);
        for (std::string folder; std::getline(list, folder, ':');) {
            if (!folder.empty()) folders.emplace_back(folder);
        }
        return folders;
    }
    return {"/usr/lib/ladspa", "/usr/local/lib/ladspa", "/usr/lib/x86_64-linux-gnu/ladspa",
            "/usr/lib/aarch64-linux-gnu/ladspa", "/usr/lib64/ladspa"};
}

}  // namespace

// The connection takes the driver's server and time-out but its own retry timing and client name;
// an empty plugin folder list is filled in below.
PulseHandsetDriver::PulseHandsetDriver(Options options)
    : options_(std::move(options)),
      connection_(PulseConnection::Options{options_.server, options_.timeout, std::chrono::milliseconds(500),
                                           std::chrono::milliseconds(8000), "kolm handset driver"}) {
    if (options_.pluginFolders.empty()) options_.pluginFolders = DefaultPluginFolders();
    connection_.onReady([this] { serverBack(); });
}

PulseHandsetDriver::~PulseHandsetDriver() {
    // The ready callback is cleared first so serverBack cannot rebuild devices while or after they
    // are torn down.
    connection_.onReady({});
    detachHandset();
}

bool PulseHandsetDriver::attached() const {
    // A handset is set and the server that got its modules is still the connected one; after a
    // reconnect this stays false until serverBack catches generation_ up.
    return !handset_.playback.empty() && connection_.context() != nullptr && connection_.generation() == generation_;
}

std::optional<std::string> PulseHandsetDriver::findInterface() {
    const PulseConnection::Lock lock(connection_);
    if (!attached()) return std::nullopt;
    return std::string(kInterfacePath);
}

bool PulseHandsetDriver::waitForServer() {
    // The connection comes up on its own thread shortly after the program starts; a handset attached
    // in that moment waits for that attempt, never longer than one answer's time-out. Without a
    // server the attempt fails at once.
    const auto deadline = std::chrono::steady_clock::now() + options_.timeout;
    for (;;) {
        {
            const PulseConnection::Lock lock(connection_);
            if (connection_.context() != nullptr) return true;
            // No attempt under way, with a retry waiting or no context, means no server now, so
            // polling stops.
            if (!connection_.connecting()) return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // Sleeps without the lock so the loop thread can make progress.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::optional<AudioDeviceNames> PulseHandsetDriver::attachHandset(const AudioDeviceNames& handset) {
    // A previous handset's devices and route go first.
    detachHandset();
    if (handset.playback.empty() || handset.recording.empty() || !waitForServer()) return std::nullopt;
    const PulseConnection::Lock lock(connection_);
    // Devices a program before this one left behind (it was killed) would make ours get other names.
    if (const auto stale = FindPulseModules(connection_, kDevicePrefix)) {
        for (auto index = stale->rbegin(); index != stale->rend(); ++index) UnloadPulseModule(connection_, *index);
    }
    handset_ = handset;
    // Taken before loading, so attached() and the unload paths know which server holds the
    // modules.
    generation_ = connection_.generation();
    buildDevices();
    buildRoute(route_);
    // Any refused or unanswered load undoes everything loaded so far and returns no names.
    if (!awaitLoads()) {
        dropEverything();
        return std::nullopt;
    }
    return AudioDeviceNames{kCallSink, kCallSource};
}

void PulseHandsetDriver::serverBack() {
    // On the connection's thread: a restarted server has none of the devices; Skype still uses
    // their names, so they are made again as they were.
    if (handset_.playback.empty() || connection_.generation() == generation_) return;
    player_.reset();
    callerRecorder_.reset();
    callRecorder_.reset();
    for (auto& pending : loads_) {
        // Operations of the old server are cancelled so Loaded can no longer reach these
        // PendingLoads once they are freed.
        if (!pending->answered) pa_operation_cancel(pending->operation);
        pa_operation_unref(pending->operation);
    }
    loads_.clear();
    // Module indexes of the old server mean nothing on the new one, so they are forgotten, not
    // unloaded.
    deviceModules_.clear();
    routeModules_.clear();
    generation_ = connection_.generation();
    // No awaitLoads here: this runs on the loop thread, where waitFor must not be called, so the
    // loads stay queued until a caller's next awaitLoads.
    buildDevices();
    buildRoute(route_);
}

void PulseHandsetDriver::detachHandset() {
    const PulseConnection::Lock lock(connection_);
    dropEverything();
}

// Under the lock. Streams and pending queries go first; awaitLoads settles any loads still pending
// so their indexes are recorded and can be unloaded; the route goes before the devices it uses.
void PulseHandsetDriver::dropEverything() {
    player_.reset();
    callerRecorder_.reset();
    callRecorder_.reset();
    fileQuery_.reset();
    effectQuery_.reset();
    awaitLoads();
    dropRoute();
    // A server that went away took the devices with it; one that came back knows other modules.
    const bool sameServer = connection_.context() != nullptr && connection_.generation() == generation_;
    // Newest first, so the remapped source goes before the mix sink it reads from.
    for (auto index = deviceModules_.rbegin(); index != deviceModules_.rend() && sameServer; ++index) {
        UnloadPulseModule(connection_, *index);
    }
    deviceModules_.clear();
    handset_ = {};
}

// Each PendingLoad is heap-allocated and owned by loads_, so the address given to the server as
// callback data stays fixed while the vector grows.
void PulseHandsetDriver::load(const char* module, const std::string& arguments, std::vector<std::uint32_t>& into) {
    auto pending = std::make_unique<PendingLoad>();
    pending->driver = this;
    pending->into = &into;
    pa_context* context = connection_.context();
    // Without a connected server nothing is asked.
    pending->operation = context != nullptr ? pa_context_load_module(context, module, arguments.c_str(), Loaded, pending.get())
                                            : nullptr;
    if (pending->operation == nullptr) {
        // Never to be answered: counts as refused.
        pending->answered = true;
        pending->operation = nullptr;
    }
    loads_.push_back(std::move(pending));
}

// On the loop thread. A refused load reports PA_INVALID_INDEX; a success appends its index, in
// answer order, to the list the load was asked for.
void PulseHandsetDriver::Loaded(pa_context* /*context*/, std::uint32_t index, void* self) {
    auto& pending = *static_cast<PendingLoad*>(self);
    pending.answered = true;
    pending.loaded = index != PA_INVALID_INDEX;
    if (pending.loaded) pending.into->push_back(index);
    pending.driver->connection_.wake();
}

bool PulseHandsetDriver::awaitLoads() {
    // Ends when all loads have answered, on the connection's time-out, or when the connection
    // drops or is replaced.
    connection_.waitFor([this] {
        return std::all_of(loads_.begin(), loads_.end(), [](const auto& pending) { return pending->answered; });
    });
    bool all = true;
    for (auto& pending : loads_) {
        // One still unanswered is let go; if the server loads it after all, the next attach finds
        // it by its device's name and unloads it.
        if (!pending->answered) pa_operation_cancel(pending->operation);
        if (pending->operation != nullptr) pa_operation_unref(pending->operation);
        // One unanswered or refused load makes the result false; with no loads queued it is true.
        all = all && pending->loaded;
    }
    loads_.clear();
    return all;
}

void PulseHandsetDriver::buildDevices() {
    // The call sink, whose monitor the route plays to the speaker; the mix sink; and a source
    // remapping the mix sink's monitor, so what reaches the mix becomes the call's microphone.
    load("module-null-sink",
         std::string("sink_name=") + kCallSink + " sink_properties=" + Description("Kolm handset \u2013 call (speaker)"),
         deviceModules_);
    load("module-null-sink",
         std::string("sink_name=") + kMixSink + " sink_properties=" + Description("Kolm handset \u2013 call mix (internal)"),
         deviceModules_);
    load("module-remap-source",
         std::string("source_name=") + kCallSource + " master=" + kMixSink + ".monitor source_properties=" +
             Description("Kolm handset \u2013 call (microphone)"),
         deviceModules_);
}

void PulseHandsetDriver::buildRoute(const Route& route) {
    // The server loads them in the order asked, so each finds the devices of those before it.
    const std::string latency = " latency_msec=" + std::to_string(options_.loopbackLatencyMs) +
                                " source_dont_move=true sink_dont_move=true";
    std::string speaker = handset_.playback;
    std::string microphone = handset_.recording;
    // With echo cancellation the loopbacks use the canceller's sink and source in place of the
    // handset's own.
    if (route.echoCancellation) {
        load("module-echo-cancel",
             std::string("source_master=") + PulseModuleValue(microphone) + " sink_master=" + PulseModuleValue(speaker) +
                 " source_name=" + kEchoSource + " sink_name=" + kEchoSink + " aec_method=webrtc" +
                 " source_properties=" + Description("Kolm handset \u2013 echo-cancelled microphone (internal)") +
                 " sink_properties=" + Description("Kolm handset \u2013 echo-cancelled speaker (internal)"),
             routeModules_);
        speaker = kEchoSink;
        microphone = kEchoSource;
    }
    std::string voice = kMixSink;
    if (route.voiceEffect != 0) {
        // Here voiceEffect is 1 to kLastEffect: voiceEffectItem refuses type values outside 0 to
        // kLastEffect.
        const VoiceShape shape = kVoiceShapes[static_cast<std::size_t>(route.voiceEffect)];
        // E.g. effect 3 gives control=0,-4,0,3,1,0: no cents, four semitones down, no octaves,
        // crispness 3, formants kept, only the shifted voice.
        const std::string controls = "0," + std::to_string(shape.semitones) + ",0,3," + (shape.keepFormants ? "1" : "0") + ",0";
        load("module-ladspa-sink",
             std::string("sink_name=") + kVoiceSink + " sink_master=" + kMixSink + " channels=1 plugin=" + kPluginName +
                 " label=" + kPluginLabel + " control=" + controls +
                 " sink_properties=" + Description("Kolm handset \u2013 voice effect (internal)"),
             routeModules_);
        // The microphone loopback then feeds the effect sink, whose master is the mix.
        voice = kVoiceSink;
    }
    // What is played into the call sink is heard in the handset's speaker; the handset's voice
    // goes to the mix, or through the effect, and so out of the call source.
    load("module-loopback", std::string("source=") + kCallSink + ".monitor sink=" + PulseModuleValue(speaker) + latency,
         routeModules_);
    load("module-loopback", "source=" + PulseModuleValue(microphone) + " sink=" + voice + latency, routeModules_);
}

void PulseHandsetDriver::dropRoute() {
    // Modules are unloaded only on the server that loaded them; otherwise their indexes are just
    // forgotten.
    const bool sameServer = connection_.context() != nullptr && connection_.generation() == generation_;
    for (auto index = routeModules_.rbegin(); index != routeModules_.rend() && sameServer; ++index) {
        UnloadPulseModule(connection_, *index);
    }
    routeModules_.clear();
}

bool PulseHandsetDriver::changeRoute(const Route& route) {
    // An unchanged route touches nothing.
    if (route == route_) return true;
    // Loads still pending are settled first so their indexes are in routeModules_ before it is
    // unloaded.
    awaitLoads();
    dropRoute();
    buildRoute(route);
    if (awaitLoads()) {
        route_ = route;
        return true;
    }
    // The call goes on as it was.
    dropRoute();
    buildRoute(route_);
    // The result of restoring is not reported; the request has already failed.
    awaitLoads();
    return false;
}

bool PulseHandsetDriver::getProperty(const std::string& path, std::uint32_t id, std::span<std::uint8_t> data) {
    const PulseConnection::Lock lock(connection_);
    if (path != kInterfacePath || !attached()) return false;
    switch (id) {
    case kFilePlayRecord: return answerFileQuery(data);
    case kEchoCancellation:
        // The block is answered as last stored except its switch word, which reports the live
        // route.
        if (data.size() != echoBlock_.size() * 4) return false;
        for (std::size_t i = 0; i < echoBlock_.size(); ++i) PutInt32(data, i, echoBlock_[i]);
        PutInt32(data, kEchoSwitch, route_.echoCancellation ? 1 : 0);
        return true;
    case kVoiceEffectSwitch:
        if (data.size() != effectSwitch_.size() * 4) return false;
        for (std::size_t i = 0; i < effectSwitch_.size(); ++i) PutInt32(data, i, effectSwitch_[i]);
        return true;
    case kVoiceEffectItem: return answerVoiceEffectQuery(data);
    default: return false;  // 103, the microphone array, among them: no such hardware here
    }
}

bool PulseHandsetDriver::setProperty(const std::string& path, std::uint32_t id, std::span<const std::uint8_t> data) {
    const PulseConnection::Lock lock(connection_);
    if (path != kInterfacePath || !attached()) return false;
    switch (id) {
    case kFilePlayRecord: return fileRequest(data);
    case kEchoCancellation: return echoCancellationRequest(data);
    case kVoiceEffectSwitch: return voiceEffectSwitch(data);
    case kVoiceEffectItem: return voiceEffectItem(data);
    default: return false;
    }
}

bool PulseHandsetDriver::fileRequest(std::span<const std::uint8_t> data) {
    using driver_file::RequestType;
    using driver_file::Stream;
    const auto request = driver_file::Decode(data);
    if (!request) return false;
    // The caller's recording uses callerRecorder_; the whole call's, and a play request where it
    // goes unused, use callRecorder_.
    auto& recorder = request->stream == Stream::kRecordCaller ? callerRecorder_ : callRecorder_;
    switch (request->type) {
    case RequestType::kQuery:
        // Only the stream is recorded; the answer is given by the next read of this property.
        fileQuery_ = request->stream;
        return true;
    case RequestType::kStop:
        if (request->stream == Stream::kPlay) {
            player_.reset();
            return true;
        }
        // Stopping a recording that is not running succeeds.
        if (!recorder) return true;
        {
            // Finish completes the WAV header; its result becomes the request's.
            const bool written = recorder->Finish();
            recorder.reset();
            return written;
        }
    case RequestType::kStart:
        if (request->stream == Stream::kPlay) {
            player_.reset();
            // Straight into the mix: the caller hears the greeting without the voice effect.
            player_ = PulseFilePlayer::Start(connection_.context(), kMixSink, request->path);
            return player_ != nullptr;
        }
        recorder.reset();
        {
            // The caller's recording takes only the call sink's monitor; a whole call also takes
            // the mix's monitor, so the recorder mixes both sides.
            std::vector<std::string> sources{std::string(kCallSink) + ".monitor"};
            if (request->stream == Stream::kRecordCall) sources.push_back(std::string(kMixSink) + ".monitor");
            recorder = PulseCallRecorder::Start(connection_.context(), sources, request->path);
        }
        return recorder != nullptr;
    }
    return false;
}

bool PulseHandsetDriver::answerFileQuery(std::span<std::uint8_t> data) {
    using driver_file::Stream;
    // A read without a prior query, or of the wrong size, fails and leaves any pending query; a
    // successful read consumes it.
    if (!fileQuery_ || data.size() != driver_file::kBlockSize) return false;
    const Stream stream = *fileQuery_;
    fileQuery_.reset();
    bool running = false;
    switch (stream) {
    case Stream::kPlay: running = player_ && player_->playing(); break;
    case Stream::kRecordCaller: running = callerRecorder_ && callerRecorder_->running(); break;
    case Stream::kRecordCall: running = callRecorder_ && callRecorder_->running(); break;
    }
    driver_file::SetQueryAnswer(data.first<driver_file::kBlockSize>(), running ? 1 : 0);
    return true;
}

bool PulseHandsetDriver::echoCancellationRequest(std::span<const std::uint8_t> data) {
    if (data.size() != echoBlock_.size() * 4) return false;
    Route route = route_;
    // E.g. a block whose third word is 1 asks for echo cancellation on.
    route.echoCancellation = Int32At(data, kEchoSwitch) != 0;
    if (!changeRoute(route)) return false;
    // Stored only after the route took effect, so a failed change leaves the old block.
    for (std::size_t i = 0; i < echoBlock_.size(); ++i) echoBlock_[i] = Int32At(data, i);
    return true;
}

bool PulseHandsetDriver::voiceEffectSwitch(std::span<const std::uint8_t> data) {
    // The switch can only be written while the pitch-shift plugin is installed.
    if (data.size() != effectSwitch_.size() * 4 || !voiceEffectsSupported()) return false;
    const auto previous = effectSwitch_;
    for (std::size_t i = 0; i < effectSwitch_.size(); ++i) effectSwitch_[i] = Int32At(data, i);
    // Switched on, the effect waits for its type, which comes last.
    if (effectSwitch_[1] != 0 || applyVoiceEffect()) return true;
    // A failed apply restores the previous switch words.
    effectSwitch_ = previous;
    return false;
}

bool PulseHandsetDriver::voiceEffectItem(std::span<const std::uint8_t> data) {
    // Two words: the item, then its value.
    if (data.size() != 8) return false;
    const std::int32_t item = Int32At(data, 0);
    const std::int32_t value = Int32At(data, 1);
    // A query changes nothing: the item is kept for answerVoiceEffectQuery.
    if ((static_cast<std::uint32_t>(item) & kQueryBit) != 0) {
        effectQuery_ = item;
        return true;
    }
    // Queries are accepted even without the plugin, so the read can answer kUnsupported; items
    // other than the type are stored unchecked.
    if (!voiceEffectsSupported() || (item == kItemType && (value < 0 || value > kLastEffect))) return false;
    const auto previous = effectItems_;
    effectItems_[item] = value;
    // The effect changes with the type item, which is set last.
    if (item != kItemType) return true;
    if (applyVoiceEffect()) return true;
    effectItems_ = previous;
    return false;
}

bool PulseHandsetDriver::answerVoiceEffectQuery(std::span<std::uint8_t> data) {
    if (!effectQuery_ || data.size() != 8) return false;
    const std::int32_t query = *effectQuery_;
    effectQuery_.reset();
    // The answer echoes the query word as written, top bit included, then the item's value: 0 when
    // never set, kUnsupported without the plugin.
    const auto item = static_cast<std::int32_t>(static_cast<std::uint32_t>(query) & ~kQueryBit);
    std::int32_t value = kUnsupported;
    if (voiceEffectsSupported()) {
        const auto found = effectItems_.find(item);
        value = found != effectItems_.end() ? found->second : 0;
    }
    PutInt32(data, 0, query);
    PutInt32(data, 1, value);
    return true;
}

bool PulseHandsetDriver::applyVoiceEffect() {
    const auto enable = effectItems_.find(kItemEnable);
    const auto type = effectItems_.find(kItemType);
    // The effect is on only when switch word 1 and the enable item are both non-zero; otherwise
    // the route carries effect 0.
    const bool on = effectSwitch_[1] != 0 && enable != effectItems_.end() && enable->second != 0;
    Route route = route_;
    route.voiceEffect = on && type != effectItems_.end() ? type->second : 0;
    return changeRoute(route);
}

// Present when the plugin file exists in any folder; an error while checking a folder counts as
// absent.
bool PulseHandsetDriver::voiceEffectsSupported() const {
    std::error_code ignored;
    return std::any_of(options_.pluginFolders.begin(), options_.pluginFolders.end(),
                       [&](const std::filesystem::path& folder) { return std::filesystem::exists(folder / kPluginFile, ignored); });
}

}  // namespace kolm::platform::linux_backend
