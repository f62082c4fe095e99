#pragma once

// Test doubles around HandsetDevice: a decoder that records what the reader hands it, waits that
// the test paces, and the firmware answers of a handset with a controller.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "device/handset_device.h"
#include "device/input_decoder.h"
#include "fake/fake_hid_backend.h"

namespace kolm::middleware::handset_test {

using Report = std::vector<std::uint8_t>;

// Bounds every wait for another thread's work; never reached unless the code under test is broken.
inline constexpr platform::Milliseconds kThreadBound{5000};

// Recognises the two answers the device layer waits for, like the handset protocol does, and
// records every report it is given.
class RecordingDecoder final : public InputDecoder {
public:
    void reset(const DeviceConfig& config) override {
        std::lock_guard lock(mutex_);
        resetModes_.push_back(config.scanMode);
    }
    void setScanning(bool scanning) override {
        std::lock_guard lock(mutex_);
        scanning_ = scanning;
    }
    void expectResponse(std::optional<std::uint8_t> requestCode) override {
        std::lock_guard lock(mutex_);
        expected_ = requestCode;
    }
    DecodeOutcome decode(std::span<const std::uint8_t> report) override {
        std::lock_guard lock(mutex_);
        reports_.emplace_back(report.begin(), report.end());
        DecodeOutcome outcome;
        const int messageClass = report[1] >> 6;
        if (messageClass == 1 && report[2] >= 0x80 && report[2] <= 0x9F) outcome.mcuInformation = true;
        if (messageClass == 3 && expected_ && (report[4] & 0x3F) == *expected_) {
            outcome.response = static_cast<std::uint16_t>(report[3] * 256 + report[2]);
        }
        return outcome;
    }

    std::vector<Report> reports() const {
        std::lock_guard lock(mutex_);
        return reports_;
    }
    bool scanning() const {
        std::lock_guard lock(mutex_);
        return scanning_;
    }
    std::optional<std::uint8_t> expected() const {
        std::lock_guard lock(mutex_);
        return expected_;
    }
    std::vector<ScanMode> resetModes() const {
        std::lock_guard lock(mutex_);
        return resetModes_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Report> reports_;
    std::vector<ScanMode> resetModes_;
    bool scanning_ = false;
    std::optional<std::uint8_t> expected_;
};

// Waits without real time. A pause returns at once while the test allows it and otherwise blocks
// until allowed or stopped; an answer counts as missing once the device's reader has handled
// everything queued for it.
class SteppedDeviceWaits final : public DeviceWaits {
public:
    void watch(const platform::fake::FakeHidDevice& device) { device_ = &device; }

    void allowPauses(int count) {
        {
            std::lock_guard lock(mutex_);
            allowed_ += count;
        }
        changed_.notify_all();
    }
    void allowAllPauses() {
        {
            std::lock_guard lock(mutex_);
            unlimited_ = true;
        }
        changed_.notify_all();
    }
    std::vector<platform::Milliseconds> pauses() const {
        std::lock_guard lock(mutex_);
        return pauses_;
    }

    bool pause(platform::Milliseconds duration, std::stop_token stop) override {
        std::unique_lock lock(mutex_);
        pauses_.push_back(duration);
        changed_.wait(lock, stop, [this] { return unlimited_ || allowed_ > 0; });
        if (stop.stop_requested()) return false;
        if (!unlimited_) --allowed_;
        return true;
    }

    bool awaitAnswer(std::unique_lock<std::mutex>& lock, std::condition_variable&, platform::Milliseconds,
                     const std::function<bool()>& answered) override {
        if (answered() || device_ == nullptr) return answered();
        lock.unlock();
        device_->waitUntilReaderIdle(kThreadBound);
        lock.lock();
        return answered();
    }

private:
    const platform::fake::FakeHidDevice* device_ = nullptr;
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    int allowed_ = 0;
    bool unlimited_ = false;
    std::vector<platform::Milliseconds> pauses_;
};

inline bool IsMcuQuery(std::span<const std::uint8_t> output) {
    return output.size() >= 3 && (output[1] & ~0x20) == 0x40 && output[2] == 0x9F;
}

// A handset controller that answers the MCU query with its type (0x81) and version 1.2.
inline platform::fake::FakeHidDevice::Firmware McuFirmware(std::size_t inputLength) {
    return [inputLength](std::span<const std::uint8_t> output) {
        std::vector<Report> answers;
        if (IsMcuQuery(output)) {
            Report information(inputLength, 0);
            information[1] = 0x40;
            information[2] = 0x81;
            information[3] = 0x01;
            information[4] = 0x02;
            answers.push_back(information);
        }
        return answers;
    };
}

}  // namespace kolm::middleware::handset_test
