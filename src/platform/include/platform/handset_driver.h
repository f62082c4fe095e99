#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/usb_devices.h"

namespace kolm::platform {

// The handset audio driver's private property interface: echo cancellation, microphone array,
// voice effects and file play/record into a call. A platform without such a driver finds none.
class HandsetDriverAccess {
public:
    virtual ~HandsetDriverAccess() = default;
    // The path of the first driver interface that answers the private property set.
    virtual std::optional<std::string> findInterface() = 0;
    // One property request on the interface; false on any failure.
    virtual bool getProperty(const std::string& path, std::uint32_t id, std::span<std::uint8_t> data) = 0;
    virtual bool setProperty(const std::string& path, std::uint32_t id, std::span<const std::uint8_t> data) = 0;

    // A driver that sits between Skype and the handset's sound devices: it is given the handset's
    // sink and source when the handset is attached and answers the call devices Skype is to use
    // instead (a sink for what the caller says, a source for what the caller hears). Nothing when
    // the driver needs no devices of its own or cannot build them; Skype then uses the handset's.
    virtual std::optional<AudioDeviceNames> attachHandset(const AudioDeviceNames& /*handset*/) { return std::nullopt; }
    // The handset went away: the call devices are taken down.
    virtual void detachHandset() {}
};

}  // namespace kolm::platform
