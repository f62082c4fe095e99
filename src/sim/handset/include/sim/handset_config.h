#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/handset_model.h"

namespace kolm::sim {

// One HID report as it travels, report id byte first.
using Report = std::vector<std::uint8_t>;

// Report lengths the handset can be built with, report id byte included.
inline constexpr std::size_t kShortReportLength = 5;
inline constexpr std::size_t kLongReportLength = 6;
inline constexpr std::size_t kMaxOutputReportLength = 64;

// The controller version a handset announces unless told otherwise: an extended controller
// (bit 15) of firmware 5.
inline constexpr std::uint16_t kDefaultMcuVersion = 0x8005;

// The display's 8-bit character set, and the one that switches it to UTF-16 texts.
inline constexpr const char* kDefaultDisplayCodePage = "WINDOWS-1252";
inline constexpr const char* kUnicodeDisplayCodePage = "UTF-16LE";

struct HandsetConfig {
    HandsetModel model = HandsetModel::Mcu129;
    std::uint16_t mcuVersion = kDefaultMcuVersion;
    // 5 (no report ids) or 6 (report id 1 on input and output reports).
    std::size_t inputReportLength = kShortReportLength;
    // 0: the same as the input length.
    std::size_t outputReportLength = 0;
    // Keypads with direct pins: idle pins read 1 and a pressed key pulls its pin to 0.
    bool gpioPullHigh = false;
    // 6-byte reports only: status bits travel in the sixth byte instead of the status byte.
    bool statusBitsInLastByte = false;
    // An iconv name; kUnicodeDisplayCodePage makes the display take UTF-16LE texts.
    std::string displayCodePage = kDefaultDisplayCodePage;

    std::size_t effectiveOutputLength() const {
        return outputReportLength == 0 ? inputReportLength : outputReportLength;
    }
    // Byte 0 of every report in both directions.
    std::uint8_t reportId() const { return inputReportLength == kLongReportLength ? 1 : 0; }
};

// What is wrong with `config` (one sentence), or an empty string when the handset can be built
// from it. The code page is checked separately, when the display opens it.
std::string ConfigProblem(const HandsetConfig& config);

// A HID report descriptor that declares exactly these report lengths: one vendor-defined
// collection with an input and an output report of 8-bit fields, report id 1 for 6-byte reports.
std::vector<std::uint8_t> ReportDescriptorFor(const HandsetConfig& config);

}  // namespace kolm::sim
