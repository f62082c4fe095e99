#include "device/phone_input_decoder.h"

#include "device/device_messages.h"

namespace kolm::middleware {

namespace {

// Byte positions of an input report (byte 0 is the report id).
constexpr std::size_t kStatusByte = 1;
constexpr std::size_t kDataByte = 2;  // pin levels, MCU code or response low byte
constexpr std::size_t kByteA = 3;
constexpr std::size_t kByteB = 4;
constexpr std::size_t kExtraStatusByte = 5;  // only in 6-byte reports
constexpr std::size_t kExtraStatusReportLength = 6;

constexpr std::uint8_t kStatusBitsMask = 0x0F;
constexpr std::uint8_t kStatus2x2Special = 0x04;
constexpr std::uint8_t kRequestCodeMask = 0x3F;

enum class ReportClass { Gpio = 0, Mcu = 1, Ignored = 2, Response = 3 };

ReportClass ClassOf(std::uint8_t status) { return static_cast<ReportClass>(status >> 6); }

constexpr std::uint8_t kMcuKeyIndexMask = 0x3F;
constexpr std::uint8_t kMcuKeyRepeatBit = 0x40;
constexpr std::uint8_t kMaxCount = 255;

// A held key posts its repeat every third scan of its row.
constexpr int kScanRepeatEvery = 3;

bool Bit(std::uint8_t value, int bit) { return ((value >> bit) & 1U) != 0; }

// The first of the low `count` pins that is driven high, or `none`.
int FirstHighPin(std::uint8_t pins, int count, int none) {
    for (int bit = 0; bit < count; ++bit) {
        if (Bit(pins, bit)) return bit;
    }
    return none;
}

}  // namespace

PhoneInputDecoder::PhoneInputDecoder(platform::EventLoop& window) : window_(window) {}

void PhoneInputDecoder::reset(const DeviceConfig& config) {
    scanMode_ = config.scanMode;
    gpioPullHigh_ = config.gpioPullHigh;
    keyCount_.fill(0);
    mcuRepeat_.fill(0);
    // Direct-input pins idle high when pulled up; starting from their idle level keeps the first
    // report from posting every key as pressed.
    const bool directInputs = scanMode_ == ScanMode::Scan2x2 || scanMode_ == ScanMode::Scan1x8;
    keyState_.fill(directInputs && gpioPullHigh_ ? 0xFF : 0);
}

DecodeOutcome PhoneInputDecoder::decode(std::span<const std::uint8_t> report) {
    DecodeOutcome outcome;
    if (report.size() < kMinReportLength) return outcome;

    std::uint8_t status = report[kStatusByte];
    // Byte 5 is further status bits only in a 6-byte report; a longer report's byte 5 is not status.
    if (report.size() == kExtraStatusReportLength) status |= report[kExtraStatusByte];
    if ((status & kStatusBitsMask) != 0) post(wm::kStatusBits, status & kStatusBitsMask);

    switch (ClassOf(status)) {
    case ReportClass::Gpio:
        if (scanning_.load()) decodePins(status, report[kDataByte]);
        break;
    case ReportClass::Response: {
        const int expected = expectedResponse_.load();
        if (expected != kNoRequest && (report[kByteB] & kRequestCodeMask) == expected) {
            outcome.response = static_cast<std::uint16_t>(report[kByteA] << 8 | report[kDataByte]);
        }
        break;
    }
    case ReportClass::Mcu:
        decodeMcuMessage(report[kDataByte], report[kByteA], report[kByteB], outcome);
        break;
    case ReportClass::Ignored:
        break;
    }
    return outcome;
}

void PhoneInputDecoder::post(platform::MessageId id, std::uint64_t wParam, std::int64_t lParam) {
    window_.post(id, wParam, lParam);
}

void PhoneInputDecoder::decodePins(std::uint8_t status, std::uint8_t pins) {
    switch (scanMode_) {
    case ScanMode::Scan4x4:
        // Row outputs on pins 0..3 (none driven reads as row 0), key inputs on pins 4..7.
        decodeScannedRow({FirstHighPin(pins, 4, 0), 4, 4}, pins);
        break;
    case ScanMode::Scan4x5:
        // Three row outputs on pins 0..2; the fourth row is scanned with none of them driven.
        decodeScannedRow({FirstHighPin(pins, 3, 3), 3, 5}, pins);
        break;
    case ScanMode::Scan2x3:
        decodeScannedRow({Bit(pins, 0) ? 0 : 1, 1, 3}, pins);
        break;
    case ScanMode::Scan2x2:
        // The speaker key has no pin: it arrives as status bit 2 and is key 0.
        if ((status & kStatus2x2Special) != 0) {
            post(wm::kKeyDown, 0, 0);
            post(wm::kScan2x2Special);
        }
        decodePinChanges(pins, 4, 1);
        break;
    case ScanMode::Scan1x8:
        decodePinChanges(pins, 8, 0);
        break;
    case ScanMode::McuMode:
    case ScanMode::ScanMatrix:
        // Their keys come from the controller.
        break;
    }
}

void PhoneInputDecoder::decodeScannedRow(const ScanRow& scan, std::uint8_t pins) {
    for (int input = 0; input < scan.columns; ++input) {
        const int key = scan.row * scan.columns + input;
        const auto slot = static_cast<std::size_t>(key);
        std::uint8_t& state = keyState_[slot];
        std::uint8_t& count = keyCount_[slot];
        if (Bit(pins, scan.firstInputBit + input)) {
            if (state == 0) {
                post(wm::kKeyDown, static_cast<std::uint64_t>(key), 0);
            } else if (count % kScanRepeatEvery == 0) {
                post(wm::kKeyDown, static_cast<std::uint64_t>(key), count);
            }
            state = 1;
            if (count < kMaxCount) ++count;
        } else {
            if (state != 0) post(wm::kKeyUp, static_cast<std::uint64_t>(key), count);
            state = 0;
            count = 0;
        }
    }
}

void PhoneInputDecoder::decodePinChanges(std::uint8_t pins, int pinCount, int firstKeyIndex) {
    for (int pin = 0; pin < pinCount; ++pin) {
        const int key = firstKeyIndex + pin;
        std::uint8_t& state = keyState_[static_cast<std::size_t>(key)];
        const bool high = Bit(pins, pin);
        if (high == (state != 0)) continue;
        state = high ? 0xFF : 0;
        // With pull-ups a pressed key pulls its pin low.
        const bool pressed = high != gpioPullHigh_;
        post(pressed ? wm::kKeyDown : wm::kKeyUp, static_cast<std::uint64_t>(key), 0);
    }
}

void PhoneInputDecoder::decodeMcuMessage(std::uint8_t code, std::uint8_t a, std::uint8_t b,
                                         DecodeOutcome& outcome) {
    post(wm::kMcuMessage, code + (std::uint64_t{a} << 8) + (std::uint64_t{b} << 16));
    if (code <= 0x7F) {
        decodeMcuKey(code);
    } else if (code <= 0x9F) {
        post(wm::kMcuInformation, code, a << 8 | b);
        outcome.mcuInformation = true;
    } else if (code <= 0xBF) {
        post(wm::kMcuDigit, code);
    } else if (code <= 0xCF) {
        post(wm::kMcuRequest, code, b << 8 | a);
    }
    // 0xD0..0xFF carry nothing beyond the generic message.
}

void PhoneInputDecoder::decodeMcuKey(std::uint8_t code) {
    const std::size_t index = code & kMcuKeyIndexMask;
    std::uint8_t& repeat = mcuRepeat_[index];
    if ((code & kMcuKeyRepeatBit) == 0) {
        repeat = 0;
    } else if (repeat < kMaxCount) {
        ++repeat;
    }
    post(wm::kMcuKey, index, repeat);
}

}  // namespace kolm::middleware
