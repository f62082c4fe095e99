/*
 * Tests PhoneInputDecoder, which turns HID input reports into messages posted to a window on a
 * fake event loop. The fixture sets the decoder up with reset(DeviceConfig) and setScanning, feeds
 * it reports, runs the pending virtual time and returns what the window received; the
 * DecodeOutcome of the last report is kept in outcome_. Every report has a report-id byte 0, then
 * a status byte whose top two bits give the class (0x00 GPIO pin levels, 0x40 a controller
 * message, 0x80 a class that posts nothing), then data bytes. GPIO reports become key messages
 * according to the scan mode, while controller messages are posted in every mode.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "device/device_messages.h"
#include "device/phone_input_decoder.h"
#include "fake/fake_event_loop.h"

namespace kolm::middleware {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using platform::LParam;
using platform::Message;
using platform::MessageId;
using platform::WParam;
using Report = std::vector<std::uint8_t>;

// A flat copy of one posted message; the defaulted == lets matchers compare whole messages.
struct Posted {
    MessageId id = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    bool operator==(const Posted&) const = default;
};

// Lets gtest print a failing message as id(wParam, lParam) instead of raw bytes.
void PrintTo(const Posted& p, std::ostream* os) { *os << p.id << "(" << p.wParam << ", " << p.lParam << ")"; }

Posted KeyDown(WParam key, LParam count = 0) { return {wm::kKeyDown, key, count}; }
Posted KeyUp(WParam key, LParam count = 0) { return {wm::kKeyUp, key, count}; }
Posted McuKey(WParam index, LParam count) { return {wm::kMcuKey, index, count}; }
Posted Status(WParam bits) { return {wm::kStatusBits, bits, 0}; }
// The generic controller message packs the three bytes little-endian into wParam: code 0x80, a
// 0x80, b 0x05 gives 0x80 + 0x8000 + 0x050000 = 0x058080. It is computed in unsigned long long.
Posted AnyMcu(std::uint8_t code, std::uint8_t a, std::uint8_t b) {
    return {wm::kMcuMessage, code + a * 256ULL + b * 65536ULL, 0};
}

// Report id 0, a status byte of class 00 (GPIO data) and the pin levels.
Report Pins(std::uint8_t levels, std::uint8_t status = 0x00) { return {0, status, levels, 0, 0}; }
// Class 01: a message of the handset's controller.
Report Mcu(std::uint8_t code, std::uint8_t a = 0, std::uint8_t b = 0) { return {0, 0x40, code, a, b}; }

class PhoneInputDecoderTest : public ::testing::Test {
protected:
    // Captures every message that reaches the window, in order.
    PhoneInputDecoderTest() {
        loop_.setWindowProc([this](const Message& m) {
            posted_.push_back({m.id, m.wParam, m.lParam});
            return 0;
        });
    }

    // Each call starts from a default DeviceConfig with only the scan mode and pull-up set. The
    // reset also clears the held keys and repeat counts, as the last test shows. Scanning defaults
    // to on because GPIO levels are ignored without it.
    void configure(ScanMode mode, bool pullHigh = false, bool scanning = true) {
        DeviceConfig config;
        config.scanMode = mode;
        config.gpioPullHigh = pullHigh;
        decoder_.reset(config);
        decoder_.setScanning(scanning);
    }

    // Decodes the reports in order and returns what reached the window.
    std::vector<Posted> decode(const std::vector<Report>& reports) {
        // Only the messages of this call are returned; outcome_ ends up holding the outcome of the
        // last report only.
        posted_.clear();
        for (const Report& report : reports) outcome_ = decoder_.decode(report);
        // Messages are collected after the loop has run, so anything the decoder posts instead of
        // sending directly is included too.
        time_.runPending();
        return posted_;
    }
    std::vector<Posted> decode(const Report& report) { return decode(std::vector<Report>{report}); }

    // Only the messages with this id, of the reports given.
    std::vector<Posted> decodeOnly(MessageId id, const std::vector<Report>& reports) {
        // Keeps the order of the selected messages and drops all other ids, such as the generic
        // message that precedes each MCU key.
        std::vector<Posted> selected;
        for (const Posted& p : decode(reports)) {
            if (p.id == id) selected.push_back(p);
        }
        return selected;
    }

    platform::fake::VirtualTime time_;
    platform::fake::FakeEventLoop loop_{time_};
    PhoneInputDecoder decoder_{loop_};
    DecodeOutcome outcome_;
    std::vector<Posted> posted_;
};

// Pin levels -> key messages, for every scan mode. The expected indexes are worked out by hand from
// the keypads' wiring, not from the decoder's arithmetic.
struct ScanCase {
    std::string name;
    ScanMode mode;
    bool pullHigh;
    // Pins() wraps each level byte into a GPIO report with status 0.
    std::vector<std::uint8_t> levels;  // one GPIO report each, in order
    std::vector<Posted> expected;
};

// The cases are decoded in order and each starts from a fresh configure(). For example, in 4x4 the
// level 0x82 has row pin 1 and column pin 7 (column 3), so the index is 1 * 4 + 3 = 7. In 4x5,
// 0x10 drives no row, so the row is 3, and pin 4 is column 1, giving 3 * 5 + 1 = 16. A key is
// released with KeyUp only when a later scan of its row shows it up; scans of other rows leave it
// held. The count in KeyUp is the number of scans in which it was seen down. In 2x2 and 1x8 an
// unchanged level posts nothing. With a pull-up, a starting level of all pins high means nothing
// is pressed.
TEST_F(PhoneInputDecoderTest, ScanModesTurnPinLevelsIntoKeyIndexes) {
    const std::vector<ScanCase> cases = {
        // 4x4: rows on pins 0..3, columns on pins 4..7, index = row * 4 + column.
        {"4x4 row and column", ScanMode::Scan4x4, false, {0x11, 0x82, 0x28, 0x44},
         {KeyDown(0), KeyDown(7), KeyDown(13), KeyDown(10)}},
        {"4x4 no row driven is row 0", ScanMode::Scan4x4, false, {0x40}, {KeyDown(2)}},
        {"4x4 scanning other rows releases nothing", ScanMode::Scan4x4, false, {0x11, 0x02, 0x04, 0x08, 0x01},
         {KeyDown(0), KeyUp(0, 1)}},
        // 4x5: rows on pins 0..2 (none driven: row 3), columns on pins 3..7, index = row * 5 + column.
        {"4x5 rows and columns", ScanMode::Scan4x5, false, {0x09, 0x82, 0x44, 0x10, 0x80},
         {KeyDown(0), KeyDown(9), KeyDown(13), KeyDown(16), KeyUp(16, 1), KeyDown(19)}},
        // 2x3: pin 0 high is row 0, low is row 1; columns on pins 1..3.
        {"2x3 rows and columns", ScanMode::Scan2x3, false, {0x03, 0x08, 0x09},
         {KeyDown(0), KeyDown(5), KeyUp(0, 1), KeyDown(2)}},
        // 2x2: pins 0..3 are keys 1..4; only changes count.
        {"2x2 changes only", ScanMode::Scan2x2, false, {0x01, 0x01, 0x09, 0x08},
         {KeyDown(1), KeyDown(4), KeyUp(1)}},
        {"2x2 pulled high: a low pin is pressed", ScanMode::Scan2x2, true, {0x0F, 0x0E, 0x0F},
         {KeyDown(1), KeyUp(1)}},
        // 1x8: pins 0..7 are keys 0..7.
        {"1x8 changes only", ScanMode::Scan1x8, false, {0x00, 0x05, 0x04}, {KeyDown(0), KeyDown(2), KeyUp(0)}},
        {"1x8 pulled high: a falling pin is a key-down", ScanMode::Scan1x8, true, {0xFF, 0x7F, 0xFF},
         {KeyDown(7), KeyUp(7)}},
        // Their keys come from the controller: pin levels mean nothing.
        {"MCU mode", ScanMode::McuMode, false, {0x11, 0x00}, {}},
        {"matrix", ScanMode::ScanMatrix, false, {0x11, 0x00}, {}},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        configure(c.mode, c.pullHigh);
        std::vector<Report> reports;
        for (const std::uint8_t levels : c.levels) reports.push_back(Pins(levels));
        EXPECT_THAT(decode(reports), ElementsAreArray(c.expected));
    }
}

TEST_F(PhoneInputDecoderTest, PinLevelsAreKeysOnlyWhileTheHostScans) {
    configure(ScanMode::Scan4x4, false, /*scanning=*/false);
    // While not scanning, the report is not remembered either: the same report after
    // setScanning(true) still gives a fresh KeyDown(0).
    EXPECT_THAT(decode(Pins(0x11)), IsEmpty());
    decoder_.setScanning(true);
    EXPECT_THAT(decode(Pins(0x11)), ElementsAre(KeyDown(0)));
}

