/*
 * Implements the handset's audio ports on top of HandsetMixer, SoundPlayer and SoundRecorder.
 * useAudioDevices opens the mixer on the handset's devices with levels taken from the device
 * configuration and points the player at the handset's sink; closeSoundDevice and
 * releaseSoundPlayer take that down again. Volume and mute work through the mixer on the handset's
 * sink, and the Skype entries send SET AUDIO_IN, AUDIO_OUT and RINGER commands naming the
 * handset's devices, or the call devices that useCallDevices stored.
 */
#include "audio/handset_audio.h"

#include <algorithm>

#include "audio/volume_balance.h"
#include "shared/settings_keys.h"
#include "shared/wav_file.h"

namespace kolm::middleware {

namespace ini = shared::ini;

namespace {
// Status bits of the volume keys, one at a time.
constexpr int kVolumeUp = 1;
constexpr int kVolumeDown = 2;
constexpr int kSpeakerMute = 4;
}  // namespace

// Player and recorder share one stream message and are told apart by their tags.
HandsetAudio::HandsetAudio(platform::EventLoop& loop, AudioBackends backends, AudioMessages messages,
                           Environment environment)
    : loop_(loop),
      messages_(messages),
      environment_(std::move(environment)),
      mixer_(backends.mixer, backends.devices),
      player_(loop, backends.streams, messages.stream, kPlayerTag),
      recorder_(loop, backends.streams, messages.stream, kRecorderTag) {}

// Closing the mixer here also hands back the default devices it took.
HandsetAudio::~HandsetAudio() { closeSoundDevice(); }

void HandsetAudio::useAudioDevices(const platform::AudioDeviceNames& names) {
    const DeviceConfig& config = environment_.config;
    MixerSetup setup;
    setup.micBoostOff = config.micBoostOff;
    // An unset callback counts as no headphone set.
    setup.headphoneSet = environment_.headphoneSet && environment_.headphoneSet();
    setup.changeDeviceGain = config.changeDeviceGain && !deviceGainDone_;
    setup.changeMasterVol = config.changeMasterVol;
    setup.changeRecMicVol = config.changeRecMicVol;
    setup.beDefaultAudio = config.beDefaultAudio;
    setup.rightAsRinger = config.rightAsRinger;
    setup.firstMasterVolume = config.firstMasterVolume;
    // The factory gains are applied once, and only when there are devices for them:
    // deviceGainDone_ stops a second time in this run, and the "0" written turns the key off in
    // the settings file.
    if (setup.changeDeviceGain && (!names.playback.empty() || !names.recording.empty())) {
        // One shot: the gains are the factory's first levels, not the user's.
        environment_.settings.writeString(ini::section::kCustomer, ini::key::kChangeDeviceGain, "0");
        deviceGainDone_ = true;
    }
    mixer_.open(names, setup);
    // A zero message id means nobody takes mixer changes, so no watch is set up.
    if (messages_.mixerChange != 0) mixer_.watch(loop_, messages_.mixerChange);
    player_.release();
    player_.setDevice(names.playback);
}

void HandsetAudio::releaseSoundPlayer() {
    player_.release();
    player_.setDevice({});
    mixer_.close();
}

void HandsetAudio::closeSoundDevice() {
    recorder_.stop();
    player_.release();
    mixer_.close();
}

void HandsetAudio::volumeKeys(int statusBits) {
    const DeviceConfig& config = environment_.config;
    // A step count below one counts as one; with 16 steps on the 0..65535 scale a step is 4095.
    const int step = platform::kMaxMixerVolume / std::max(1, config.masterVolumeSteps);
    // The system's default sink heard the key too when it is not the handset: it is stepped back.
    std::string reverse;
    if (config.adjustMixerReverse) {
        reverse = mixer_.defaultPlayback();
        // When the default sink is the handset itself there is nothing to step back.
        if (reverse == mixer_.names().playback) reverse.clear();
    }
    // Exactly one bit is handled; any other value, such as up and down together, does nothing.
    switch (statusBits) {
    case kVolumeUp:
        mixer_.stepMasterVolume(/*up=*/true, step);
        if (!reverse.empty()) mixer_.stepVolume(platform::AudioDirection::kPlayback, reverse, /*up=*/false, step);
        break;
    case kVolumeDown:
        mixer_.stepMasterVolume(/*up=*/false, step);
        if (!reverse.empty()) mixer_.stepVolume(platform::AudioDirection::kPlayback, reverse, /*up=*/true, step);
        break;
    case kSpeakerMute: {
        // Toggling the other sink undoes the toggle it got from the same key, so only the
        // handset's sink changes.
        if (!reverse.empty()) mixer_.toggleMute(platform::AudioDirection::kPlayback, reverse);
        mixer_.toggleMute(platform::AudioDirection::kPlayback, mixer_.names().playback);
        break;
    }
    default:
        break;
    }
}

void HandsetAudio::speakerMuteOff() {
    int off = 0;
    // The handset sink's mute is set off, not toggled, whatever it was.
    mixer_.speakerMute(/*set=*/true, off);
}

int HandsetAudio::volumeStep() const {
    return platform::kMaxMixerVolume / std::max(1, environment_.config.masterVolumeSteps);
}

std::optional<int> HandsetAudio::stepHandsetVolume(int direction) {
    // A direction above zero steps up, zero or below steps down; a failed step or read gives no
    // value.
    if (mixer_.stepMasterVolume(/*up=*/direction > 0, volumeStep()) == 0) return std::nullopt;
    const auto volume = handsetVolume();
    if (!volume) return std::nullopt;
    // In whole steps, to the nearest.
    return (*volume + volumeStep() / 2) / volumeStep();
}

void HandsetAudio::toggleHandsetMute() { mixer_.toggleMute(platform::AudioDirection::kPlayback, mixer_.names().playback); }

std::optional<int> HandsetAudio::handsetVolume() {
    int volume = 0;
    int balance = 0;
    if (mixer_.masterVolume(/*set=*/false, volume, balance) == 0) return std::nullopt;
    return volume;
}

void HandsetAudio::setHandsetVolume(int volume) {
    int level = std::clamp(volume, 0, int{platform::kMaxMixerVolume});
    int balance = kBalanceUnchanged;
    mixer_.masterVolume(/*set=*/true, level, balance);
}

void HandsetAudio::onMixerChange(const platform::Message& message) {
    // Other change notices leave the levels as they are.
    if (message.lParam == static_cast<platform::LParam>(platform::MixerChange::kServerBack)) mixer_.reapplyLevels();
}

bool HandsetAudio::onStreamNotice(const platform::Message& message) {
    // The player is asked first; the recorder sees only notices the player did not claim.
    return player_.onNotice(message) || recorder_.onNotice(message);
}

void HandsetAudio::playRingSound(const std::string& file) {
    // An empty name or a file that fails to prepare falls back to the embedded sound; when that
    // fails too, nothing plays.
    const bool loaded = (!file.empty() && player_.prepare(file)) || player_.prepare(std::string(shared::kEmbeddedSoundName));
    if (loaded) player_.play(/*loop=*/true);
}

void HandsetAudio::pushSkypeAudioDevices(bool on) {
    SkypeLinkPort& skype = environment_.skype;
    const DeviceConfig& config = environment_.config;
    const bool ringer = config.beDefaultAudio || config.setRingerToDevice;
    // The bare commands go out even when Skype is not attached, and the ringer is reset only when
    // this part sets it.
    if (!on) {
        skype.sendCommand("SET AUDIO_IN");
        skype.sendCommand("SET AUDIO_OUT");
        if (ringer) skype.sendCommand("SET RINGER");
        return;
    }
    if (!skype.attached()) return;
    const platform::AudioDeviceNames names = skypeDevices();
    // The ringer rings on the handset itself, not through the call.
    const std::string& ringerDevice = mixer_.names().playback;
    if (!names.playback.empty()) skype.sendCommand("SET AUDIO_OUT " + names.playback);
    // The ringer names the handset's own sink even when the call uses other call devices.
    if (ringer && !ringerDevice.empty()) skype.sendCommand("SET RINGER " + ringerDevice);
    if (!names.recording.empty()) skype.sendCommand("SET AUDIO_IN " + names.recording);
}

platform::AudioDeviceNames HandsetAudio::skypeDevices() const {
    const platform::AudioDeviceNames& handset = mixer_.names();
    return {callDevices_.playback.empty() ? handset.playback : callDevices_.playback,
            callDevices_.recording.empty() ? handset.recording : callDevices_.recording};
}

void HandsetAudio::routePlayback(bool on) {
    SkypeLinkPort& skype = environment_.skype;
    if (on) {
        // PLAYDEV is read from the file on each call, so a changed value applies at once; an empty
        // one sends the bare command.
        const std::string device = environment_.settings.readString(ini::section::kVm, ini::key::kPlayDev, "");
        skype.sendCommand(device.empty() ? std::string("SET AUDIO_OUT") : "SET AUDIO_OUT " + device);
        playbackRouted_ = true;
        return;
    }
    const std::string handset = skypeDevices().playback;
    skype.sendCommand(handset.empty() ? std::string("SET AUDIO_OUT") : "SET AUDIO_OUT " + handset);
    playbackRouted_ = false;
}

void HandsetAudio::stopPlayback() {
    // Only a routing made by routePlayback(true) is undone, so a second stop sends nothing.
    if (playbackRouted_) routePlayback(false);
}

}  // namespace kolm::middleware
