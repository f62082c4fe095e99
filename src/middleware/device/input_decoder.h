#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "device_config.h"

namespace kolm::middleware {

// What the device layer needs to learn from one decoded input report: whether the handset's
// controller announced itself (it answers the MCU query that way) and whether the answer to a
// pending request arrived.
struct DecodeOutcome {
    bool mcuInformation = false;            // an MCU information message (code 0x80..0x9F)
    std::optional<std::uint16_t> response;  // the response word (byte 3 * 256 + byte 2) of a
                                            // response report carrying the expected request code
};

// Turns the handset's input reports into the program's messages.
//
// decode() runs on the HID reader thread only. The setters are called by the device from other
// threads while the reader runs, so implementations keep what they set in atomics.
class InputDecoder {
public:
    virtual ~InputDecoder() = default;
    // A handset is being opened with this configuration: forget everything from an earlier one.
    // Called before the reader starts, never while decode() runs.
    virtual void reset(const DeviceConfig& config) = 0;
    // Whether the host scans the keypad (no controller answered): GPIO data reports carry keys
    // only then.
    virtual void setScanning(bool scanning) = 0;
    // The request code (0..63) whose response report the device waits for; nothing: none.
    virtual void expectResponse(std::optional<std::uint8_t> requestCode) = 0;
    // One whole input report (5..64 bytes, report id byte included).
    virtual DecodeOutcome decode(std::span<const std::uint8_t> report) = 0;
};

}  // namespace kolm::middleware
