/*
 * Unit tests that drive a simulated handset through the same report traffic a host produces. Host
 * writes are built as output reports of the configured length with the report id in byte 0. They
 * go to onOutputReport, which returns the input reports the handset answers with. Key actions and
 * controller messages return their input reports directly. The tests check display text assembly,
 * item values and their order, LED and buzzer pins, key decoding for scanned and direct keypads,
 * and descriptor lengths, then the script parser, key names and the settings-based key map. Each
 * test builds its own handset, so no state is shared between tests.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/hid_report_descriptor.h"
#include "sim/handset_config.h"
#include "sim/handset_script.h"
#include "sim/key_map.h"
#include "sim/key_names.h"
#include "sim/virtual_handset.h"

namespace kolm::sim {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Create reports its reason in problem, which becomes the failure message. EXPECT_NE lets the test
// go on, and whatever Create returned is handed back.
std::unique_ptr<VirtualHandset> MakeHandset(HandsetConfig config) {
    std::string problem;
    auto handset = VirtualHandset::Create(config, problem);
    EXPECT_NE(handset, nullptr) << problem;
    return handset;
}

// Every other field keeps its HandsetConfig default.
std::unique_ptr<VirtualHandset> MakeHandset(HandsetModel model) {
    HandsetConfig config;
    config.model = model;
    return MakeHandset(config);
}

// An output report as the host builds it: report id, bytes 1..4, zeros up to the output length.
Report HostReport(const VirtualHandset& handset, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                  std::uint8_t b4) {
    // With input length 6 and output length 8, for example, this yields {1, b1, b2, b3, b4, 0, 0,
    // 0}. With the default 5-byte format the id is 0.
    Report report(handset.config().effectiveOutputLength(), 0);
    report[0] = handset.config().reportId();
    report[1] = b1;
    report[2] = b2;
    report[3] = b3;
    report[4] = b4;
    return report;
}

std::vector<Report> HostWrite(VirtualHandset& handset, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3 = 0,
                              std::uint8_t b4 = 0) {
    // Returns the handset's answers; most callers ignore them and look at the handset's state
    // afterwards.
    return handset.onOutputReport(HostReport(handset, b1, b2, b3, b4));
}

// The host's string transfer: pairs, terminator, checksum (sum of the bytes modulo 256).
void HostSendsText(VirtualHandset& handset, int item, const std::vector<std::uint8_t>& bytes,
                   int checksumError = 0) {
    // The top bit marks an item write: item 23 becomes 0x97, item 43 becomes 0xAB.
    const auto code = static_cast<std::uint8_t>(item | 0x80);
    // Count of bytes sent as whole pairs: "ABC" gives 2, "AB" gives 2.
    const std::size_t even = bytes.size() / 2 * 2;
    unsigned sum = 0;
    for (std::uint8_t byte : bytes) sum += byte;
    // The 0x40 class carries the item code in byte 2 and the two text bytes in bytes 3 and 4.
    for (std::size_t i = 0; i < even; i += 2) HostWrite(handset, 0x40, code, bytes[i], bytes[i + 1]);
    // Terminator: an odd last byte with a 0 beside it, or (0, 0) after an even count. "ABC" sends
    // (A, B), (C, 0).
    HostWrite(handset, 0x40, code, bytes.size() % 2 == 1 ? bytes.back() : 0, 0);
    // Checksum report: "AB" sums to 0x41 + 0x42 = 0x83. A non-zero checksumError (1 or 0x80 below)
    // makes the sum wrong.
    HostWrite(handset, 0x40, code, static_cast<std::uint8_t>((sum + checksumError) & 0xFF), 0);
}

// The bytes of the string, with no terminating zero.
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// --- Controller query -------------------------------------------------------------------------------

TEST(VirtualHandsetMcuQuery, OnlyControllerHandsetsAnswerWithTypeAndVersion) {
    struct Case {
        HandsetModel model;
        std::uint8_t type;  // 0: no answer
    };
    const Case cases[] = {
        {HandsetModel::Mcu128, 128},  {HandsetModel::Mcu129, 129},  {HandsetModel::Mcu130, 130},
        {HandsetModel::Scan4x4, 0},   {HandsetModel::Scan4x5, 0},   {HandsetModel::Scan2x3, 0},
        {HandsetModel::Scan2x2, 0},   {HandsetModel::Scan1x8, 0},   {HandsetModel::ScanMatrix, 0},
    };
    for (const Case& c : cases) {
        HandsetConfig config;
        config.model = c.model;
        config.mcuVersion = 0x8107;
        auto handset = MakeHandset(config);
        // 0x40 with 0x9F is the controller query. Keypad models must stay silent.
        const auto answers = HostWrite(*handset, 0x40, 0x9F);
        if (c.type == 0) {
            EXPECT_THAT(answers, IsEmpty()) << HandsetModelName(c.model);
        } else {
            // Answer layout: id 0, class 0x40, model type, then the version high byte first, so
            // 0x8107 gives 0x81, 0x07.
            EXPECT_THAT(answers, ElementsAre(Report{0x00, 0x40, c.type, 0x81, 0x07})) << HandsetModelName(c.model);
        }
    }
}

TEST(VirtualHandsetMcuQuery, SixByteReportsCarryReportIdOneBothWays) {
    HandsetConfig config;
    // Six-byte input reports switch the handset to report id 1. Output reports here are 8 bytes
    // long.
    config.inputReportLength = 6;
    config.outputReportLength = 8;
    auto handset = MakeHandset(config);
    // A 5-byte report, or one with report id 0, is not this handset's format.
    EXPECT_FALSE(handset->outputReportProblem(Report{0, 0x40, 0x9F, 0, 0}).empty());
    // An 8-byte report with id 0 is ignored, so no answer comes.
    EXPECT_THAT(handset->onOutputReport(Report{0, 0x40, 0x9F, 0, 0, 0, 0, 0}), IsEmpty());
    // The default model answers as type 129 with version 0x8005, in a 6-byte report with id 1.
    EXPECT_THAT(handset->onOutputReport(Report{1, 0x40, 0x9F, 0, 0, 0, 0, 0}),
                ElementsAre(Report{0x01, 0x40, 129, 0x80, 0x05, 0x00}));
}

TEST(VirtualHandsetDescriptor, DeclaresTheReportLengthsTheHandsetUses) {
    struct Case {
        std::size_t input;
        std::size_t output;  // 0: as the input
    };
    // An output length of 0 means the output reports take the input length.
    for (const Case& c : {Case{5, 0}, Case{6, 0}, Case{6, 8}, Case{5, 64}}) {
        HandsetConfig config;
        config.inputReportLength = c.input;
        config.outputReportLength = c.output;
        const platform::HidReportLayout layout = platform::ParseHidReportDescriptor(ReportDescriptorFor(config));
        ASSERT_TRUE(layout.ok()) << platform::DescribeHidDescriptorStatus(layout.status);
        // Report ids are declared only for the 6-byte input format.
        EXPECT_EQ(layout.usesReportIds, c.input == 6);
        EXPECT_EQ(layout.lengths().input, c.input);
        // {5, 0} must give 5 and {6, 8} must give 8.
        EXPECT_EQ(layout.lengths().output, config.effectiveOutputLength());
    }
}

// --- Display ----------------------------------------------------------------------------------------

TEST(VirtualHandsetDisplay, AssemblesTextsCheckedByTheirChecksum) {
    auto handset = MakeHandset(HandsetModel::Mcu129);
    HostSendsText(*handset, 23, Bytes("AB"));
    HostSendsText(*handset, 24, Bytes("ABC"));
    ASSERT_TRUE(handset->display().text(23).has_value());
    ASSERT_TRUE(handset->display().text(24).has_value());
    // Plain ASCII passes through the default code page unchanged.
    EXPECT_EQ(handset->display().text(23)->utf8, "AB");
    EXPECT_EQ(handset->display().text(24)->utf8, "ABC");
    EXPECT_EQ(handset->display().text(24)->bytes, Bytes("ABC"));
    EXPECT_EQ(handset->display().rejectedTexts(), 0);
    // Texts are not values.
    EXPECT_THAT(handset->display().history(), IsEmpty());
}

TEST(VirtualHandsetDisplay, TheHostsExactReportsForABAreAText) {
    auto handset = MakeHandset(HandsetModel::Mcu129);
    // Item 43 as an item code: 0xAB.
    const std::uint8_t k = 0x80 | 43;
    // These are the three reports HostSendsText produces for "AB", written out by hand.
    HostWrite(*handset, 0x40, k, 0x41, 0x42);
    HostWrite(*handset, 0x40, k, 0, 0);
    // After the terminator the item waits for its checksum, so the transfer is still open.
    EXPECT_TRUE(handset->display().transferInProgress(43));
    // 0x83 is 0x41 + 0x42, the correct checksum, which completes the text.
    HostWrite(*handset, 0x40, k, 0x83, 0);
    EXPECT_FALSE(handset->display().transferInProgress(43));
    ASSERT_TRUE(handset->display().text(43).has_value());
    EXPECT_EQ(handset->display().text(43)->utf8, "AB");
}

TEST(VirtualHandsetDisplay, DiscardsATextWithABadChecksumAndCountsIt) {
    auto handset = MakeHandset(HandsetModel::Mcu129);
    HostSendsText(*handset, 43, Bytes("alice"));
    // Both errors make the checksum wrong, so each text is dropped and the earlier text stays.
    for (int error : {1, 0x80}) HostSendsText(*handset, 43, Bytes("mallory"), error);
    EXPECT_EQ(handset->display().rejectedTexts(), 2);
    EXPECT_EQ(handset->display().text(43)->utf8, "alice");
    // The item is ready for the next text.
    HostSendsText(*handset, 43, Bytes("bob"));
    EXPECT_EQ(handset->display().text(43)->utf8, "bob");
}

TEST(VirtualHandsetDisplay, KeepsItemValuesInOrderBesideTextsInProgress) {
    auto handset = MakeHandset(HandsetModel::Mcu130);
    const std::uint8_t text = 0x80 | 44;
    HostWrite(*handset, 0x40, text, 'P', 'C');  // a text on item 44 begins
    HostWrite(*handset, 0x40, 0x80 | 25, 1);    // values on other items go on meanwhile
    HostWrite(*handset, 0x40, 0x80 | 15, 4);
    HostWrite(*handset, 0x40, 0x80 | 15, 6);
    HostWrite(*handset, 0x40, text, '1', 0);
    // 'P' + 'C' + '1' = 0x50 + 0x43 + 0x31 = 0xC4, the correct checksum.
    HostWrite(*handset, 0x40, text, static_cast<std::uint8_t>('P' + 'C' + '1'), 0);
    HostWrite(*handset, 0x40, 0x80 | 7, 0);  // item 7 also takes texts; (0, 0) is its value 0
    HostWrite(*handset, 0x40, 0x90, 0x33);   // a controller byte

    const HandsetDisplay& display = handset->display();
    EXPECT_EQ(display.text(44)->utf8, "PC1");
    // Item 15 was written twice; only its latest value, 6, is current.
    EXPECT_EQ(display.value(15), 6);
    EXPECT_EQ(display.value(25), 1);
    EXPECT_EQ(display.value(7), 0);
    // The 0x90 write lands on kMcuByteItem, not on an ordinary item.
    EXPECT_EQ(display.value(kMcuByteItem), 0x33);
    // Item 44 received only a text, so it has no value.
    EXPECT_EQ(display.value(44), std::nullopt);
    // The history keeps every value in arrival order, repeats included, and leaves out the text on
    // item 44.
    EXPECT_THAT(display.history(), ElementsAre(ItemValue{25, 1}, ItemValue{15, 4}, ItemValue{15, 6},
                                               ItemValue{7, 0}, ItemValue{kMcuByteItem, 0x33}));
    // The window picks the latest of several items by when they changed.
    EXPECT_LT(display.lastChange(15), display.lastChange(44));
    // Item 44 changed when its checksum completed, after item 15's writes and before the write to
    // item 7.
    EXPECT_LT(display.lastChange(44), display.lastChange(7));
    // An item that never changed reports 0.
    EXPECT_EQ(display.lastChange(3), 0u);
}

TEST(VirtualHandsetDisplay, RejectsAnOverlongTextOnceAndTakesTheNext) {
    auto handset = MakeHandset(HandsetModel::Mcu129);
    // kMaxTextBytes + 44 bytes exceeds the limit; the whole text is refused and counted once.
    HostSendsText(*handset, 63, std::vector<std::uint8_t>(HandsetDisplay::kMaxTextBytes + 44, 'x'));
    EXPECT_EQ(handset->display().rejectedTexts(), 1);
    EXPECT_FALSE(handset->display().text(63).has_value());
    // Exactly kMaxTextBytes is accepted, so the limit is inclusive.
    HostSendsText(*handset, 63, std::vector<std::uint8_t>(HandsetDisplay::kMaxTextBytes, 'y'));
    ASSERT_TRUE(handset->display().text(63).has_value());
    EXPECT_EQ(handset->display().text(63)->utf8, std::string(HandsetDisplay::kMaxTextBytes, 'y'));
    // The accepted text does not add to the rejected count.
    EXPECT_EQ(handset->display().rejectedTexts(), 1);
}

TEST(VirtualHandsetDisplay, ATextItemTakesOneByteTexts) {
    auto handset = MakeHandset(HandsetModel::Mcu129);
    // A one-byte text is sent as ('Z', 0) followed by a checksum report of 'Z'.
    HostSendsText(*handset, 20, Bytes("Z"));
    ASSERT_TRUE(handset->display().text(20).has_value());
    EXPECT_EQ(handset->display().text(20)->utf8, "Z");
    // The text does not also set a value on item 20.
    EXPECT_EQ(handset->display().value(20), std::nullopt);
}

TEST(VirtualHandsetDisplay, ConvertsTextsFromTheDisplayCodePage) {
    struct Case {
        const char* codePage;
        std::vector<std::uint8_t> bytes;
        std::string utf8;
    };
    const Case cases[] = {
        {kDefaultDisplayCodePage, {'J', 0xE9, 0x80}, "J\xC3\xA9\xE2\x82\xAC"},      // "Jé€"
        {kDefaultDisplayCodePage, {'a', 0x81, 'b'}, "a\xEF\xBF\xBD" "b"},           // undefined byte
        {kUnicodeDisplayCodePage, {'A', 0, 'B', 0}, "AB"},                          // Latin: all "a, 0"
        {kUnicodeDisplayCodePage, {0x2D, 0x4E, 0x87, 0x65}, "\xE4\xB8\xAD\xE6\x96\x87"},  // "中文"
    };
    // Each case configures its code page and sends the bytes to item 4.
    for (const Case& c : cases) {
        HandsetConfig config;
        config.displayCodePage = c.codePage;
        auto handset = MakeHandset(config);
        HostSendsText(*handset, 4, c.bytes);
        ASSERT_TRUE(handset->display().text(4).has_value()) << c.codePage << " " << c.utf8;
        EXPECT_EQ(handset->display().text(4)->utf8, c.utf8);
    }
}

TEST(VirtualHandsetDisplay, RefusesAnUnknownCodePage) {
    HandsetConfig config;
    config.displayCodePage = "NO-SUCH-CHARSET-42";
    std::string problem;
    // An unknown code page makes Create fail; the message must name it.
    EXPECT_EQ(VirtualHandset::Create(config, problem), nullptr);
    EXPECT_THAT(problem, ::testing::HasSubstr("NO-SUCH-CHARSET-42"));
}

TEST(VirtualHandsetDisplay, KeypadsHaveNoDisplay) {
    // ScanMatrix has no display, so text and value writes both leave the display empty.
    auto handset = MakeHandset(HandsetModel::ScanMatrix);
    HostSendsText(*handset, 23, Bytes("AB"));
    HostWrite(*handset, 0x40, 0x80 | 25, 1);
    EXPECT_FALSE(handset->display().text(23).has_value());
    EXPECT_THAT(handset->display().history(), IsEmpty());
}

// --- LEDs and buzzer --------------------------------------------------------------------------------

TEST(VirtualHandsetOutputs, GpioWritesChangeOnlyTheMaskedPins) {
    auto handset = MakeHandset(HandsetModel::Scan1x8);
    // GPIO class 0x00: byte 2 holds the levels and byte 3 the pins to change. Here the mask 0x30
    // sets pins 4 and 5 to 1.
    HostWrite(*handset, 0x00, 0xF0, 0x30);
    EXPECT_EQ(handset->ledWord(), 0x30);
    // Mask 0x10 with level 0 clears pin 4, which leaves 0x20.
    HostWrite(*handset, 0x00, 0x00, 0x10);
    EXPECT_EQ(handset->ledWord(), 0x20);
    HostWrite(*handset, 0x00, 0xFF, 0x00);  // no pin enabled: nothing changes
    EXPECT_EQ(handset->ledWord(), 0x20);
    // ledPins equals 0x30, the pins named in these writes' masks.
    EXPECT_EQ(handset->ledPins(), 0x30);
}

TEST(VirtualHandsetOutputs, ScanRowsAreNotLeds) {
    auto handset = MakeHandset(HandsetModel::Scan4x4);
    // Scan4x4 uses pins 0 to 3 as scan rows, so writing them adds no LED pins.
    HostWrite(*handset, 0x00, 0x04, 0x0F);
    EXPECT_EQ(handset->ledPins(), 0);
}

TEST(VirtualHandsetOutputs, TracksTheBuzzerBitOfEveryReport) {
    auto handset = MakeHandset(HandsetModel::Mcu129);
    // Bit 0x20 of byte 1 is the buzzer bit; the rest of this report is a plain GPIO write.
    HostWrite(*handset, 0x20, 0x00, 0x00);
    EXPECT_TRUE(handset->buzzerOn());
    // An MCU command with the buzzer bit is still an MCU command.
    EXPECT_THAT(HostWrite(*handset, 0x60, 0x9F), ElementsAre(Report{0x00, 0x40, 129, 0x80, 0x05}));
    HostWrite(*handset, 0x60, 0x80 | 25, 3);
    EXPECT_EQ(handset->display().value(25), 3);
    EXPECT_TRUE(handset->buzzerOn());
    // A report without the bit turns the buzzer off, whatever its class.
    HostWrite(*handset, 0x40, 0x80 | 1, 0);
    EXPECT_FALSE(handset->buzzerOn());
    HostWrite(*handset, 0x20, 0x00, 0x00);
    HostWrite(*handset, 0x00, 0x00, 0x00);
    // Two on-periods: one from the write at 267 up to 274, and one from 276 to 277.
    EXPECT_EQ(handset->buzzerOnPeriods(), 2);
}

// --- Keys of keypads without controller -------------------------------------------------------------

// The host's key decoding, written out independently: the keys a pin-level byte means.
std::set<int> DecodeScannedKeys(HandsetModel model, std::uint8_t v) {
    // Each case below chooses the row from the lowest driven row pin, or uses a default row when
    // none is driven. It then reads the column inputs from the bits starting at firstInput.
    int row = 0;
    int columns = 0;
    int firstInput = 0;
    int inputCount = 0;
    switch (model) {
        // Rows on bits 0 to 3, inputs on bits 4 to 7. Key 6 is row 1, input 2: pattern 2 with bit
        // 6 set decodes to 1 × 4 + 2.
        case HandsetModel::Scan4x4:
            row = (v & 1) ? 0 : (v & 2) ? 1 : (v & 4) ? 2 : (v & 8) ? 3 : 0;
            columns = 4, firstInput = 4, inputCount = 4;
            break;
        case HandsetModel::Scan4x5:
            // No driven row pin selects row 3, which is how the host scans the fourth row.
            row = (v & 1) ? 0 : (v & 2) ? 1 : (v & 4) ? 2 : 3;
            columns = 5, firstInput = 3, inputCount = 5;
            break;
        case HandsetModel::Scan2x3:
            // A single row pin: bit 0 set is row 0, clear is row 1. Inputs are on bits 1 to 3.
            row = (v & 1) ? 0 : 1;
            columns = 3, firstInput = 1, inputCount = 3;
            break;
        default:
            ADD_FAILURE() << "not a scanned keypad";
    }
    std::set<int> keys;
    for (int input = 0; input < inputCount; ++input) {
        // Key index = row × columns + input.
        if (v & (1 << (firstInput + input))) keys.insert(row * columns + input);
    }
    return keys;
}

// One host scan cycle: the row levels driven step by step, the row pins they are written under,
// and the keypad's key count.
struct ScanCycle {
    HandsetModel model;
    std::vector<std::uint8_t> patterns;
    std::uint8_t mask;
    int keyCount;
};
// The zero patterns select the rows that are chosen by driving no row pin: row 3 of Scan4x5 and
// row 1 of Scan2x3.
const ScanCycle kScanCycles[] = {
    {HandsetModel::Scan4x4, {1, 2, 4, 8}, 15, 16},
    {HandsetModel::Scan4x5, {1, 2, 4, 0}, 7, 20},
    {HandsetModel::Scan2x3, {1, 0}, 1, 6},
};

// The keys the host decodes over one full scan cycle.
std::set<int> ScanOnce(VirtualHandset& handset, const ScanCycle& cycle) {
    std::set<int> decoded;
    for (std::uint8_t pattern : cycle.patterns) {
        // Each step writes the row levels in byte 2 and the row mask in byte 3, as a GPIO-class
        // report.
        const auto answers = HostWrite(handset, 0x00, pattern, cycle.mask);
        // Every scan write must get exactly one pin-state answer.
        EXPECT_EQ(answers.size(), 1u);
        if (answers.empty()) continue;
        EXPECT_EQ(answers[0][1], 0x00) << "a GPIO-class report";
        EXPECT_EQ(answers[0][2] & cycle.mask, pattern) << "the row pins as the host drove them";
        // Keys from all rows are collected across the cycle.
        decoded.merge(DecodeScannedKeys(cycle.model, answers[0][2]));
    }
    return decoded;
}

TEST(VirtualHandsetScannedKeys, EachKeyDecodesBackToItsIndex) {
    for (const ScanCycle& cycle : kScanCycles) {
        auto handset = MakeHandset(cycle.model);
        // Key indexes run from 0 to keyCount − 1.
        EXPECT_EQ(handset->keyRange().last, cycle.keyCount - 1);
        for (int key = 0; key < cycle.keyCount; ++key) {
            EXPECT_THAT(handset->press(key), IsEmpty()) << "scanned keypads wait for the host";
            // Only a scan shows the pressed key, and it must decode back to exactly that key.
            EXPECT_EQ(ScanOnce(*handset, cycle), std::set<int>{key}) << HandsetModelName(cycle.model) << " " << key;
            handset->release(key);
            // After the release, a full scan shows no keys.
            EXPECT_THAT(ScanOnce(*handset, cycle), IsEmpty());
        }
        EXPECT_FALSE(handset->hasKey(cycle.keyCount));
        // An index just past the range is no key, and pressing it sends nothing.
        EXPECT_THAT(handset->press(cycle.keyCount), IsEmpty());
    }
}

TEST(VirtualHandsetScannedKeys, SeveralKeysInOneRowShowTogether) {
    auto handset = MakeHandset(HandsetModel::Scan4x5);
    handset->press(15);  // row 3, which the host selects by driving no row pin
    // Key 19 is row 3, input 4; key 1 is row 0, input 1. All of them show during one cycle.
    handset->press(19);
    handset->press(1);
    EXPECT_EQ(ScanOnce(*handset, kScanCycles[1]), (std::set<int>{1, 15, 19}));
}

struct DirectCase {
    HandsetModel model;
    bool pullHigh;
};

TEST(VirtualHandsetDirectKeys, EachKeyChangesItsPinAndDecodesBackToItsIndex) {
    const DirectCase cases[] = {{HandsetModel::Scan2x2, false},
                                {HandsetModel::Scan2x2, true},
                                {HandsetModel::Scan1x8, false},
                                {HandsetModel::Scan1x8, true}};
    for (const DirectCase& c : cases) {
        HandsetConfig config;
        config.model = c.model;
        config.gpioPullHigh = c.pullHigh;
        auto handset = MakeHandset(config);
        // Scan2x2 numbers its keys from pin + 1, so its keys are 1 to 4. Scan1x8 keys equal their
        // pins, 0 to 7.
        const bool twoByTwo = c.model == HandsetModel::Scan2x2;
        const int pinCount = twoByTwo ? 4 : 8;
        // The host's view: its preset pin state, then a key-down for each pin that left its idle level.
        std::uint8_t previous = c.pullHigh ? 0xFF : 0x00;
        // Reports each pin that differs from the previous report. A pin counts as down when it
        // left its idle level: pull-high with key 2 makes pin 1 low, giving 0xFD. The new state is
        // kept for the next comparison.
        const auto decode = [&](const Report& report, bool& down) {
            std::set<int> changed;
            for (int pin = 0; pin < pinCount; ++pin) {
                const bool was = previous & (1 << pin);
                const bool now = report[2] & (1 << pin);
                if (was == now) continue;
                changed.insert(twoByTwo ? pin + 1 : pin);
                down = now != c.pullHigh;
            }
            previous = report[2];
            return changed;
        };
        // Every key in the handset's range must press and release exactly one pin.
        for (int key = handset->keyRange().first; key <= handset->keyRange().last; ++key) {
            const auto pressed = handset->press(key);
            ASSERT_EQ(pressed.size(), 1u);
            bool down = false;
            EXPECT_EQ(decode(pressed[0], down), std::set<int>{key});
            EXPECT_TRUE(down) << "key " << key << " pull-high " << c.pullHigh;
            const auto released = handset->release(key);
            ASSERT_EQ(released.size(), 1u);
            EXPECT_EQ(decode(released[0], down), std::set<int>{key});
            EXPECT_FALSE(down);
        }
        // The key range covers exactly the keypad's pins.
        EXPECT_EQ(handset->keyRange().last - handset->keyRange().first + 1, pinCount);
    }
}

// --- Key codes and controller messages --------------------------------------------------------------

TEST(VirtualHandsetKeyCodes, HoldSendsRepeatCodesAfterThePress) {
    // The controller model and ScanMatrix both send key codes instead of pin states.
    for (HandsetModel model : {HandsetModel::Mcu128, HandsetModel::ScanMatrix}) {
        auto handset = MakeHandset(model);
        // Key 5 sends 0x05 once, then three repeats, each 0x40 | 5 = 0x45.
        EXPECT_THAT(handset->hold(5, 3), ElementsAre(Report{0, 0x40, 0x05, 0, 0}, Report{0, 0x40, 0x45, 0, 0},
                                                     Report{0, 0x40, 0x45, 0, 0}, Report{0, 0x40, 0x45, 0, 0}));
        // Still held: only repeats.
        EXPECT_THAT(handset->hold(5, 1), ElementsAre(Report{0, 0x40, 0x45, 0, 0}));
        EXPECT_THAT(handset->release(5), IsEmpty()) << "key codes have no release message";
        // Key 63 (0x3F) is the highest code; key 64 sends nothing.
        EXPECT_THAT(handset->press(63), ElementsAre(Report{0, 0x40, 0x3F, 0, 0}));
        EXPECT_THAT(handset->press(64), IsEmpty());
    }
}

TEST(VirtualHandsetMessages, EncodesRequestsDigitsStatusBitsAndResponses) {
    auto handset = MakeHandset(HandsetModel::Mcu129);
    // Requests put their code in byte 2 and two arguments in bytes 3 and 4.
    EXPECT_THAT(handset->request(0xC2, 1, 0), ElementsAre(Report{0, 0x40, 0xC2, 0x01, 0x00}));
    EXPECT_THAT(handset->request(0xC3, '1', '2'), ElementsAre(Report{0, 0x40, 0xC3, '1', '2'}));
    EXPECT_THAT(handset->digit(0xB6), ElementsAre(Report{0, 0x40, 0xB6, 0, 0}));
    // Status bits go in byte 1, in place of the class byte.
    EXPECT_THAT(handset->statusBits(0x08), ElementsAre(Report{0, 0x08, 0, 0, 0}));
    // Class 0xC0 sends the value low byte first, so 0x1234 becomes 0x34, 0x12, followed by the
    // code.
    EXPECT_THAT(handset->response(0x05, 0x1234), ElementsAre(Report{0, 0xC0, 0x34, 0x12, 0x05}));
    // Out of range: nothing is sent.
    EXPECT_THAT(handset->request(0xD0, 0, 0), IsEmpty());
    EXPECT_THAT(handset->digit(0x9F), IsEmpty());
    EXPECT_THAT(handset->statusBits(0x10), IsEmpty());
    EXPECT_THAT(handset->response(0x40, 1), IsEmpty());
}

TEST(VirtualHandsetMessages, StatusBitsGoToTheSixthByteWhenAsked) {
    HandsetConfig config;
    config.inputReportLength = 6;
    config.statusBitsInLastByte = true;
    auto handset = MakeHandset(config);
    // Six-byte reports use id 1. Here the bits move to byte 5 and byte 1 stays 0.
    EXPECT_THAT(handset->statusBits(0x03), ElementsAre(Report{1, 0x00, 0, 0, 0, 0x03}));
    config.statusBitsInLastByte = false;
    handset = MakeHandset(config);
    EXPECT_THAT(handset->statusBits(0x03), ElementsAre(Report{1, 0x03, 0, 0, 0, 0}));
}

TEST(VirtualHandsetMessages, KeypadsSendNoControllerMessagesButStatusBitsWithTheirPins) {
    HandsetConfig config;
    config.model = HandsetModel::Scan2x2;
    config.gpioPullHigh = true;
    auto handset = MakeHandset(config);
    EXPECT_THAT(handset->request(0xC1, 0, 0), IsEmpty());
    EXPECT_THAT(handset->digit(0xA1), IsEmpty());
    // With pull-high, key 2 pulls pin 1 low.
    handset->press(2);
    // The status report carries the pin state in byte 2: 0xFD, with pin 1 low.
    EXPECT_THAT(handset->statusBits(0x04), ElementsAre(Report{0, 0x04, 0xFD, 0, 0}));
}

TEST(VirtualHandsetMessages, PowerCycleForgetsKeysPinsAndDisplay) {
    auto handset = MakeHandset(HandsetModel::Mcu129);
    handset->press(3);
    // Turns on the buzzer and sets pin 0 through mask 1, so ledWord becomes 1.
    HostWrite(*handset, 0x20, 0x01, 0x01);
    HostWrite(*handset, 0x40, 0x80 | 25, 1);
    handset->powerCycle();
    EXPECT_TRUE(handset->heldKeys().none());
    EXPECT_EQ(handset->ledWord(), 0);
    EXPECT_FALSE(handset->buzzerOn());
    EXPECT_EQ(handset->display().value(25), std::nullopt);
}

TEST(VirtualHandsetTranscript, RecordsEachReportWithItsMeaning) {
    auto handset = MakeHandset(HandsetModel::Mcu129);
    std::vector<std::string> lines;
    // Each entry is formatted as it arrives: direction, the report bytes in hex, two spaces, then
    // their meaning.
    handset->setTranscriptSink([&](const TranscriptEntry& entry) { lines.push_back(FormatTranscriptLine(entry)); });
    HostWrite(*handset, 0x40, 0x9F);
    HostWrite(*handset, 0x40, 0x80 | 25, 1);
    // A 2-byte report has the wrong length, so it is refused with a note and gets no answer.
    handset->onOutputReport(Report{0, 0x40});
    EXPECT_THAT(lines, ElementsAre("OUT 00 40 9F 00 00  MCU query",
                                   "IN  00 40 81 80 05  MCU information: type 129, version 0x8005",
                                   "OUT 00 40 99 01 00  item 25 = 1",
                                   "NOTE refused: output report of 2 bytes, expected 5"));
}

// --- Script lines and key names ---------------------------------------------------------------------

TEST(HandsetScript, ParsesEveryCommand) {
    using Verb = ScriptCommand::Verb;
    // Fails the test on any parse error, and returns a default command when none was parsed.
    const auto parse = [](std::string_view line) {
        const ScriptLine parsed = ParseScriptLine(line);
        EXPECT_TRUE(parsed.error.empty()) << line << ": " << parsed.error;
        return parsed.command.value_or(ScriptCommand{});
    };
    EXPECT_EQ(parse("press call").key, keys::kCall);
    // Leading blanks and a trailing carriage return are tolerated, and a key may be given in hex.
    EXPECT_EQ(parse("  release 0x3f\r").key, 63);
    const ScriptCommand hold = parse("hold digit5 4");
    EXPECT_EQ(hold.verb, Verb::Hold);
    EXPECT_EQ(hold.key, keys::Digit(5));
    EXPECT_EQ(hold.count, 4);
    const ScriptCommand request = parse("request 0xC2 7");
    EXPECT_EQ(request.verb, Verb::Request);
    EXPECT_EQ(request.code, 0xC2);
    EXPECT_EQ(request.a, 7);
    EXPECT_EQ(request.b, 0);
    EXPECT_EQ(parse("digit 0xB6").code, 0xB6);
    EXPECT_EQ(parse("status 8").code, 8);
    EXPECT_EQ(parse("wait 250").count, 250);
    // Everything after the item number is the text, inner double space included. A non-numeric
    // text leaves number unset.
    const ScriptCommand text = parse("expect-display 44 my  desk PC");
    EXPECT_EQ(text.item, 44);
    EXPECT_EQ(text.text, "my  desk PC");
    EXPECT_EQ(text.number, std::nullopt);
    // A numeric text also fills number.
    EXPECT_EQ(parse("expect-display 25 2").number, 2);
    const ScriptCommand led = parse("expect-led 0x30 0x10");
    EXPECT_EQ(led.mask, 0x30);
    EXPECT_EQ(led.value, 0x10);
    const ScriptCommand speak = parse("speak 700 1500");
    EXPECT_EQ(speak.verb, Verb::Speak);
    EXPECT_EQ(speak.frequency, 700);
    EXPECT_EQ(speak.count, 1500);
    // Hex is accepted for the frequency: 0xFA0 = 4000, the highest accepted (4001 is refused
    // below).
    EXPECT_EQ(parse("speak 0xFA0 60000").frequency, 4000);
    const ScriptCommand listen = parse("listen 1");
    EXPECT_EQ(listen.verb, Verb::Listen);
    EXPECT_EQ(listen.count, 1);
    // Commands without arguments leave text empty.
    for (const char* line : {"plug", "unplug", "dump", "quit"}) EXPECT_TRUE(parse(line).text.empty());
    // Blank and comment lines give neither a command nor an error.
    for (const char* line : {"", "   ", "# press call", "  # comment"}) {
        const ScriptLine parsed = ParseScriptLine(line);
        EXPECT_FALSE(parsed.command.has_value()) << line;
        EXPECT_TRUE(parsed.error.empty()) << line;
    }
}

TEST(HandsetScript, RefusesMalformedLines) {
    // Refused lines include unknown verbs, missing or extra arguments, and values out of range.
    // Examples: key 64, hold count 256, status 0 or 16, wait over 60000, speak frequency 99 or
    // 4001, and an LED value outside its mask.
    for (const char* line : {"presss 5", "press", "press 64", "press call end", "hold 5", "hold 5 256",
                             "status 0", "status 16", "request 0xBF", "request 0xC0 1 2 3", "digit 0xC0",
                             "wait -1", "wait 60001", "wait 1x", "expect-display 128 A", "expect-display 25",
                             "expect-led 0x0F 0x10", "expect-led 1", "dump now", "quit 1", "speak 99 100",
                             "speak 4001 100", "speak 700 0", "speak 700 60001", "speak 700", "speak 700 100 1",
                             "listen 0", "listen 60001", "listen", "listen 100 100"}) {
        const ScriptLine parsed = ParseScriptLine(line);
        EXPECT_FALSE(parsed.command.has_value()) << line;
        EXPECT_FALSE(parsed.error.empty()) << line;
    }
    // A line one character longer than kMaxScriptLineLength is refused.
    EXPECT_FALSE(ParseScriptLine(std::string(kMaxScriptLineLength + 1, 'x')).error.empty());
}

TEST(HandsetKeyNames, NamesAndIndexesGiveTheTemplatesKeyIndexes) {
    EXPECT_EQ(KeyIndexFromName("END"), 2);
    // digitN maps to 6 + N: digit0 is 6 and digit9 is 15.
    EXPECT_EQ(KeyIndexFromName("digit0"), 6);
    EXPECT_EQ(KeyIndexFromName("digit9"), 15);
    EXPECT_EQ(KeyIndexFromName("#"), 16);
    EXPECT_EQ(KeyIndexFromName("star"), 17);
    EXPECT_EQ(KeyIndexFromName("hook"), 24);
    // A plain number names its own index.
    EXPECT_EQ(KeyIndexFromName("5"), 5);
    // Refused names include an empty name, digit without a number, digit10, 64, -1 and an unknown
    // word.
    for (const char* bad : {"", "digit", "digit10", "64", "-1", "ring"}) {
        EXPECT_EQ(KeyIndexFromName(bad), std::nullopt) << bad;
    }
}

TEST(HandsetKeyMap, AScriptNamesAKeyByTheActionTheSettingsGiveIt) {
    // KEY64, the non-numeric KEYX and KEY7 without '=' must not produce a mapping.
    const auto keys = KeyMap::FromSettingsText(
        "[CUSTOMER]\r\nKEYUPMODE=0\r\n[DEVICE]\r\nKEY2=HAND OFF\r\nKEY23=PHONELIST\r\nkey40 = Redial \r\n"
        "KEY41=REDIAL\r\nKEY64=MP_PLAY\r\nKEYX=DIALING\r\nKEY7\r\n");
    ASSERT_TRUE(keys.has_value());
    EXPECT_EQ(keys->keyFor("PHONELIST"), 23);
    // Actions match ignoring case, and an underscore matches a space, so hand_off finds "HAND
    // OFF".
    EXPECT_EQ(keys->keyFor("hand_off"), 2);
    EXPECT_EQ(keys->keyFor("HAND OFF"), 2);
    // Spaces around the name and the value are trimmed ("key40 = Redial "). Both 40 and 41 have
    // REDIAL, and 40 wins.
    EXPECT_EQ(keys->keyFor("redial"), 40) << "the lowest key with that action";
    for (const char* unknown : {"MP_PLAY", "DIALING", "KEYUPMODE", "", "0"}) {
        EXPECT_EQ(keys->keyFor(unknown), std::nullopt) << unknown;
    }
    // Settings text over kMaxTextBytes is refused as a whole.
    EXPECT_FALSE(KeyMap::FromSettingsText(std::string(KeyMap::kMaxTextBytes + 1, 'K')).has_value());

    // A script line names the key by its action only where a key map is given.
    const ScriptLine named = ParseScriptLine("press PHONELIST", &*keys);
    ASSERT_TRUE(named.command.has_value()) << named.error;
    EXPECT_EQ(named.command->key, 23);
    // Without a key map an action name is not a key, so the line fails.
    EXPECT_FALSE(ParseScriptLine("press PHONELIST").error.empty());
    // With a map, an action that no key has still fails.
    EXPECT_FALSE(ParseScriptLine("press NO_SUCH_ACTION", &*keys).error.empty());
}

}  // namespace
}  // namespace kolm::sim
