#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "linux/sim/sim_handset_link.h"
#include "platform/hid.h"

namespace kolm::platform::linux_backend {

// The virtual handset's HID interface: listed as "sim:handset" while the handset program runs and
// says it is plugged in.
class SimHidBackend final : public HidBackend {
public:
    static constexpr const char* kPath = "sim:handset";

    explicit SimHidBackend(SimHandsetLink& link) : link_(link) {}

    std::vector<HidDeviceInfo> enumerate() override;
    HidOpenResult open(const std::string& path) override;

private:
    SimHandsetLink& link_;
};

// An open virtual handset. Its input reports arrive as bus signals on the link's thread and wait
// in a bounded queue for read(); when the queue is full the oldest report is dropped (and
// counted). A read without a time-out sleeps on the queue until a report, an unplug or a cancel.
// A report whose length is not the described input length is dropped on arrival. An
// unplug, or the handset program ending, makes the waiting and every later read and write end as
// Disconnected.
class SimHidDevice final : public HidDevice {
public:
    static constexpr std::size_t kQueueCap = 256;

    SimHidDevice(SimHandsetLink& link, const SimHandsetDescription& description);
    ~SimHidDevice() override;
    SimHidDevice(const SimHidDevice&) = delete;
    SimHidDevice& operator=(const SimHidDevice&) = delete;

    std::size_t inputReportLength() const override { return inputLength_; }
    std::size_t outputReportLength() const override { return outputLength_; }
    std::string productString() override;
    HidReadResult read(std::span<std::uint8_t> buffer, Milliseconds timeout) override;
    void cancelRead() override;
    HidWriteStatus write(std::span<const std::uint8_t> report, Milliseconds timeout) override;

    std::size_t droppedReports() const;
    std::size_t refusedReports() const;

private:
    void onInputReport(std::span<const std::uint8_t> report);
    void onPlugChanged(bool plugged);

    SimHandsetLink& link_;
    const std::size_t inputLength_;
    const std::size_t outputLength_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<std::uint8_t>> queue_;
    bool cancelPending_ = false;
    bool unplugged_ = false;
    std::size_t dropped_ = 0;
    std::size_t refused_ = 0;

    SimHandsetLink::ListenerId listener_ = 0;  // registered last, removed first
};

}  // namespace kolm::platform::linux_backend
