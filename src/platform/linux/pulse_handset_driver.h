#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "linux/pulse_call_channels.h"
#include "linux/pulse_connection.h"
#include "platform/driver_file_request.h"
#include "platform/handset_driver.h"

namespace kolm::platform::linux_backend {

// The handset driver on Linux: a user-space driver built from the sound server's own modules. The
// kernel's USB audio driver serves the handset's sink and source as they are; at the attach this
// driver puts call devices of its own between Skype and them:
//
//   Skype --> kolm_call_playback (null sink) --monitor--> loopback --> handset sink
//   handset source --> loopback --> [voice effect: kolm_call_voice, a LADSPA sink] --> kolm_call_mix
//   play channel (a greeting) --> kolm_call_mix (null sink)
//   kolm_call_mix's monitor --> kolm_call_capture (remapped source) --> Skype
//
// With echo cancellation on, module-echo-cancel sits on the handset's sink and source and the
// loopbacks use its devices. The private property set is answered here: 47 plays and records files
// into and out of the call, 100 switches echo cancellation, 16 and 24 the voice effects; 103 (the
// microphone array) has no counterpart and fails. Without a sound server, or until a handset's
// devices are attached, no interface is found (DriverAvailable is false).
//
// Every request waits for the server at most the connection's time-out per step.
class PulseHandsetDriver final : public HandsetDriverAccess {
public:
    struct Options {
        // As libpulse takes it; empty: the user's default server.
        std::string server;
        std::chrono::milliseconds timeout{1000};
        // The loopbacks' target latency: the delay each adds between the call and the handset.
        unsigned loopbackLatencyMs = 20;
        // Where the voice-effect plug-in is looked for before effects are offered; empty: LADSPA_PATH,
        // else the usual folders.
        std::vector<std::filesystem::path> pluginFolders;
    };

    // The call devices Skype uses (server names).
    static constexpr const char* kCallSink = "kolm_call_playback";
    static constexpr const char* kCallSource = "kolm_call_capture";
    static constexpr const char* kMixSink = "kolm_call_mix";
    // The interface path answered while the call devices stand.
    static constexpr const char* kInterfacePath = "pulse:kolm_call";

    explicit PulseHandsetDriver(Options options);
    PulseHandsetDriver(const PulseHandsetDriver&) = delete;
    PulseHandsetDriver& operator=(const PulseHandsetDriver&) = delete;
    ~PulseHandsetDriver() override;

    std::optional<std::string> findInterface() override;
    bool getProperty(const std::string& path, std::uint32_t id, std::span<std::uint8_t> data) override;
    bool setProperty(const std::string& path, std::uint32_t id, std::span<const std::uint8_t> data) override;
    std::optional<AudioDeviceNames> attachHandset(const AudioDeviceNames& handset) override;
    void detachHandset() override;

private:
    // What the loopbacks between the call devices and the handset are made of.
    struct Route {
        bool echoCancellation = false;
        std::int32_t voiceEffect = 0;  // 0 plain, 1 monster, 2 cartoon, 3 men, 4 female
        bool operator==(const Route&) const = default;
    };

    // A module load asked of the server and not yet collected.
    struct PendingLoad {
        PulseHandsetDriver* driver = nullptr;
        std::vector<std::uint32_t>* into = nullptr;
        pa_operation* operation = nullptr;
        bool answered = false;
        bool loaded = false;
    };

    // Under the lock: the parts below. The builds only ask the server; awaitLoads() waits for the
    // answers, so that a server that comes back can be given the devices again from its own thread.
    bool attached() const;
    void buildDevices();
    void buildRoute(const Route& route);
    bool awaitLoads();
    void dropRoute();
    bool changeRoute(const Route& route);
    void dropEverything();
    void load(const char* module, const std::string& arguments, std::vector<std::uint32_t>& into);
    static void Loaded(pa_context* context, std::uint32_t index, void* self);
    void serverBack();
    bool waitForServer();
    bool voiceEffectsSupported() const;

    bool fileRequest(std::span<const std::uint8_t> data);
    bool answerFileQuery(std::span<std::uint8_t> data);
    bool echoCancellationRequest(std::span<const std::uint8_t> data);
    bool voiceEffectSwitch(std::span<const std::uint8_t> data);
    bool voiceEffectItem(std::span<const std::uint8_t> data);
    bool answerVoiceEffectQuery(std::span<std::uint8_t> data);
    bool applyVoiceEffect();

    Options options_;
    PulseConnection connection_;
    // The server connection the devices were made on; another one has none of them.
    unsigned generation_ = 0;
    AudioDeviceNames handset_;
    // Loaded at the attach and kept until the detach, and those of the current route (both in the
    // order loaded).
    std::vector<std::uint32_t> deviceModules_;
    std::vector<std::uint32_t> routeModules_;
    std::vector<std::unique_ptr<PendingLoad>> loads_;
    Route route_;
    // The blocks as last set.
    std::array<std::int32_t, 10> echoBlock_{};
    std::array<std::int32_t, 2> effectSwitch_{};
    std::map<std::int32_t, std::int32_t> effectItems_;
    std::optional<std::int32_t> effectQuery_;
    std::optional<driver_file::Stream> fileQuery_;
    std::unique_ptr<PulseFilePlayer> player_;
    std::unique_ptr<PulseCallRecorder> callerRecorder_;
    std::unique_ptr<PulseCallRecorder> callRecorder_;
};

}  // namespace kolm::platform::linux_backend
