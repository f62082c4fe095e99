/*
 * Tests PhoneOutput, which turns display items, texts, typed bytes, the controller query and LED
 * changes into four-byte output reports for a ReportWriter. Writes are paced on the event loop's
 * timers instead of blocking the window thread. The fixture's window proc routes the kMuteBlink
 * and kOutputPacing timer messages back into the output, and drain() advances virtual time a
 * millisecond at a time until the queue is empty, while RecordingWriter stores each report with
 * the virtual time it was written. As the expected reports show, controller commands start with
 * 0x40 and carry 0x80 plus the item code in the next byte, LED writes start with 0x00, and the
 * buzzer adds 0x20 to the first byte. The file also tests EncodeMcuText, which converts UTF-8 to
 * the display's encoding, optionally cut to a byte limit.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "device/device_messages.h"
#include "device/mcu_text_encoding.h"
#include "device/phone_output.h"
#include "fake/fake_event_loop.h"

namespace kolm::middleware {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using platform::Milliseconds;
using OutputReport = std::array<std::uint8_t, 4>;

// Records bytes 1..4 of every report and when (virtual time) it was written.
class RecordingWriter final : public ReportWriter {
public:
    // start_ is taken when the fixture is built, so recorded times count from the start of the
    // test.
    explicit RecordingWriter(const platform::fake::VirtualTime& time) : time_(time), start_(time.now()) {}

    // Keeps only the four payload bytes; the report id is not part of what the tests compare.
    int writeReport(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4) override {
        reports.push_back({b1, b2, b3, b4});
        times.push_back(elapsed());
        return 0;
    }
    bool isOpen() const override { return open; }
    bool buzzerOn() const override { return buzzer; }

    Milliseconds elapsed() const { return std::chrono::duration_cast<Milliseconds>(time_.now() - start_); }

    // Setting open to false makes the output behave as if no handset were attached.
    bool open = true;
    // Read by the output for every report; true adds 0x20 to the first byte.
    bool buzzer = false;
    std::vector<OutputReport> reports;
    std::vector<Milliseconds> times;

private:
    const platform::fake::VirtualTime& time_;
    platform::LoopTime start_;
};

// end() clears pending, so further output does not end the echo a second time unless the test sets
// isPending again.
class RecordingEcho final : public TextEchoState {
public:
    bool pending() const override { return isPending; }
    void removeLastChar() override { calls.push_back("removeLastChar"); }
    void end() override {
        calls.push_back("end");
        isPending = false;
    }
    bool isPending = true;
    std::vector<std::string> calls;
};

struct Forwarded {
    std::uint8_t code;
    std::uint8_t value;
    std::string text;
    bool operator==(const Forwarded&) const = default;
};

void PrintTo(const Forwarded& f, std::ostream* os) {
    *os << "(" << int{f.code} << ", " << int{f.value} << ", \"" << f.text << "\")";
}

// While isActive is true, the output hands items and bytes to forward() instead of writing them.
class RecordingPlugin final : public NotificationPlugin {
public:
    bool active() const override { return isActive; }
    void forward(std::uint8_t code, std::uint8_t value, std::string_view text) override {
        forwarded.push_back({code, value, std::string(text)});
    }
    bool isActive = true;
    std::vector<Forwarded> forwarded;
};

// Text items are sent as 0x80 + item, so item 23 has code 0x97.
constexpr std::uint8_t kLine1 = 23;  // a text item: code 0x97

class PhoneOutputTest : public ::testing::Test {
protected:
    // The fake loop delivers timers as messages, so this proc is what drives the blink and the
    // pacing steps. kProbe records when a plain message was handled.
    PhoneOutputTest() {
        loop_.setWindowProc([this](const platform::Message& m) {
            if (m.id == platform::msg::kTimer && m.wParam == device_timer::kMuteBlink) output_.onMuteBlinkTimer();
            if (m.id == platform::msg::kTimer && m.wParam == device_timer::kOutputPacing) output_.onPacingTimer();
            if (m.id == kProbe) probesHandled.push_back(writer_.elapsed());
            return 0;
        });
    }

    // Runs the loop (virtual time, a millisecond at a time) until the output queue is done.
    void drain() {
        // The guard caps drain at a million 1 ms steps, so a queue that never empties fails the
        // assertion instead of hanging the test.
        for (int guard = 0; output_.outputPending() && guard < 1'000'000; ++guard) time_.advance(1ms);
        ASSERT_FALSE(output_.outputPending());
    }

    // A message id the output never posts, used only to see when the window handles it.
    static constexpr platform::MessageId kProbe = 0x8123;
    std::vector<Milliseconds> probesHandled;

    const std::vector<OutputReport>& reports() const { return writer_.reports; }

    platform::fake::VirtualTime time_;
    platform::fake::FakeEventLoop loop_{time_};
    RecordingWriter writer_{time_};
    DeviceConfig config_;  // MCU mode, 100 ms before a command, 5 ms after a string report
    LedMasks leds_;
    // The output keeps references to the writer, the loop, config_ and leds_, so tests can change
    // config_ or leds_ after construction and the next send uses the new values.
    PhoneOutput output_{writer_, loop_, config_, leds_};
};

struct StringCase {
    std::string text;
    std::vector<OutputReport> expected;
};

// Text goes out as character pairs, then a terminator whose first data byte carries an odd last
// character, then the 8-bit sum of all the characters. "AB" sends AB, 0 0, 0x41 + 0x42 = 0x83.
// "ABC" sends AB, then C in the terminator, then 0xC6. "A" needs only the terminator and the
// checksum 0x41.
TEST_F(PhoneOutputTest, TextIsSentAsPairsTerminatorAndChecksumWithPacing) {
    const std::vector<StringCase> cases = {
        {"AB", {{0x40, 0x97, 0x41, 0x42}, {0x40, 0x97, 0x00, 0x00}, {0x40, 0x97, 0x83, 0x00}}},
        {"ABC", {{0x40, 0x97, 0x41, 0x42}, {0x40, 0x97, 0x43, 0x00}, {0x40, 0x97, 0xC6, 0x00}}},
        {"A", {{0x40, 0x97, 0x41, 0x00}, {0x40, 0x97, 0x41, 0x00}}},
    };
    for (const StringCase& c : cases) {
        SCOPED_TRACE(c.text);
        writer_.reports.clear();
        writer_.times.clear();
        const Milliseconds start = writer_.elapsed();
        output_.sendMcuText(c.text, kLine1);
        drain();
        EXPECT_THAT(reports(), ElementsAreArray(c.expected));
        // 100 ms before the command, then 5 ms after each report.
        ASSERT_FALSE(writer_.times.empty());
        EXPECT_EQ(writer_.times.front() - start, 100ms);
        // One command interval, then 5 ms after each of the reports: 100 + 5 * 3 = 115 ms for
        // "AB".
        EXPECT_EQ(writer_.elapsed() - start, 100ms + 5ms * static_cast<int>(c.expected.size()));
    }
}

TEST_F(PhoneOutputTest, ItemIsOneCommandAfterTheCommandInterval) {
    // Changing mcuCodeInterval to 40 makes the first write happen at 40 ms instead of 100.
    config_.mcuCodeInterval = 40;
    output_.sendMcuItem(15, 2);
    drain();
    EXPECT_THAT(reports(), ElementsAre(OutputReport{0x40, 0x8F, 0x02, 0x00}));
    EXPECT_THAT(writer_.times, ElementsAre(40ms));
    // A typed byte is command 0x90 with the byte as its data.
    output_.sendMcuByte(0x33);
    drain();
    EXPECT_THAT(reports().back(), (OutputReport{0x40, 0x90, 0x33, 0x00}));
}

// The four controller reports (item, two text pairs, checksum) and the query carry 0x60, which is
// 0x40 plus the buzzer bit. The LED word carries 0x20, which is 0x00 plus the buzzer bit.
TEST_F(PhoneOutputTest, BuzzerBitIsInEveryReport) {
    writer_.buzzer = true;
    output_.sendMcuItem(1, 0);
    output_.sendMcuText("AB", kLine1);
    output_.sendMcuQuery();
    output_.writeOutputs(0x05, 0x0F);
    drain();
    ASSERT_EQ(reports().size(), 6u);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(reports()[i][0], 0x60) << "report " << i;
    EXPECT_EQ(reports()[4], (OutputReport{0x60, 0x9F, 0, 0}));
    EXPECT_EQ(reports()[5], (OutputReport{0x20, 0x05, 0x0F, 0}));
}

// In UTF-16LE, 'A' is 41 00 and é is E9 00, so there is no odd byte and the terminator is 0 0. The
// checksum is 0x41 + 0xE9 = 0x12A, keeping 0x2A.
TEST_F(PhoneOutputTest, TextIsUtf16WhenTheHandsetTakesUnicode) {
    config_.sendUnicodeToMcu = true;
    output_.sendMcuText("A\xC3\xA9", kLine1);  // "Aé"
    drain();
    EXPECT_THAT(reports(), ElementsAre(OutputReport{0x40, 0x97, 0x41, 0x00}, OutputReport{0x40, 0x97, 0xE9, 0x00},
                                       OutputReport{0x40, 0x97, 0x00, 0x00}, OutputReport{0x40, 0x97, 0x2A, 0x00}));
}

TEST_F(PhoneOutputTest, TextIsConvertedToTheDisplayCodePage) {
    // In Windows-1252, é is 0xE9 and € is 0x80, with checksum 0xE9 + 0x80 = 0x169, keeping 0x69.
    // The unmappable character becomes '?' (0x3F), a single odd byte carried in the terminator.
    output_.sendMcuText("\xC3\xA9\xE2\x82\xAC", kLine1);  // "é€"
    drain();  // a newer text of the same item would replace a waiting one
    output_.sendMcuText("\xE4\xB8\xAD", kLine1);          // "中" is not in Windows-1252
    drain();
    EXPECT_THAT(reports(), ElementsAre(OutputReport{0x40, 0x97, 0xE9, 0x80}, OutputReport{0x40, 0x97, 0x00, 0x00},
                                       OutputReport{0x40, 0x97, 0x69, 0x00}, OutputReport{0x40, 0x97, 0x3F, 0x00},
                                       OutputReport{0x40, 0x97, 0x3F, 0x00}));
}

// The text bytes of one text transfer: the pairs, then the odd byte the terminator carries.
std::string TextBytes(const std::vector<OutputReport>& reports) {
    // Assumes one transfer whose last two reports are the terminator and the checksum. With fewer
    // than two reports there is no transfer and the result is empty.
    std::string bytes;
    if (reports.size() < 2) return bytes;
    for (std::size_t i = 0; i + 2 < reports.size(); ++i) {
        bytes += static_cast<char>(reports[i][2]);
        bytes += static_cast<char>(reports[i][3]);
    }
    const OutputReport& terminator = reports[reports.size() - 2];
    if (terminator[2] != 0) bytes += static_cast<char>(terminator[2]);
    return bytes;
}

struct TextCutCase {
    const char* name;
    int mcuStringLen;
    bool unicode;
    const char* codePage;
    std::string utf8;
    std::string expected;  // empty: nothing is sent
};

// mcuStringLen counts display bytes when sending in a code page and UTF-16 code units when sending
// in Unicode. The encoded text is also bounded at 256 bytes (300 x's give 256, and 128 UTF-16
// characters give 256 bytes). A character that would cross the limit is dropped whole: with limit
// 4, "a" plus a two-byte GBK character is 3 bytes and the next would make 5. A surrogate pair
// needs two units, so with limit 2 only "A" fits. When no whole character fits, nothing is sent at
// all.
TEST_F(PhoneOutputTest, TextIsCutToTheDisplayOnACharacterBoundary) {
    const std::string x300(300, 'x');
    std::string e30;
    for (int i = 0; i < 30; ++i) e30 += "\xC3\xA9";  // "é"
    std::string zhong20;
    for (int i = 0; i < 20; ++i) zhong20 += "\xE4\xB8\xAD";  // "中"
    std::string utf16x128;
    for (int i = 0; i < 128; ++i) utf16x128 += std::string("x\0", 2);
    const std::vector<TextCutCase> cases = {
        {"ASCII, 300 bytes", 28, false, "WINDOWS-1252", x300, std::string(28, 'x')},
        {"ASCII, exactly the limit", 28, false, "WINDOWS-1252", std::string(28, 'x'), std::string(28, 'x')},
        {"ASCII, within the report bound", 1000, false, "WINDOWS-1252", x300, std::string(256, 'x')},
        {"display bytes, not UTF-8 bytes", 28, false, "WINDOWS-1252", e30, std::string(28, '\xE9')},
        {"GBK, cut mid-character", 4, false, "GBK", "a" + zhong20, "a\xD6\xD0"},
        {"GBK, exactly the limit", 5, false, "GBK", "a" + zhong20, "a\xD6\xD0\xD6\xD0"},
        {"GBK, no whole character fits", 1, false, "GBK", zhong20, ""},
        {"Big5, cut mid-character", 5, false, "BIG5", "\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD", "\xA4\xA4\xA4\xE5"},
        {"Shift JIS, half-width then double-byte", 4, false, "SHIFT_JIS", "\xEF\xBD\xB1\xE6\xBC\xA2\xE6\xBC\xA2",
         "\xB1\x8A\xBF"},
        {"UTF-16, in characters", 3, true, "WINDOWS-1252", "ABCDE", std::string("A\0B\0C\0", 6)},
        {"UTF-16, surrogate pair kept whole", 2, true, "WINDOWS-1252", "A\xF0\x9F\x98\x80", std::string("A\0", 2)},
        {"UTF-16, surrogate pair at the limit", 3, true, "WINDOWS-1252", "A\xF0\x9F\x98\x80",
         std::string("A\0\x3D\xD8\x00\xDE", 6)},
        {"UTF-16, within the report bound", 1000, true, "WINDOWS-1252", x300, utf16x128},
    };
    for (const TextCutCase& c : cases) {
        SCOPED_TRACE(c.name);
        config_.mcuStringLen = c.mcuStringLen;
        config_.sendUnicodeToMcu = c.unicode;
        config_.mcuCodePage = c.codePage;
        writer_.reports.clear();
        output_.sendMcuText(c.utf8, kLine1);
        drain();
        if (c.expected.empty()) {
            EXPECT_THAT(reports(), IsEmpty());
            continue;
        }
        EXPECT_EQ(TextBytes(reports()), c.expected);
        ASSERT_FALSE(reports().empty());
        std::uint8_t checksum = 0;
        // The checksum is the 8-bit wrapping sum of the sent text bytes.
        for (const char b : c.expected) checksum = static_cast<std::uint8_t>(checksum + static_cast<std::uint8_t>(b));
        EXPECT_EQ(reports().back()[2], checksum);
    }
}

struct EncodingCase {
    std::string utf8;
    std::string encoding;
    std::string expected;
};

// Each unmappable character, and each broken or cut UTF-8 sequence, becomes one '?' without
// swallowing the byte after it. An unknown encoding name also yields '?' for non-ASCII input, and
// UTF-16LE output carries no byte-order mark.
TEST(McuTextEncodingTest, UnmappableAndBrokenCharactersBecomeQuestionMarks) {
    const std::vector<EncodingCase> cases = {
        {"\xC3\xA9\xE2\x82\xAC", "WINDOWS-1252", "\xE9\x80"},
        {"a\xE4\xB8\xAD" "b", "WINDOWS-1252", "a?b"},
        {"\xFF" "x", "WINDOWS-1252", "?x"},
        {"\xE4\x41", "WINDOWS-1252", "?A"},   // a cut sequence keeps the character after it
        {"ab\xE4\xB8", "WINDOWS-1252", "ab?"},  // cut at the end
        {"\xE4\xB8\xAD", "GBK", "\xD6\xD0"},
        {"\xE2\x82\xAC", "UTF-16LE", std::string("\xAC\x20", 2)},
        {"\xF0\x9F\x98\x80", "UTF-16LE", std::string("\x3D\xD8\x00\xDE", 4)},  // a surrogate pair, no byte-order mark
        {"\xFF", "UTF-16LE", std::string("?\0", 2)},
        {"a\xC3\xA9", "NO-SUCH-CHARSET", "a?"},
        {"", "WINDOWS-1252", ""},
    };
    for (const EncodingCase& c : cases) {
        SCOPED_TRACE(c.encoding + " " + c.utf8);
        EXPECT_EQ(EncodeMcuText(c.utf8, c.encoding), c.expected);
    }
}

struct EncodingCutCase {
    std::string utf8;
    std::string encoding;
    std::size_t maxBytes;
    std::string expected;
};

// In ISO-2022-JP each character costs 2 bytes, plus 3 bytes to shift in and 3 bytes to shift back.
// Two characters need 10 bytes and one needs 8, so a limit of 9 keeps one and a limit of 7 keeps
// none, and the shift back is never cut off. A 4-byte surrogate pair under a 3-byte limit gives
// nothing.
TEST(McuTextEncodingTest, CutKeepsWholeCharactersAndTheEndOfAShiftState) {
    const std::vector<EncodingCutCase> cases = {
        {"abc", "WINDOWS-1252", 2, "ab"},
        {"a\xC3\xA9" "b", "NO-SUCH-CHARSET", 2, "a?"},
        {"\xE6\xBC\xA2\xE4\xB8\xAD", "ISO-2022-JP", 10, "\x1B$B4ACf\x1B(B"},  // both characters and the return to ASCII
        {"\xE6\xBC\xA2\xE4\xB8\xAD", "ISO-2022-JP", 9, "\x1B$B4A\x1B(B"},
        {"\xE6\xBC\xA2\xE4\xB8\xAD", "ISO-2022-JP", 7, ""},
        {"\xF0\x9F\x98\x80", "UTF-16LE", 3, ""},
    };
    for (const EncodingCutCase& c : cases) {
        SCOPED_TRACE(c.encoding + " " + std::to_string(c.maxBytes));
        EXPECT_EQ(EncodeMcuText(c.utf8, c.encoding, c.maxBytes), c.expected);
    }
}

struct McuItemCase {
    McuDescriptor mcu;
    std::uint8_t item;
    bool sent;
};

// Item 48 is held back from a type-129 controller at version 4 but sent at version 5. Bit 0x8000
// marks an extended controller, which also gets it. Only the low 7 bits are read as the version,
// so 0x0085 counts as 5. A type-130 controller at version 1 does not get item 67, while a type-128
// controller and an empty descriptor get item 48.
TEST_F(PhoneOutputTest, HighItemsAreKeptFromEarlyControllers) {
    const std::vector<McuItemCase> cases = {
        {{.type129 = true, .version = 0x0004}, 48, false},
        {{.type129 = true, .version = 0x0004}, 47, true},
        {{.type130 = true, .version = 0x0001}, 67, false},
        {{.type129 = true, .version = 0x8004}, 48, true},  // extended
        {{.type129 = true, .version = 0x0005}, 48, true},
        {{.type129 = true, .version = 0x0085}, 48, true},  // only the low 7 bits are the version
        {{.type128 = true, .version = 0x0001}, 48, true},
        {{}, 48, true},
    };
    for (const McuItemCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << int{c.item} << " version " << c.mcu.version);
        writer_.reports.clear();
        output_.setMcuDescriptor(c.mcu);
        output_.sendMcuItem(c.item, 1);
        drain();
        EXPECT_EQ(reports().size(), c.sent ? 1u : 0u);
    }
}

TEST_F(PhoneOutputTest, ActivePluginTakesItemsAndBytesButTextsGoToBoth) {
    RecordingPlugin plugin;
    output_.setNotificationPlugin(&plugin);
    output_.sendMcuItem(25, 1);
    output_.sendMcuByte(7);
    EXPECT_THAT(reports(), IsEmpty());
    // Forwarding to an active plugin neither writes nor waits: no report appears and no virtual
    // time passes.
    EXPECT_EQ(writer_.elapsed(), 0ms);
    output_.sendMcuText("AB", kLine1);
    EXPECT_THAT(reports(), IsEmpty());
    // Item 25 is forwarded as code 0x99 and the byte as 0x90, both with empty text; the text goes
    // as code 0x97 with value 0 and its characters.
    EXPECT_THAT(plugin.forwarded, ElementsAre(Forwarded{0x99, 1, ""}, Forwarded{0x90, 7, ""},
                                              Forwarded{0x97, 0, "AB"}));

    plugin.isActive = false;
    plugin.forwarded.clear();
    output_.sendMcuItem(25, 1);
    output_.sendMcuText("AB", kLine1);
    output_.sendMcuByte(7);
    drain();
    // With the plugin inactive, the item, the three text reports and the byte are all written, and
    // the text and the byte are still forwarded, but the item is not.
    EXPECT_EQ(reports().size(), 1u + 3u + 1u);
    EXPECT_THAT(plugin.forwarded, ElementsAre(Forwarded{0x97, 0, "AB"}, Forwarded{0x90, 7, ""}));
}

// While the call audio is elsewhere, only item 5 is held back: item 4 (0x84) is the first report,
// then the text and the byte. With stopSendToMcuIfSkypeAudioChangeToOthers set, nothing is sent.
// Once the audio is back, item 5 goes out even with that option still set.
TEST_F(PhoneOutputTest, SkypeAudioElsewhereHoldsBackItemFiveOrEverythingWithTheStopOption) {
    output_.setSkypeAudioElsewhere(true);
    output_.sendMcuItem(5, 1);
    output_.sendMcuItem(4, 1);
    output_.sendMcuText("A", kLine1);
    output_.sendMcuByte(1);
    drain();
    EXPECT_EQ(reports().size(), 1u + 2u + 1u);
    EXPECT_EQ(reports().front(), (OutputReport{0x40, 0x84, 1, 0}));

    writer_.reports.clear();
    config_.stopSendToMcuIfSkypeAudioChangeToOthers = true;
    output_.sendMcuItem(4, 1);
    output_.sendMcuText("A", kLine1);
    output_.sendMcuByte(1);
    drain();
    EXPECT_THAT(reports(), IsEmpty());

    output_.setSkypeAudioElsewhere(false);
    output_.sendMcuItem(5, 1);
    drain();
    EXPECT_EQ(reports().size(), 1u);
}

TEST_F(PhoneOutputTest, KeypadsWithoutControllerGetNoDisplayOutput) {
    // In a keypad scan mode, items, texts and bytes are dropped.
    config_.scanMode = ScanMode::Scan4x4;
    output_.sendMcuItem(1, 0);
    output_.sendMcuText("AB", kLine1);
    output_.sendMcuByte(1);
    drain();
    EXPECT_THAT(reports(), IsEmpty());
    // The controller query goes out in every mode, so that a controller can be found.
    output_.sendMcuQuery();
    // The query appears without drain(), so in this mode it is written at once instead of waiting
    // out a command interval.
    EXPECT_THAT(reports(), ElementsAre(OutputReport{0x40, 0x9F, 0, 0}));
}

// Without a handset nothing is written and no interval is waited, but setOnlineLed still updates
// the stored output word (usbOn gives 0x01).
TEST_F(PhoneOutputTest, NothingIsWrittenOrWaitedForWithoutHandset) {
    writer_.open = false;
    leds_.usbOn = 0x01;
    output_.sendMcuItem(1, 0);
    output_.sendMcuText("AB", kLine1);
    output_.sendMcuByte(1);
    output_.sendMcuQuery();
    output_.setOnlineLed(true);
    output_.updateMuteBlink(true);
    EXPECT_THAT(reports(), IsEmpty());
    EXPECT_EQ(writer_.elapsed(), 0ms);
    // The LED state is kept for when a handset comes.
    EXPECT_EQ(output_.outputWord(), 0x01);
}

// Items 2, 25 and 30 leave a pending echo alone, item 12 removes its last character, and any other
// item, here 9, ends it. All five items are still written afterwards.
TEST_F(PhoneOutputTest, TypedTextEchoIsEditedByItem12AndEndedByOtherOutput) {
    RecordingEcho echo;
    output_.setTextEcho(&echo);
    for (const std::uint8_t keeping : {2, 25, 30}) output_.sendMcuItem(keeping, 0);
    output_.sendMcuItem(12, 0);
    EXPECT_THAT(echo.calls, ElementsAre("removeLastChar"));
    output_.sendMcuItem(9, 0);
    EXPECT_THAT(echo.calls, ElementsAre("removeLastChar", "end"));
    drain();
    // Every item still reaches the display.
    EXPECT_EQ(reports().size(), 5u);

    echo.calls.clear();
    echo.isPending = true;
    // Even an empty text ends a pending echo.
    output_.sendMcuText("", kLine1);
    EXPECT_THAT(echo.calls, ElementsAre("end"));
}

// Each one-character text is two reports, so reports 0, 2 and 4 hold the three commands. With
// onlyEndCode set, text item 6 goes out as 7 (0x87), while item 5 is unchanged.
TEST_F(PhoneOutputTest, OnlyEndCodeSendsTextSixAsSeven) {
    output_.sendMcuText("A", 6);
    config_.onlyEndCode = true;
    output_.sendMcuText("A", 6);
    output_.sendMcuText("A", 5);
    drain();
    ASSERT_EQ(reports().size(), 6u);
    EXPECT_EQ(reports()[0][1], 0x86);
    EXPECT_EQ(reports()[2][1], 0x87);
    EXPECT_EQ(reports()[4][1], 0x85);
}

// Each LED report is 0x00, the current output word, and the mask of all LEDs, 0x3F here, the OR of
// the six masks. These writes need no drain, so they happen at once when nothing is queued. The
// setLed for kSkype rewrites the unchanged word 0x11, and switching the online LED off leaves only
// calling (0x10).
TEST_F(PhoneOutputTest, LedChangesWriteTheOutputWordWithTheMaskOfAllLeds) {
    leds_ = {.calling = 0x10, .muting = 0x08, .usbOn = 0x01, .callState = 0x20, .volUpDown = 0x02,
             .volMuting = 0x04};
    output_.setOnlineLed(true);
    output_.setVolumeLeds(false);
    output_.setVolumeLeds(true);
    output_.toggleLed(action::kLedCalling);
    output_.setLed(action::kSkype, true);  // not an LED: the word stays
    output_.setOnlineLed(false);
    EXPECT_THAT(reports(), ElementsAre(OutputReport{0x00, 0x01, 0x3F, 0}, OutputReport{0x00, 0x03, 0x3F, 0},
                                       OutputReport{0x00, 0x07, 0x3F, 0}, OutputReport{0x00, 0x05, 0x3F, 0},
                                       OutputReport{0x00, 0x01, 0x3F, 0}, OutputReport{0x00, 0x11, 0x3F, 0},
                                       OutputReport{0x00, 0x11, 0x3F, 0}, OutputReport{0x00, 0x10, 0x3F, 0}));
}

struct BlinkCase {
    std::string name;
    LedMasks leds;
    std::optional<Milliseconds> period;
    std::uint8_t blinking;  // the bit that toggles
};

// Starting the blink first writes the word with every configured LED bit set. Each period then
// toggles the blinking bit off and back on, and stopping writes the word 0x00 and kills the timer.
// LED_MUTING blinks at 200 ms and LED_VOLMUTING at 500 ms; when both are set, only the volume mute
// bit blinks. With no mute LED no timer starts, but the two writes still happen.
TEST_F(PhoneOutputTest, MuteBlinkPeriodFollowsTheConfiguredLed) {
    const std::vector<BlinkCase> cases = {
        {"LED_MUTING", {.muting = 0x08}, 200ms, 0x08},
        {"LED_VOLMUTING", {.volMuting = 0x04}, 500ms, 0x04},
        {"both: only LED_VOLMUTING blinks", {.muting = 0x08, .volMuting = 0x04}, 500ms, 0x04},
        {"none", {}, std::nullopt, 0x00},
    };
    for (const BlinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        leds_ = c.leds;
        // all() is the OR of the configured LED masks, used both as the mask byte and as the full
        // word.
        const std::uint8_t all = static_cast<std::uint8_t>(c.leds.all());
        writer_.reports.clear();

        output_.updateMuteBlink(true);
        EXPECT_EQ(loop_.timerPeriod(device_timer::kMuteBlink), c.period);
        if (c.period) {
            time_.advance(*c.period);
            time_.advance(*c.period);
        }
        output_.updateMuteBlink(false);
        EXPECT_FALSE(loop_.timerActive(device_timer::kMuteBlink));

        std::vector<OutputReport> expected = {{0x00, all, all, 0}};
        if (c.period) {
            expected.push_back({0x00, static_cast<std::uint8_t>(all & ~c.blinking), all, 0});
            expected.push_back({0x00, all, all, 0});
        }
        expected.push_back({0x00, 0x00, all, 0});
        EXPECT_THAT(reports(), ElementsAreArray(expected));
    }
}

// The queue: pacing on the loop's timer, order, superseded states, its bound and its end.

TEST_F(PhoneOutputTest, PacingRunsOnTheLoopTimerWithTheControllersIntervals) {
    // The LED write is queued behind the text, and the byte and the query behind it, so the order
    // sent is the order asked for.
    leds_.usbOn = 0x01;
    output_.sendMcuItem(1, 0);
    output_.sendMcuText("AB", kLine1);
    output_.setOnlineLed(true);  // an LED write waits for the display items before it
    output_.sendMcuByte(0x31);
    output_.sendMcuQuery();
    // Nothing was written or waited for on the window thread.
    EXPECT_THAT(reports(), IsEmpty());
    EXPECT_EQ(writer_.elapsed(), 0ms);
    EXPECT_TRUE(loop_.timerActive(device_timer::kOutputPacing));

    drain();
    EXPECT_THAT(reports(), ElementsAre(OutputReport{0x40, 0x81, 0, 0},                                  // item 1
                                       OutputReport{0x40, 0x97, 0x41, 0x42}, OutputReport{0x40, 0x97, 0, 0},  // "AB"
                                       OutputReport{0x40, 0x97, 0x83, 0},                               //
                                       OutputReport{0x00, 0x01, 0x01, 0},                               // LED
                                       OutputReport{0x40, 0x90, 0x31, 0},                               // byte
                                       OutputReport{0x40, 0x9F, 0, 0}));                                // query
    // 100 ms before each command, 5 ms after each text report; unpaced reports follow at once.
    EXPECT_THAT(writer_.times, ElementsAre(100ms, 200ms, 205ms, 210ms, 215ms, 315ms, 315ms));
    // The pacing timer is stopped once the queue is empty.
    EXPECT_FALSE(loop_.timerActive(device_timer::kOutputPacing));
}

TEST_F(PhoneOutputTest, WindowHandlesMessagesWhileOutputWaits) {
    // Ten bytes at 100 ms each take 1000 ms in all, and the window must stay responsive
    // throughout.
    for (std::uint8_t digit = 0x30; digit < 0x3A; ++digit) output_.sendMcuByte(digit);
    loop_.post(kProbe);
    time_.advance(1ms);
    // The message was handled at once, with the output still under way.
    EXPECT_THAT(probesHandled, ElementsAre(0ms));
    EXPECT_TRUE(output_.outputPending());
    drain();
    EXPECT_EQ(reports().size(), 10u);
    EXPECT_EQ(writer_.elapsed(), 1000ms);
}

TEST_F(PhoneOutputTest, SupersededStatesAreDroppedAndEventsAllSent) {
    // State items replace an earlier queued state of the same kind, and the newer one takes the
    // newer position in the queue. Item 25 is one state, and text item 23 another. For item 15,
    // values 1 and 2 replace each other while 3 stays separate. Events such as item 1 and typed
    // bytes are all kept. 11 sends leave 8 entries.
    output_.sendMcuItem(25, 1);                 // connection state
    output_.sendMcuText("old", kLine1);
    output_.sendMcuItem(1, 0);                  // start screen: an event
    output_.sendMcuItem(15, 1);                 // mute shown off
    output_.sendMcuItem(15, 3);                 // missed calls: another indicator
    output_.sendMcuItem(25, 3);                 // replaces connection state 1
    output_.sendMcuText("new", kLine1);         // replaces "old"
    output_.sendMcuItem(15, 2);                 // replaces mute shown off, not the missed calls
    output_.sendMcuItem(1, 0);                  // the second start screen is sent too
    output_.sendMcuByte(0x31);
    output_.sendMcuByte(0x31);                  // typed digits are events
    EXPECT_EQ(output_.queuedCount(), 8u);
    drain();

    std::vector<OutputReport> expected = {{0x40, 0x81, 0, 0}, {0x40, 0x8F, 3, 0}, {0x40, 0x99, 3, 0},
                                    {0x40, 0x97, 'n', 'e'}, {0x40, 0x97, 'w', 0},
                                    {0x40, 0x97, static_cast<std::uint8_t>('n' + 'e' + 'w'), 0},
                                    {0x40, 0x8F, 2, 0}, {0x40, 0x81, 0, 0}, {0x40, 0x90, 0x31, 0},
                                    {0x40, 0x90, 0x31, 0}};
    EXPECT_THAT(reports(), ElementsAreArray(expected));
}

TEST_F(PhoneOutputTest, TextUnderWayIsNeitherReplacedNorInterleaved) {
    output_.sendMcuText("ABCD", kLine1);
    // After 100 ms only the first pair of "ABCD" has been written.
    time_.advance(100ms);  // the first pair is out
    ASSERT_EQ(reports().size(), 1u);
    output_.sendMcuText("EF", kLine1);
    output_.setOnlineLed(false);
    output_.sendMcuQuery();
    drain();
    // "ABCD" is finished with its checksum 0x41 + 0x42 + 0x43 + 0x44 = 0x10A, keeping 0x0A, before
    // "EF" starts, so a text under way is not replaced. The LED write then shows word and mask 0
    // because leds_ is all zero, and the query comes last.
    EXPECT_THAT(reports(), ElementsAre(OutputReport{0x40, 0x97, 'A', 'B'}, OutputReport{0x40, 0x97, 'C', 'D'},
                                       OutputReport{0x40, 0x97, 0, 0}, OutputReport{0x40, 0x97, 0x0A, 0},
                                       OutputReport{0x40, 0x97, 'E', 'F'}, OutputReport{0x40, 0x97, 0, 0},
                                       OutputReport{0x40, 0x97, 0x8B, 0}, OutputReport{0x00, 0, 0, 0},
                                       OutputReport{0x40, 0x9F, 0, 0}));
}

TEST_F(PhoneOutputTest, QueueIsBoundedAndKeepsTheNewest) {
    // The queue holds at most kMaxQueued entries. When it is full, the oldest events are dropped
    // and queued states are kept, so the report for item 25 comes first. Then follow the last
    // kMaxQueued - 1 bytes, from 300 - kMaxQueued + 1 to 299.
    output_.sendMcuItem(25, 4);  // a state: it outlives the events
    for (int i = 0; i < 300; ++i) output_.sendMcuByte(static_cast<std::uint8_t>(i));
    EXPECT_EQ(output_.queuedCount(), PhoneOutput::kMaxQueued);
    drain();
    ASSERT_EQ(reports().size(), PhoneOutput::kMaxQueued);
    EXPECT_EQ(reports().front(), (OutputReport{0x40, 0x99, 4, 0}));
    EXPECT_EQ(reports()[1], (OutputReport{0x40, 0x90, static_cast<std::uint8_t>(300 - PhoneOutput::kMaxQueued + 1), 0}));
    EXPECT_EQ(reports().back(), (OutputReport{0x40, 0x90, static_cast<std::uint8_t>(299), 0}));
}

TEST_F(PhoneOutputTest, ClosingTheHandsetDropsWhatWaits) {
    // Closed through the program: a text under way is finished first, the rest goes.
    output_.sendMcuText("ABCD", kLine1);
    output_.sendMcuItem(1, 0);
    time_.advance(100ms);
    // dropQueue writes the rest of the text under way at once, without drain, then drops item 1
    // and stops the pacing timer.
    output_.dropQueue();
    EXPECT_FALSE(output_.outputPending());
    EXPECT_FALSE(loop_.timerActive(device_timer::kOutputPacing));
    EXPECT_THAT(reports(), ElementsAre(OutputReport{0x40, 0x97, 'A', 'B'}, OutputReport{0x40, 0x97, 'C', 'D'},
                                       OutputReport{0x40, 0x97, 0, 0}, OutputReport{0x40, 0x97, 0x0A, 0}));

    // Gone by itself: what waits is forgotten at the next step and not sent to the next handset.
    writer_.reports.clear();
    output_.sendMcuItem(1, 0);
    output_.sendMcuItem(9, 0);
    // The writer is closed across the next pacing step, which forgets the queue. Reopening
    // afterwards brings none of it back.
    writer_.open = false;
    time_.advance(100ms);
    writer_.open = true;
    time_.advance(1000ms);
    EXPECT_THAT(reports(), IsEmpty());
    EXPECT_FALSE(output_.outputPending());
}

TEST_F(PhoneOutputTest, FlushWritesEverythingOnTheWindowThread) {
    output_.sendMcuItem(1, 0);
    output_.sendMcuItem(25, 2);
    // flush writes everything before it returns, and the pacing timer is left off.
    output_.flush();
    EXPECT_EQ(reports().size(), 2u);
    EXPECT_FALSE(output_.outputPending());
    EXPECT_FALSE(loop_.timerActive(device_timer::kOutputPacing));
    // Each command still had its full interval before it.
    EXPECT_THAT(writer_.times, ElementsAre(100ms, 200ms));
}

}  // namespace
}  // namespace kolm::middleware
