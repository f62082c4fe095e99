#pragma once

#include <cstdint>

namespace kolm::middleware {

// The one way output reports reach the handset: bytes 1 to 4 of an output report. Writes from
// several threads are serialised behind it.
class ReportWriter {
public:
    virtual ~ReportWriter() = default;
    // 0 when the report was written in time (or there is nothing to write to), non-zero on time-out.
    virtual int writeReport(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4) = 0;
    // Whether a device is open: without one, outputs are dropped.
    virtual bool isOpen() const = 0;
    // The buzzer flag: while it is on, bit 5 of byte 1 is set in every report.
    virtual bool buzzerOn() const = 0;
};

}  // namespace kolm::middleware