// The held count goes up once per scan in which the key is seen, and KeyDown is posted again
// whenever the count is a multiple of 3: after 10 scans that is 0, 3, 6 and 9, and the release
// carries 10.
TEST_F(PhoneInputDecoderTest, HeldScannedKeyRepeatsEveryThirdScanAndReportsItsCountOnRelease) {
    configure(ScanMode::Scan4x4);
    const std::vector<Report> heldTenScans(10, Pins(0x11));
    EXPECT_THAT(decode(heldTenScans), ElementsAre(KeyDown(0, 0), KeyDown(0, 3), KeyDown(0, 6), KeyDown(0, 9)));
    EXPECT_THAT(decode(Pins(0x01)), ElementsAre(KeyUp(0, 10)));
    // The count starts again with the next press.
    EXPECT_THAT(decode({Pins(0x11), Pins(0x01)}), ElementsAre(KeyDown(0, 0), KeyUp(0, 1)));
}

// 300 held scans would give 300, but the count saturates at 255 instead of wrapping.
TEST_F(PhoneInputDecoderTest, HeldCountStopsAt255) {
    configure(ScanMode::Scan2x3);
    decode(std::vector<Report>(300, Pins(0x03)));
    EXPECT_THAT(decode(Pins(0x01)), ElementsAre(KeyUp(0, 255)));
}

