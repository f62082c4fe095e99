#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "audio/handset_mixer.h"
#include "audio/sound_player.h"
#include "audio/sound_recorder.h"
#include "core/settings_file.h"
#include "device/device_config.h"
#include "parts/audio.h"
#include "parts/skype_link.h"
#include "platform/audio_devices.h"
#include "platform/audio_mixer.h"
#include "platform/audio_streams.h"
#include "platform/event_loop.h"

namespace kolm::middleware {

// The sound system the audio part works on.
struct AudioBackends {
    platform::AudioMixer& mixer;
    platform::AudioDeviceList& devices;
    platform::AudioStreams& streams;
};

// Where the audio part's streams and the mixer's change notices come to the window.
struct AudioMessages {
    platform::MessageId mixerChange = 0;
    platform::MessageId stream = 0;
};

// The handset's sound devices: the mixer and its start-up levels, the system's default devices,
// the volume keys, Skype's devices, the sound player (tones and the software ringer) and the
// recorder. One instance, owned by the program's switchboard.
class HandsetAudio final : public AudioPort, public SoundPort, public VoicemailPlaybackPort {
public:
    // The stream tags of the player and the recorder.
    static constexpr platform::LParam kPlayerTag = 1;
    static constexpr platform::LParam kRecorderTag = 2;

    struct Environment {
        SettingsFile& settings;
        // The device configuration; it outlives the part.
        const DeviceConfig& config;
        // The attached handset is the headphone set (product kind 4).
        std::function<bool()> headphoneSet;
        SkypeLinkPort& skype;
    };

    HandsetAudio(platform::EventLoop& loop, AudioBackends backends, AudioMessages messages, Environment environment);
    HandsetAudio(const HandsetAudio&) = delete;
    HandsetAudio& operator=(const HandsetAudio&) = delete;
    ~HandsetAudio() override;

    // AudioPort.
    void pushAudioDevicesToSkype() override { pushSkypeAudioDevices(true); }
    void closeHandsetMixer() override { mixer_.close(); }
    void volumeKeys(int statusBits) override;
    std::optional<bool> recordingLineMute() override { return mixer_.recordingMute(); }
    void releaseSoundPlayer() override;
    void useAudioDevices(const platform::AudioDeviceNames& names) override;
    void useCallDevices(const platform::AudioDeviceNames& names) override { callDevices_ = names; }
    void closeSoundDevice() override;
    std::optional<int> stepHandsetVolume(int direction) override;
    void toggleHandsetMute() override;
    std::optional<int> handsetVolume() override;
    void setHandsetVolume(int volume) override;
    // The voice-effect keys reach the voice effects the switchboard connects; nothing before.
    void toggleVoiceEffect(VoiceEffect effect) override {
        if (voiceEffectToggle_) voiceEffectToggle_(effect);
    }
    void setVoiceEffectToggle(std::function<void(VoiceEffect)> toggle) { voiceEffectToggle_ = std::move(toggle); }

    // SoundPort.
    // The ring sound plays on the handset's sink at the levels the attach set.
    void setRingerVolume() override {}
    bool hasRingerDevice() const override { return !mixer_.names().playback.empty(); }
    void playRingSound(const std::string& file) override;
    void stopRingSound() override { player_.stop(); }
    std::string handsetPlaybackDevice() const override { return skypeDevices().playback; }

    // VoicemailPlaybackPort.
    void routePlayback(bool on) override;
    void stopPlayback() override;

    // Tells Skype to use the handset's sink and source (on), or its own defaults (off).
    void pushSkypeAudioDevices(bool on);
    // The speaker key of SCAN_2X2 keypads: the handset's speaker is heard again.
    void speakerMuteOff();
    // A change notice of the handset's card; a restarted sound server gets the levels again.
    void onMixerChange(const platform::Message& message);
    // A notice of the player's or the recorder's stream; false for others.
    bool onStreamNotice(const platform::Message& message);

    HandsetMixer& mixer() { return mixer_; }
    SoundPlayer& player() { return player_; }
    SoundRecorder& recorder() { return recorder_; }

private:
    std::function<void(VoiceEffect)> voiceEffectToggle_;
    // The devices Skype uses for a call on the handset: the driver's call devices where it made
    // them, else the handset's own.
    platform::AudioDeviceNames skypeDevices() const;
    // One step of the handset's volume keys on the 0..65535 scale.
    int volumeStep() const;

    platform::EventLoop& loop_;
    AudioMessages messages_;
    Environment environment_;
    HandsetMixer mixer_;
    SoundPlayer player_;
    SoundRecorder recorder_;
    platform::AudioDeviceNames callDevices_;
    bool deviceGainDone_ = false;
    bool playbackRouted_ = false;
};

}  // namespace kolm::middleware
