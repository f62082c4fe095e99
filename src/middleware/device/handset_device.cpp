/*
 * Drives the one handset through a HID backend. open() finds and opens the interface and starts
 * the reader thread. It then queries for a controller and starts the keypad scan when none
 * answers. Every output report goes through write() under writeMutex_. The reader decodes input
 * and hands the controller and response answers to queryMcu() and requestResponse() through
 * answerMutex_ and answerChanged_. The buzzer is a flag whose bit rides on each report. Beeps come
 * from beep() or from the key-click thread, and close() stops the threads before it releases the
 * interface.
 */
#include "handset_device.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/usb_id_text.h"
#include "report_format.h"

namespace kolm::middleware {

using platform::HidReadStatus;
using platform::HidWriteStatus;
using platform::Milliseconds;

namespace {
// Devices with 6-byte input reports number their reports; report 1 carries the output.
constexpr std::size_t kNumberedInputLength = 6;

// The scan lines each keypad layout drives in turn, and which pins are outputs.
constexpr std::array<std::uint8_t, 4> kScan4x4{1, 2, 4, 8};
// Each cycle value is written as byte 2 of a scan report, and PatternFor pairs it with the mask
// written as byte 3. This layout's fourth step writes 0.
constexpr std::array<std::uint8_t, 4> kScan4x5{1, 2, 4, 0};
constexpr std::array<std::uint8_t, 2> kScan2x3{1, 0};
// Direct-input layouts get a single all-zero report, sent once.
constexpr std::array<std::uint8_t, 1> kDirectInputs{0};
}  // namespace

// The predicate is always false, so only the full duration or a stop request ends the wait. The
// mutex is local because nothing else shares it.
bool RealTimeDeviceWaits::pause(Milliseconds duration, std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock lock(mutex);
    woken.wait_for(lock, stop, duration, [] { return false; });
    return !stop.stop_requested();
}

// Returns what `answered` gives after the last wake-up or the time-out.
bool RealTimeDeviceWaits::awaitAnswer(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                                      Milliseconds timeout, const std::function<bool()>& answered) {
    return changed.wait_for(lock, timeout, answered);
}

HandsetDevice::HandsetDevice(platform::HidBackend& backend, InputDecoder& decoder, DeviceWaits& waits)
    : backend_(backend), decoder_(decoder), waits_(waits) {}

// The buzzer thread writes through the device, so it is stopped before close() releases the
// interface.
HandsetDevice::~HandsetDevice() {
    stopBuzzerThread();
    close();
}

void HandsetDevice::configure(const DeviceConfig& config) {
    config_ = config;
    // A negative pulse is clamped to 0, so a configured -5 makes beep() pause 0 ms.
    buzzerPulseMs_.store(std::max(config.buzzerDuration, 0));
}

// An empty cycle (McuMode, ScanMatrix) means startScan() starts no thread. `once` layouts send one
// report only.
HandsetDevice::ScanPattern HandsetDevice::PatternFor(ScanMode mode) {
    switch (mode) {
        case ScanMode::Scan4x4: return {kScan4x4, 15, false};
        case ScanMode::Scan4x5: return {kScan4x5, 7, false};
        case ScanMode::Scan2x3: return {kScan2x3, 1, false};
        case ScanMode::Scan2x2:
        case ScanMode::Scan1x8: return {kDirectInputs, 0, true};
        case ScanMode::McuMode:
        case ScanMode::ScanMatrix: return {};
    }
    return {};
}

bool HandsetDevice::open(std::uint16_t vendorId, std::uint16_t productId, int kind) {
    close();
    // Cleared so that a successful open leaves no failure behind.
    openFailure_.reset();
    const std::vector<platform::HidDeviceInfo> interfaces = backend_.enumerate();
    const auto match = std::find_if(interfaces.begin(), interfaces.end(), [&](const platform::HidDeviceInfo& info) {
        return info.vendorId == vendorId && info.productId == productId;
    });
    if (match == interfaces.end()) {
        openFailure_ = platform::HidOpenFailure{platform::HidOpenError::NotFound,
                                                "no HID interface " + platform::UsbIdText({vendorId, productId}) +
                                                    " is listed"};
        return false;
    }
    platform::HidOpenResult opened = backend_.open(match->path);
    if (!opened.device) {
        openFailure_ = std::move(opened.failure);
        return false;
    }
    std::unique_ptr<platform::HidDevice> device = std::move(opened.device);

    vendorId_ = vendorId;
    productId_ = productId;
    if (kind != 0) kind_ = kind;
    path_ = match->path;
    std::string product = device->productString();
    // Falls back to the product name from the enumeration when the device returns an empty string.
    if (product.empty()) product = match->product;
    const bool headphoneSet = product.find(kHeadphoneSetProduct) != std::string::npos;
    productKind_ = headphoneSet ? kProductKindHeadphoneSet : kProductKindOther;
    // Taken before the move: the reader uses the device through this reference without
    // writeMutex_, which is acceptable because close() joins it before device_ is reset.
    platform::HidDevice& reading = *device;
    {
        std::lock_guard lock(writeMutex_);
        inputLength_ = device->inputReportLength();
        outputLength_ = device->outputReportLength();
        device_ = std::move(device);
    }
    // open_ must be true before detectMcu(), because queryMcu() returns false on a closed device.
    open_.store(true);
    mcuAnswered_.store(false);
    readerStopped_.store(false);

    // The decoder is reset before the reader starts, so the first report is already decoded with
    // the new config.
    decoder_.reset(config_);
    decoder_.setScanning(false);
    decoder_.expectResponse(std::nullopt);
    // The reader must run before detectMcu(): the controller's answer only arrives through
    // handleInput().
    reader_ = std::jthread([this, &reading](std::stop_token stop) { readLoop(stop, reading); });

    detectMcu();
    if (!mcuAnswered_.load() && kind_ == kHandsetKind) startScan();
    return true;
}

void HandsetDevice::detectMcu() {
    // A controller-mode handset gets one query and counts as answered anyway: a controller that
    // is slow to wake must not be mistaken for a scanned keypad.
    if (config_.scanMode == ScanMode::McuMode) {
        queryMcu();
        mcuAnswered_.store(true);
        return;
    }
    // Up to four queries of at most kAnswerTimeout each, so about 400 ms when nothing answers.
    for (int query = 0; query < kMcuQueriesOutsideMcuMode; ++query) {
        if (queryMcu()) {
            mcuAnswered_.store(true);
            return;
        }
    }
}

void HandsetDevice::startScan() {
    // Set even when the pattern is empty, so McuMode and ScanMatrix still count as host scanning
    // with no scan thread.
    hostScanning_ = true;
    decoder_.setScanning(true);
    const ScanPattern pattern = PatternFor(config_.scanMode);
    if (pattern.cycle.empty()) return;
    // A scanTime of 0 or less becomes a 1 ms period.
    const Milliseconds period{std::max(config_.scanTime, 1)};
    // Once-patterns leave scanLooping_ false, so switchBuzzerOn() writes the buzzer report itself.
    scanLooping_.store(!pattern.once);
    scan_ = std::jthread([this, pattern, period](std::stop_token stop) { scanLoop(stop, pattern, period); });
}

void HandsetDevice::close() {
    if (!open_.load()) return;
    buzzerOn_.store(false);
    // The scan is stopped before the final all-zero write, so no scan report follows it and the
    // buzzer bit ends cleared.
    if (scan_.joinable()) {
        scan_.request_stop();
        scan_.join();
    }
    scanLooping_.store(false);
    write(0, 0, 0, 0);
    if (reader_.joinable()) {
        reader_.request_stop();
        // Needed because the reader's read has no time-out and would otherwise never return to
        // check the stop.
        device_->cancelRead();
        reader_.join();
    }
    decoder_.setScanning(false);
    decoder_.expectResponse(std::nullopt);
    {
        // Wakes anyone still waiting for an answer from this interface.
        std::lock_guard lock(answerMutex_);
        mcuEvent_ = false;
        responseEvent_ = false;
    }
    answerChanged_.notify_all();
    {
        // Resetting under the lock makes a concurrent write() see no device and return Done
        // instead of using a released one.
        std::lock_guard lock(writeMutex_);
        device_.reset();
        inputLength_ = 0;
        outputLength_ = 0;
    }
    path_.clear();
    hostScanning_ = false;
    open_.store(false);
}

HidWriteStatus HandsetDevice::write(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4) {
    std::lock_guard lock(writeMutex_);
    // Without a device or output report, writes succeed silently; writeReport() reports
    // kWriteDone.
    if (!device_ || outputLength_ == 0) return HidWriteStatus::Done;
    std::vector<std::uint8_t> report(outputLength_, 0);
    // With 6-byte input and 5-byte output reports, bytes (a,b,c,d) become {1,a,b,c,d}. With a
    // 3-byte output report only a and b fit.
    report[0] = inputLength_ == kNumberedInputLength ? 1 : 0;
    const std::array<std::uint8_t, 4> bytes{b1, b2, b3, b4};
    for (std::size_t i = 0; i < bytes.size() && i + 1 < report.size(); ++i) report[i + 1] = bytes[i];
    return device_->write(report, kWriteTimeout);
}

int HandsetDevice::writeReport(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4) {
    switch (write(b1, b2, b3, b4)) {
        case HidWriteStatus::Done: return kWriteDone;
        case HidWriteStatus::Timeout: return kWriteTimedOut;
        case HidWriteStatus::Disconnected:
        case HidWriteStatus::Error: return kWriteFailed;
    }
    return kWriteFailed;
}

// The flag is cleared before the open check, so an answer left over from an earlier query never
// counts.
bool HandsetDevice::queryMcu() {
    {
        std::lock_guard lock(answerMutex_);
        mcuEvent_ = false;
    }
    if (kind_ != kHandsetKind || !isOpen()) return false;
    // Keeps the buzzer bit so that a query does not silence a sounding buzzer.
    if (write(kMcuCommand | buzzerBit(), kMcuQueryCode, 0, 0) != HidWriteStatus::Done) return false;
    std::unique_lock lock(answerMutex_);
    return waits_.awaitAnswer(lock, answerChanged_, kAnswerTimeout, [this] { return mcuEvent_; });
}

std::optional<std::uint16_t> HandsetDevice::requestResponse(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                                                            std::uint8_t b4, std::uint8_t requestCode) {
    if (!isOpen()) return std::nullopt;
    {
        std::lock_guard lock(answerMutex_);
        responseEvent_ = false;
    }
    // Set before the write so that a response arriving before the wait starts is still recognised.
    // It is cleared afterwards on every path past the open check.
    decoder_.expectResponse(requestCode);
    std::optional<std::uint16_t> word;
    if (write(b1, b2, b3, b4) == HidWriteStatus::Done) {
        std::unique_lock lock(answerMutex_);
        if (waits_.awaitAnswer(lock, answerChanged_, kAnswerTimeout, [this] { return responseEvent_; })) {
            word = responseWord_;
        }
    }
    decoder_.expectResponse(std::nullopt);
    return word;
}

void HandsetDevice::readLoop(std::stop_token stop, platform::HidDevice& device) {
    // One byte more than the longest accepted report, so that a longer one shows as such.
    std::array<std::uint8_t, kMaxInputReport + 1> buffer{};
    while (!stop.stop_requested()) {
        // No time-out: an idle handset leaves the reader asleep; close() cancels the read.
        const platform::HidReadResult result = device.read(buffer, platform::kHidNoTimeout);
        switch (result.status) {
            case HidReadStatus::Data:
                // A read of 65 bytes fills the extra byte and is dropped, as are reports shorter
                // than 5 bytes.
                if (result.size >= kMinInputReport && result.size <= kMaxInputReport) {
                    handleInput(std::span<const std::uint8_t>(buffer.data(), result.size));
                }
                break;
            case HidReadStatus::Timeout:
            case HidReadStatus::Cancelled: break;
            case HidReadStatus::Disconnected:
            case HidReadStatus::Error:
                // The device monitor reopens the handset when it comes back.
                readerStopped_.store(true);
                return;
        }
    }
}

void HandsetDevice::handleInput(std::span<const std::uint8_t> report) {
    const DecodeOutcome outcome = decoder_.decode(report);
    // Only controller information and responses concern the waiters; everything else reaches the
    // window through the decoder.
    if (!outcome.mcuInformation && !outcome.response) return;
    {
        std::lock_guard lock(answerMutex_);
        if (outcome.mcuInformation) mcuEvent_ = true;
        if (outcome.response) {
            responseWord_ = *outcome.response;
            responseEvent_ = true;
        }
    }
    answerChanged_.notify_all();
}

// Steps wrap around the cycle: 4x4 writes 1, 2, 4, 8, 1, … one per period. Only Disconnected ends
// the loop; a timed-out write is retried with the next step.
void HandsetDevice::scanLoop(std::stop_token stop, ScanPattern pattern, Milliseconds period) {
    std::size_t step = 0;
    while (!stop.stop_requested()) {
        // The buzzer flag is read afresh each step: a buzzer switched on meanwhile sounds with the
        // next scan report.
        if (write(buzzerBit(), pattern.cycle[step], pattern.mask, 0) == HidWriteStatus::Disconnected) break;
        if (pattern.once) break;
        step = (step + 1) % pattern.cycle.size();
        if (!waits_.pause(period, stop)) break;
    }
    // Cleared on every exit so that switchBuzzerOn() writes its own report afterwards.
    scanLooping_.store(false);
}

void HandsetDevice::switchBuzzerOn() {
    buzzerOn_.store(true);
    // A running scan carries the bit in its next report.
    if (!scanLooping_.load()) write(kBuzzerBit, 0, 0, 0);
}

void HandsetDevice::switchBuzzerOff() {
    buzzerOn_.store(false);
    // The all-zero report also clears the GPIO bytes of the last report.
    write(0, 0, 0, 0);
}

void HandsetDevice::beep(Milliseconds duration) { beep(duration, std::stop_token{}); }

void HandsetDevice::beep(Milliseconds duration, std::stop_token stop) {
    // A beep while the buzzer is already on is dropped rather than shortening the one in progress.
    if (buzzerOn_.load()) return;
    switchBuzzerOn();
    waits_.pause(duration.count() < 0 ? Milliseconds{buzzerPulseMs_.load()} : duration, stop);
    switchBuzzerOff();
}

void HandsetDevice::writeOutputs(std::uint8_t value, std::uint8_t mask) {
    write(kGpioWriteCommand | buzzerBit(), value, mask, 0);
}

void HandsetDevice::startBuzzerThread() {
    if (buzzer_.joinable()) return;
    buzzer_ = std::jthread([this](std::stop_token stop) { buzzerLoop(stop); });
}

void HandsetDevice::stopBuzzerThread() {
    if (!buzzer_.joinable()) return;
    buzzer_.request_stop();
    buzzer_.join();
}

void HandsetDevice::signalBuzzer() {
    {
        std::lock_guard lock(buzzerMutex_);
        buzzerSignalled_ = true;
    }
    buzzerSignal_.notify_all();
}

// The wait returns false only when stop is requested. buzzerSignalled_ is cleared after the beep,
// so signals that arrive during it are absorbed into it instead of queuing a second beep.
void HandsetDevice::buzzerLoop(std::stop_token stop) {
    while (true) {
        {
            std::unique_lock lock(buzzerMutex_);
            if (!buzzerSignal_.wait(lock, stop, [this] { return buzzerSignalled_; })) return;
        }
        // The stop token cuts the pulse short; beep() still switches the buzzer off before
        // returning.
        beep(Milliseconds{-1}, stop);
        if (stop.stop_requested()) return;
        std::lock_guard lock(buzzerMutex_);
        buzzerSignalled_ = false;
    }
}

std::optional<int> HandsetDevice::readProductKind() {
    // Locked because the window thread may replace device_ meanwhile.
    std::lock_guard lock(writeMutex_);
    if (!device_) return std::nullopt;
    const bool headphoneSet = device_->productString().find(kHeadphoneSetProduct) != std::string::npos;
    return headphoneSet ? kProductKindHeadphoneSet : kReadProductKindOther;
}

}  // namespace kolm::middleware