// Status byte bit 0x04 is posted as status bits. In 2x2 mode it is also key 0 and a
// kScan2x2Special message, while level 0x00 has no key of its own.
TEST_F(PhoneInputDecoderTest, Scan2x2SpeakerBitIsKeyZeroAndItsOwnMessage) {
    configure(ScanMode::Scan2x2);
    EXPECT_THAT(decode(Pins(0x00, /*status=*/0x04)),
                ElementsAre(Status(4), KeyDown(0), Posted{wm::kScan2x2Special, 0, 0}));
    // Other scan modes only pass the status bit on.
    configure(ScanMode::Scan4x4);
    EXPECT_THAT(decode(Pins(0x00, 0x04)), ElementsAre(Status(4)));
}

// For codes up to 0x7F, bit 0x40 marks a repeat and the low six bits are the index, so 0x45 is
// index 5. Repeats count up per index (5 keeps its count 2 across the 6 in between and goes to 3).
// A code without the repeat bit posts count 0 and restarts the count for that index.
TEST_F(PhoneInputDecoderTest, McuKeyRepeatCountsPerIndexAndResetsWithoutRepeatBit) {
    configure(ScanMode::McuMode);
    const std::vector<Report> reports = {Mcu(0x45), Mcu(0x45), Mcu(0x46), Mcu(0x45), Mcu(0x05), Mcu(0x45)};
    EXPECT_THAT(decodeOnly(wm::kMcuKey, reports),
                ElementsAre(McuKey(5, 1), McuKey(5, 2), McuKey(6, 1), McuKey(5, 3), McuKey(5, 0), McuKey(5, 1)));
}

struct McuCase {
    std::uint8_t code, a, b;
    std::vector<Posted> afterGeneric;  // what follows the generic 1568
    // Whether the report should set outcome_.mcuInformation.
    bool mcuInformation;
};

// After the generic message, 0x00..0x7F post an MCU key with the low six bits, so 0x7F is index 63
// with count 1. 0x80..0x9F post information with lParam a * 256 + b and set mcuInformation.
// 0xA0..0xBF post a digit with lParam 0. 0xC0..0xCF post a request with the opposite byte order, b
// * 256 + a, so 0x31, 0x32 give 0x3231. 0xD0 and above post only the generic message.
TEST_F(PhoneInputDecoderTest, McuCodesArePostedByRange) {
    const std::vector<McuCase> cases = {
        {0x05, 0x01, 0x02, {McuKey(5, 0)}, false},
        {0x7F, 0, 0, {McuKey(63, 1)}, false},
        {0x80, 0x80, 0x05, {{wm::kMcuInformation, 0x80, 0x8005}}, true},
        {0x9F, 0x00, 0x03, {{wm::kMcuInformation, 0x9F, 0x0003}}, true},
        {0xA0, 0x11, 0x22, {{wm::kMcuDigit, 0xA0, 0}}, false},
        {0xBF, 0, 0, {{wm::kMcuDigit, 0xBF, 0}}, false},
        {0xC0, 0x31, 0x32, {{wm::kMcuRequest, 0xC0, 0x3231}}, false},
        {0xCF, 0x01, 0x00, {{wm::kMcuRequest, 0xCF, 0x0001}}, false},
        {0xD0, 0, 0, {}, false},
        {0xD5, 0x07, 0x09, {}, false},
        {0xFF, 0xFF, 0xFF, {}, false},
    };
    // The controller's messages count in every scan mode, scanned or not.
    for (const ScanMode mode : {ScanMode::McuMode, ScanMode::Scan4x4}) {
        for (const McuCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode) << " code " << int{c.code});
            configure(mode);
            // The generic message always comes first, whatever the range.
            std::vector<Posted> expected = {AnyMcu(c.code, c.a, c.b)};
            expected.insert(expected.end(), c.afterGeneric.begin(), c.afterGeneric.end());
            EXPECT_THAT(decode(Mcu(c.code, c.a, c.b)), ElementsAreArray(expected));
            EXPECT_EQ(outcome_.mcuInformation, c.mcuInformation);
            // No response is produced without a prior expectResponse call.
            EXPECT_FALSE(outcome_.response.has_value());
        }
    }
}

