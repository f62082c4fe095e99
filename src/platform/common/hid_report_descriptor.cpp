/*
 * Parses a HID report descriptor one item at a time and adds up, for each report id, how many bits
 * of input, output and feature data it declares. `Parser::run` decodes each short item and skips
 * long ones. It sends Main items to code that adds `reportSize × reportCount` bits to the current
 * report, and Global items to code that updates size, count, id and the Push/Pop stack. Local
 * items change nothing. Collections are only counted, to check that they balance. The first broken
 * rule stops parsing and returns a layout with just a status and the offset of the item at fault.
 * `HidReportLayout::lengths` then turns the bit totals into the largest byte length of each kind.
 */
#include "platform/hid_report_descriptor.h"

#include <algorithm>

namespace kolm::platform {

namespace {

// Item prefix: bits 0-1 data size code, bits 2-3 type, bits 4-7 tag.
constexpr std::uint8_t kLongItemPrefix = 0xFE;

// Taken from bits 2-3 of the prefix, so every one of the four values can occur.
enum class ItemType : std::uint8_t { Main = 0, Global = 1, Local = 2, Reserved = 3 };

namespace main_tag {
constexpr std::uint8_t kInput = 0x8;
constexpr std::uint8_t kOutput = 0x9;
constexpr std::uint8_t kCollection = 0xA;
constexpr std::uint8_t kFeature = 0xB;
constexpr std::uint8_t kEndCollection = 0xC;
}  // namespace main_tag

namespace global_tag {
constexpr std::uint8_t kReportSize = 0x7;
constexpr std::uint8_t kReportId = 0x8;
constexpr std::uint8_t kReportCount = 0x9;
constexpr std::uint8_t kPush = 0xA;
constexpr std::uint8_t kPop = 0xB;
}  // namespace global_tag

// The global items that decide report sizes; Push and Pop save and restore them.
struct GlobalState {
    std::uint32_t reportSize = 0;
    std::uint32_t reportCount = 0;
    std::uint8_t reportId = 0;
};

struct Item {
    ItemType type = ItemType::Main;
    std::uint8_t tag = 0;
    std::uint32_t value = 0;  // the data as an unsigned little-endian number
};

class Parser {
public:
    // Holds a view only, so the descriptor bytes must stay alive until `run` returns.
    explicit Parser(std::span<const std::uint8_t> descriptor) : bytes_(descriptor) {}

    // Builds its result in `layout_` and moves it out at the end, so each `Parser` runs once, as
    // `ParseHidReportDescriptor` uses it.
    HidReportLayout run() {
        if (bytes_.empty()) return fail(HidDescriptorStatus::Empty, 0);
        if (bytes_.size() > kMaxHidDescriptorBytes) return fail(HidDescriptorStatus::TooLong, 0);
        std::size_t offset = 0;
        while (offset < bytes_.size()) {
            const std::size_t itemStart = offset;
            if (bytes_[offset] == kLongItemPrefix) {
                // Prefix, data size, long tag, then the data: no report uses long items.
                if (bytes_.size() - offset < 3 || bytes_.size() - offset - 3 < bytes_[offset + 1]) {
                    return fail(HidDescriptorStatus::TruncatedItem, itemStart);
                }
                offset += 3 + std::size_t{bytes_[offset + 1]};
                continue;
            }
            const std::uint8_t prefix = bytes_[offset];
            // Size code 3 means four bytes, not three. For example, prefix 0x75 has size code 1,
            // so one data byte, type (0x75 >> 2) & 3 = 1 (Global) and tag 0x75 >> 4 = 7 (Report
            // Size).
            const std::size_t dataSize = (prefix & 3) == 3 ? 4 : (prefix & 3);
            // `offset < bytes_.size()` holds here, so the subtraction cannot go below zero.
            if (bytes_.size() - offset - 1 < dataSize) return fail(HidDescriptorStatus::TruncatedItem, itemStart);
            Item item;
            item.type = static_cast<ItemType>((prefix >> 2) & 3);
            item.tag = static_cast<std::uint8_t>(prefix >> 4);
            for (std::size_t i = 0; i < dataSize; ++i) {
                // Builds the value least significant byte first with no sign extension. For
                // example, data bytes 0x00 0x30 give 0x3000.
                item.value |= std::uint32_t{bytes_[offset + 1 + i]} << (8 * i);
            }
            offset += 1 + dataSize;
            if (const auto status = apply(item); status != HidDescriptorStatus::Ok) return fail(status, itemStart);
        }
        // A Collection still open at the end is reported at the offset just past the last byte.
        if (collectionDepth_ != 0) return fail(HidDescriptorStatus::UnclosedCollection, bytes_.size());
        layout_.status = HidDescriptorStatus::Ok;
        return std::move(layout_);
    }

private:
    // Returns a fresh layout, so reports gathered before the error are dropped and the caller sees
    // only the status and offset.
    HidReportLayout fail(HidDescriptorStatus status, std::size_t offset) {
        HidReportLayout refused;
        refused.status = status;
        refused.errorOffset = offset;
        return refused;
    }

