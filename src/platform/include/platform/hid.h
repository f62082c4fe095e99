#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/event_loop.h"

namespace kolm::platform {

// One HID interface as the system lists it.
struct HidDeviceInfo {
    std::string path;  // what open() takes; stable while the device stays plugged
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::string product;  // the interface's product string (string descriptor 1), may be empty
};

// The read time-out of a read that waits until a report arrives, the device goes or fails, or
// cancelRead() is called: the reading thread sleeps meanwhile.
inline constexpr Milliseconds kHidNoTimeout{-1};

// How a read ended.
enum class HidReadStatus {
    Data,          // `size` bytes of one input report are in the buffer
    Timeout,       // nothing arrived in time (never for a read without a time-out)
    Cancelled,     // cancelRead() was called
    Disconnected,  // the device is gone
    Error,
};

struct HidReadResult {
    HidReadStatus status = HidReadStatus::Error;
    std::size_t size = 0;
};

enum class HidWriteStatus { Done, Timeout, Disconnected, Error };

// An open HID interface. read() and write() may run on different threads at the same time; writes
// are not serialised here (the caller does that).
class HidDevice {
public:
    virtual ~HidDevice() = default;

    // Report lengths in bytes, the report id byte included (0 when the device has no such report).
    virtual std::size_t inputReportLength() const = 0;
    virtual std::size_t outputReportLength() const = 0;
    // Reads the product string again from the device.
    virtual std::string productString() = 0;

    // Waits for one input report (the report id is byte 0, also for devices without report ids,
    // where it is 0). A negative time-out (kHidNoTimeout) waits without one: the read blocks in
    // the system until data, a disconnect, an error or cancelRead(), and never polls.
    virtual HidReadResult read(std::span<std::uint8_t> buffer, Milliseconds timeout) = 0;
    // Makes a read that is waiting, or the next one, return Cancelled. Callable from any thread.
    virtual void cancelRead() = 0;
    // Writes one output report (byte 0 is the report id). A write that does not finish in time is
    // abandoned and reported as Timeout; a backend whose system call cannot be timed out (hidraw)
    // relies on the kernel finishing or failing the write promptly instead.
    virtual HidWriteStatus write(std::span<const std::uint8_t> report, Milliseconds timeout) = 0;
};

// Why an interface could not be opened.
enum class HidOpenError {
    NotFound,          // the path is gone, or nothing answers there
    PermissionDenied,  // the user may not open the node
    Busy,              // someone else holds it exclusively
    Unsupported,       // its reports cannot be described (descriptor missing or refused)
    Failed,            // any other failure of the system or the library
};

inline constexpr std::string_view HidOpenErrorText(HidOpenError error) {
    switch (error) {
        case HidOpenError::NotFound: return "not found";
        case HidOpenError::PermissionDenied: return "permission denied";
        case HidOpenError::Busy: return "busy";
        case HidOpenError::Unsupported: return "unsupported";
        case HidOpenError::Failed: return "failed";
    }
    return "failed";
}

struct HidOpenFailure {
    HidOpenError error = HidOpenError::Failed;
    // Which call failed on what and why, e.g. "open(/dev/hidraw3): Permission denied".
    std::string detail;
};

// An opened interface, or why there is none.
struct HidOpenResult {
    std::unique_ptr<HidDevice> device;  // set when the open succeeded
    HidOpenFailure failure;             // meaningful only without a device

    static HidOpenResult Opened(std::unique_ptr<HidDevice> device) { return {std::move(device), {}}; }
    static HidOpenResult Failed(HidOpenError error, std::string detail) {
        return {nullptr, HidOpenFailure{error, std::move(detail)}};
    }
};

// The HID interfaces of the machine (or of a simulator).
class HidBackend {
public:
    virtual ~HidBackend() = default;
    virtual std::vector<HidDeviceInfo> enumerate() = 0;
    // The open interface, or which call failed and why.
    virtual HidOpenResult open(const std::string& path) = 0;
};

}  // namespace kolm::platform
