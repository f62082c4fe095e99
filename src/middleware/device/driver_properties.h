#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/handset_driver.h"

namespace kolm::middleware {

// Property ids of the handset audio driver's private property set. Blocks are little-endian
// 32-bit integers.
namespace driver_property {
inline constexpr std::uint32_t kVoiceEffectSwitch = 16;  // (0, on)
inline constexpr std::uint32_t kVoiceEffectItem = 24;    // (item, value)
inline constexpr std::uint32_t kFilePlayRecord = 47;     // 528-byte request block
inline constexpr std::uint32_t kEchoCancellation = 100;  // 10 values, element 2 = on
inline constexpr std::uint32_t kMicArray = 103;          // (on)
}  // namespace driver_property

// The program's handle on the handset audio driver: the interface path is looked for once per
// attach and held until the detach. Every call without a held path fails and asks nothing of the
// driver; a failed request changes nothing.
class HandsetDriver {
public:
    explicit HandsetDriver(platform::HandsetDriverAccess& access) : access_(access) {}

    // Looks for the driver interface and keeps its path; true when one answered.
    bool FindDriverInterface();
    void Release() { path_.reset(); }
    // Whether the interface is held: voicemail and effects through the driver are possible.
    bool DriverAvailable() const { return path_.has_value(); }

    bool DriverPropertyGet(std::uint32_t id, std::span<std::uint8_t> data);
    bool DriverPropertySet(std::uint32_t id, std::span<const std::uint8_t> data);

    // Echo cancellation: the driver's whole block is read, element 2 changed and written back.
    bool SetEchoCancellation(bool on);
    std::optional<bool> GetEchoCancellation();
    bool SetMicArray(bool on);
    std::optional<bool> GetMicArray();
    // Switches the voice effect (type 1 monster, 2 cartoon, 3 men, 4 female). False, with nothing
    // written beyond the support query, when the driver has no voice effects.
    bool SetVoiceEffect(bool on, int type);

private:
    bool setVoiceEffectItem(std::int32_t item, std::int32_t value);
    std::optional<std::int32_t> queryVoiceEffectItem(std::int32_t item);

    platform::HandsetDriverAccess& access_;
    std::optional<std::string> path_;
};

}  // namespace kolm::middleware
