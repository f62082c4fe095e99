/*
 * Exercises the Linux HID backend through its free helpers and two fixtures. HidrawShapeTest
 * builds a private sysfs tree in the temp directory with one hidraw node, writes report
 * descriptors into it and reads report lengths back through ReadHidrawReportShape.
 * PolledReaderTest gives a PolledReportReader one end of a socket pair and keeps the other end as
 * the device, which send() writes reports into and unplug() closes. Reads without a time-out run
 * on another thread and are collected through finish(), which cancels them if they hang. The open
 * test checks the failure kind and message HidapiBackend::open gives for a missing, a non-hidraw
 * and an unreadable file.
 */
#include "linux/hidapi_backend.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <future>
#include <vector>

namespace kolm::platform::linux_backend {
namespace {

// Only the digits after "hidraw" carry over into the sysfs path; the rejected paths show that a
// missing, non-digit, path-walking, overlong or non-hidraw name gives no descriptor file.
TEST(HidrawDescriptorFile, OnlyHidrawNodesHaveOne) {
    EXPECT_EQ(HidrawDescriptorFile("/dev/hidraw12", "/sys"),
              std::filesystem::path("/sys/class/hidraw/hidraw12/device/report_descriptor"));
    for (const char* path : {"/dev/hidraw", "/dev/hidraw1a", "/dev/hidraw/../sda", "/dev/hidraw12345",
                             "/dev/sda", "sim:handset", ""}) {
        // The one-argument form uses the function's default sysfs root.
        EXPECT_EQ(HidrawDescriptorFile(path), std::nullopt) << path;
    }
}

// A sysfs tree of the test's own with one hidraw node.
class HidrawShapeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The run's random seed and the test's name go into the folder name, so separate runs and
        // separate tests never write into the same tree.
        sysfs_ = std::filesystem::temp_directory_path() /
                 ("kolm-hidraw-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Only the device folder is made; report_descriptor exists only after writeDescriptor,
        // which the missing-file case depends on.
        std::filesystem::create_directories(sysfs_ / "class/hidraw/hidraw4/device");
    }
    void TearDown() override { std::filesystem::remove_all(sysfs_); }

    void writeDescriptor(const std::vector<std::uint8_t>& bytes) {
        // A default std::ofstream truncates, so each call replaces the whole descriptor rather
        // than adding to it.
        std::ofstream(sysfs_ / "class/hidraw/hidraw4/device/report_descriptor", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path sysfs_;
};

TEST_F(HidrawShapeTest, LengthsAndReportIdsComeFromTheNodesDescriptor) {
    // Report 1: 4 input bytes; report 2: 4 output bytes.
    writeDescriptor({0xA1, 0x01, 0x75, 0x08, 0x95, 0x04, 0x85, 0x01, 0x81, 0x02, 0x85, 0x02, 0x91, 0x02, 0xC0});
    const auto shape = ReadHidrawReportShape("/dev/hidraw4", sysfs_);
    ASSERT_TRUE(shape.has_value());
    EXPECT_TRUE(shape->usesReportIds);
    // Report size 8 times count 4 gives 4 data bytes, and the leading report-id byte makes 5; the
    // same holds for the output report.
    EXPECT_EQ(shape->lengths.input, 5u);
    EXPECT_EQ(shape->lengths.output, 5u);
}

TEST_F(HidrawShapeTest, AMissingOrRefusedDescriptorGivesNothing) {
    // A missing file, a cut item and an oversized descriptor all give nullopt rather than a
    // partial shape.
    EXPECT_EQ(ReadHidrawReportShape("/dev/hidraw4", sysfs_), std::nullopt);  // no file
    writeDescriptor({0xA1, 0x01, 0x81});                                     // cut item
    EXPECT_EQ(ReadHidrawReportShape("/dev/hidraw4", sysfs_), std::nullopt);
    writeDescriptor(std::vector<std::uint8_t>(kMaxHidDescriptorBytes + 10, 0xA4));  // oversized
    EXPECT_EQ(ReadHidrawReportShape("/dev/hidraw4", sysfs_), std::nullopt);
}

TEST(WideToUtf8, EncodesEveryRangeAndReplacesInvalidCodePoints) {
    const wchar_t text[] = {L'K', 0xE9, 0x20AC, 0x1F4DE, 0xD800, 0x110000, 0};
    // A count of 16 is more than the six characters, so conversion stops at the terminating zero;
    // the surrogate 0xD800 and 0x110000, which lies past the Unicode range, each become U+FFFD (EF
    // BF BD).
    EXPECT_EQ(WideToUtf8(text, 16), "K\xC3\xA9\xE2\x82\xAC\xF0\x9F\x93\x9E\xEF\xBF\xBD\xEF\xBF\xBD");
    // A count of 2 stops after the second character even though more follow.
    EXPECT_EQ(WideToUtf8(text, 2), "K\xC3\xA9");
    EXPECT_EQ(WideToUtf8(nullptr, 16), "");
}

// A reader on one end of a sequenced-packet socket pair: like a hidraw node, one report per
// read(), and POLLHUP once the other end (the device) is gone.
class PolledReaderTest : public ::testing::Test {
protected:
    // Bounds the waits for the reader's thread; never reached unless the reader is broken.
    static constexpr Milliseconds kBound{5000};

    void SetUp() override {
        std::array<int, 2> ends{};
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends.data()), 0);
        reader_ = std::make_unique<PolledReportReader>(ends[0]);
        device_ = ends[1];
        // A reader that failed to set itself up would make every later check meaningless, so the
        // fixture stops here.
        ASSERT_TRUE(reader_->ready());
    }
    void TearDown() override { unplug(); }

