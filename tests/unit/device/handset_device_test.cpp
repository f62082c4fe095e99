/*
 * Exercises HandsetDevice on a fake HID backend: choosing the interface by vendor and product id,
 * shaping and serialising output reports, querying the handset's controller and falling back to
 * host keypad scanning, the reader thread's filtering of input, request and response matching, and
 * the buzzer. Each test builds a Rig, whose open installs the controller firmware before configure
 * and open so that the query written during open gets an answer. The stepped waits block every
 * pause until the test allows it, so scan and beep timing is counted through the recorded pauses
 * rather than slept, and answer waits end once the reader has drained its input.
 */
#include "device/handset_device.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fake/fake_hid_backend.h"
#include "handset_device_test_support.h"

namespace kolm::middleware {
namespace {

using platform::HidDeviceInfo;
using platform::HidWriteStatus;
using platform::Milliseconds;
using platform::fake::FakeHidBackend;
using platform::fake::FakeHidDevice;
using handset_test::IsMcuQuery;
using handset_test::kThreadBound;
using handset_test::McuFirmware;
using handset_test::RecordingDecoder;
using handset_test::Report;
using handset_test::SteppedDeviceWaits;
using ::testing::ElementsAre;
using ::testing::Each;

// The handset is listed under both ids; the decoy interfaces in the first test each share only one
// of them.
constexpr std::uint16_t kVendor = 0x1209;
constexpr std::uint16_t kProduct = 0x4B4D;

// An output report of the usual 5 bytes with report id 0.
Report Out(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4) { return {0, b1, b2, b3, b4}; }

// Counts controller queries among the recorded writes; IsMcuQuery ignores bit 0x20, so a query
// sent with the buzzer bit set still counts.
std::size_t CountQueries(const std::vector<Report>& writes) {
    return static_cast<std::size_t>(
        std::count_if(writes.begin(), writes.end(), [](const Report& report) { return IsMcuQuery(report); }));
}

// The defaults give 5-byte input and output reports and a product string that is not a headphone
// set, so productKind reports the other kind.
struct HandsetShape {
    std::size_t inputLength = 5;
    std::size_t outputLength = 5;
    std::string product = "Kolm USB Phone";
};

// One handset on a fake HID backend, with the device object that drives it.
struct Rig {
    // Members are initialised in declaration order: backend exists before handset is added to it,
    // and device is built last from backend, decoder and waits, so reordering the fields would
    // hand the device unconstructed objects.
    explicit Rig(const HandsetShape& shape = {})
        : handset(backend.addDevice(HidDeviceInfo{"/dev/hidraw3", kVendor, kProduct, shape.product},
                                    shape.inputLength, shape.outputLength)) {
        // Lets awaitAnswer wait for this handset's reader to go idle instead of for a real
        // time-out.
        waits.watch(handset);
    }

    // Opens in `mode`; the handset's controller answers queries when `withMcu`.
    bool open(ScanMode mode, bool withMcu = true) {
        // The firmware's answer is sized to the handset's input report length, so numbered-report
        // shapes get answers of matching size.
        if (withMcu) handset.setFirmware(McuFirmware(handset.inputReportLength()));
        config.scanMode = mode;
        device.configure(config);
        return device.open(kVendor, kProduct, HandsetDevice::kHandsetKind);
    }

