// Arbitrary bytes as a HID report descriptor: the parser must never read outside them, and what it
// accepts must be consistent with its own limits.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/hid_report_descriptor.h"

namespace {

using kolm::platform::HidReportBits;
using kolm::platform::HidReportLayout;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const HidReportLayout layout = kolm::platform::ParseHidReportDescriptor(std::span<const std::uint8_t>(data, size));
    if (!layout.ok()) {
        Require(layout.reports.empty());
        Require(layout.errorOffset <= size);
        return 0;
    }
    Require(size > 0 && size <= kolm::platform::kMaxHidDescriptorBytes);
    for (const HidReportBits& report : layout.reports) {
        for (const std::uint32_t bits : {report.input, report.output, report.feature}) {
            Require(bits <= kolm::platform::kMaxHidReportBytes * 8);
        }
    }
    const auto lengths = layout.lengths();
    for (const std::size_t length : {lengths.input, lengths.output, lengths.feature}) {
        Require(length <= kolm::platform::kMaxHidReportBytes + 1);
    }
    return 0;
}
