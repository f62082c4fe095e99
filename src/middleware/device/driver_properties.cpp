/*
 * Reads and writes the handset audio driver's private properties as blocks of little-endian 32-bit
 * integers, always through the interface path that FindDriverInterface() stored. Int32At and
 * PutInt32 convert one element at a time, and PackInt32s builds a fixed block from a list of
 * values. Echo cancellation is read, changed in one element and written back. The voice effect is
 * first checked with a query item, then written as its switch followed by its items, and the chain
 * stops at the first write that fails.
 */
#include "driver_properties.h"

#include <array>
#include <cstddef>

namespace kolm::middleware {
namespace {

constexpr std::size_t kInt32Size = 4;

template <std::size_t Count>
using Int32Block = std::array<std::uint8_t, Count * kInt32Size>;

// Element `index` occupies bytes 4*index .. 4*index+3, lowest byte first; index 2 reads bytes
// 8..11, so bytes 01 00 00 00 there give 1.
std::int32_t Int32At(std::span<const std::uint8_t> block, std::size_t index) {
    const std::size_t at = index * kInt32Size;
    const std::uint32_t bits = static_cast<std::uint32_t>(block[at]) | static_cast<std::uint32_t>(block[at + 1]) << 8 |
                               static_cast<std::uint32_t>(block[at + 2]) << 16 |
                               static_cast<std::uint32_t>(block[at + 3]) << 24;
    return static_cast<std::int32_t>(bits);
}

void PutInt32(std::span<std::uint8_t> block, std::size_t index, std::int32_t value) {
    // Going through uint32 keeps the bit pattern of negative values, so -1 is stored as FF FF FF
    // FF.
    const auto bits = static_cast<std::uint32_t>(value);
    const std::size_t at = index * kInt32Size;
    for (std::size_t byte = 0; byte < kInt32Size; ++byte) {
        block[at + byte] = static_cast<std::uint8_t>(bits >> (8 * byte));
    }
}

// PackInt32s<2>({4, 1}) gives the eight bytes 04 00 00 00 01 00 00 00.
template <std::size_t Count>
Int32Block<Count> PackInt32s(const std::array<std::int32_t, Count>& values) {
    Int32Block<Count> block{};
    for (std::size_t i = 0; i < Count; ++i) PutInt32(block, i, values[i]);
    return block;
}

constexpr std::size_t kEchoCancellationValues = 10;
constexpr std::size_t kEchoCancellationSwitch = 2;

// Voice-effect items of property 24.
constexpr std::int32_t kItemEnable = 0;
constexpr std::int32_t kItemOne = 1;  // always set to 1
constexpr std::int32_t kItemEnable2 = 2;
constexpr std::int32_t kItemType = 4;
constexpr std::int32_t kItemEnable5 = 5;
// An item number with this bit asks for the item's value instead of setting it.
constexpr std::uint32_t kQueryBit = 0x8000'0000U;
// The value a query answers when the driver has no voice effects.
constexpr std::int32_t kUnsupported = -1;

// The driver's on/off elements hold exactly 1 or 0.
std::int32_t Flag(bool on) { return on ? 1 : 0; }

}  // namespace

bool HandsetDriver::FindDriverInterface() {
    path_ = access_.findInterface();
    return path_.has_value();
}

bool HandsetDriver::DriverPropertyGet(std::uint32_t id, std::span<std::uint8_t> data) {
    return path_ && access_.getProperty(*path_, id, data);
}

bool HandsetDriver::DriverPropertySet(std::uint32_t id, std::span<const std::uint8_t> data) {
    return path_ && access_.setProperty(*path_, id, data);
}

// Reading first keeps the other nine elements as the driver had them. A failed read writes
// nothing.
bool HandsetDriver::SetEchoCancellation(bool on) {
    Int32Block<kEchoCancellationValues> block{};
    if (!DriverPropertyGet(driver_property::kEchoCancellation, block)) {
        return false;
    }
    PutInt32(block, kEchoCancellationSwitch, Flag(on));
    return DriverPropertySet(driver_property::kEchoCancellation, block);
}

std::optional<bool> HandsetDriver::GetEchoCancellation() {
    Int32Block<kEchoCancellationValues> block{};
    if (!DriverPropertyGet(driver_property::kEchoCancellation, block)) {
        return std::nullopt;
    }
    return Int32At(block, kEchoCancellationSwitch) != 0;
}

bool HandsetDriver::SetMicArray(bool on) {
    return DriverPropertySet(driver_property::kMicArray, PackInt32s<1>({Flag(on)}));
}

std::optional<bool> HandsetDriver::GetMicArray() {
    Int32Block<1> block{};
    if (!DriverPropertyGet(driver_property::kMicArray, block)) {
        return std::nullopt;
    }
    return Int32At(block, 0) != 0;
}

bool HandsetDriver::SetVoiceEffect(bool on, int type) {
    // The support check sends a query, so that is the one write made even when support turns out
    // to be missing.
    const auto support = queryVoiceEffectItem(kItemType);
    if (!support || *support == kUnsupported) {
        return false;
    }
    const std::int32_t enable = Flag(on);
    // The && chain makes each write wait for the previous one to succeed. The type item comes last
    // and is 0 when the effect is switched off.
    return DriverPropertySet(driver_property::kVoiceEffectSwitch, PackInt32s<2>({0, enable})) &&
           setVoiceEffectItem(kItemEnable, enable) && setVoiceEffectItem(kItemEnable2, enable) &&
           setVoiceEffectItem(kItemEnable5, enable) && setVoiceEffectItem(kItemOne, 1) &&
           setVoiceEffectItem(kItemType, on ? type : 0);
}

bool HandsetDriver::setVoiceEffectItem(std::int32_t item, std::int32_t value) {
    return DriverPropertySet(driver_property::kVoiceEffectItem, PackInt32s<2>({item, value}));
}

// The driver answers a query in the get that follows the query's set.
std::optional<std::int32_t> HandsetDriver::queryVoiceEffectItem(std::int32_t item) {
    // Item 4 becomes 0x80000004, which is negative once it is an int32.
    const auto query = static_cast<std::int32_t>(static_cast<std::uint32_t>(item) | kQueryBit);
    if (!setVoiceEffectItem(query, 0)) {
        return std::nullopt;
    }
    // The get starts from (query, 0). The driver overwrites element 1 with the item's value, which
    // is then returned.
    auto answer = PackInt32s<2>({query, 0});
    if (!DriverPropertyGet(driver_property::kVoiceEffectItem, answer)) {
        return std::nullopt;
    }
    return Int32At(answer, 1);
}

}  // namespace kolm::middleware