    void send(const std::vector<std::uint8_t>& report) {
        ASSERT_EQ(::write(device_, report.data(), report.size()), static_cast<ssize_t>(report.size()));
    }
    void unplug() {
        // Closing the device end is what the reader sees as the device going; setting -1 makes the
        // TearDown call after a test's own unplug() do nothing.
        if (device_ >= 0) ::close(device_);
        device_ = -1;
    }
    // A read without a time-out on another thread, as the handset's reader makes it.
    std::future<HidReadResult> readWithoutTimeout() {
        // A future from std::async blocks in its destructor until the read returns, so each one is
        // passed to finish() before it is replaced or dropped.
        return std::async(std::launch::async, [this] { return reader_->read(buffer_, kHidNoTimeout); });
    }
    // The read's result, or Error when it did not end within kBound (it is cancelled then).
    HidReadResult finish(std::future<HidReadResult>& read) {
        if (read.wait_for(kBound) == std::future_status::ready) return read.get();
        // On a hang the read is cancelled first, so get() below can return instead of waiting
        // forever.
        reader_->cancel();
        read.get();
        ADD_FAILURE() << "the read did not end";
        return {HidReadStatus::Error, 0};
    }

    std::unique_ptr<PolledReportReader> reader_;
    int device_ = -1;
    std::array<std::uint8_t, 65> buffer_{};
};

TEST_F(PolledReaderTest, AReadWithoutTimeOutEndsWithAReportACancelOrTheDeviceGoing) {
    auto read = readWithoutTimeout();
    send({0x01, 0x40, 0x81, 0x01, 0x02});
    HidReadResult result = finish(read);
    ASSERT_EQ(result.status, HidReadStatus::Data);
    // Only the first result.size bytes of the 65-byte buffer hold the report.
    EXPECT_EQ(std::vector<std::uint8_t>(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(result.size)),
              (std::vector<std::uint8_t>{0x01, 0x40, 0x81, 0x01, 0x02}));

    read = readWithoutTimeout();
    // Whichever comes first, the cancel or the read, the read ends Cancelled, because a cancel
    // made before a read is kept for it.
    reader_->cancel();  // from this thread, while the read waits (or before it starts)
    EXPECT_EQ(finish(read).status, HidReadStatus::Cancelled);

    read = readWithoutTimeout();
    unplug();
    EXPECT_EQ(finish(read).status, HidReadStatus::Disconnected);
    // Once the peer has hung up, a further read reports Disconnected straight away instead of
    // waiting.
    EXPECT_EQ(reader_->read(buffer_, kHidNoTimeout).status, HidReadStatus::Disconnected);
}

TEST_F(PolledReaderTest, ACancelIsKeptForTheNextReadAndTakenOnce) {
    reader_->cancel();
    reader_->cancel();
    EXPECT_EQ(reader_->read(buffer_, kHidNoTimeout).status, HidReadStatus::Cancelled);
    // The two cancels were taken as one, so this zero-wait read finds nothing and times out.
    EXPECT_EQ(reader_->read(buffer_, Milliseconds{0}).status, HidReadStatus::Timeout);
    // Reports that arrived meanwhile are still there, one per read.
    send({1, 2, 3, 4, 5});
    send({6, 7, 8, 9, 10, 11});
    // Each read returns one whole report, 5 bytes and then 6, never the two run together.
    EXPECT_EQ(reader_->read(buffer_, kBound).size, 5u);
    EXPECT_EQ(reader_->read(buffer_, kBound).size, 6u);
    EXPECT_EQ(reader_->read(buffer_, Milliseconds{0}).status, HidReadStatus::Timeout);
}

TEST(HidapiBackendOpen, SaysWhichCallFailedAndWhy) {
    HidapiBackend backend;
    ASSERT_TRUE(backend.available());
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("kolm-hidapi-open-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string plainFile = (folder / "report").string();
    std::ofstream(plainFile) << "not a hidraw node";
    const std::string lockedFile = (folder / "locked").string();
    std::ofstream(lockedFile) << "x";
    ::chmod(lockedFile.c_str(), 0);

    struct Case {
        std::string path;
        HidOpenError error;
        std::string detail;
    };
    std::vector<Case> cases = {
        {(folder / "hidraw9").string(), HidOpenError::NotFound,
         "open(" + (folder / "hidraw9").string() + ", read-only): No such file or directory"},
        {plainFile, HidOpenError::Unsupported, "report descriptor of " + plainFile},
    };
    // Root opens anything: the refusal can be seen only as another user.
    if (::geteuid() != 0) {
        cases.push_back({lockedFile, HidOpenError::PermissionDenied,
                         "open(" + lockedFile + ", read-only): Permission denied"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const HidOpenResult result = backend.open(c.path);
        EXPECT_EQ(result.device, nullptr);
        EXPECT_EQ(result.failure.error, c.error);
        // A substring match, so the detail may carry more text around the expected part.
        EXPECT_NE(result.failure.detail.find(c.detail), std::string::npos) << result.failure.detail;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kolm::platform::linux_backend
