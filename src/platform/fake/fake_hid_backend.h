#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/hid.h"

namespace kolm::platform::fake {

class FakeHidHandle;

// One scripted HID interface: the hardware behind the handles that FakeHidBackend::open() gives.
// Every member may be called from any thread; the handles' reads and writes run on the device
// layer's threads while a test scripts and inspects the device.
class FakeHidDevice {
public:
    // Answers one output report (byte 0 = report id) with the input reports the handset would
    // send back. Runs on the writing thread, one call at a time.
    using Firmware = std::function<std::vector<std::vector<std::uint8_t>>(std::span<const std::uint8_t> output)>;

    static constexpr std::size_t kInputQueueCap = 256;

    FakeHidDevice(HidDeviceInfo info, std::size_t inputReportLength, std::size_t outputReportLength);
    FakeHidDevice(const FakeHidDevice&) = delete;
    FakeHidDevice& operator=(const FakeHidDevice&) = delete;

    const HidDeviceInfo& info() const { return info_; }
    std::size_t inputReportLength() const { return inputLength_; }
    std::size_t outputReportLength() const { return outputLength_; }

    void setFirmware(Firmware firmware);
    // What productString() reads from now on (the enumerated info keeps its product).
    void setProductString(std::string product);
    // How the following writes end; Done records them, anything else drops them.
    void setWriteStatus(HidWriteStatus status);
    // Makes the following opens fail as the system would refuse them (nothing: they succeed).
    void setOpenFailure(std::optional<HidOpenFailure> failure);
    std::optional<HidOpenFailure> openFailure() const;

    // Queues an input report for the open handles' reads (the oldest is dropped beyond the cap).
    void injectInput(std::vector<std::uint8_t> report);
    // Pulls the device out: it is no longer listed, every handle's reads and writes end as
    // Disconnected, queued input is lost. plug() brings it back for new opens only.
    void unplug();
    void plug();
    bool plugged() const;

    // Every output report written while plugged, in order.
    std::vector<std::vector<std::uint8_t>> writes() const;
    void clearWrites();
    // Bounded waits for tests on other threads' work; false when the time ran out.
    bool waitForWrites(std::size_t count, Milliseconds timeout) const;
    // Until every queued input report was taken and a reader waits for more (so the reports
    // before have been handled).
    bool waitUntilReaderIdle(Milliseconds timeout) const;
    int openHandles() const;
    // Until a read of a handle opened before the unplug has ended as Disconnected.
    bool waitUntilDisconnectSeen(Milliseconds timeout) const;
    // How often a handle's cancelRead() was called.
    int cancelRequests() const;
    // The reads the handles made, and how many of them asked for a time-out: a reader that
    // waits with a time-out wakes up by itself when nothing happens.
    int readCalls() const;
    int timedReads() const;
    // The most writes that were ever in progress at the same time (1 when the caller serialises).
    int mostConcurrentWrites() const;

private:
    friend class FakeHidHandle;

    HidReadResult read(FakeHidHandle& handle, std::span<std::uint8_t> buffer, Milliseconds timeout);
    void cancelRead(FakeHidHandle& handle);
    HidWriteStatus write(const FakeHidHandle& handle, std::span<const std::uint8_t> report);
    HidWriteStatus transfer(const FakeHidHandle& handle, std::span<const std::uint8_t> report);
    std::string productString() const;
    std::uint64_t openHandle();
    void closeHandle();
    bool handleValid(const FakeHidHandle& handle) const;  // callers hold mutex_

    const HidDeviceInfo info_;
    const std::size_t inputLength_;
    const std::size_t outputLength_;

    std::mutex firmwareMutex_;  // one firmware call at a time, outside mutex_
    Firmware firmware_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::string product_;
    HidWriteStatus writeStatus_ = HidWriteStatus::Done;
    bool plugged_ = true;
    std::uint64_t plugGeneration_ = 1;  // a handle opened before an unplug stays disconnected
    std::deque<std::vector<std::uint8_t>> input_;
    int readersWaiting_ = 0;
    int openHandles_ = 0;
    bool disconnectSeen_ = false;
    int cancelRequests_ = 0;
    int readCalls_ = 0;
    int timedReads_ = 0;
    std::optional<HidOpenFailure> openFailure_;
    std::atomic<int> writesInProgress_{0};
    int mostConcurrentWrites_ = 0;
    std::vector<std::vector<std::uint8_t>> writes_;
};

// A HID backend whose devices the test adds and scripts.
class FakeHidBackend final : public HidBackend {
public:
    // Adds a plugged device, listed after those added before.
    FakeHidDevice& addDevice(HidDeviceInfo info, std::size_t inputReportLength, std::size_t outputReportLength);

    std::vector<HidDeviceInfo> enumerate() override;
    HidOpenResult open(const std::string& path) override;

    int enumerateCalls() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<FakeHidDevice>> devices_;
    int enumerateCalls_ = 0;
};

}  // namespace kolm::platform::fake