    HidDescriptorStatus apply(const Item& item) {
        switch (item.type) {
            case ItemType::Main: return applyMain(item);
            case ItemType::Global: return applyGlobal(item);
            case ItemType::Local: return HidDescriptorStatus::Ok;  // usages do not change sizes
            case ItemType::Reserved: return HidDescriptorStatus::ReservedItem;
        }
        // Gives every path a return value; the switch above already covers all four types.
        return HidDescriptorStatus::ReservedItem;
    }

    HidDescriptorStatus applyMain(const Item& item) {
        switch (item.tag) {
            // A pointer to member picks which of the report's three bit counters gets the bits.
            case main_tag::kInput: return addBits(&HidReportBits::input);
            case main_tag::kOutput: return addBits(&HidReportBits::output);
            case main_tag::kFeature: return addBits(&HidReportBits::feature);
            case main_tag::kCollection:
                // Nesting is bounded by `kMaxHidNesting`; the depth is tracked only to check
                // balance, not to scope any state.
                if (collectionDepth_ == kMaxHidNesting) return HidDescriptorStatus::CollectionTooDeep;
                ++collectionDepth_;
                return HidDescriptorStatus::Ok;
            case main_tag::kEndCollection:
                if (collectionDepth_ == 0) return HidDescriptorStatus::EndWithoutCollection;
                --collectionDepth_;
                return HidDescriptorStatus::Ok;
            default: return HidDescriptorStatus::Ok;  // reserved main tags carry no report data
        }
    }

    HidDescriptorStatus applyGlobal(const Item& item) {
        switch (item.tag) {
            case global_tag::kReportSize:
                // Bounding size and count here is what keeps their product in `addBits` within 32
                // bits.
                if (item.value > kMaxHidReportSizeBits) return HidDescriptorStatus::BadReportSize;
                global_.reportSize = item.value;
                return HidDescriptorStatus::Ok;
            case global_tag::kReportCount:
                if (item.value > kMaxHidReportCount) return HidDescriptorStatus::BadReportCount;
                global_.reportCount = item.value;
                return HidDescriptorStatus::Ok;
            case global_tag::kReportId:
                // The value can have up to four bytes, so it is range-checked before the narrowing
                // cast; 0 is refused. Main items read before any Report ID go under id 0.
                if (item.value == 0 || item.value > 255) return HidDescriptorStatus::BadReportId;
                global_.reportId = static_cast<std::uint8_t>(item.value);
                layout_.usesReportIds = true;
                return HidDescriptorStatus::Ok;
            case global_tag::kPush:
                if (stack_.size() == kMaxHidNesting) return HidDescriptorStatus::PushTooDeep;
                // Saves a copy of size, count and id; Pop restores all three together.
                stack_.push_back(global_);
                return HidDescriptorStatus::Ok;
            case global_tag::kPop:
                if (stack_.empty()) return HidDescriptorStatus::PopWithoutPush;
                global_ = stack_.back();
                stack_.pop_back();
                return HidDescriptorStatus::Ok;
            default: return HidDescriptorStatus::Ok;  // usage page, logical and physical ranges, units
        }
    }

