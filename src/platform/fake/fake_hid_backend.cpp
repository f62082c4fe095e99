/*
 * Implements a fake HID backend whose devices are driven from tests across threads. FakeHidBackend
 * lists and opens the plugged FakeHidDevice entries it holds, and open returns a FakeHidHandle
 * that shares ownership of its device and forwards reads, writes and cancels to it. Each device
 * guards its input queue, counters and plug state with one mutex, and wakes readers and test waits
 * through one condition variable. A handle carries the plug generation it was opened in, so it
 * stays invalid after an unplug even once the device is plugged again. Writes pass the report to
 * an optional firmware callback, whose answers are queued as input.
 */
#include "fake/fake_hid_backend.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace kolm::platform::fake {

// An open handle of a FakeHidDevice; keeps the device alive while it is open.
class FakeHidHandle final : public HidDevice {
public:
    // The handle counts itself open and takes the current plug generation; the destructor undoes
    // the count.
    explicit FakeHidHandle(std::shared_ptr<FakeHidDevice> device)
        : device_(std::move(device)), generation_(device_->openHandle()) {}
    ~FakeHidHandle() override { device_->closeHandle(); }
    FakeHidHandle(const FakeHidHandle&) = delete;
    FakeHidHandle& operator=(const FakeHidHandle&) = delete;

    std::size_t inputReportLength() const override { return device_->inputReportLength(); }
    std::size_t outputReportLength() const override { return device_->outputReportLength(); }
    std::string productString() override { return device_->productString(); }
    HidReadResult read(std::span<std::uint8_t> buffer, Milliseconds timeout) override {
        return device_->read(*this, buffer, timeout);
    }
    void cancelRead() override { device_->cancelRead(*this); }
    HidWriteStatus write(std::span<const std::uint8_t> report, Milliseconds) override {
        return device_->write(*this, report);
    }

private:
    friend class FakeHidDevice;
    std::shared_ptr<FakeHidDevice> device_;
    const std::uint64_t generation_;
    bool cancelPending_ = false;  // guarded by the device's mutex
};

FakeHidDevice::FakeHidDevice(HidDeviceInfo info, std::size_t inputReportLength, std::size_t outputReportLength)
    : info_(std::move(info)),
      inputLength_(inputReportLength),
      outputLength_(outputReportLength),
      product_(info_.product) {}

void FakeHidDevice::setFirmware(Firmware firmware) {
    std::lock_guard lock(firmwareMutex_);
    firmware_ = std::move(firmware);
}

void FakeHidDevice::setProductString(std::string product) {
    std::lock_guard lock(mutex_);
    product_ = std::move(product);
}

void FakeHidDevice::setWriteStatus(HidWriteStatus status) {
    std::lock_guard lock(mutex_);
    writeStatus_ = status;
}

void FakeHidDevice::setOpenFailure(std::optional<HidOpenFailure> failure) {
    std::lock_guard lock(mutex_);
    openFailure_ = std::move(failure);
}

std::optional<HidOpenFailure> FakeHidDevice::openFailure() const {
    std::lock_guard lock(mutex_);
    return openFailure_;
}

void FakeHidDevice::injectInput(std::vector<std::uint8_t> report) {
    {
        std::lock_guard lock(mutex_);
        if (!plugged_) return;
        // The queue keeps at most kInputQueueCap reports and drops the oldest. Input to an
        // unplugged device is discarded.
        if (input_.size() == kInputQueueCap) input_.pop_front();
        input_.push_back(std::move(report));
    }
    changed_.notify_all();
}

void FakeHidDevice::unplug() {
    {
        std::lock_guard lock(mutex_);
        // Unplugging drops queued input and wakes every reader, so each one returns Disconnected.
        plugged_ = false;
        input_.clear();
    }
    changed_.notify_all();
}

void FakeHidDevice::plug() {
    std::lock_guard lock(mutex_);
    if (plugged_) return;
    plugged_ = true;
    disconnectSeen_ = false;
    // A new generation invalidates every handle opened before the unplug. Plugging an already
    // plugged device does not add one.
    ++plugGeneration_;
}

bool FakeHidDevice::plugged() const {
    std::lock_guard lock(mutex_);
    return plugged_;
}

std::vector<std::vector<std::uint8_t>> FakeHidDevice::writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

void FakeHidDevice::clearWrites() {
    std::lock_guard lock(mutex_);
    writes_.clear();
}

// Waits, up to the timeout, for at least `count` recorded writes; transfer() notifies after each
// record.
bool FakeHidDevice::waitForWrites(std::size_t count, Milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return writes_.size() >= count; });
}

bool FakeHidDevice::waitUntilReaderIdle(Milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // True once a reader is blocked with nothing queued, so the next injected report meets a
    // waiting read.
    return changed_.wait_for(lock, timeout, [&] { return input_.empty() && readersWaiting_ > 0; });
}

bool FakeHidDevice::waitUntilDisconnectSeen(Milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return disconnectSeen_; });
}

int FakeHidDevice::cancelRequests() const {
    std::lock_guard lock(mutex_);
    return cancelRequests_;
}

int FakeHidDevice::readCalls() const {
    std::lock_guard lock(mutex_);
    return readCalls_;
}

int FakeHidDevice::timedReads() const {
    std::lock_guard lock(mutex_);
    return timedReads_;
}

int FakeHidDevice::mostConcurrentWrites() const {
    std::lock_guard lock(mutex_);
    return mostConcurrentWrites_;
}

int FakeHidDevice::openHandles() const {
    std::lock_guard lock(mutex_);
    return openHandles_;
}

