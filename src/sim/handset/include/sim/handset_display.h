#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "sim/text_codec.h"

namespace kolm::sim {

// The item numbers of the controller's display that hold text: call partner (4, 5), end code
// (6, 7), phonebook and history names and times (10, 11, 17-22, 56, 71), start-up lines (23, 24),
// handles (28, 43), computer name (44), message body (63), clock (65) and balance (66).
bool IsTextItem(int item);

// The item that carries single controller bytes (item code 0x90).
inline constexpr int kMcuByteItem = 0x10;

struct ItemValue {
    std::uint8_t item = 0;
    std::uint8_t value = 0;
    bool operator==(const ItemValue&) const = default;
};

struct DisplayText {
    std::vector<std::uint8_t> bytes;  // as the host sent them, in the display's code page
    std::string utf8;
};

// The controller's display: item values and texts, assembled from the host's MCU commands.
//
// A command (item, a, b) is either an item value (b is always 0) or part of a text transfer:
// pairs of bytes, a terminator and a checksum, all on the text's item. The firmware cannot tell
// them apart from the bytes alone (a one-byte text looks like two values; a UTF-16 text of Latin
// letters is all "a, 0" pairs), so it keeps, per item, whether a transfer is in progress:
//  - on an item without a transfer, (0, 0) is the value 0 (no text starts with a NUL byte);
//    (a, b) with b != 0 starts a text (values never carry a second byte); (a, 0) starts a text on
//    the text items listed above and is a value on all other items;
//  - during a transfer, 8-bit texts end at the first report with b = 0 (a is the odd last byte, or
//    0), UTF-16 texts at (0, 0); every other report is one more pair;
//  - the report after the terminator is the checksum (sum of the text bytes modulo 256, 0): a
//    match makes the text the item's content, a mismatch discards it and counts it as rejected.
// One-byte texts on items that are not text items are therefore taken as values; the host's texts
// go to text items. A text longer than kMaxTextBytes is followed to its checksum and rejected.
class HandsetDisplay {
public:
    static constexpr int kItemCount = 128;
    static constexpr std::size_t kHistoryLimit = 4096;
    static constexpr std::size_t kMaxTextBytes = 256;

    explicit HandsetDisplay(TextCodec codec);

    // One MCU command: byte 2 (item code, bit 7 set), bytes 3 and 4. Returns what the display made
    // of it, for the transcript.
    std::string onCommand(std::uint8_t itemCode, std::uint8_t a, std::uint8_t b);

    bool transferInProgress(int item) const;
    // The item's last value, nothing if it never got one.
    std::optional<std::uint8_t> value(int item) const;
    // The item's last complete text, nothing if it never got one.
    const std::optional<DisplayText>& text(int item) const;
    // Every value command in order, the oldest dropped beyond kHistoryLimit.
    const std::deque<ItemValue>& history() const { return history_; }
    // When the item last got a value or a text, counted in commands that changed the display
    // (0: never), so that a window can tell which of several items is the latest.
    std::uint64_t lastChange(int item) const;
    // Texts discarded for a bad checksum or their length.
    int rejectedTexts() const { return rejectedTexts_; }
    const std::string& codePage() const { return codec_.codePage(); }

    // Power-on state: no values, no texts, no transfers (the rejected count stays).
    void clear();

private:
    enum class Phase { Idle, Collecting, AwaitingChecksum };
    struct Transfer {
        Phase phase = Phase::Idle;
        std::vector<std::uint8_t> bytes;
        bool overlong = false;  // bytes beyond kMaxTextBytes were dropped; the text will be rejected
    };

    bool startsText(int item, std::uint8_t a, std::uint8_t b) const;
    bool endsText(std::uint8_t a, std::uint8_t b) const;
    std::string setValue(int item, std::uint8_t value);
    std::string collect(int item, Transfer& transfer, std::uint8_t a, std::uint8_t b);
    std::string finish(int item, Transfer& transfer, std::uint8_t checksum, std::uint8_t b);

    TextCodec codec_;
    std::array<std::optional<std::uint8_t>, kItemCount> values_{};
    std::array<std::optional<DisplayText>, kItemCount> texts_{};
    std::array<Transfer, kItemCount> transfers_{};
    std::array<std::uint64_t, kItemCount> lastChanges_{};
    std::uint64_t changes_ = 0;
    std::deque<ItemValue> history_;
    int rejectedTexts_ = 0;
};

}  // namespace kolm::sim
