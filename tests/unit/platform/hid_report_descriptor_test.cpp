#include "platform/hid_report_descriptor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kolm::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The boot keyboard of the USB Device Class Definition for HID 1.11 (appendix E.6): no report
// ids, an 8-byte input report (modifiers, reserved byte, six key codes) and a 1-byte LED output
// report.
const Bytes kBootKeyboard = {
    0x05, 0x01, 0x09, 0x06, 0xA1, 0x01,              // Generic Desktop, Keyboard, Collection (Application)
    0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7,              // Key Codes 224..231
    0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x08,  // 0..1, Report Size 1, Report Count 8
    0x81, 0x02,                                      // Input (Data, Variable, Absolute): modifiers
    0x95, 0x01, 0x75, 0x08, 0x81, 0x01,              // Input (Constant): reserved byte
    0x95, 0x05, 0x75, 0x01, 0x05, 0x08,              // 5 x 1 bit, LED page
    0x19, 0x01, 0x29, 0x05, 0x91, 0x02,              // Output: LEDs 1..5
    0x95, 0x01, 0x75, 0x03, 0x91, 0x01,              // Output (Constant): padding
    0x95, 0x06, 0x75, 0x08, 0x15, 0x00, 0x25, 0x65,  // 6 x 8 bits, 0..101
    0x05, 0x07, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00,  // Input (Data, Array): key codes
    0xC0,                                            // End Collection
};

// The boot mouse of the USB Device Class Definition for HID 1.11 (appendix B.2): three buttons,
// padding, X and Y.
const Bytes kBootMouse = {
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01,              // Generic Desktop, Mouse, Collection (Application)
    0x09, 0x01, 0xA1, 0x00,                          // Pointer, Collection (Physical)
    0x95, 0x03, 0x75, 0x01, 0x05, 0x09,              // 3 x 1 bit, Buttons
    0x19, 0x01, 0x29, 0x03, 0x15, 0x00, 0x25, 0x01,  // Buttons 1..3, 0..1
    0x81, 0x02,                                      // Input (Data, Variable, Absolute)
    0x95, 0x01, 0x75, 0x05, 0x81, 0x01,              // Input (Constant): 5 bits padding
    0x75, 0x08, 0x95, 0x02, 0x05, 0x01,              // 2 x 8 bits, Generic Desktop
    0x09, 0x30, 0x09, 0x31, 0x15, 0x81, 0x25, 0x7F,  // X, Y, -127..127
    0x81, 0x06,                                      // Input (Data, Variable, Relative)
    0xC0, 0xC0,                                      // End Collection x 2
};

// The telephony headset of CircuitPython's usb_hid example: report 1 carries hook switch and phone
// mute, report 2 the mute, off-hook and ring LEDs.
const Bytes kTelephonyHeadset = {
    0x05, 0x0B, 0x09, 0x05, 0xA1, 0x01,              // Telephony, Headset, Collection (Application)
    0x85, 0x01, 0x25, 0x01, 0x15, 0x00,              // Report ID 1, 0..1
    0x09, 0x20, 0x09, 0x2F, 0x75, 0x01, 0x95, 0x02,  // Hook Switch, Phone Mute, 2 x 1 bit
    0x81, 0x02, 0x95, 0x06, 0x81, 0x03,              // Input (Data), Input (Constant) 6 bits
    0x85, 0x02, 0x05, 0x08,                          // Report ID 2, LED page
    0x09, 0x09, 0x09, 0x17, 0x09, 0x18,              // Mute, Off-Hook, Ring
    0x95, 0x03, 0x91, 0x02, 0x95, 0x05, 0x91, 0x03,  // Output (Data) 3 bits, Output (Constant) 5 bits
    0xC0,                                            // End Collection
};

