/*
 * Drives the handset's sink and source through the platform audio mixer. open stores the device
 * names and setup, sets the capture and monitor levels, applies the one-shot gains and a first
 * volume, and takes or gives up the system's default devices; reapplyLevels repeats the repeatable
 * part and close puts the defaults back. mixerCommand maps line names and command strings onto
 * mutes, card switches and volumes, and the int-returning entries give 1 on success and 0
 * otherwise. previousDefault_ holds, per direction, the default takeDefaults replaced, until
 * restoreDefaults sets it again.
 */
#include "audio/handset_mixer.h"

#include <algorithm>
#include <vector>

#include "audio/volume_balance.h"

namespace kolm::middleware {

namespace {

using platform::AudioDirection;
using platform::AudioStatus;
using platform::CardSwitch;

// The order the default-device loops visit the directions: capture, then playback.
constexpr AudioDirection kSides[] = {AudioDirection::kCapture, AudioDirection::kPlayback};

// The direction's value indexes previousDefault_.
std::size_t Index(AudioDirection side) { return static_cast<std::size_t>(side); }

int Result(AudioStatus status) { return status == AudioStatus::kOk ? 1 : 0; }

// What a line name of a side stands for.
enum class Line { kDevice, kMonitor, kNone };

// Anything but LINE0 to LINE2 and MICROPHONE is no line, and commands on it give 0; MICROPHONE on
// the playback side is the card's microphone monitor switch.
Line LineOf(AudioDirection side, std::string_view line) {
    if (line == "LINE0" || line == "LINE1" || line == "LINE2") return Line::kDevice;
    if (line == "MICROPHONE") return side == AudioDirection::kCapture ? Line::kDevice : Line::kMonitor;
    return Line::kNone;
}

}  // namespace

const std::string& HandsetMixer::nameOf(AudioDirection side) const {
    return side == AudioDirection::kPlayback ? names_.playback : names_.recording;
}

void HandsetMixer::open(const platform::AudioDeviceNames& names, const MixerSetup& setup) {
    // Closing first restores the defaults against the old names and drops any old watch before the
    // new names are stored.
    close();
    names_ = names;
    setup_ = setup;
    if (!isOpen()) return;
    applyLevels(setup);
    if (setup.changeDeviceGain) {
        // A zero level leaves that level alone.
        if (setup.changeMasterVol != 0) {
            int volume = setup.changeMasterVol;
            int balance = kBalanceUnchanged;
            masterVolume(/*set=*/true, volume, balance);
        }
        if (setup.changeRecMicVol != 0) {
            int value = setup.changeRecMicVol;
            // The factory capture level goes to both LINE0 and LINE1.
            mixerCommand(kRecordingDestination, "LINE0", "SETVALUE", value);
            mixerCommand(kRecordingDestination, "LINE1", "SETVALUE", value);
        }
    }
    if (setup.beDefaultAudio) {
        takeDefaults();
    } else {
        moveDefaultsAway();
    }
    if (setup.rightAsRinger) {
        int volume = 0;
        int balance = 0;
        // The current volume is written back with balance 0; when it cannot be read nothing is
        // written.
        if (masterVolume(/*set=*/false, volume, balance) != 0) {
            balance = 0;
            masterVolume(/*set=*/true, volume, balance);
        }
    }
    // Set last, so it wins over the factory master level above.
    if (setup.firstMasterVolume != 0) {
        int volume = setup.firstMasterVolume;
        int balance = kBalanceUnchanged;
        masterVolume(/*set=*/true, volume, balance);
    }
}

void HandsetMixer::applyLevels(const MixerSetup& setup) {
    // mixerCommand takes its value by reference, so the levels have to be locals.
    int off = 0;
    int on = 1;
    int full = platform::kMaxMixerVolume;
    if (setup.micBoostOff) {
        mixerCommand(kRecordingDestination, "MICROPHONE", "SETAGC", off);
        mixerCommand(kRecordingDestination, "LINE0", "SETAGC", off);
    }
    mixerCommand(kRecordingDestination, "MICROPHONE", "SETMUTE", off);
    mixerCommand(kRecordingDestination, "LINE0", "SETMUTE", off);
    mixerCommand(kRecordingDestination, "MICROPHONE", "SETVALUE", full);
    mixerCommand(kRecordingDestination, "LINE0", "SETVALUE", full);
    if (setup.headphoneSet) {
        // On the playback side MICROPHONE is the monitor, so this mute switches the monitor off;
        // the capture microphone is then held at full level with automatic gain off, even without
        // micBoostOff.
        mixerCommand(kPlaybackDestination, "MICROPHONE", "SETMUTE", on);
        mixerCommand(kRecordingDestination, "MICROPHONE", "SETVALUE", full);
        mixerCommand(kRecordingDestination, "MICROPHONE", "SETAGC", off);
    }
}

// Unlike open, the one-shot gains and the first master volume are left out, so a volume the user
// set meanwhile stays.
void HandsetMixer::reapplyLevels() {
    if (!isOpen()) return;
    applyLevels(setup_);
    if (setup_.beDefaultAudio) {
        takeDefaults();
    } else {
        moveDefaultsAway();
    }
    if (setup_.rightAsRinger) {
        int volume = 0;
        int balance = 0;
        if (masterVolume(/*set=*/false, volume, balance) != 0) {
            balance = 0;
            masterVolume(/*set=*/true, volume, balance);
        }
    }
}

void HandsetMixer::close() {
    unwatch();
    // Restoring runs while names_ still holds the handset's names, which restoreDefaults compares
    // the current default with.
    restoreDefaults();
    names_ = {};
}

int HandsetMixer::mixerCommand(int destination, std::string_view line, std::string_view command, int& value) {
    if (destination != kRecordingDestination && destination != kPlaybackDestination) return 0;
    const AudioDirection side = destination == kPlaybackDestination ? AudioDirection::kPlayback : AudioDirection::kCapture;
    const std::string& device = nameOf(side);
    const Line target = LineOf(side, line);
    if (device.empty() || target == Line::kNone) return 0;
    if (command == "SETVALUE") {
        // Only device lines take a level, and only within 0 to the mixer's maximum; the monitor
        // line and out-of-range values give 0.
        if (target != Line::kDevice || value < 0 || value > platform::kMaxMixerVolume) return 0;
        int volume = value;
        int balance = kBalanceUnchanged;
        return volumeBalance(side, device, /*set=*/true, volume, balance);
    }
    if (command == "SETMUTE") {
        // The monitor's mute is the monitor switched off.
        if (target == Line::kMonitor) return Result(mixer_.setCardSwitch(side, device, CardSwitch::kMicrophoneMonitor, value == 0));
        return Result(mixer_.setMute(side, device, value != 0));
    }
    // The automatic-gain switch is set for any known line of the side; a non-zero value turns it
    // on.
    if (command == "SETAGC") return Result(mixer_.setCardSwitch(side, device, CardSwitch::kAutomaticGain, value != 0));
    if (command == "GETMUTE") {
        if (target == Line::kMonitor) {
            const auto monitor = mixer_.cardSwitch(side, device, CardSwitch::kMicrophoneMonitor);
            if (!monitor.ok()) return 0;
            // Reported the same way round: a switched-off monitor reads as muted.
            value = monitor.value ? 0 : 1;
            return 1;
        }
        const auto muted = mixer_.mute(side, device);
        if (!muted.ok()) return 0;
        value = muted.value ? 1 : 0;
        return 1;
    }
    return 0;
}

int HandsetMixer::volumeBalance(AudioDirection side, std::string_view device, bool set, int& volume, int& balance) {
    if (device.empty()) return 0;
    // The current channels are read even for a write, since WriteVolumeBalance works the new
    // channel levels out from them.
    const auto current = mixer_.volume(side, device);
    if (!current.ok()) return 0;
    if (!set) {
        const VolumeBalance read = ReadVolumeBalance(current.value);
        volume = read.volume;
        balance = read.balance;
        return 1;
    }
    const std::vector<std::uint16_t> channels = WriteVolumeBalance(current.value, volume, balance);
    return Result(mixer_.setVolume(side, device, channels));
}

int HandsetMixer::masterVolume(bool set, int& volume, int& balance) {
    return volumeBalance(AudioDirection::kPlayback, names_.playback, set, volume, balance);
}

int HandsetMixer::stepVolume(AudioDirection side, std::string_view device, bool up, int step) {
    int volume = 0;
    int balance = 0;
    if (volumeBalance(side, device, /*set=*/false, volume, balance) == 0) return 0;
    // Clamped to the mixer's range: volume 1000 stepped down by 4095 becomes 0.
    volume = std::clamp(up ? volume + step : volume - step, 0, int{platform::kMaxMixerVolume});
    balance = kBalanceUnchanged;
    return volumeBalance(side, device, /*set=*/true, volume, balance);
}

int HandsetMixer::stepMasterVolume(bool up, int step) {
    return stepVolume(AudioDirection::kPlayback, names_.playback, up, step);
}

int HandsetMixer::toggleMute(AudioDirection side, std::string_view device) {
    if (device.empty()) return 0;
    const auto muted = mixer_.mute(side, device);
    if (!muted.ok()) return 0;
    // A failed read writes nothing, so an unknown state is never flipped.
    return Result(mixer_.setMute(side, device, !muted.value));
}

int HandsetMixer::speakerMute(bool set, int& value) {
    if (names_.playback.empty()) return 0;
    if (set) return Result(mixer_.setMute(AudioDirection::kPlayback, names_.playback, value != 0));
    const auto muted = mixer_.mute(AudioDirection::kPlayback, names_.playback);
    if (!muted.ok()) return 0;
    value = muted.value ? 1 : 0;
    return 1;
}

bool HandsetMixer::watch(platform::EventLoop& loop, platform::MessageId message) {
    // At most one watch handle is held; an earlier one is dropped first.
    unwatch();
    // The source's card is the handset's card; without a source, the sink's.
    const AudioDirection side = names_.recording.empty() ? AudioDirection::kPlayback : AudioDirection::kCapture;
    if (nameOf(side).empty()) return false;
    const auto watched = mixer_.watch(side, nameOf(side), loop, message);
    if (!watched.ok()) return false;
    watch_ = watched.value;
    return true;
}

void HandsetMixer::unwatch() {
    // Zero in watch_ means nothing is watched.
    if (watch_ != 0) mixer_.unwatch(watch_);
    watch_ = 0;
}

std::optional<bool> HandsetMixer::recordingMute() {
    if (names_.recording.empty()) return std::nullopt;
    const auto muted = mixer_.mute(AudioDirection::kCapture, names_.recording);
    if (!muted.ok()) return std::nullopt;
    return muted.value;
}

std::string HandsetMixer::defaultPlayback() {
    const auto current = mixer_.defaultDevice(AudioDirection::kPlayback);
    // Empty on a failed read, which volumeKeys takes as no sink to step back.
    return current.ok() ? current.value : std::string();
}

void HandsetMixer::takeDefaults() {
    for (const AudioDirection side : kSides) {
        const std::string& handset = nameOf(side);
        if (handset.empty()) continue;
        const auto current = mixer_.defaultDevice(side);
        // Nothing changes when the default cannot be read or already is the handset.
        if (!current.ok() || current.value == handset) continue;
        if (mixer_.setDefaultDevice(side, handset) != AudioStatus::kOk) continue;
        // A restarted server that forgot the handset's default keeps the first default we took.
        if (previousDefault_[Index(side)].empty()) previousDefault_[Index(side)] = current.value;
    }
}

void HandsetMixer::moveDefaultsAway() {
    for (const AudioDirection side : kSides) {
        const std::string& handset = nameOf(side);
        if (handset.empty()) continue;
        const auto current = mixer_.defaultDevice(side);
        if (!current.ok() || current.value != handset) continue;
        const std::vector<std::string> all =
            side == AudioDirection::kPlayback ? devices_.outputDevices() : devices_.inputDevices();
        // The lowest-numbered device that is not the handset.
        const auto candidate = std::find_if(all.begin(), all.end(), [&](const std::string& name) { return name != handset; });
        // Moving away is not recorded in previousDefault_, so close does not undo it; with no
        // other device the handset stays the default.
        if (candidate != all.end()) mixer_.setDefaultDevice(side, *candidate);
    }
}

void HandsetMixer::restoreDefaults() {
    for (const AudioDirection side : kSides) {
        // The moved-from string is cleared explicitly, so the slot is empty whether or not the
        // restore below happens.
        std::string previous = std::move(previousDefault_[Index(side)]);
        previousDefault_[Index(side)].clear();
        if (previous.empty()) continue;
        // A default the user picked meanwhile (neither the handset nor the old one) stays.
        const auto current = mixer_.defaultDevice(side);
        // Example: the default was A before open and the handset H took it; at close a default of
        // H or A is set back to A, a default of B stays, and a failed read also sets A.
        if (current.ok() && current.value != nameOf(side) && current.value != previous) continue;
        mixer_.setDefaultDevice(side, previous);
    }
}

}  // namespace kolm::middleware
