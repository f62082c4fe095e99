#pragma once

#include <optional>
#include <string>

#include "platform/usb_devices.h"

// The handset's sound devices: the mixer, the sound player, the ringer and where Skype's sound goes.
namespace kolm::middleware {

// The voice effects the handset's keys choose.
enum class VoiceEffect : int { kMen, kFemale, kCartoon, kMonster, kNone };

// What the window's dispatch and the handset's open ask of the audio part.
class AudioPort {
public:
    virtual ~AudioPort() = default;
    virtual void pushAudioDevicesToSkype() = 0;
    virtual void closeHandsetMixer() = 0;
    virtual void volumeKeys(int statusBits) = 0;
    // The mute of the handset's recording line as its mixer reports it; nothing without a mixer.
    virtual std::optional<bool> recordingLineMute() = 0;
    // The handset went away: the sound player lets go of its devices.
    virtual void releaseSoundPlayer() = 0;
    // A handset came: the mixer takes its sound devices and sets its start-up levels, the sound
    // player opens them. The names are empty when the handset has no sound devices.
    virtual void useAudioDevices(const platform::AudioDeviceNames& names) = 0;
    // The program ends: the sound device is closed.
    virtual void closeSoundDevice() = 0;

    // What the handset's keys ask of the mixer and the voice effects. Each does nothing by default,
    // so that every implementation so far stays whole until the audio part takes them over.
    // One volume step of the handset's playback line up (+1) or down (-1); the new volume in steps,
    // nothing without a mixer.
    virtual std::optional<int> stepHandsetVolume(int) { return std::nullopt; }
    virtual void toggleHandsetMute() {}
    // The handset's playback volume 0..0xFFFF; nothing without a mixer.
    virtual std::optional<int> handsetVolume() { return std::nullopt; }
    virtual void setHandsetVolume(int) {}
    // Switches that voice effect on (or off when it is on), the others off, and applies it.
    virtual void toggleVoiceEffect(VoiceEffect) {}
    // The handset driver's call devices, which Skype uses instead of the handset's own; empty names
    // when there are none.
    virtual void useCallDevices(const platform::AudioDeviceNames&) {}
};

// What Skype's notification handling asks of the sound player and the ringer.
class SoundPort {
public:
    virtual ~SoundPort() = default;
    virtual void setRingerVolume() = 0;
    // The handset has a second audio device that rings.
    virtual bool hasRingerDevice() const = 0;
    // Plays a sound file in a loop; an empty path plays the default ring sound.
    virtual void playRingSound(const std::string& file) = 0;
    virtual void stopRingSound() = 0;
    // The handset's playback device name as Skype knows it; empty without a handset.
    virtual std::string handsetPlaybackDevice() const = 0;
};

// Skype's voicemail playback routing.
class VoicemailPlaybackPort {
public:
    virtual ~VoicemailPlaybackPort() = default;
    // On: Skype's output goes to the playback device of the settings; off: back to the handset.
    virtual void routePlayback(bool on) = 0;
    // Stops a voicemail that plays and routes the output back.
    virtual void stopPlayback() = 0;
};

// No sound devices of our own: nothing plays, no mixer answers.
class QuietAudio : public AudioPort, public SoundPort, public VoicemailPlaybackPort {
public:
    void pushAudioDevicesToSkype() override {}
    void closeHandsetMixer() override {}
    void volumeKeys(int) override {}
    std::optional<bool> recordingLineMute() override { return std::nullopt; }
    void releaseSoundPlayer() override {}
    void useAudioDevices(const platform::AudioDeviceNames&) override {}
    void closeSoundDevice() override {}
    void setRingerVolume() override {}
    bool hasRingerDevice() const override { return false; }
    void playRingSound(const std::string&) override {}
    void stopRingSound() override {}
    std::string handsetPlaybackDevice() const override { return {}; }
    void routePlayback(bool) override {}
    void stopPlayback() override {}
};

}  // namespace kolm::middleware
