#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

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
};

}  // namespace kolm::platform
