/*
 * Presents the virtual handset on SimHandsetLink as one HID device at kPath, enumerated and opened
 * from the link's current description. Each SimHidDevice registers link callbacks in its
 * constructor and removes them in its destructor. Input reports arrive through onInputReport, are
 * length-checked and queued under mutex_, and read() waits on changed_ for them. An unplug sets
 * unplugged_, empties the queue and wakes readers, so later reads and writes return Disconnected.
 */
#include "linux/sim/sim_hid_backend.h"

#include <algorithm>

namespace kolm::platform::linux_backend {

std::vector<HidDeviceInfo> SimHidBackend::enumerate() {
    const auto description = link_.describe();
    // No answer and an unplugged handset both give an empty list rather than an error.
    if (!description || !description->plugged) return {};
    return {HidDeviceInfo{kPath, description->vendorId, description->productId, description->product}};
}

HidOpenResult SimHidBackend::open(const std::string& path) {
    if (path != kPath) return HidOpenResult::Failed(HidOpenError::NotFound, "no virtual handset at " + path);
    // Described again instead of reusing enumerate()'s answer, since the handset may have gone in
    // between; this description also fixes the device's report lengths.
    const auto description = link_.describe();
    if (!description) {
        return HidOpenResult::Failed(HidOpenError::NotFound,
                                     "Describe of the virtual handset (handset-sim) on the session bus: no valid answer");
    }
    if (!description->plugged) return HidOpenResult::Failed(HidOpenError::NotFound, "the virtual handset is unplugged");
    return HidOpenResult::Opened(std::make_unique<SimHidDevice>(link_, *description));
}

SimHidDevice::SimHidDevice(SimHandsetLink& link, const SimHandsetDescription& description)
    : link_(link), inputLength_(description.inputReportLength), outputLength_(description.outputReportLength) {
    listener_ = link_.addListener(SimHandsetLink::Listener{
        [this](std::span<const std::uint8_t> report) { onInputReport(report); },
        [this](bool plugged) { onPlugChanged(plugged); },
    });
}

SimHidDevice::~SimHidDevice() { link_.removeListener(listener_); }

std::string SimHidDevice::productString() {
    const auto description = link_.describe();
    return description ? description->product : std::string();
}

HidReadResult SimHidDevice::read(std::span<std::uint8_t> buffer, Milliseconds timeout) {
    std::unique_lock lock(mutex_);
    const auto wakes = [this] { return cancelPending_ || unplugged_ || !queue_.empty(); };
    bool woken = true;
    // A negative timeout waits without limit; zero checks the predicate once and returns.
    if (timeout.count() < 0) {
        changed_.wait(lock, wakes);
    } else {
        woken = changed_.wait_for(lock, timeout, wakes);
    }
    // Unplug is checked before cancel, and cancel before data, so a pending cancel leaves queued
    // reports for the next read.
    if (!woken) return {HidReadStatus::Timeout, 0};
    if (unplugged_) return {HidReadStatus::Disconnected, 0};
    if (cancelPending_) {
        // A cancel is used up by the read it ends; one made while no read waits ends the next read
        // at once.
        cancelPending_ = false;
        return {HidReadStatus::Cancelled, 0};
    }
    const std::vector<std::uint8_t> report = std::move(queue_.front());
    queue_.pop_front();
    // A short buffer gets only the first bytes: a 64-byte report into a 32-byte buffer returns
    // Data with size 32 and the rest is lost.
    const std::size_t size = std::min(report.size(), buffer.size());
    std::copy_n(report.begin(), size, buffer.begin());
    return {HidReadStatus::Data, size};
}

void SimHidDevice::cancelRead() {
    {
        std::lock_guard lock(mutex_);
        cancelPending_ = true;
    }
    changed_.notify_all();
}

HidWriteStatus SimHidDevice::write(std::span<const std::uint8_t> report, Milliseconds timeout) {
    {
        std::lock_guard lock(mutex_);
        // The lock is dropped before the link call, which can wait up to timeout, so incoming
        // reports are not held back meanwhile.
        if (unplugged_) return HidWriteStatus::Disconnected;
    }
    if (report.size() != outputLength_) return HidWriteStatus::Error;
    return link_.write(report, timeout);
}

std::size_t SimHidDevice::droppedReports() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

std::size_t SimHidDevice::refusedReports() const {
    std::lock_guard lock(mutex_);
    return refused_;
}

void SimHidDevice::onInputReport(std::span<const std::uint8_t> report) {
    {
        std::lock_guard lock(mutex_);
        if (unplugged_) return;
        if (report.size() != inputLength_) {
            ++refused_;
            return;
        }
        // At kQueueCap the oldest goes: the 257th unread report pushes out the first and raises
        // dropped_ to 1.
        if (queue_.size() == kQueueCap) {
            queue_.pop_front();
            ++dropped_;
        }
        queue_.emplace_back(report.begin(), report.end());
    }
    changed_.notify_all();
}

void SimHidDevice::onPlugChanged(bool plugged) {
    // Plugging in again brings a new device, found by the next enumeration; this one stays gone.
    if (plugged) return;
    {
        std::lock_guard lock(mutex_);
        unplugged_ = true;
        queue_.clear();
    }
    changed_.notify_all();
}

}  // namespace kolm::platform::linux_backend
