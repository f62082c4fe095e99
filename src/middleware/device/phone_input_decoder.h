#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>

#include "device/input_decoder.h"
#include "platform/event_loop.h"

namespace kolm::middleware {

// Decodes the handset's input reports into the hidden window's messages (device_messages.h):
// status bits, host-scanned keys, and the messages of the handset's controller.
//
// decode() and reset() belong to the reader thread (reset() runs before that thread starts); the
// two setters may be called from any thread while it runs.
class PhoneInputDecoder final : public InputDecoder {
public:
    explicit PhoneInputDecoder(platform::EventLoop& window);

    void reset(const DeviceConfig& config) override;
    DecodeOutcome decode(std::span<const std::uint8_t> report) override;

    void setScanning(bool scanning) override { scanning_.store(scanning); }
    void expectResponse(std::optional<std::uint8_t> requestCode) override {
        expectedResponse_.store(requestCode ? *requestCode : kNoRequest);
    }

    static constexpr std::size_t kMinReportLength = 5;

private:
    static constexpr int kNoRequest = -1;
    static constexpr std::size_t kScanKeyCount = 20;  // the largest matrix, 4 x 5
    static constexpr std::size_t kMcuKeyCount = 64;

    // Where the keys of one scan report sit in the pin levels: the row being scanned and its
    // inputs (one per column).
    struct ScanRow {
        int row = 0;
        int firstInputBit = 0;
        int columns = 0;
    };

    void post(platform::MessageId id, std::uint64_t wParam = 0, std::int64_t lParam = 0);
    void decodePins(std::uint8_t status, std::uint8_t pins);
    void decodeScannedRow(const ScanRow& row, std::uint8_t pins);
    // Direct-input keypads: every pin is a key; only level changes are reported.
    void decodePinChanges(std::uint8_t pins, int pinCount, int firstKeyIndex);
    void decodeMcuMessage(std::uint8_t code, std::uint8_t a, std::uint8_t b, DecodeOutcome& outcome);
    void decodeMcuKey(std::uint8_t code);

    platform::EventLoop& window_;
    ScanMode scanMode_ = ScanMode::McuMode;
    bool gpioPullHigh_ = false;
    std::atomic<bool> scanning_{false};
    std::atomic<int> expectedResponse_{kNoRequest};
    // Scanned keys: last level (non-zero = pressed, or pin high for direct inputs) and held count.
    std::array<std::uint8_t, kScanKeyCount> keyState_{};
    std::array<std::uint8_t, kScanKeyCount> keyCount_{};
    std::array<std::uint8_t, kMcuKeyCount> mcuRepeat_{};
};

}  // namespace kolm::middleware
