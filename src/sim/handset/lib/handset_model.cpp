/*
 * Maps handset models to and from their script names and tells, for each model, how its keys are
 * reported and which MCU type it has, if any.
 */
#include "sim/handset_model.h"

#include <array>
#include <utility>

namespace kolm::sim {

namespace {
constexpr std::array<std::pair<HandsetModel, std::string_view>, 9> kModelNames{{
    {HandsetModel::Mcu128, "mcu128"},
    {HandsetModel::Mcu129, "mcu129"},
    {HandsetModel::Mcu130, "mcu130"},
    {HandsetModel::Scan4x4, "scan4x4"},
    {HandsetModel::Scan4x5, "scan4x5"},
    {HandsetModel::Scan2x3, "scan2x3"},
    {HandsetModel::Scan2x2, "scan2x2"},
    {HandsetModel::Scan1x8, "scan1x8"},
    {HandsetModel::ScanMatrix, "matrix"},
}};
}  // namespace

// Names must match exactly, case included; any other name gives nothing.
std::optional<HandsetModel> ParseHandsetModel(std::string_view name) {
    for (const auto& [model, modelName] : kModelNames) {
        if (modelName == name) return model;
    }
    return std::nullopt;
}

std::string_view HandsetModelName(HandsetModel model) {
    for (const auto& [known, name] : kModelNames) {
        if (known == model) return name;
    }
    return "unknown";
}

// Models not listed as host-scanned or direct-pin, ScanMatrix among them, fall through to key
// codes, as do values outside the enum.
KeyReporting KeyReportingOf(HandsetModel model) {
    switch (model) {
        case HandsetModel::Scan4x4:
        case HandsetModel::Scan4x5:
        case HandsetModel::Scan2x3:
            return KeyReporting::HostScanned;
        case HandsetModel::Scan2x2:
        case HandsetModel::Scan1x8:
            return KeyReporting::DirectPins;
        case HandsetModel::Mcu128:
        case HandsetModel::Mcu129:
        case HandsetModel::Mcu130:
        case HandsetModel::ScanMatrix:
            break;
    }
    return KeyReporting::McuCodes;
}

// ScanMatrix reports key codes yet has MCU type 0, so it counts as a handset without an MCU.
bool HasMcu(HandsetModel model) { return McuType(model) != 0; }

std::uint8_t McuType(HandsetModel model) {
    switch (model) {
        case HandsetModel::Mcu128:
            return 128;
        case HandsetModel::Mcu129:
            return 129;
        case HandsetModel::Mcu130:
            return 130;
        default:
            return 0;
    }
}

}  // namespace kolm::sim