    FakeHidBackend backend;
    FakeHidDevice& handset;
    RecordingDecoder decoder;
    SteppedDeviceWaits waits;
    DeviceConfig config;
    HandsetDevice device{backend, decoder, waits};
};

TEST(HandsetDeviceOpen, OpensOnlyTheInterfaceWithBothIdsAndClosesTheOldOneFirst) {
    Rig rig;
    // Each decoy matches only one of the two ids, so landing on hidraw3 shows that both are
    // compared.
    rig.backend.addDevice(HidDeviceInfo{"/dev/hidraw1", kVendor, 0x4B4E, "other product"}, 5, 5);
    rig.backend.addDevice(HidDeviceInfo{"/dev/hidraw2", 0x1208, kProduct, "other vendor"}, 5, 5);

    ASSERT_TRUE(rig.open(ScanMode::McuMode));
    EXPECT_EQ(rig.device.path(), "/dev/hidraw3");
    EXPECT_EQ(rig.device.kind(), HandsetDevice::kHandsetKind);
    EXPECT_EQ(rig.handset.openHandles(), 1);

    // A failed open with an unlisted product id also closes the handset opened before, leaving no
    // handle and isOpen false.
    EXPECT_FALSE(rig.device.open(kVendor, 0x1234, 0));
    EXPECT_FALSE(rig.device.isOpen());
    EXPECT_EQ(rig.handset.openHandles(), 0);

    // Kind 0 keeps the kind of the last open: the handset is queried again.
    rig.handset.clearWrites();
    ASSERT_TRUE(rig.device.open(kVendor, kProduct, 0));
    EXPECT_EQ(rig.device.kind(), HandsetDevice::kHandsetKind);
    EXPECT_EQ(CountQueries(rig.handset.writes()), 1u);
}

TEST(HandsetDeviceOpen, ProductKindComesFromTheProductString) {
    Rig phone(HandsetShape{5, 5, "Kolm USB Phone"});
    ASSERT_TRUE(phone.open(ScanMode::McuMode));
    EXPECT_EQ(phone.device.productKind(), HandsetDevice::kProductKindOther);
    // productKind is taken at open, while readProductKind asks for the product string again, so
    // after the string changes only the latter sees the headphone set; once closed there is
    // nothing to ask and it returns nullopt.
    EXPECT_EQ(phone.device.readProductKind(), HandsetDevice::kReadProductKindOther);
    // readProductKind() asks the device again.
    phone.handset.setProductString("Kolm USB Headphone Set (rev 2)");
    EXPECT_EQ(phone.device.readProductKind(), HandsetDevice::kProductKindHeadphoneSet);
    EXPECT_EQ(phone.device.productKind(), HandsetDevice::kProductKindOther);
    phone.device.close();
    EXPECT_EQ(phone.device.readProductKind(), std::nullopt);

    Rig headphones(HandsetShape{5, 5, "Kolm USB Headphone Set"});
    ASSERT_TRUE(headphones.open(ScanMode::McuMode));
    EXPECT_EQ(headphones.device.productKind(), HandsetDevice::kProductKindHeadphoneSet);
}

TEST(HandsetDeviceWrite, FillsAnOutputReportOfTheDevicesLength) {
    struct Case {
        std::size_t inputLength;
        std::size_t outputLength;
        Report expected;
    };
    // An input length one more than the usual 5 marks numbered reports, so byte 0 becomes report
    // id 1; an 8-byte output is zero-padded after the four data bytes, and a 3-byte one keeps only
    // the id and the first two.
    const Case cases[] = {
        {5, 5, {0, 0x41, 0x82, 0x33, 0x44}},
        {6, 5, {1, 0x41, 0x82, 0x33, 0x44}},  // numbered reports
        {5, 8, {0, 0x41, 0x82, 0x33, 0x44, 0, 0, 0}},
        {5, 3, {0, 0x41, 0x82}},  // a short report keeps what fits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "input " << c.inputLength << ", output " << c.outputLength);
        Rig rig(HandsetShape{c.inputLength, c.outputLength});
        // Without firmware nothing answers, which controller mode accepts; clearing the writes
        // drops the opening query so only the test's write remains.
        ASSERT_TRUE(rig.open(ScanMode::McuMode, false));
        rig.handset.clearWrites();
        EXPECT_EQ(rig.device.writeReport(0x41, 0x82, 0x33, 0x44), HandsetDevice::kWriteDone);
        EXPECT_THAT(rig.handset.writes(), ElementsAre(c.expected));
    }
}

TEST(HandsetDeviceWrite, WritesNothingWithoutADeviceOrAnOutputReport) {
    Rig closed;
    // kWriteDone comes back even when nothing is written, both for a device never opened and for
    // one whose output report length is 0.
    EXPECT_EQ(closed.device.writeReport(1, 2, 3, 4), HandsetDevice::kWriteDone);
    EXPECT_TRUE(closed.handset.writes().empty());

    Rig inputOnly(HandsetShape{5, 0});
    ASSERT_TRUE(inputOnly.open(ScanMode::McuMode));
    EXPECT_EQ(inputOnly.device.writeReport(1, 2, 3, 4), HandsetDevice::kWriteDone);
    EXPECT_TRUE(inputOnly.handset.writes().empty());
}

TEST(HandsetDeviceWrite, ReportsTimeOutsAndFailuresAsNonZero) {
    Rig rig;
    ASSERT_TRUE(rig.open(ScanMode::McuMode));
    rig.handset.setWriteStatus(HidWriteStatus::Timeout);
    EXPECT_EQ(rig.device.writeReport(0, 0, 0, 0), HandsetDevice::kWriteTimedOut);
    rig.handset.setWriteStatus(HidWriteStatus::Error);
    EXPECT_EQ(rig.device.writeReport(0, 0, 0, 0), HandsetDevice::kWriteFailed);
}

TEST(HandsetDeviceWrite, WritersOnManyThreadsNeverOverlap) {
    Rig rig;
    ASSERT_TRUE(rig.open(ScanMode::McuMode));
    rig.handset.clearWrites();
    constexpr int kThreads = 4;
    constexpr int kWritesEach = 300;
    {
        // The jthreads join when this block ends, so the counts below are read only after every
        // writer has finished.
        std::vector<std::jthread> writers;
        for (int t = 0; t < kThreads; ++t) {
            writers.emplace_back([&rig, t] {
                for (int i = 0; i < kWritesEach; ++i) rig.device.writeReport(static_cast<std::uint8_t>(t), 0, 0, 0);
            });
        }
    }
    EXPECT_EQ(rig.handset.writes().size(), std::size_t{kThreads * kWritesEach});
    // A peak of one concurrent write shows that writeReport serialises its callers, and 1200
    // recorded writes show that none was dropped.
    EXPECT_EQ(rig.handset.mostConcurrentWrites(), 1);
}

TEST(HandsetDeviceOpen, QueriesTheControllerAndScansTheKeypadOnlyWithoutOne) {
    struct Case {
        ScanMode mode;
        bool controllerAnswers;
        std::size_t queries;
        bool scanning;
    };
    // In controller mode one query is sent and silence is accepted; outside it, a silent
    // controller is asked 4 times before the device and decoder switch to host scanning, while one
    // answer ends the queries at the first.
    const Case cases[] = {
        {ScanMode::McuMode, true, 1, false},
        {ScanMode::McuMode, false, 1, false},  // controller mode trusts a silent controller
        {ScanMode::Scan4x5, true, 1, false},
        {ScanMode::Scan4x5, false, 4, true},
        {ScanMode::ScanMatrix, false, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(c.mode) << ", answers "
                                          << c.controllerAnswers);
        Rig rig;
        ASSERT_TRUE(rig.open(c.mode, c.controllerAnswers));
        EXPECT_EQ(CountQueries(rig.handset.writes()), c.queries);
        EXPECT_EQ(rig.device.mcuAnswered(), !c.scanning);
        EXPECT_EQ(rig.device.hostScanning(), c.scanning);
        EXPECT_EQ(rig.decoder.scanning(), c.scanning);
        // The decoder is reset exactly once per open, with the configured scan mode.
        EXPECT_THAT(rig.decoder.resetModes(), ElementsAre(c.mode));
    }
}

TEST(HandsetDeviceScan, DrivesEachLayoutsScanLinesEveryScanPeriod) {
    struct Case {
        ScanMode mode;
        int allowedPauses;
        std::vector<Report> scanReports;
    };
    const Case cases[] = {
        {ScanMode::Scan4x4,
         4,
         {Out(0, 1, 15, 0), Out(0, 2, 15, 0), Out(0, 4, 15, 0), Out(0, 8, 15, 0), Out(0, 1, 15, 0)}},
        {ScanMode::Scan4x5, 4, {Out(0, 1, 7, 0), Out(0, 2, 7, 0), Out(0, 4, 7, 0), Out(0, 0, 7, 0), Out(0, 1, 7, 0)}},
        {ScanMode::Scan2x3, 2, {Out(0, 1, 1, 0), Out(0, 0, 1, 0), Out(0, 1, 1, 0)}},
        {ScanMode::Scan2x2, 0, {Out(0, 0, 0, 0)}},
        {ScanMode::Scan1x8, 0, {Out(0, 0, 0, 0)}},
        {ScanMode::ScanMatrix, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(c.mode));
        Rig rig;
        rig.config.scanTime = 20;
        rig.waits.allowPauses(c.allowedPauses);
        ASSERT_TRUE(rig.open(c.mode, false));
        const std::size_t queries = HandsetDevice::kMcuQueriesOutsideMcuMode;
        // Waits for the queries plus the scan reports that the allowed pauses permit; the scan
        // then blocks in its next pause until close stops it.
        ASSERT_TRUE(rig.handset.waitForWrites(queries + c.scanReports.size(), kThreadBound));
        rig.device.close();

        std::vector<Report> expected(queries, Out(0x40, 0x9F, 0, 0));
        expected.insert(expected.end(), c.scanReports.begin(), c.scanReports.end());
        expected.push_back(Out(0, 0, 0, 0));  // the buzzer is switched off at close
        EXPECT_EQ(rig.handset.writes(), expected);
        // Every recorded pause, the one still blocked at close included, asks for the configured
        // 20 ms scan time.
        EXPECT_THAT(rig.waits.pauses(), Each(Milliseconds{20}));
    }
}

TEST(HandsetDeviceScan, ABuzzerSwitchedOnMeanwhileSoundsWithTheNextScanReport) {
    Rig rig;
    rig.waits.allowPauses(1);
    ASSERT_TRUE(rig.open(ScanMode::Scan4x5, false));
    ASSERT_TRUE(rig.handset.waitForWrites(6, kThreadBound));  // 4 queries, scan lines 1 and 2

    rig.device.switchBuzzerOn();
    rig.waits.allowPauses(1);
    ASSERT_TRUE(rig.handset.waitForWrites(7, kThreadBound));
    const std::vector<Report> writes = rig.handset.writes();
    ASSERT_EQ(writes.size(), 7u);
    EXPECT_EQ(writes.back(), Out(0x20, 4, 7, 0));
}

TEST(HandsetDeviceOpen, SaysWhyTheInterfaceDidNotOpen) {
    struct Case {
        const char* name;
        std::uint16_t productId;
        std::optional<platform::HidOpenFailure> refusal;  // how the backend refuses the open
        std::optional<platform::HidOpenError> error;      // what openFailure() says
        std::string detailPart;
    };
    // A product id the backend does not list fails as NotFound with both ids in the detail; a
    // refusal by the backend passes its error and message through; a successful open leaves
    // openFailure empty.
    const Case cases[] = {
        {"not listed", 0x1234, std::nullopt, platform::HidOpenError::NotFound, "VID_1209&PID_1234"},
        {"node refused", kProduct,
         platform::HidOpenFailure{platform::HidOpenError::PermissionDenied, "open(/dev/hidraw3): Permission denied"},
         platform::HidOpenError::PermissionDenied, "open(/dev/hidraw3): Permission denied"},
        {"opened", kProduct, std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.handset.setOpenFailure(c.refusal);
        // open succeeds exactly when no error is expected, and openFailure must agree with that
        // result.
        EXPECT_EQ(rig.device.open(kVendor, c.productId, 0), !c.error.has_value());
        const auto& failure = rig.device.openFailure();
        ASSERT_EQ(failure.has_value(), c.error.has_value());
        if (!failure) continue;
        EXPECT_EQ(failure->error, *c.error);
        EXPECT_NE(failure->detail.find(c.detailPart), std::string::npos) << failure->detail;
    }
}

TEST(HandsetDeviceRead, AnIdleReaderSleepsInOneReadWithoutATimeOut) {
    Rig rig;
    ASSERT_TRUE(rig.open(ScanMode::McuMode));
    ASSERT_TRUE(rig.handset.waitUntilReaderIdle(kThreadBound));
    // Baseline read count once the reader has settled into its waiting read.
    const int readsWhenIdle = rig.handset.readCalls();

    // Each report wakes the reader once; it then waits again in a single read.
    for (int report = 0; report < 3; ++report) {
        rig.handset.injectInput(Report(5, 0x01));
        ASSERT_TRUE(rig.handset.waitUntilReaderIdle(kThreadBound));
    }
    rig.device.close();  // cancels the waiting read

    EXPECT_EQ(rig.handset.timedReads(), 0);
    // Three reports cost exactly three more read calls and no timed read, so the idle reader never
    // polls.
    EXPECT_EQ(rig.handset.readCalls(), readsWhenIdle + 3);
}

TEST(HandsetDeviceRead, HandsOnlyReportsOf5To64BytesToTheDecoder) {
    Rig rig;
    ASSERT_TRUE(rig.open(ScanMode::McuMode));
    ASSERT_TRUE(rig.handset.waitUntilReaderIdle(kThreadBound));
    // Reports already decoded, the controller's answer to the opening query among them, are
    // skipped.
    const std::size_t before = rig.decoder.reports().size();

    // Lengths 4 and 65 sit just outside the accepted 5 to 64 bytes and 100 lies well beyond; only
    // 5 and 64 reach the decoder.
    for (const std::size_t length : {4, 5, 64, 65, 100}) rig.handset.injectInput(Report(length, 0x01));
    ASSERT_TRUE(rig.handset.waitUntilReaderIdle(kThreadBound));

    std::vector<std::size_t> decodedLengths;
    const std::vector<Report> reports = rig.decoder.reports();
    for (std::size_t i = before; i < reports.size(); ++i) decodedLengths.push_back(reports[i].size());
    EXPECT_THAT(decodedLengths, ElementsAre(5u, 64u));
}

TEST(HandsetDeviceRead, StopsReadingWhenTheDeviceIsUnplugged) {
    Rig rig;
    ASSERT_TRUE(rig.open(ScanMode::McuMode));
    rig.handset.unplug();
    ASSERT_TRUE(rig.handset.waitUntilDisconnectSeen(kThreadBound));
    // Once the reader has seen the disconnect, writes fail with kWriteFailed rather than timing
    // out.
    EXPECT_EQ(rig.device.writeReport(0, 0, 0, 0), HandsetDevice::kWriteFailed);
    rig.device.close();
    // readerStopped stays true after close when the reader ended on an unplug, unlike the plain
    // close below.
    EXPECT_TRUE(rig.device.readerStopped());
    EXPECT_EQ(rig.handset.openHandles(), 0);
}

TEST(HandsetDeviceRead, CloseAbandonsAWaitingReadAndReleasesTheInterface) {
    Rig rig;
    ASSERT_TRUE(rig.open(ScanMode::McuMode));
    ASSERT_TRUE(rig.handset.waitUntilReaderIdle(kThreadBound));
    rig.device.close();
    // close cancels the pending read at least once and releases the only handle; readerStopped is
    // false here, so it marks only a reader that ended on a disconnect.
    EXPECT_GE(rig.handset.cancelRequests(), 1);
    EXPECT_EQ(rig.handset.openHandles(), 0);
    EXPECT_FALSE(rig.device.isOpen());
    EXPECT_FALSE(rig.device.readerStopped());
}

TEST(HandsetDeviceRead, ARequestGetsTheResponseWordOfItsOwnRequestCode) {
    Rig rig;
    ASSERT_TRUE(rig.open(ScanMode::McuMode));
    // The controller answers request byte 0x4A with a response for request code 5, value 0x1234.
    rig.handset.setFirmware([](std::span<const std::uint8_t> output) {
        std::vector<Report> answers;
        if (output[1] == 0x4A) answers.push_back({0, 0xC0, 0x34, 0x12, 0x05});
        return answers;
    });

    // The answer's class is 3 (0xC0 shifted right by 6), the low 6 bits of byte 4 give request
    // code 5, and bytes 2 and 3 form 0x34 + 0x12 * 256 = 0x1234; asking for code 6 matches nothing
    // and yields nullopt.
    EXPECT_EQ(rig.device.requestResponse(0x4A, 0, 0, 0, 5), 0x1234);
    EXPECT_EQ(rig.device.requestResponse(0x4A, 0, 0, 0, 6), std::nullopt);
    // The expected request code is cleared after each request, whether it was answered or not.
    EXPECT_EQ(rig.decoder.expected(), std::nullopt);
}

TEST(HandsetDeviceBuzzer, BeepsWithTheBuzzerBitAndTheConfiguredPulse) {
    Rig rig;
    rig.config.buzzerDuration = 70;
    rig.waits.allowAllPauses();
    ASSERT_TRUE(rig.open(ScanMode::McuMode));
    rig.handset.clearWrites();

    // A negative duration takes the configured buzzerDuration of 70 ms, while 15 ms is used as
    // given; each beep writes buzzer on, pauses, then writes buzzer off.
    rig.device.beep(Milliseconds{-1});
    rig.device.beep(Milliseconds{15});
    EXPECT_THAT(rig.waits.pauses(), ElementsAre(Milliseconds{70}, Milliseconds{15}));

    rig.device.switchBuzzerOn();
    rig.device.beep(Milliseconds{-1});  // already on: nothing
    // writeOutputs keeps the buzzer bit in byte 1 while placing 0x05 and 0x0F in bytes 2 and 3.
    rig.device.writeOutputs(0x05, 0x0F);
    EXPECT_TRUE(rig.device.buzzerOn());
    rig.device.switchBuzzerOff();
    EXPECT_FALSE(rig.device.buzzerOn());

    // Seven writes: two beep pairs, the switch on, the outputs with the bit kept, and the switch
    // off; the pause list above has only two entries, so the beep made while the buzzer was on did
    // not pause either.
    EXPECT_THAT(rig.handset.writes(),
                ElementsAre(Out(0x20, 0, 0, 0), Out(0, 0, 0, 0), Out(0x20, 0, 0, 0), Out(0, 0, 0, 0),
                            Out(0x20, 0, 0, 0), Out(0x20, 0x05, 0x0F, 0), Out(0, 0, 0, 0)));
}

TEST(HandsetDeviceBuzzer, TheBuzzerThreadBeepsWhenSignalled) {
    Rig rig;
    rig.config.buzzerDuration = 40;
    rig.waits.allowAllPauses();
    ASSERT_TRUE(rig.open(ScanMode::McuMode));
    rig.handset.clearWrites();

    rig.device.startBuzzerThread();
    rig.device.signalBuzzer();
    // One signal gives one beep: buzzer on, a 40 ms pause, buzzer off.
    ASSERT_TRUE(rig.handset.waitForWrites(2, kThreadBound));
    rig.device.stopBuzzerThread();

    EXPECT_THAT(rig.handset.writes(), ElementsAre(Out(0x20, 0, 0, 0), Out(0, 0, 0, 0)));
    EXPECT_THAT(rig.waits.pauses(), ElementsAre(Milliseconds{40}));
}

}  // namespace
}  // namespace kolm::middleware
