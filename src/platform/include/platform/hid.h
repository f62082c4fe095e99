#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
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

// How a read ended.
enum class HidReadStatus {
    Data,          // `size` bytes of one input report are in the buffer
    Timeout,       // nothing arrived in time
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
    // where it is 0).
    virtual HidReadResult read(std::span<std::uint8_t> buffer, Milliseconds timeout) = 0;
    // Makes a read that is waiting, or the next one, return Cancelled. Callable from any thread.
    virtual void cancelRead() = 0;
    // Writes one output report (byte 0 is the report id). A write that does not finish in time is
    // abandoned and reported as Timeout; a backend whose system call cannot be timed out (hidraw)
    // relies on the kernel finishing or failing the write promptly instead.
    virtual HidWriteStatus write(std::span<const std::uint8_t> report, Milliseconds timeout) = 0;
};

// The HID interfaces of the machine (or of a simulator).
class HidBackend {
public:
    virtual ~HidBackend() = default;
    virtual std::vector<HidDeviceInfo> enumerate() = 0;
    // Nothing when the path is gone or cannot be opened.
    virtual std::unique_ptr<HidDevice> open(const std::string& path) = 0;
};

}  // namespace kolm::platform
