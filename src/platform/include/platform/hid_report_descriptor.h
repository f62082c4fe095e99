#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kolm::platform {

// The sizes of one report id's input, output and feature reports, in bits, without the report id
// byte. Report id 0 stands for a device that declares no report ids.
struct HidReportBits {
    std::uint8_t reportId = 0;
    std::uint32_t input = 0;
    std::uint32_t output = 0;
    std::uint32_t feature = 0;

    bool operator==(const HidReportBits&) const = default;
};

// Report lengths in bytes as a HID read or write sees them: the report id byte included, also for
// devices without report ids (byte 0 is then 0). 0 when the device has no report of that kind.
struct HidReportLengths {
    std::size_t input = 0;
    std::size_t output = 0;
    std::size_t feature = 0;
};

enum class HidDescriptorStatus {
    Ok,
    Empty,
    TooLong,             // above kMaxHidDescriptorBytes
    TruncatedItem,       // an item's data runs past the end
    ReservedItem,        // a short item of the reserved type
    BadReportId,         // report id 0 or above 255
    BadReportSize,       // report size above kMaxHidReportSizeBits
    BadReportCount,      // report count above kMaxHidReportCount
    ReportTooLong,       // one report above kMaxHidReportBytes
    PushTooDeep,         // more than kMaxHidNesting pushes
    PopWithoutPush,
    CollectionTooDeep,   // more than kMaxHidNesting open collections
    EndWithoutCollection,
    UnclosedCollection,  // the descriptor ends inside a collection
};

inline constexpr std::size_t kMaxHidDescriptorBytes = 4096;
inline constexpr std::size_t kMaxHidNesting = 16;
inline constexpr std::uint32_t kMaxHidReportSizeBits = 256;
inline constexpr std::uint32_t kMaxHidReportCount = 12288;
// What one hidraw read or write can carry at most.
inline constexpr std::size_t kMaxHidReportBytes = 16384;

struct HidReportLayout {
    HidDescriptorStatus status = HidDescriptorStatus::Empty;
    // Where the refused item starts (the descriptor's length for errors found at its end).
    std::size_t errorOffset = 0;
    bool usesReportIds = false;
    // In the order the descriptor first names each report id.
    std::vector<HidReportBits> reports;

    bool ok() const { return status == HidDescriptorStatus::Ok; }
    // The longest report of each kind, as a whole-interface read or write needs it.
    HidReportLengths lengths() const;
};

// Reads a HID report descriptor (short items of the main, global and local types; long items are
// skipped) and adds up the bits each report id declares. Malformed or oversized input is refused
// with a status that says why; no input makes it read outside `descriptor`.
HidReportLayout ParseHidReportDescriptor(std::span<const std::uint8_t> descriptor);

std::string_view DescribeHidDescriptorStatus(HidDescriptorStatus status);

}  // namespace kolm::platform
