/*
 * Keeps sound devices in memory for tests and plays both the device list and the mixer. Devices
 * are held per side in list order and looked up by exact name. Mixer setters fail while
 * unreachable, log each accepted set, then call `applyVolume`, `applyMute` or `applySwitch`. These
 * change the value and post a notice to every watch on the device's card only when the value
 * really changes. The `change...Outside` methods reuse the same apply step without logging, and
 * switches belong to cards rather than to single devices.
 */
#include "fake_audio_devices.h"

#include <algorithm>

namespace kolm::platform::fake {

namespace {

std::string_view SideName(AudioDirection side) { return side == AudioDirection::kPlayback ? "playback" : "capture"; }

std::string_view SwitchName(CardSwitch which) {
    return which == CardSwitch::kMicrophoneMonitor ? "microphone-monitor" : "automatic-gain";
}

// The side a switch acts on, for its change notices.
AudioDirection SideOf(CardSwitch which) {
    // The microphone monitor's notices are sent as playback changes; automatic gain's as capture
    // changes.
    return which == CardSwitch::kMicrophoneMonitor ? AudioDirection::kPlayback : AudioDirection::kCapture;
}

}  // namespace

std::vector<std::string> FakeAudioDevices::outputDevices() {
    // Counted before the reachability check, so queries made while unreachable are counted too.
    ++outputQueries_;
    std::vector<std::string> names;
    if (!reachable_) return names;
    for (const FakeSoundDevice& device : devices_[Index(AudioDirection::kPlayback)]) names.push_back(device.name);
    return names;
}

std::vector<std::string> FakeAudioDevices::inputDevices() {
    ++inputQueries_;
    std::vector<std::string> names;
    if (!reachable_) return names;
    for (const FakeSoundDevice& device : devices_[Index(AudioDirection::kCapture)]) names.push_back(device.name);
    return names;
}

// Returns the first exact match. The pointer stays valid only until that side's list is changed by
// add, remove or replace.
FakeSoundDevice* FakeAudioDevices::device(AudioDirection side, std::string_view name) {
    auto& list = devices_[Index(side)];
    const auto found = std::find_if(list.begin(), list.end(), [name](const auto& d) { return d.name == name; });
    return found == list.end() ? nullptr : &*found;
}

FakeSoundDevice* FakeAudioDevices::deviceOrDefault(AudioDirection side, std::string_view name) {
    // A named device that is missing gives nullptr, with no fallback to the default.
    if (!name.empty()) return device(side, name);
    // A default that went away gives way to the first device, as a sound server does.
    if (!defaults_[Index(side)].empty()) {
        // A default whose device has since been removed is skipped, so the first device of the
        // side is used instead.
        if (FakeSoundDevice* set = device(side, defaults_[Index(side)])) return set;
    }
    auto& list = devices_[Index(side)];
    return list.empty() ? nullptr : &list.front();
}

AudioResult<std::vector<std::uint16_t>> FakeAudioDevices::volume(AudioDirection side, std::string_view name) {
    if (!reachable_) return {AudioStatus::kFailed, {}};
    const FakeSoundDevice* found = device(side, name);
    if (found == nullptr) return {AudioStatus::kNoDevice, {}};
    return {AudioStatus::kOk, found->volume};
}

AudioStatus FakeAudioDevices::setVolume(AudioDirection side, std::string_view name,
                                        std::span<const std::uint16_t> channels) {
    if (!reachable_) return AudioStatus::kFailed;
    FakeSoundDevice* found = device(side, name);
    if (found == nullptr) return AudioStatus::kNoDevice;
    // The channel count must match. For example, one value for a two-channel device is refused,
    // and nothing is logged.
    if (channels.size() != found->volume.size()) return AudioStatus::kRefused;
    std::string text = "volume ";
    for (std::size_t i = 0; i < channels.size(); ++i) text += (i ? "," : "") + std::to_string(channels[i]);
    // Logged before applying, so a set to the current value is logged but posts no notice.
    log(side, name, text);
    applyVolume(side, *found, channels);
    return AudioStatus::kOk;
}

AudioResult<bool> FakeAudioDevices::mute(AudioDirection side, std::string_view name) {
    if (!reachable_) return {AudioStatus::kFailed, false};
    const FakeSoundDevice* found = device(side, name);
    if (found == nullptr) return {AudioStatus::kNoDevice, false};
    return {AudioStatus::kOk, found->muted};
}

AudioStatus FakeAudioDevices::setMute(AudioDirection side, std::string_view name, bool muted) {
    if (!reachable_) return AudioStatus::kFailed;
    FakeSoundDevice* found = device(side, name);
    if (found == nullptr) return AudioStatus::kNoDevice;
    log(side, name, muted ? "mute 1" : "mute 0");
    applyMute(side, *found, muted);
    return AudioStatus::kOk;
}

AudioResult<bool> FakeAudioDevices::cardSwitch(AudioDirection side, std::string_view name, CardSwitch which) {
    if (!reachable_) return {AudioStatus::kFailed, false};
    const FakeSoundDevice* found = device(side, name);
    if (found == nullptr) return {AudioStatus::kNoDevice, false};
    // Switches are looked up by card, so every device on a card sees the same switch values.
    const auto card = switches_.find(CardOf(*found));
    if (card == switches_.end() || !card->second.contains(which)) return {AudioStatus::kNotThere, false};
    return {AudioStatus::kOk, card->second.at(which)};
}

AudioStatus FakeAudioDevices::setCardSwitch(AudioDirection side, std::string_view name, CardSwitch which, bool on) {
    // Reuses the getter's checks for reachability, device and switch; on success `device` below
    // cannot return nullptr.
    const AudioResult<bool> current = cardSwitch(side, name, which);
    if (!current.ok()) return current.status;
    log(side, name, std::string("switch ") + std::string(SwitchName(which)) + (on ? " 1" : " 0"));
    applySwitch(CardOf(*device(side, name)), which, on);
    return AudioStatus::kOk;
}

AudioResult<std::uint64_t> FakeAudioDevices::watch(AudioDirection side, std::string_view name, EventLoop& loop,
                                                   MessageId message) {
    if (!reachable_) return {AudioStatus::kFailed, 0};
    const FakeSoundDevice* found = device(side, name);
    if (found == nullptr) return {AudioStatus::kNoDevice, 0};
    // Ids start at 1 and are never reused within one instance.
    const std::uint64_t id = nextWatch_++;
    // Stores the card, not the device, so changes made through any device on that card reach this
    // watch.
    watches_.emplace(id, Watch{CardOf(*found), &loop, message});
    return {AudioStatus::kOk, id};
}

// Unknown ids are ignored.
void FakeAudioDevices::unwatch(std::uint64_t watchId) { watches_.erase(watchId); }

AudioResult<std::string> FakeAudioDevices::defaultDevice(AudioDirection side) {
    if (!reachable_) return {AudioStatus::kFailed, {}};
    const FakeSoundDevice* found = deviceOrDefault(side, {});
    if (found == nullptr) return {AudioStatus::kNoDevice, {}};
    return {AudioStatus::kOk, found->name};
}

AudioStatus FakeAudioDevices::setDefaultDevice(AudioDirection side, std::string_view name) {
    if (!reachable_) return AudioStatus::kFailed;
    if (device(side, name) == nullptr) return AudioStatus::kNoDevice;
    log(side, name, "default");
    // Stores the name only; if that device is removed later, `deviceOrDefault` falls back to the
    // first device.
    defaults_[Index(side)] = std::string(name);
    return AudioStatus::kOk;
}

void FakeAudioDevices::restartServer(AudioDirection side, std::string_view name) {
    // No reachability check; an unknown device sends nothing.
    if (const FakeSoundDevice* found = device(side, name)) notify(CardOf(*found), side, MixerChange::kServerBack);
}

void FakeAudioDevices::setOutputDevices(std::vector<std::string> names) {
    replaceDevices(AudioDirection::kPlayback, std::move(names));
}

void FakeAudioDevices::setInputDevices(std::vector<std::string> names) {
    replaceDevices(AudioDirection::kCapture, std::move(names));
}

void FakeAudioDevices::replaceDevices(AudioDirection side, std::vector<std::string> names) {
    std::vector<FakeSoundDevice> replaced;
    for (std::string& name : names) {
        // Looks in the old list, which stays in place until the assignment below, so a kept name
        // keeps its volume, mute and samples.
        FakeSoundDevice* existing = device(side, name);
        if (existing != nullptr) {
            replaced.push_back(std::move(*existing));
        } else {
            FakeSoundDevice fresh;
            fresh.name = std::move(name);
            replaced.push_back(std::move(fresh));
        }
    }
    // Devices whose names are not in `names` are dropped.
    devices_[Index(side)] = std::move(replaced);
}

void FakeAudioDevices::addDevice(AudioDirection side, FakeSoundDevice added) {
    // Removing any same-named device first keeps names unique within a side.
    removeDevice(side, added.name);
    devices_[Index(side)].push_back(std::move(added));
}

void FakeAudioDevices::removeDevice(AudioDirection side, std::string_view name) {
    std::erase_if(devices_[Index(side)], [name](const FakeSoundDevice& d) { return d.name == name; });
}

void FakeAudioDevices::addCardSwitch(std::string_view card, CardSwitch which, bool on) {
    auto entry = switches_.find(card);
    if (entry == switches_.end()) entry = switches_.emplace(std::string(card), std::map<CardSwitch, bool>{}).first;
    entry->second[which] = on;
}

void FakeAudioDevices::changeVolumeOutside(AudioDirection side, std::string_view name,
                                           std::vector<std::uint16_t> channels) {
    // An unknown device is silently ignored, and reachability is not checked.
    if (FakeSoundDevice* found = device(side, name)) applyVolume(side, *found, channels);
}

void FakeAudioDevices::changeMuteOutside(AudioDirection side, std::string_view name, bool muted) {
    if (FakeSoundDevice* found = device(side, name)) applyMute(side, *found, muted);
}

void FakeAudioDevices::changeSwitchOutside(std::string_view card, CardSwitch which, bool on) {
    applySwitch(card, which, on);
}

bool FakeAudioDevices::applyVolume(AudioDirection side, FakeSoundDevice& target,
                                   std::span<const std::uint16_t> channels) {
    // `std::equal` with four iterators also compares lengths, so a different channel count counts
    // as a change.
    if (std::equal(channels.begin(), channels.end(), target.volume.begin(), target.volume.end())) return false;
    target.volume.assign(channels.begin(), channels.end());
    notify(CardOf(target), side, MixerChange::kVolume);
    return true;
}

bool FakeAudioDevices::applyMute(AudioDirection side, FakeSoundDevice& target, bool muted) {
    if (target.muted == muted) return false;
    target.muted = muted;
    notify(CardOf(target), side, MixerChange::kMute);
    return true;
}

bool FakeAudioDevices::applySwitch(std::string_view card, CardSwitch which, bool on) {
    const auto entry = switches_.find(card);
    if (entry == switches_.end()) return false;
    const auto value = entry->second.find(which);
    // Never creates a switch: a switch the card lacks, or a value already set, changes nothing.
    if (value == entry->second.end() || value->second == on) return false;
    value->second = on;
    notify(card, SideOf(which), MixerChange::kSwitch);
    return true;
}

void FakeAudioDevices::notify(std::string_view card, AudioDirection side, MixerChange what) {
    // Notices go out in watch-id order. Each carries the side as its WParam and the kind of change
    // as its LParam.
    for (const auto& [id, watch] : watches_) {
        if (watch.card != card) continue;
        watch.loop->post(Message{watch.message, static_cast<WParam>(side), static_cast<LParam>(what), 0});
    }
}

void FakeAudioDevices::log(AudioDirection side, std::string_view name, std::string_view what) {
    mixerLog_.push_back(std::string(SideName(side)) + " " + std::string(name) + " " + std::string(what));
}

}  // namespace kolm::platform::fake
