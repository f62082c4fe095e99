#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kolm::sim {

// The handsets the simulator can stand in for: three controller (MCU) handsets with a display, and
// the plain keypads, named after how the host reads their keys.
enum class HandsetModel {
    Mcu128,
    Mcu129,
    Mcu130,
    Scan4x4,
    Scan4x5,
    Scan2x3,
    Scan2x2,
    Scan1x8,
    ScanMatrix,
};

// How a model's keys reach the host.
enum class KeyReporting {
    McuCodes,     // the handset sends key codes itself (controller handsets and the matrix keypad)
    HostScanned,  // the host drives a row pattern and reads back which inputs of that row are closed
    DirectPins,   // one pin per key; the handset reports the pins whenever one changes
};

// "mcu128", "mcu129", "mcu130", "scan4x4", "scan4x5", "scan2x3", "scan2x2", "scan1x8", "matrix".
std::optional<HandsetModel> ParseHandsetModel(std::string_view name);
std::string_view HandsetModelName(HandsetModel model);

KeyReporting KeyReportingOf(HandsetModel model);

// Only the controller handsets answer the host's controller query and have a display.
bool HasMcu(HandsetModel model);
// The controller type the handset announces (128, 129 or 130); 0 for keypads.
std::uint8_t McuType(HandsetModel model);

}  // namespace kolm::sim
