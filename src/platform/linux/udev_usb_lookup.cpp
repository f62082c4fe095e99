/*
 * Answers USB and sound-card questions from a udev scan of sysfs plus the sound server.
 * listUsbDevices walks the usb subsystem, makes a UsbDeviceRecord for each usb_device, adds each
 * usb_interface's class to its owner's record, then keeps those with an audio-class interface.
 * findAudioDeviceNames parses the id text, collects the sound cards that sit under a USB device,
 * picks the first with matching ids, and asks the sound server for that card's names. The record
 * helpers take no udev handles, so parsing and matching work on plain strings.
 */
#include "udev_usb_lookup.h"

#include <libudev.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

namespace kolm::platform::linux_backend {
namespace {

// The bInterfaceClass value of the USB audio class.
constexpr unsigned kAudioInterfaceClass = 0x01;

// One deleter for the three udev handle types, each dropping a reference, so UdevPtr releases them
// on every return path.
struct UdevRelease {
    void operator()(udev* context) const { udev_unref(context); }
    void operator()(udev_enumerate* enumeration) const { udev_enumerate_unref(enumeration); }
    void operator()(udev_device* device) const { udev_device_unref(device); }
};
template <typename T>
using UdevPtr = std::unique_ptr<T, UdevRelease>;

// Both must be exactly four hex digits: "1209\n" and "0001" give 0x1209:0x0001, while "12" gives
// nothing.
std::optional<UsbIds> IdsFromAttributes(std::string_view idVendor, std::string_view idProduct) {
    const auto vendor = ParseSysfsHex(idVendor, 4);
    const auto product = ParseSysfsHex(idProduct, 4);
    if (!vendor || !product) return std::nullopt;
    return UsbIds{static_cast<std::uint16_t>(*vendor), static_cast<std::uint16_t>(*product)};
}

std::string Attribute(udev_device* device, const char* name) {
    const char* value = udev_device_get_sysattr_value(device, name);
    return value != nullptr ? std::string(value) : std::string();
}

std::string_view Text(const char* value) { return value != nullptr ? std::string_view(value) : std::string_view(); }

// Every device of one subsystem (whose name matches the shell pattern `sysname`, when given), in
// udev's order (a parent before its children), at most `limit`.
template <typename Visit>
void ForEachDevice(udev* context, const char* subsystem, const char* sysname, std::size_t limit, Visit visit) {
    // Any failure to set up or scan means no visits, the same as an empty subsystem.
    const UdevPtr<udev_enumerate> enumeration(udev_enumerate_new(context));
    if (!enumeration || udev_enumerate_add_match_subsystem(enumeration.get(), subsystem) < 0 ||
        (sysname != nullptr && udev_enumerate_add_match_sysname(enumeration.get(), sysname) < 0) ||
        udev_enumerate_scan_devices(enumeration.get()) < 0) {
        return;
    }
    std::size_t seen = 0;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumeration.get())) {
        // Tested before counting, so exactly limit entries are reached: with limit 2, entries 0
        // and 1 are visited and the third returns.
        if (seen++ == limit) return;
        // An entry whose device cannot be created is skipped but still counts toward limit.
        const UdevPtr<udev_device> device(udev_device_new_from_syspath(context, udev_list_entry_get_name(entry)));
        if (device) visit(device.get());
    }
}

// The USB device a device belongs to; owned by `device`.
udev_device* UsbDeviceOf(udev_device* device) {
    // Null when the device has no USB device above it.
    return udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
}

}  // namespace

std::optional<unsigned> ParseSysfsHex(std::string_view text, std::size_t digits) {
    // One trailing newline is dropped; the length must then be exact, so "01" passes for two
    // digits and "1" does not.
    if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    if (text.size() != digits) return std::nullopt;
    return ParseHexDigits(text);
}

