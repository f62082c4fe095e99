#include "sim/handset_config.h"

namespace kolm::sim {

std::string ConfigProblem(const HandsetConfig& config) {
    if (config.inputReportLength != kShortReportLength && config.inputReportLength != kLongReportLength) {
        return "the input report length must be 5 or 6 bytes";
    }
    const std::size_t output = config.effectiveOutputLength();
    if (output < kShortReportLength || output > kMaxOutputReportLength) {
        return "the output report length must be between 5 and 64 bytes";
    }
    if (config.statusBitsInLastByte && config.inputReportLength != kLongReportLength) {
        return "status bits can travel in a sixth byte only in 6-byte reports";
    }
    if (config.displayCodePage.empty()) return "the display code page is empty";
    return {};
}

std::vector<std::uint8_t> ReportDescriptorFor(const HandsetConfig& config) {
    // Report counts exclude the report id byte, which the descriptor declares separately.
    const auto inputBytes = static_cast<std::uint8_t>(config.inputReportLength - 1);
    const auto outputBytes = static_cast<std::uint8_t>(config.effectiveOutputLength() - 1);
    std::vector<std::uint8_t> descriptor{
        0x06, 0x00, 0xFF,  // Usage Page (vendor defined 0xFF00)
        0x09, 0x01,        // Usage (1)
        0xA1, 0x01,        // Collection (Application)
    };
    if (config.reportId() != 0) descriptor.insert(descriptor.end(), {0x85, config.reportId()});  // Report ID
    descriptor.insert(descriptor.end(), {
        0x15, 0x00,        // Logical Minimum (0)
        0x26, 0xFF, 0x00,  // Logical Maximum (255)
        0x75, 0x08,        // Report Size (8)
        0x95, inputBytes,  // Report Count
        0x09, 0x02,        // Usage (2)
        0x81, 0x02,        // Input (Data, Variable, Absolute)
        0x95, outputBytes, // Report Count
        0x09, 0x03,        // Usage (3)
        0x91, 0x02,        // Output (Data, Variable, Absolute)
        0xC0,              // End Collection
    });
    return descriptor;
}

}  // namespace kolm::sim
