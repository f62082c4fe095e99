/*
 * Keeps the state of a handset display that the MCU drives one command at a time, each an item
 * code and two data bytes. onCommand routes a command by its item's transfer phase: a command that
 * starts no text stores a one-byte value, while a text moves from Idle through Collecting to
 * AwaitingChecksum and back to Idle. Its bytes gather in the item's Transfer until a checksum
 * command accepts or rejects them. Accepted values and texts stamp the item with the next change
 * number, and accepted texts are converted to UTF-8 through the TextCodec.
 */
#include "sim/handset_display.h"

#include <algorithm>
#include <numeric>

#include "sim/transcript.h"

namespace kolm::sim {

namespace {
// Items for which a command with a nonzero first byte and a zero second byte starts a one-byte
// text instead of setting a value.
constexpr std::array<int, 22> kTextItems{4, 5, 6, 7, 10, 11, 17, 18, 19, 20, 21,
                                         22, 23, 24, 28, 43, 44, 56, 63, 65, 66, 71};

std::string ItemName(int item) { return "item " + std::to_string(item); }


// Sum of the bytes modulo 256; for 'A' 'B' that is 0x41 + 0x42 = 0x83.
std::uint8_t Checksum(const std::vector<std::uint8_t>& bytes) {
    return static_cast<std::uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u) & 0xFF);
}
}  // namespace

bool IsTextItem(int item) { return std::find(kTextItems.begin(), kTextItems.end(), item) != kTextItems.end(); }

HandsetDisplay::HandsetDisplay(TextCodec codec) : codec_(std::move(codec)) {}

bool HandsetDisplay::transferInProgress(int item) const {
    return item >= 0 && item < kItemCount && transfers_[static_cast<std::size_t>(item)].phase != Phase::Idle;
}

std::optional<std::uint8_t> HandsetDisplay::value(int item) const {
    if (item < 0 || item >= kItemCount) return std::nullopt;
    return values_[static_cast<std::size_t>(item)];
}

const std::optional<DisplayText>& HandsetDisplay::text(int item) const {
    // Items out of range get a reference to this one empty static, so the returned reference stays
    // valid.
    static const std::optional<DisplayText> kNoText;
    if (item < 0 || item >= kItemCount) return kNoText;
    return texts_[static_cast<std::size_t>(item)];
}

std::uint64_t HandsetDisplay::lastChange(int item) const {
    if (item < 0 || item >= kItemCount) return 0;
    return lastChanges_[static_cast<std::size_t>(item)];
}

// changes_ and rejectedTexts_ are not reset, so change numbers given after a clear still come
// after those given before it.
void HandsetDisplay::clear() {
    lastChanges_.fill(0);
    values_.fill(std::nullopt);
    texts_.fill(std::nullopt);
    transfers_.fill(Transfer{});
    history_.clear();
}

std::string HandsetDisplay::onCommand(std::uint8_t itemCode, std::uint8_t a, std::uint8_t b) {
    if ((itemCode & 0x80) == 0) return "MCU command without an item code (ignored)";
    // Only the low seven bits choose the item; the high bit just marks the byte as an item code.
    const int item = itemCode & 0x7F;
    Transfer& transfer = transfers_[static_cast<std::size_t>(item)];
    // A pending checksum takes the next command for the item whatever its bytes are, so a value
    // write cannot slip into an open text.
    switch (transfer.phase) {
        case Phase::Idle:
            if (!startsText(item, a, b)) return setValue(item, a);
            return collect(item, transfer, a, b);
        case Phase::Collecting:
            return collect(item, transfer, a, b);
        case Phase::AwaitingChecksum:
            break;
    }
    return finish(item, transfer, a, b);
}

// Zero and zero is always a value, a nonzero second byte always starts a text, and a lone nonzero
// first byte starts one only on text items.
bool HandsetDisplay::startsText(int item, std::uint8_t a, std::uint8_t b) const {
    if (a == 0 && b == 0) return false;
    return b != 0 || IsTextItem(item);
}

bool HandsetDisplay::endsText(std::uint8_t a, std::uint8_t b) const {
    // UTF-16 texts end only on a zero pair, because a zero high byte is part of many characters;
    // 8-bit texts end as soon as the second byte is zero.
    return codec_.isUtf16() ? (a == 0 && b == 0) : b == 0;
}

std::string HandsetDisplay::setValue(int item, std::uint8_t value) {
    values_[static_cast<std::size_t>(item)] = value;
    lastChanges_[static_cast<std::size_t>(item)] = ++changes_;
    history_.push_back({static_cast<std::uint8_t>(item), value});
    // The history holds at most kHistoryLimit value writes, oldest dropped first; texts never
    // enter it.
    if (history_.size() > kHistoryLimit) history_.pop_front();
    if (item == kMcuByteItem) return "MCU byte " + std::to_string(value);
    return ItemName(item) + " = " + std::to_string(value);
}

std::string HandsetDisplay::collect(int item, Transfer& transfer, std::uint8_t a, std::uint8_t b) {
    transfer.phase = Phase::Collecting;
    // In 8-bit mode the end command may carry one last byte: item 23 given 'A', 0 collects {0x41}
    // and then waits for the checksum command 0x41, 0.
    if (endsText(a, b)) {
        transfer.phase = Phase::AwaitingChecksum;
        if (a == 0) return ItemName(item) + " text end";
        transfer.bytes.push_back(a);
        return ItemName(item) + " text end " + DescribeByte(a);
    }
    const std::string description = ItemName(item) + " text " + DescribeByte(a) + " " + DescribeByte(b);
    // Once a pair would pass kMaxTextBytes it is dropped but collecting goes on until the end
    // command; the overlong flag then makes finish reject the whole text.
    if (transfer.bytes.size() + 2 > kMaxTextBytes) {
        transfer.overlong = true;
        return description + " (beyond " + std::to_string(kMaxTextBytes) + " bytes: dropped)";
    }
    transfer.bytes.push_back(a);
    transfer.bytes.push_back(b);
    return description;
}

std::string HandsetDisplay::finish(int item, Transfer& transfer, std::uint8_t checksum, std::uint8_t b) {
    const std::uint8_t expected = Checksum(transfer.bytes);
    std::vector<std::uint8_t> bytes = std::move(transfer.bytes);
    const bool overlong = transfer.overlong;
    // The transfer is reset before either outcome, so a rejected text also leaves the item Idle
    // for its next command.
    transfer = Transfer{};
    if (overlong) {
        ++rejectedTexts_;
        return ItemName(item) + " text rejected: longer than " + std::to_string(kMaxTextBytes) + " bytes";
    }
    // The checksum command must carry the byte sum in its first byte and zero in its second.
    if (checksum != expected || b != 0) {
        ++rejectedTexts_;
        return ItemName(item) + " text rejected: checksum " + HexByte(checksum) + " " + HexByte(b) + ", expected " +
               HexByte(expected) + " 0x00";
    }
    DisplayText text{std::move(bytes), {}};
    text.utf8 = codec_.toUtf8(text.bytes);
    std::string description = ItemName(item) + " text \"" + text.utf8 + "\"";
    texts_[static_cast<std::size_t>(item)] = std::move(text);
    lastChanges_[static_cast<std::size_t>(item)] = ++changes_;
    return description;
}

}  // namespace kolm::sim
