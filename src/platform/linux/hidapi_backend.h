#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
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

// Reads reports from a descriptor that hands over one report per read() (a hidraw node; a
// sequenced-packet socket or a pipe in tests). A read sleeps in poll() on the descriptor and on an
// eventfd of its own that cancel() signals, so an idle reader wakes only for a report, a
// disconnect (POLLHUP/POLLERR, or ENODEV/EIO from read(): hidraw's "device gone"), a failure or a
// cancel; a pending cancel is kept for the next read.
class PolledReportReader {
public:
    // Takes the descriptor over (it is made non-blocking) and closes it at the end.
    explicit PolledReportReader(int fd);
    ~PolledReportReader();
    PolledReportReader(const PolledReportReader&) = delete;
    PolledReportReader& operator=(const PolledReportReader&) = delete;

    // False when the cancel eventfd could not be made (setupError() says why); every read then
    // ends as Error.
    bool ready() const { return fd_ >= 0 && cancel_ >= 0; }
    int setupError() const { return setupError_; }
    // A negative time-out waits without one.
    HidReadResult read(std::span<std::uint8_t> buffer, Milliseconds timeout);
    // Callable from any thread.
    void cancel();

private:
    const int fd_;
    const int cancel_;
    const int setupError_;  // errno of the failed eventfd(), else 0
};

// HID interfaces through hidapi's hidraw backend.
//
// Each open takes the node twice: our own read-only descriptor for the reader thread, read with
// PolledReportReader (hidapi's reads only know time-outs, and a sliced read loop would wake the
// idle program several times a second), and a hidapi handle for the writers and the product
// string. Report lengths come from the node's report descriptor (sysfs), read with our own parser:
// a node whose descriptor cannot be read or is refused is not opened. A failed open names the
// call and the system's reason; a node the user may not open is PermissionDenied (the udev rule
// is missing).
//
// hidraw writes cannot be abandoned: the kernel ends a write to a USB device by itself (completed,
// failed or timed out by the USB core within seconds), so write() blocks until then and never
// reports Timeout. A failed write whose node has vanished reports Disconnected.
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
    HidOpenResult open(const std::string& path) override;

private:
    bool available_ = false;
};

}  // namespace kolm::platform::linux_backend