bool FakeHidDevice::handleValid(const FakeHidHandle& handle) const {
    // Callers must hold mutex_. A handle opened in generation 0 stays invalid after an unplug and
    // a plug move the device to generation 1.
    return plugged_ && handle.generation_ == plugGeneration_;
}

HidReadResult FakeHidDevice::read(FakeHidHandle& handle, std::span<std::uint8_t> buffer, Milliseconds timeout) {
    std::unique_lock lock(mutex_);
    ++readCalls_;
    // Counting the waiting reader and notifying lets waitUntilReaderIdle see it.
    ++readersWaiting_;
    changed_.notify_all();
    const auto wakes = [&] { return handle.cancelPending_ || !handleValid(handle) || !input_.empty(); };
    bool woken = true;
    // A negative timeout waits without limit, and only bounded waits count in timedReads_.
    if (timeout.count() < 0) {
        changed_.wait(lock, wakes);
    } else {
        ++timedReads_;
        woken = changed_.wait_for(lock, timeout, wakes);
    }
    --readersWaiting_;
    // A timeout is reported first. After that, disconnection outranks a pending cancel, and a
    // cancel outranks queued data and is used up by this one read.
    if (!woken) return {HidReadStatus::Timeout, 0};
    // A device that is gone says so even to a cancelled read: the reader must learn it.
    if (!handleValid(handle)) {
        disconnectSeen_ = true;
        changed_.notify_all();
        return {HidReadStatus::Disconnected, 0};
    }
    if (handle.cancelPending_) {
        handle.cancelPending_ = false;
        return {HidReadStatus::Cancelled, 0};
    }
    const std::vector<std::uint8_t> report = std::move(input_.front());
    input_.pop_front();
    // Like a hidraw read: a report longer than the buffer is cut to it.
    const std::size_t size = std::min(report.size(), buffer.size());
    std::copy_n(report.begin(), size, buffer.begin());
    return {HidReadStatus::Data, size};
}

void FakeHidDevice::cancelRead(FakeHidHandle& handle) {
    {
        std::lock_guard lock(mutex_);
        handle.cancelPending_ = true;
        ++cancelRequests_;
    }
    changed_.notify_all();
}

HidWriteStatus FakeHidDevice::write(const FakeHidHandle& handle, std::span<const std::uint8_t> report) {
    // The whole call counts as one transfer on the wire; two at once mean the caller failed to
    // serialise its writes. Yielding inside lets an unserialised caller show itself.
    const int inProgress = ++writesInProgress_;
    std::this_thread::yield();
    const HidWriteStatus status = transfer(handle, report);
    {
        std::lock_guard lock(mutex_);
        mostConcurrentWrites_ = std::max(mostConcurrentWrites_, inProgress);
    }
    --writesInProgress_;
    return status;
}

HidWriteStatus FakeHidDevice::transfer(const FakeHidHandle& handle, std::span<const std::uint8_t> report) {
    {
        std::lock_guard lock(mutex_);
        // A refused write is not recorded and gets no firmware answer. A write is refused when the
        // handle is invalid, the length is wrong, or a forced status other than Done is set.
        if (!handleValid(handle)) return HidWriteStatus::Disconnected;
        if (report.size() != outputLength_) return HidWriteStatus::Error;
        if (writeStatus_ != HidWriteStatus::Done) return writeStatus_;
        writes_.emplace_back(report.begin(), report.end());
    }
    changed_.notify_all();
    std::vector<std::vector<std::uint8_t>> answers;
    {
        std::lock_guard lock(firmwareMutex_);
        // The firmware runs under its own mutex with mutex_ released, so it may call members that
        // take mutex_.
        if (firmware_) answers = firmware_(report);
    }
    // The handset's answers are queued before the write returns, as it answers within the transfer.
    for (auto& answer : answers) injectInput(std::move(answer));
    return HidWriteStatus::Done;
}

std::string FakeHidDevice::productString() const {
    std::lock_guard lock(mutex_);
    return product_;
}

std::uint64_t FakeHidDevice::openHandle() {
    std::lock_guard lock(mutex_);
    ++openHandles_;
    return plugGeneration_;
}

void FakeHidDevice::closeHandle() {
    std::lock_guard lock(mutex_);
    --openHandles_;
}

FakeHidDevice& FakeHidBackend::addDevice(HidDeviceInfo info, std::size_t inputReportLength,
                                         std::size_t outputReportLength) {
    std::lock_guard lock(mutex_);
    // Devices are held by shared pointer, so an open handle keeps its device alive.
    devices_.push_back(std::make_shared<FakeHidDevice>(std::move(info), inputReportLength, outputReportLength));
    return *devices_.back();
}

std::vector<HidDeviceInfo> FakeHidBackend::enumerate() {
    std::lock_guard lock(mutex_);
    ++enumerateCalls_;
    std::vector<HidDeviceInfo> listed;
    for (const auto& device : devices_) {
        // Only plugged devices are listed, and each call is counted.
        if (device->plugged()) listed.push_back(device->info());
    }
    return listed;
}

HidOpenResult FakeHidBackend::open(const std::string& path) {
    std::lock_guard lock(mutex_);
    for (const auto& device : devices_) {
        // The first plugged device with this path is opened. If it has an open failure set, that
        // failure is returned instead.
        if (!device->plugged() || device->info().path != path) continue;
        if (auto failure = device->openFailure()) return HidOpenResult::Failed(failure->error, failure->detail);
        return HidOpenResult::Opened(std::make_unique<FakeHidHandle>(device));
    }
    return HidOpenResult::Failed(HidOpenError::NotFound, "open(" + path + "): No such file or directory");
}

int FakeHidBackend::enumerateCalls() const {
    std::lock_guard lock(mutex_);
    return enumerateCalls_;
}

}  // namespace kolm::platform::fake
