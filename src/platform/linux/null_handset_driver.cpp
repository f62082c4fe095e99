/*
 * A handset driver that finds no device: findInterface yields nothing, and every property read or
 * write reports failure without touching the path or data.
 */
#include "null_handset_driver.h"

namespace kolm::platform::linux_backend {

std::optional<std::string> NullHandsetDriver::findInterface() { return std::nullopt; }

bool NullHandsetDriver::getProperty(const std::string& /*path*/, std::uint32_t /*id*/,
                                    std::span<std::uint8_t> /*data*/) {
    return false;
}

bool NullHandsetDriver::setProperty(const std::string& /*path*/, std::uint32_t /*id*/,
                                    std::span<const std::uint8_t> /*data*/) {
    return false;
}

}  // namespace kolm::platform::linux_backend
