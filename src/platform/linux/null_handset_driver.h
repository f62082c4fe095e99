#pragma once

#include "platform/handset_driver.h"

namespace kolm::platform::linux_backend {

// The handset driver on Linux, for now: the handset is served by the kernel's generic USB audio
// driver, which has no private property set, so echo cancellation, the microphone array, voice
// effects and driver-side file play and record are absent (DriverAvailable stays false). A
// user-space driver over the sound server's audio graph is to take this place later.
class NullHandsetDriver final : public HandsetDriverAccess {
public:
    // Nothing; every request fails.
    std::optional<std::string> findInterface() override;
    bool getProperty(const std::string& path, std::uint32_t id, std::span<std::uint8_t> data) override;
    bool setProperty(const std::string& path, std::uint32_t id, std::span<const std::uint8_t> data) override;
};

}  // namespace kolm::platform::linux_backend
