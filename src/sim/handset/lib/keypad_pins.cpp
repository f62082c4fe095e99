/*
 * Models the pin side of the keypads that have no controller. The constructor fixes each model's
 * geometry. Host-scanned keypads answer a write of row pins with the column pins of the held keys
 * in the selected row, and direct-pin keypads show one pin per key.
 */
#include "sim/keypad_pins.h"

#include <bit>

namespace kolm::sim {

KeyRange KeyRangeOf(HandsetModel model) {
    switch (model) {
        case HandsetModel::Scan4x4:
            return {0, 15};
        case HandsetModel::Scan4x5:
            return {0, 19};
        case HandsetModel::Scan2x3:
            return {0, 5};
        case HandsetModel::Scan2x2:
            // The 2x2 keypad numbers its keys 1..4, matching firstDirectKey_ 1 below.
            return {1, 4};
        case HandsetModel::Scan1x8:
            return {0, 7};
        default:
            return {0, kMaxKeyCount - 1};
    }
}

KeypadPins::KeypadPins(HandsetModel model, bool pullHigh)
    : reporting_(KeyReportingOf(model)), pullHigh_(pullHigh) {
    switch (model) {
        case HandsetModel::Scan4x4:
            // Row pins 0..3 and column inputs on pins 4..7.
            rows_ = 4, columns_ = 4, firstInputPin_ = 4, rowPins_ = 0x0F;
            break;
        case HandsetModel::Scan4x5:
            // Four rows on three row pins, so the fourth row is the one selected with no row pin
            // driven; columns sit on pins 3..7.
            rows_ = 4, columns_ = 5, firstInputPin_ = 3, rowPins_ = 0x07;
            break;
        case HandsetModel::Scan2x3:
            rows_ = 2, columns_ = 3, firstInputPin_ = 1, rowPins_ = 0x01;
            break;
        case HandsetModel::Scan2x2:
            firstDirectKey_ = 1, directPinCount_ = 4;
            break;
        case HandsetModel::Scan1x8:
            firstDirectKey_ = 0, directPinCount_ = 8;
            break;
        default:
            break;
    }
}

int KeypadPins::selectedRow(std::uint8_t drivenPins) const {
    if (reporting_ != KeyReporting::HostScanned) return -1;
    const auto driven = static_cast<std::uint8_t>(drivenPins & rowPins_);
    // The lowest driven row pin wins: driving 0x06 selects row 1.
    if (driven != 0) return std::countr_zero(driven);
    // A keypad with one row more than row pins selects its last row by driving none of them.
    const int rowPinCount = std::popcount(rowPins_);
    return rows_ > rowPinCount ? rows_ - 1 : -1;
}

std::uint8_t KeypadPins::scanAnswer(std::uint8_t drivenPins, const KeySet& held) const {
    if (reporting_ != KeyReporting::HostScanned) return 0;
    auto levels = static_cast<std::uint8_t>(drivenPins & rowPins_);
    const int row = selectedRow(drivenPins);
    // Driven row pins always echo back, with no column bits when no row is selected.
    if (row < 0) return levels;
    for (int column = 0; column < columns_; ++column) {
        if (held.test(static_cast<std::size_t>(keyAt(row, column)))) {
            // Example: Scan4x4 driven with 0x02 selects row 1, and a held key in column 2 adds 1
            // << 6, so the answer is 0x42.
            levels = static_cast<std::uint8_t>(levels | (1u << (firstInputPin_ + column)));
        }
    }
    return levels;
}

std::uint8_t KeypadPins::directLevels(const KeySet& held) const {
    if (reporting_ != KeyReporting::DirectPins) return 0;
    // Held keys flip their pin from the idle level: pulled high, holding key 2 on Scan2x2 (pin 1)
    // gives 0xFD, and pins past directPinCount_ stay at the idle level.
    std::uint8_t levels = pullHigh_ ? 0xFF : 0x00;
    for (int pin = 0; pin < directPinCount_; ++pin) {
        if (held.test(static_cast<std::size_t>(firstDirectKey_ + pin))) {
            levels = static_cast<std::uint8_t>(levels ^ (1u << pin));
        }
    }
    return levels;
}

}  // namespace kolm::sim
