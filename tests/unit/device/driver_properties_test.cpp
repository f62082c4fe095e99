/*
 * Runs HandsetDriver against FakeHandsetDriver, which records every property request as a set or
 * get flag, a property id and the bytes sent or answered. Expected requests are built from
 * little-endian 32-bit values, so whole request sequences can be compared at once.
 * FindDriverInterface must succeed before any other call sends anything, and Release makes later
 * calls fail without sending. The tests cover the voice-effect request sequence, read-then-write
 * updates of a driver block, failure handling and file play and record requests.
 */
#include "device/driver_properties.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "fake/fake_handset_driver.h"

namespace kolm::middleware {
namespace {

using platform::fake::FakeHandsetDriver;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Request = FakeHandsetDriver::Request;

// Little-endian 32-bit values, as the driver takes them.
std::vector<std::uint8_t> Ints(std::initializer_list<std::int64_t> values) {
    std::vector<std::uint8_t> bytes;
    for (const std::int64_t value : values) {
        // The cast to 32 bits stores negative values in two's complement, so -1 becomes FF FF FF
        // FF.
        const auto bits = static_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
    }
    return bytes;
}

// The flag tells a set from a get; for a get, the bytes are the answer the fake gave.
Request Set(std::uint32_t id, std::initializer_list<std::int64_t> values) { return {true, id, Ints(values)}; }
Request Get(std::uint32_t id, std::initializer_list<std::int64_t> answer) { return {false, id, Ints(answer)}; }

// First element of the property-24 request that asks whether voice effects are supported, as the
// tests below show.
constexpr std::int64_t kTypeQuery = 0x8000'0004;

class HandsetDriverTest : public ::testing::Test {
protected:
    FakeHandsetDriver fake_;
    HandsetDriver driver_{fake_};
};

TEST_F(HandsetDriverTest, WithoutVoiceEffectsOnlyTheSupportQueryIsSent) {
    fake_.setVoiceEffectsSupported(false);
    ASSERT_TRUE(driver_.FindDriverInterface());

    EXPECT_FALSE(driver_.SetVoiceEffect(true, 3));
    // An answer of -1 means not supported: the query set and its get are the only requests, and
    // the effect call fails.
    EXPECT_THAT(fake_.requests(), ElementsAre(Set(24, {kTypeQuery, 0}), Get(24, {kTypeQuery, -1})));
}

TEST_F(HandsetDriverTest, VoiceEffectSwitchesEveryItemAndSetsTheTypeOnlyWhenOn) {
    const struct {
        bool on;
        int type;
        std::int64_t typeWritten;
    } cases[] = {{true, 3, 3}, {true, 1, 1}, {false, 4, 0}};
    ASSERT_TRUE(driver_.FindDriverInterface());
    for (const auto& c : cases) {
        fake_.clearRequests();
        // sets() lists only set requests. After the query: property 16 and items 0, 2 and 5 of
        // property 24 take the on value, item 1 is always 1, and item 4 gets the type only when on
        // (off writes 0 whatever the type).
        EXPECT_TRUE(driver_.SetVoiceEffect(c.on, c.type));
        const std::int64_t on = c.on ? 1 : 0;
        EXPECT_THAT(fake_.sets(), ElementsAre(Set(24, {kTypeQuery, 0}), Set(16, {0, on}), Set(24, {0, on}),
                                              Set(24, {2, on}), Set(24, {5, on}), Set(24, {1, 1}),
                                              Set(24, {4, c.typeWritten})))
            << "on " << c.on << " type " << c.type;
    }
}

TEST_F(HandsetDriverTest, EchoCancellationChangesOnlyElementTwoOfTheDriversBlock) {
    fake_.setBlock(100, Ints({11, 12, 0, 14, 15, 16, 17, 18, 19, 20}));
    ASSERT_TRUE(driver_.FindDriverInterface());

    // The driver reads the whole ten-value block and writes it back with only element 2 changed,
    // so the other nine values come back unchanged.
    EXPECT_TRUE(driver_.SetEchoCancellation(true));
    EXPECT_EQ(fake_.block(100), Ints({11, 12, 1, 14, 15, 16, 17, 18, 19, 20}));
    EXPECT_EQ(driver_.GetEchoCancellation(), true);

    EXPECT_TRUE(driver_.SetEchoCancellation(false));
    EXPECT_EQ(fake_.block(100), Ints({11, 12, 0, 14, 15, 16, 17, 18, 19, 20}));
    EXPECT_EQ(driver_.GetEchoCancellation(), false);
}

TEST_F(HandsetDriverTest, MicArrayIsOneValue) {
    ASSERT_TRUE(driver_.FindDriverInterface());

    EXPECT_TRUE(driver_.SetMicArray(true));
    // Property block 103 holds one value: 1 for on.
    EXPECT_EQ(fake_.block(103), Ints({1}));
    EXPECT_EQ(driver_.GetMicArray(), true);
    EXPECT_TRUE(driver_.SetMicArray(false));
    EXPECT_EQ(driver_.GetMicArray(), false);
}

TEST_F(HandsetDriverTest, WithoutAnInterfaceEverythingFailsAndNothingIsAsked) {
    fake_.setPresent(false);
    EXPECT_FALSE(driver_.FindDriverInterface());
    // The interface looked up while the driver was absent stays missing, so every call below
    // fails, gets return nullopt and no request reaches the fake.
    fake_.setPresent(true);  // a driver that appears later is not used before the next look-up

    EXPECT_FALSE(driver_.DriverAvailable());
    EXPECT_FALSE(driver_.SetEchoCancellation(true));
    EXPECT_EQ(driver_.GetEchoCancellation(), std::nullopt);
    EXPECT_FALSE(driver_.SetMicArray(true));
    EXPECT_EQ(driver_.GetMicArray(), std::nullopt);
    EXPECT_FALSE(driver_.SetVoiceEffect(true, 3));
    EXPECT_THAT(fake_.requests(), IsEmpty());
}

TEST_F(HandsetDriverTest, ReleaseDropsTheInterface) {
    ASSERT_TRUE(driver_.FindDriverInterface());
    EXPECT_TRUE(driver_.DriverAvailable());

    // After Release, calls fail without sending anything, as they do before a successful look-up.
    driver_.Release();
    EXPECT_FALSE(driver_.DriverAvailable());
    EXPECT_FALSE(driver_.SetMicArray(true));
    EXPECT_THAT(fake_.requests(), IsEmpty());
}

TEST_F(HandsetDriverTest, AFailedReadWritesNothing) {
    ASSERT_TRUE(driver_.FindDriverInterface());
    fake_.setFailing(true);

    EXPECT_FALSE(driver_.SetEchoCancellation(true));
    EXPECT_EQ(driver_.GetEchoCancellation(), std::nullopt);
    EXPECT_EQ(driver_.GetMicArray(), std::nullopt);
    EXPECT_FALSE(driver_.SetVoiceEffect(true, 2));
    // With reads failing, echo cancellation fails before any write, and the voice effect stops
    // after its first query set.
    EXPECT_THAT(fake_.sets(), ElementsAre(Set(24, {kTypeQuery, 0})));
}

TEST(FakeHandsetDriverTest, FileRequestsAreReadAsTheDriverReadsThemAndAQueryIsAnsweredInThePathField) {
    namespace file = platform::driver_file;
    FakeHandsetDriver fake;
    HandsetDriver driver(fake);
    ASSERT_TRUE(driver.FindDriverInterface());
    const file::Request start{file::RequestType::kStart, file::Stream::kRecordCall, "/tmp/a.wav"};
    const file::Request query{file::RequestType::kQuery, file::Stream::kPlay, {}};
    // The encoded query block is sent with a set and then read back with a get; the fake puts its
    // answer, 5, in the path field, where QueryAnswer reads it.
    file::Block answer = *file::Encode(query);
    // A start the real driver would refuse: its format is not 8000 Hz mono.
    file::Block stereo = *file::Encode(start);
    // The only change from the start request is the channel count, and the fake refuses it, so the
    // stereo request is not among the recorded file requests.
    stereo[file::kChannelsOffset] = 2;
    fake.setFileQueryAnswer(5);

    EXPECT_TRUE(driver.DriverPropertySet(driver_property::kFilePlayRecord, *file::Encode(start)));
    EXPECT_FALSE(driver.DriverPropertySet(driver_property::kFilePlayRecord, stereo));
    EXPECT_TRUE(driver.DriverPropertySet(driver_property::kFilePlayRecord, answer));
    EXPECT_TRUE(driver.DriverPropertyGet(driver_property::kFilePlayRecord, answer));

    EXPECT_EQ(file::QueryAnswer(answer), 5);
    EXPECT_THAT(fake.fileRequests(), ElementsAre(start, query));
}

}  // namespace
}  // namespace kolm::middleware
