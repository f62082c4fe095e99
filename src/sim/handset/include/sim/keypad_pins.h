#pragma once

#include <bitset>
#include <cstdint>

#include "sim/handset_model.h"

namespace kolm::sim {

inline constexpr int kMaxKeyCount = 64;
// The keys held down, by key index.
using KeySet = std::bitset<kMaxKeyCount>;

// The key indexes a model has: first..last, both included.
struct KeyRange {
    int first = 0;
    int last = 0;
    bool contains(int keyIndex) const { return keyIndex >= first && keyIndex <= last; }
};
KeyRange KeyRangeOf(HandsetModel model);

// The GPIO pins of a keypad without controller, seen from the handset: which pin levels the host
// reads back for the keys held. The wiring is the inverse of the host's key decoding, so that a key
// index pressed here is the key index the host decodes.
class KeypadPins {
public:
    KeypadPins(HandsetModel model, bool pullHigh);

    // Host-scanned keypads: the pins that carry the row pattern (0 for other keypads).
    std::uint8_t rowPins() const { return rowPins_; }

    // Host-scanned keypads: the levels after the host drove `drivenPins`: the row pins as driven,
    // plus the input pin of every held key in the row those pins select.
    std::uint8_t scanAnswer(std::uint8_t drivenPins, const KeySet& held) const;

    // Host-scanned keypads: the row that the driven row pins select; -1 when they select none.
    int selectedRow(std::uint8_t drivenPins) const;
    // Host-scanned keypads: the key index of a row's column.
    int keyAt(int row, int column) const { return row * columns_ + column; }
    int columns() const { return columns_; }

    // Direct-pin keypads: every pin at its idle level except those of held keys.
    std::uint8_t directLevels(const KeySet& held) const;

private:

    KeyReporting reporting_;
    bool pullHigh_;
    int rows_ = 0;
    int columns_ = 0;
    int firstInputPin_ = 0;
    std::uint8_t rowPins_ = 0;
    int firstDirectKey_ = 0;  // direct pins: the key index of pin 0
    int directPinCount_ = 0;
};

}  // namespace kolm::sim