// Only a report of exactly six bytes has its sixth byte ORed into the status byte: 0x01 | 0x08
// posts Status(9). A seven-byte report uses the status byte alone, and an eight-byte report with a
// zero status byte posts nothing.
TEST_F(PhoneInputDecoderTest, StatusBitsIncludeTheSixthByteOfSixByteReportsOnly) {
    configure(ScanMode::McuMode);
    const struct {
        const char* name;
        Report report;
        std::vector<Posted> expected;
    } cases[] = {
        {"6 bytes", Report{0, 0x01, 0, 0, 0, 0x08}, {Status(9)}},
        {"6 bytes, only byte 5", Report{0, 0x00, 0, 0, 0, 0x02}, {Status(2)}},
        {"7 bytes", Report{0, 0x01, 0, 0, 0, 0x08, 0xFF}, {Status(1)}},
        {"8 bytes", Report{0, 0x00, 0, 0, 0, 0x02, 0xFF, 0xFF}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decode(c.report), c.expected);
    }
    // The sixth byte joins the status byte before the class is read.
    EXPECT_THAT(decode(Report{0, 0x00, 0xD5, 0, 0, 0x40}), ElementsAre(AnyMcu(0xD5, 0, 0)));
    // A status of zero posts no status message at all.
    EXPECT_THAT(decode(Report{0, 0x00, 0, 0, 0}), IsEmpty());
}

// The status byte 0xC2 posts its low bits as Status(2). The code the response answers sits in the
// low six bits of byte 4 (0x45 gives 5), and its word is byte 2 low and byte 3 high, giving
// 0x1234. The word reaches outcome_.response only when expectResponse was called with that same
// code; a different expected code gives nothing.
TEST_F(PhoneInputDecoderTest, ResponseCarriesItsWordOnlyForTheExpectedRequest) {
    configure(ScanMode::McuMode);
    const Report response = {0, 0xC2, 0x34, 0x12, 0x45};  // code 5 in bits 0..5; status bit 2
    EXPECT_THAT(decode(response), ElementsAre(Status(2)));
    EXPECT_FALSE(outcome_.response.has_value());

    decoder_.expectResponse(0x05);
    EXPECT_THAT(decode(response), ElementsAre(Status(2)));
    EXPECT_EQ(outcome_.response, std::optional<std::uint16_t>(0x1234));

    decoder_.expectResponse(0x06);
    decode(response);
    EXPECT_FALSE(outcome_.response.has_value());
}

TEST_F(PhoneInputDecoderTest, Class10AndShortReportsPostNothing) {
    configure(ScanMode::Scan4x4);
    // Class 10 posts nothing even though byte 2 holds a valid-looking level.
    EXPECT_THAT(decode(Report{0, 0x80, 0x11, 0, 0}), IsEmpty());
    // A four-byte report is too short to be decoded even with a controller class, and it does not
    // set mcuInformation.
    EXPECT_THAT(decode(Report{0, 0x41, 0x05, 0}), IsEmpty());
    EXPECT_FALSE(outcome_.mcuInformation);
    EXPECT_THAT(decode(Report{}), IsEmpty());
}

// After the second configure(), key 0 gives a fresh KeyDown instead of a repeat, and index 5
// restarts at count 1 instead of continuing at 3.
TEST_F(PhoneInputDecoderTest, ResetForgetsHeldKeysAndRepeatCounts) {
    configure(ScanMode::Scan4x4);
    decode({Pins(0x11), Mcu(0x45), Mcu(0x45)});
    configure(ScanMode::Scan4x4);
    EXPECT_THAT(decode({Pins(0x11), Mcu(0x45)}),
                ElementsAre(KeyDown(0), AnyMcu(0x45, 0, 0), McuKey(5, 1)));
}

}  // namespace
}  // namespace kolm::middleware