std::optional<int> SoundCardNumber(std::string_view sysname) {
    constexpr std::string_view kPrefix = "card";
    constexpr std::size_t kMaxDigits = 3;
    // substr clamps, so a name shorter than "card" simply fails the compare.
    if (sysname.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
    const std::string_view digits = sysname.substr(kPrefix.size());
    // "card12" gives 12; "card", "card1a" and "card0012" give nothing.
    if (digits.empty() || digits.size() > kMaxDigits ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    int number = 0;
    // Three digits at most, so the value stays within 0..999.
    for (const char c : digits) number = number * 10 + (c - '0');
    return number;
}

std::vector<UsbAudioDevice> AudioDevicesFromRecords(std::span<const UsbDeviceRecord> records) {
    std::vector<UsbAudioDevice> devices;
    for (const UsbDeviceRecord& record : records) {
        const auto ids = IdsFromAttributes(record.idVendor, record.idProduct);
        // An interface counts as audio only when its class reads as two hex digits equal to 01.
        const bool hasAudio =
            std::any_of(record.interfaceClasses.begin(), record.interfaceClasses.end(),
                        [](const std::string& text) { return ParseSysfsHex(text, 2) == kAudioInterfaceClass; });
        if (ids && hasAudio) {
            devices.push_back(UsbAudioDevice{ids->vendorId, ids->productId, UsbIdText(*ids)});
        }
    }
    return devices;
}

std::optional<int> FindSoundCard(std::span<const SoundCardRecord> cards, UsbIds ids) {
    for (const SoundCardRecord& card : cards) {
        const auto number = SoundCardNumber(card.sysname);
        // The first match wins, so of two cards with the same ids the earlier record is used.
        if (number && IdsFromAttributes(card.idVendor, card.idProduct) == ids) return number;
    }
    return std::nullopt;
}

std::vector<UsbAudioDevice> UdevUsbLookup::listUsbDevices() {
    const UdevPtr<udev> context(udev_new());
    if (!context) return {};
    std::vector<UsbDeviceRecord> records;
    // Maps a usb_device's syspath to its index in records; std::less<> lets find take a
    // string_view without building a string.
    std::map<std::string, std::size_t, std::less<>> recordOfPath;
    ForEachDevice(context.get(), "usb", nullptr, kMaxUsbEntries, [&](udev_device* device) {
        const std::string_view type = Text(udev_device_get_devtype(device));
        if (type == "usb_device") {
            recordOfPath.emplace(udev_device_get_syspath(device), records.size());
            records.push_back(UsbDeviceRecord{Attribute(device, "idVendor"), Attribute(device, "idProduct"), {}});
        } else if (type == "usb_interface") {
            udev_device* owner = UsbDeviceOf(device);
            const auto found =
                owner != nullptr ? recordOfPath.find(Text(udev_device_get_syspath(owner))) : recordOfPath.end();
            if (found != recordOfPath.end()) {
                records[found->second].interfaceClasses.push_back(Attribute(device, "bInterfaceClass"));
            }
        }
    });
    return AudioDevicesFromRecords(records);
}

std::optional<AudioDeviceNames> UdevUsbLookup::findAudioDeviceNames(std::string_view idText) {
    const auto ids = ParseUsbIdText(idText);
    if (!ids) return std::nullopt;
    const UdevPtr<udev> context(udev_new());
    if (!context) return std::nullopt;
    std::vector<SoundCardRecord> cards;
    // "card*" narrows the scan; SoundCardNumber still checks the digits.
    ForEachDevice(context.get(), "sound", "card*", kMaxSoundCards, [&](udev_device* device) {
        const std::string_view name = Text(udev_device_get_sysname(device));
        udev_device* owner = UsbDeviceOf(device);
        // Cards with no USB device above them are left out, as their ids cannot be read.
        if (owner != nullptr && SoundCardNumber(name)) {
            cards.push_back(
                SoundCardRecord{std::string(name), Attribute(owner, "idVendor"), Attribute(owner, "idProduct")});
        }
    });
    const auto card = FindSoundCard(cards, *ids);
    if (!card) return std::nullopt;
    // Asked only after a card matched; a query that returns no list gives nothing.
    const auto devices = soundServer_.list();
    if (!devices) return std::nullopt;
    return CardDeviceNames(*devices, *card);
}

}  // namespace kolm::platform::linux_backend
