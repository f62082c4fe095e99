#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/audio_devices.h"
#include "platform/audio_mixer.h"
#include "platform/event_loop.h"
#include "platform/usb_devices.h"

namespace kolm::middleware {

// Mixer destinations of MixerCommand: the recording side (the handset's source) and the playback
// side (the handset's sink).
inline constexpr int kRecordingDestination = 0;
inline constexpr int kPlaybackDestination = 1;

// The levels the mixer sets when a handset is attached (from the device configuration).
struct MixerSetup {
    bool micBoostOff = true;
    // The handset's product kind; the headphone set has no microphone monitor.
    bool headphoneSet = false;
    // CHANGEDEVICEGAIN was on: set these levels once (0: leave).
    bool changeDeviceGain = false;
    int changeMasterVol = 0;
    int changeRecMicVol = 0;
    // BEDEFAULTAUDIO: the handset becomes the system's default device while it is attached;
    // off: the default is moved off the handset.
    bool beDefaultAudio = false;
    // RIGHTASRINGER: the right channel rings, so it is silent for the call (balance 0).
    bool rightAsRinger = false;
    // FIRSTMASTERVOLUME (0: leave).
    int firstMasterVolume = 0;
};

// The mixer of the handset's sound devices: its sink (playback) and source (capture), by the
// names the handset's open found. "LINE0".."LINE2" of a side are that device's volume and mute;
// "MICROPHONE" of the recording side is the source, of the playback side the card's microphone
// monitor; "SETAGC" is the card's automatic gain switch. Every operation answers 1 for success
// and 0 for a failure, which is quiet: no device, no such control, no sound server.
class HandsetMixer {
public:
    HandsetMixer(platform::AudioMixer& mixer, platform::AudioDeviceList& devices) : mixer_(mixer), devices_(devices) {}
    HandsetMixer(const HandsetMixer&) = delete;
    HandsetMixer& operator=(const HandsetMixer&) = delete;
    ~HandsetMixer() { close(); }

    // Takes the handset's devices (empty names: none) and sets their start-up levels.
    void open(const platform::AudioDeviceNames& names, const MixerSetup& setup);
    // Stops watching and gives the system its default devices back when the handset had taken them.
    void close();
    bool isOpen() const { return !names_.playback.empty() || !names_.recording.empty(); }
    const platform::AudioDeviceNames& names() const { return names_; }

    // The levels of the start-up that a restarted sound server forgot (not the one-shot ones).
    void reapplyLevels();

    // destination 0 recording, 1 playback; commands "SETVALUE" (0..65535), "SETMUTE", "SETAGC"
    // (0/1) and "GETMUTE" (into value).
    int mixerCommand(int destination, std::string_view line, std::string_view command, int& value);
    // The handset sink's volume and balance (-1: keep the balance when setting).
    int masterVolume(bool set, int& volume, int& balance);
    int stepMasterVolume(bool up, int step);
    int speakerMute(bool set, int& value);

    // Change notices of the handset's card reach `loop` as `message`; one watch at a time.
    bool watch(platform::EventLoop& loop, platform::MessageId message);
    void unwatch();
    // The mute of the handset's source.
    std::optional<bool> recordingMute();

    // The system's default sink (empty when it cannot be told).
    std::string defaultPlayback();

    // Any device's volume by one step (balance kept) and mute toggle, for the system's default
    // device that follows the handset's volume keys the other way.
    int stepVolume(platform::AudioDirection side, std::string_view device, bool up, int step);
    int toggleMute(platform::AudioDirection side, std::string_view device);

private:
    const std::string& nameOf(platform::AudioDirection side) const;
    int volumeBalance(platform::AudioDirection side, std::string_view device, bool set, int& volume, int& balance);
    void applyLevels(const MixerSetup& setup);
    void takeDefaults();
    void moveDefaultsAway();
    void restoreDefaults();

    platform::AudioMixer& mixer_;
    platform::AudioDeviceList& devices_;
    platform::AudioDeviceNames names_;
    MixerSetup setup_;
    std::uint64_t watch_ = 0;
    // The defaults before the handset took them, per side ([0] capture, [1] playback); empty when
    // nothing was taken.
    std::string previousDefault_[2];
};

}  // namespace kolm::middleware