TEST(HidReportDescriptor, MeasuresThePublicReferenceDescriptors) {
    struct Case {
        const char* name;
        const Bytes& descriptor;
        bool usesReportIds;
        std::vector<HidReportBits> reports;
        HidReportLengths lengths;
    };
    const Case cases[] = {
        {"boot keyboard", kBootKeyboard, false, {{0, 64, 8, 0}}, {9, 2, 0}},
        {"boot mouse", kBootMouse, false, {{0, 24, 0, 0}}, {4, 0, 0}},
        {"telephony headset", kTelephonyHeadset, true, {{1, 8, 0, 0}, {2, 0, 8, 0}}, {2, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HidReportLayout layout = ParseHidReportDescriptor(c.descriptor);
        ASSERT_TRUE(layout.ok()) << DescribeHidDescriptorStatus(layout.status);
        EXPECT_EQ(layout.usesReportIds, c.usesReportIds);
        EXPECT_EQ(layout.reports, c.reports);
        const HidReportLengths lengths = layout.lengths();
        EXPECT_EQ(lengths.input, c.lengths.input);
        EXPECT_EQ(lengths.output, c.lengths.output);
        EXPECT_EQ(lengths.feature, c.lengths.feature);
    }
}

TEST(HidReportDescriptor, PopRestoresSizesAndLongItemsAreSkipped) {
    const Bytes descriptor = {
        0xA1, 0x01,                    // Collection
        0x75, 0x08, 0x95, 0x04,        // 4 x 8 bits
        0xA4,                          // Push
        0x75, 0x01, 0x95, 0x03,        // 3 x 1 bit
        0xB1, 0x02,                    // Feature: 3 bits
        0xB4,                          // Pop: back to 4 x 8 bits
        0xFE, 0x02, 0x10, 0xAA, 0xBB,  // a long item with two data bytes
        0x81, 0x02,                    // Input: 32 bits
        0x96, 0x00, 0x01,              // Report Count 256 (two data bytes)
        0x91, 0x02,                    // Output: 2048 bits
        0xC0,
    };
    const HidReportLayout layout = ParseHidReportDescriptor(descriptor);
    ASSERT_TRUE(layout.ok()) << DescribeHidDescriptorStatus(layout.status);
    ASSERT_EQ(layout.reports.size(), 1u);
    EXPECT_EQ(layout.reports[0], (HidReportBits{0, 32, 2048, 3}));
    EXPECT_EQ(layout.lengths().feature, 2u);
    EXPECT_EQ(layout.lengths().output, 257u);
}

TEST(HidReportDescriptor, RefusesMalformedInputWithTheReasonAndWhere) {
    struct Case {
        const char* name;
        Bytes descriptor;
        HidDescriptorStatus status;
        std::size_t offset;
    };
    Bytes deepPush(kMaxHidNesting + 1, 0xA4);
    Bytes deepCollections;
    for (std::size_t i = 0; i <= kMaxHidNesting; ++i) deepCollections.insert(deepCollections.end(), {0xA1, 0x00});
    Bytes tooLong(kMaxHidDescriptorBytes + 1, 0x00);
    // 64 x 255 bits per item: the ninth item passes 16384 bytes.
    Bytes hugeReport = {0x75, 0xFF, 0x95, 0x40};
    for (int i = 0; i < 9; ++i) hugeReport.insert(hugeReport.end(), {0x81, 0x02});

    const Case cases[] = {
        {"empty", {}, HidDescriptorStatus::Empty, 0},
        {"too long", tooLong, HidDescriptorStatus::TooLong, 0},
        {"item data cut off", {0x05, 0x01, 0x26, 0xFF}, HidDescriptorStatus::TruncatedItem, 2},
        {"four-byte item cut off", {0x27, 0x01, 0x02}, HidDescriptorStatus::TruncatedItem, 0},
        {"long item cut off", {0xFE, 0x05, 0x10, 0x01}, HidDescriptorStatus::TruncatedItem, 0},
        {"long item header cut off", {0xA1, 0x01, 0xFE, 0x01}, HidDescriptorStatus::TruncatedItem, 2},
        {"reserved item type", {0x0C}, HidDescriptorStatus::ReservedItem, 0},
        {"report id 0", {0x85, 0x00}, HidDescriptorStatus::BadReportId, 0},
        {"report id 256", {0x86, 0x00, 0x01}, HidDescriptorStatus::BadReportId, 0},
        {"report size 257", {0x76, 0x01, 0x01}, HidDescriptorStatus::BadReportSize, 0},
        {"report count 70000", {0x97, 0x70, 0x11, 0x01, 0x00}, HidDescriptorStatus::BadReportCount, 0},
        {"report longer than a read", hugeReport, HidDescriptorStatus::ReportTooLong, 4 + 8 * 2},
        {"pop without push", {0x75, 0x08, 0xB4}, HidDescriptorStatus::PopWithoutPush, 2},
        {"pushes nested too deep", deepPush, HidDescriptorStatus::PushTooDeep, kMaxHidNesting},
        {"collections nested too deep", deepCollections, HidDescriptorStatus::CollectionTooDeep, 2 * kMaxHidNesting},
        {"end without collection", {0xC0}, HidDescriptorStatus::EndWithoutCollection, 0},
        {"collection left open", {0xA1, 0x01, 0x81, 0x02}, HidDescriptorStatus::UnclosedCollection, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HidReportLayout layout = ParseHidReportDescriptor(c.descriptor);
        EXPECT_EQ(layout.status, c.status) << DescribeHidDescriptorStatus(layout.status);
        EXPECT_EQ(layout.errorOffset, c.offset);
        EXPECT_TRUE(layout.reports.empty());
    }
}

TEST(HidReportDescriptor, EveryCutThroughARealDescriptorIsRefused) {
    // Cutting the keyboard anywhere after its collection opens must end in a refusal (open
    // collection, cut item), never in a read past the end; the sanitizer builds check the latter.
    constexpr std::size_t kCollectionOpen = 6;
    for (std::size_t length = kCollectionOpen; length < kBootKeyboard.size(); ++length) {
        const HidReportLayout layout =
            ParseHidReportDescriptor(std::span<const std::uint8_t>(kBootKeyboard.data(), length));
        EXPECT_FALSE(layout.ok()) << "prefix of " << length << " bytes";
    }
}

}  // namespace
}  // namespace kolm::platform
