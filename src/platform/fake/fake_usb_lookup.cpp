/*
 * Serves a scripted USB tree. listUsbDevices() counts each call and returns the devices set by the
 * test. Audio names are kept as pairs of id text and names, searched in insertion order. Both
 * lookup and replacement fold ASCII case, so two spellings of one id text differing only in letter
 * case reach the same entry.
 */
#include "fake_usb_lookup.h"

#include "platform/usb_id_text.h"

#include <algorithm>
#include <cstdio>

namespace kolm::platform::fake {
namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // Only A to Z are folded, and all other bytes must match exactly; std::equal over both ranges
    // gives false when the lengths differ.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

UsbAudioDevice FakeUsbLookup::AudioDevice(std::uint16_t vendorId, std::uint16_t productId) {
    return UsbAudioDevice{vendorId, productId, UsbIdText({vendorId, productId})};
}

std::vector<UsbAudioDevice> FakeUsbLookup::listUsbDevices() {
    ++listCalls_;
    return devices_;
}

std::optional<AudioDeviceNames> FakeUsbLookup::findAudioDeviceNames(std::string_view idText) {
    // Recorded before the search, so misses also appear in nameQueries().
    nameQueries_.emplace_back(idText);
    const auto found = std::find_if(names_.begin(), names_.end(),
                                    [&](const auto& entry) { return EqualsNoCase(entry.first, idText); });
    if (found == names_.end()) return std::nullopt;
    return found->second;
}

void FakeUsbLookup::setAudioDeviceNames(std::string_view idText, AudioDeviceNames names) {
    const auto found = std::find_if(names_.begin(), names_.end(),
                                    [&](const auto& entry) { return EqualsNoCase(entry.first, idText); });
    if (found != names_.end()) {
        found->second = std::move(names);
    } else {
        // A new entry keeps the caller's spelling, and later case variants update it instead of
        // adding another.
        names_.emplace_back(std::string(idText), std::move(names));
    }
}

}  // namespace kolm::platform::fake
