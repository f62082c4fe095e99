#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hid.h"
#include "platform/hid_report_descriptor.h"

namespace kolm::platform::linux_backend {

// What a hidraw node's report descriptor says about its reports.
struct HidrawReportShape {
    HidReportLengths lengths;
    // Without report ids the kernel hands reports over without an id byte; the device layer still
    // sees byte 0 = 0 in front, as on other platforms.
    bool usesReportIds = false;
};

// The sysfs file holding the report descriptor of a hidraw node ("/dev/hidraw3" →
// "<sysfs>/class/hidraw/hidraw3/device/report_descriptor"); nothing for any other path.
std::optional<std::filesystem::path> HidrawDescriptorFile(std::string_view devicePath,
                                                          const std::filesystem::path& sysfs = "/sys");

// Reads and parses the descriptor of a hidraw node; nothing when it is missing or refused.
std::optional<HidrawReportShape> ReadHidrawReportShape(std::string_view devicePath,
                                                       const std::filesystem::path& sysfs = "/sys");

// UTF-8 of a wide string as hidapi returns it, at most `maxCharacters` characters; invalid code
// points become U+FFFD.
std::string WideToUtf8(const wchar_t* text, std::size_t maxCharacters);

// HID interfaces through hidapi's hidraw backend.
//
// Each open takes the node twice, one handle for reading and one for writing, so that the reader
// thread and the writers never share hidapi's per-handle state. Report lengths come from the
// node's report descriptor (sysfs), read with our own parser: a node whose descriptor cannot be
// read or is refused is not opened.
//
// Reads wait in short slices so that cancelRead() takes effect within one slice. hidraw writes
// cannot be abandoned: the kernel ends a write to a USB device by itself (completed, failed or
// timed out by the USB core within seconds), so write() blocks until then and never reports
// Timeout. A failed read or write whose node has vanished reports Disconnected.
//
// One per program: hidapi keeps library-wide state that the constructor starts and the destructor
// ends.
class HidapiBackend final : public HidBackend {
public:
    static constexpr std::size_t kMaxProductCharacters = 256;

    HidapiBackend();
    ~HidapiBackend() override;
    HidapiBackend(const HidapiBackend&) = delete;
    HidapiBackend& operator=(const HidapiBackend&) = delete;

    // False when hidapi could not start; then nothing is listed.
    bool available() const { return available_; }

    std::vector<HidDeviceInfo> enumerate() override;
    std::unique_ptr<HidDevice> open(const std::string& path) override;

private:
    bool available_ = false;
};

}  // namespace kolm::platform::linux_backend