    HidDescriptorStatus addBits(std::uint32_t HidReportBits::*kind) {
        // Both factors are bounded above, so the product fits.
        const std::uint32_t bits = global_.reportSize * global_.reportCount;
        HidReportBits& report = reportFor(global_.reportId);
        // The check runs before the add, so a refused item leaves the report's total as it was.
        if (report.*kind + bits > kMaxHidReportBytes * 8) return HidDescriptorStatus::ReportTooLong;
        report.*kind += bits;
        return HidDescriptorStatus::Ok;
    }

    // A linear search; an id seen for the first time gets an entry with zero bits. Entries stay in
    // order of first use. `push_back` can move the entries, so the returned reference is used at
    // once and never kept.
    HidReportBits& reportFor(std::uint8_t id) {
        const auto found = std::find_if(layout_.reports.begin(), layout_.reports.end(),
                                        [id](const HidReportBits& report) { return report.reportId == id; });
        if (found != layout_.reports.end()) return *found;
        layout_.reports.push_back(HidReportBits{id, 0, 0, 0});
        return layout_.reports.back();
    }

    std::span<const std::uint8_t> bytes_;
    HidReportLayout layout_;
    GlobalState global_;
    std::vector<GlobalState> stack_;
    std::size_t collectionDepth_ = 0;
};

// Rounds up to whole bytes and adds one byte; zero bits means no such report and gives 0. For
// example, 48 bits give 1 + 6 = 7 and 9 bits give 1 + 2 = 3.
std::size_t lengthOf(std::uint32_t bits) { return bits == 0 ? 0 : 1 + (std::size_t{bits} + 7) / 8; }

}  // namespace

// Takes the maximum of each kind separately, so the input and output lengths may come from
// different report ids.
HidReportLengths HidReportLayout::lengths() const {
    HidReportLengths lengths;
    for (const HidReportBits& report : reports) {
        lengths.input = std::max(lengths.input, lengthOf(report.input));
        lengths.output = std::max(lengths.output, lengthOf(report.output));
        lengths.feature = std::max(lengths.feature, lengthOf(report.feature));
    }
    return lengths;
}

HidReportLayout ParseHidReportDescriptor(std::span<const std::uint8_t> descriptor) {
    return Parser(descriptor).run();
}

// A value outside the listed statuses falls through to "unknown status".
std::string_view DescribeHidDescriptorStatus(HidDescriptorStatus status) {
    switch (status) {
        case HidDescriptorStatus::Ok: return "ok";
        case HidDescriptorStatus::Empty: return "empty descriptor";
        case HidDescriptorStatus::TooLong: return "descriptor longer than 4096 bytes";
        case HidDescriptorStatus::TruncatedItem: return "item cut off by the end of the descriptor";
        case HidDescriptorStatus::ReservedItem: return "item of the reserved type";
        case HidDescriptorStatus::BadReportId: return "report id outside 1..255";
        case HidDescriptorStatus::BadReportSize: return "report size above 256 bits";
        case HidDescriptorStatus::BadReportCount: return "report count above 12288";
        case HidDescriptorStatus::ReportTooLong: return "report longer than 16384 bytes";
        case HidDescriptorStatus::PushTooDeep: return "more than 16 nested pushes";
        case HidDescriptorStatus::PopWithoutPush: return "pop without push";
        case HidDescriptorStatus::CollectionTooDeep: return "more than 16 nested collections";
        case HidDescriptorStatus::EndWithoutCollection: return "end collection without collection";
        case HidDescriptorStatus::UnclosedCollection: return "collection left open at the end";
    }
    return "unknown status";
}

}  // namespace kolm::platform
