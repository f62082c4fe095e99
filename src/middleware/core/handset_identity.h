#pragma once

#include <cstdint>

namespace kolm::middleware {

// The handset this build drives. The identity is fixed in the program: the device keys of the
// settings file are read but never change it.
struct HandsetIdentity {
    std::uint16_t vendorId;
    std::uint16_t productId;
};

inline constexpr HandsetIdentity kHandsetIdentity{0x1209, 0x4B4D};
// The same handset under its second product id (a later hardware revision).
inline constexpr std::uint16_t kSecondProductId = 0x4B4E;

}  // namespace kolm::middleware
