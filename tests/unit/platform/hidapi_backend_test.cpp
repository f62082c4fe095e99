#include "linux/hidapi_backend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace kolm::platform::linux_backend {
namespace {

TEST(HidrawDescriptorFile, OnlyHidrawNodesHaveOne) {
    EXPECT_EQ(HidrawDescriptorFile("/dev/hidraw12", "/sys"),
              std::filesystem::path("/sys/class/hidraw/hidraw12/device/report_descriptor"));
    for (const char* path : {"/dev/hidraw", "/dev/hidraw1a", "/dev/hidraw/../sda", "/dev/hidraw12345",
                             "/dev/sda", "sim:handset", ""}) {
        EXPECT_EQ(HidrawDescriptorFile(path), std::nullopt) << path;
    }
}

// A sysfs tree of the test's own with one hidraw node.
class HidrawShapeTest : public ::testing::Test {
protected:
    void SetUp() override {
        sysfs_ = std::filesystem::temp_directory_path() /
                 ("kolm-hidraw-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(sysfs_ / "class/hidraw/hidraw4/device");
    }
    void TearDown() override { std::filesystem::remove_all(sysfs_); }

    void writeDescriptor(const std::vector<std::uint8_t>& bytes) {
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
    EXPECT_EQ(shape->lengths.input, 5u);
    EXPECT_EQ(shape->lengths.output, 5u);
}

TEST_F(HidrawShapeTest, AMissingOrRefusedDescriptorGivesNothing) {
    EXPECT_EQ(ReadHidrawReportShape("/dev/hidraw4", sysfs_), std::nullopt);  // no file
    writeDescriptor({0xA1, 0x01, 0x81});                                     // cut item
    EXPECT_EQ(ReadHidrawReportShape("/dev/hidraw4", sysfs_), std::nullopt);
    writeDescriptor(std::vector<std::uint8_t>(kMaxHidDescriptorBytes + 10, 0xA4));  // oversized
    EXPECT_EQ(ReadHidrawReportShape("/dev/hidraw4", sysfs_), std::nullopt);
}

TEST(WideToUtf8, EncodesEveryRangeAndReplacesInvalidCodePoints) {
    const wchar_t text[] = {L'K', 0xE9, 0x20AC, 0x1F4DE, 0xD800, 0x110000, 0};
    EXPECT_EQ(WideToUtf8(text, 16), "K\xC3\xA9\xE2\x82\xAC\xF0\x9F\x93\x9E\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(WideToUtf8(text, 2), "K\xC3\xA9");
    EXPECT_EQ(WideToUtf8(nullptr, 16), "");
}

}  // namespace
}  // namespace kolm::platform::linux_backend
