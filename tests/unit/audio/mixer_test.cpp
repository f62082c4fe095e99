// The handset's mixer: volume with balance, and the mixer commands on the handset's sink, source
// and card switches.

#include <gtest/gtest.h>

#include "audio/handset_mixer.h"
#include "audio/volume_balance.h"
#include "audio_test_support.h"

namespace kolm::middleware::test {
namespace {

using platform::AudioDirection;

TEST(VolumeBalanceTest, ReadsTheLouderSideAndHowFarTheOtherIsDown) {
    const struct {
        std::vector<std::uint16_t> channels;
        // The volume is the louder channel, and equal channels give 50. A louder left gives right
        // / left * 50, so 32768,16384 gives 25. A louder right gives (2 - left / right) * 50, so
        // 16384,32768 gives 75. One channel gives kBalanceUnchanged, and none gives volume 0.
        VolumeBalance expected;
    } cases[] = {
        {{32768, 16384}, {32768, 25}},
        {{16384, 32768}, {32768, 75}},
        {{30000, 30000}, {30000, 50}},
        {{0, 0}, {0, 50}},
        {{4, 3}, {4, 38}},        // 3 / 4 * 50 = 37.5, to the nearest
        {{2, 3}, {3, 66}},        // (2 - 2 / 3) * 50 = 66.7, cut
        {{65535, 1}, {65535, 0}},
        {{40000}, {40000, kBalanceUnchanged}},
        {{}, {0, kBalanceUnchanged}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadVolumeBalance(c.channels), c.expected) << c.channels.size() << " channels";
    }
}

TEST(VolumeBalanceTest, WritesTheChannelsOfAVolumeAndBalance) {
    const struct {
        std::vector<std::uint16_t> current;
        int volume;
        int balance;
        // Below 50 the right is lowered to volume * balance / 50, so 25 gives 20000. Above 50 the
        // left is lowered to volume * (100 - balance) / 50. Volume clamps to 0..65535 and balance
        // above 100 acts as 100. kBalanceUnchanged keeps the current 2:1 ratio. A single channel
        // ignores the balance, and channels past the second get the full volume.
        std::vector<std::uint16_t> expected;
    } cases[] = {
        {{1, 1}, 40000, 75, {20000, 40000}},
        {{1, 1}, 40000, 25, {40000, 20000}},
        {{1, 1}, 40000, 50, {40000, 40000}},
        {{1, 1}, 40000, 0, {40000, 0}},
        {{1, 1}, 40000, 100, {0, 40000}},
        {{32768, 16384}, 40000, kBalanceUnchanged, {40000, 20000}},
        {{1, 1}, 70000, 50, {65535, 65535}},
        {{1, 1}, -5, 50, {0, 0}},
        {{1, 1}, 40000, 300, {0, 40000}},
        {{7}, 40000, 25, {40000}},
        {{1, 1, 1, 1}, 40000, 75, {20000, 40000, 40000, 40000}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WriteVolumeBalance(c.current, c.volume, c.balance), c.expected)
            << c.volume << " balance " << c.balance;
    }
}

class HandsetMixerTest : public AudioDesk {
protected:
    void SetUp() override {
        // The mixer opens with boost handling off, and each test reads the log only from a mark
        // taken after the open.
        MixerSetup quiet;
        quiet.micBoostOff = false;
        mixer.open({kSink, kSource}, quiet);
    }
    HandsetMixer mixer{sound, sound};
};

TEST_F(HandsetMixerTest, CommandsActOnTheHandsetsDevicesAndCardSwitches) {
    const struct {
        int destination;
        std::string line;
        std::string command;
        int value;
        int result;
        // Destination 0 is the handset source and 1 the sink. On the sink, MICROPHONE mute drives
        // the monitor switch inverted, so mute 1 turns the monitor off. A refused command returns
        // 0 and logs nothing: an unknown or lowercase line, destination 2 or -1, a level outside
        // 0..65535, an unknown or empty command, or a volume for the monitor.
        std::string logged;  // empty: nothing set
    } cases[] = {
        {0, "LINE0", "SETVALUE", 30000, 1, "capture Kolm Phone Mic volume 30000"},
        {0, "LINE1", "SETVALUE", 20000, 1, "capture Kolm Phone Mic volume 20000"},
        {0, "MICROPHONE", "SETVALUE", 10000, 1, "capture Kolm Phone Mic volume 10000"},
        {1, "LINE2", "SETVALUE", 30000, 1, "playback Kolm Phone volume 30000,30000"},
        {0, "LINE0", "SETMUTE", 1, 1, "capture Kolm Phone Mic mute 1"},
        {1, "LINE0", "SETMUTE", 1, 1, "playback Kolm Phone mute 1"},
        {0, "MICROPHONE", "SETMUTE", 0, 1, "capture Kolm Phone Mic mute 0"},
        {1, "MICROPHONE", "SETMUTE", 1, 1, "playback Kolm Phone switch microphone-monitor 0"},
        {1, "MICROPHONE", "SETMUTE", 0, 1, "playback Kolm Phone switch microphone-monitor 1"},
        {0, "LINE0", "SETAGC", 0, 1, "capture Kolm Phone Mic switch automatic-gain 0"},
        {0, "MICROPHONE", "SETAGC", 1, 1, "capture Kolm Phone Mic switch automatic-gain 1"},
        // Refused: no such line, destination, command or level; the monitor has no volume.
        {1, "MICROPHONE", "SETVALUE", 100, 0, ""},
        {0, "LINE3", "SETVALUE", 100, 0, ""},
        {0, "line0", "SETVALUE", 100, 0, ""},
        {2, "LINE0", "SETVALUE", 100, 0, ""},
        {-1, "LINE0", "SETMUTE", 1, 0, ""},
        {0, "LINE0", "SETVALUE", 65536, 0, ""},
        {0, "LINE0", "SETVALUE", -1, 0, ""},
        {0, "LINE0", "SETVOLUME", 100, 0, ""},
        {0, "LINE0", "", 100, 0, ""},
    };
    for (const auto& c : cases) {
        const std::size_t before = sound.mixerLog().size();
        int value = c.value;
        EXPECT_EQ(mixer.mixerCommand(c.destination, c.line, c.command, value), c.result)
            << c.destination << " " << c.line << " " << c.command;
        const std::vector<std::string> expected =
            c.logged.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.logged};
        EXPECT_EQ(logSince(before), expected) << c.destination << " " << c.line << " " << c.command;
    }
}

// GETMUTE on destination 0 reads the source's mute and on 1 the sink's. MICROPHONE on 1 reads the
// monitor switch inverted, so a monitor that is off reads as muted.
TEST_F(HandsetMixerTest, GetMuteReadsTheSourceTheSinkOrTheMonitor) {
    sound.changeMuteOutside(AudioDirection::kCapture, kSource, true);
    sound.changeSwitchOutside("kolm-card", platform::CardSwitch::kMicrophoneMonitor, false);
    int value = -1;
    EXPECT_EQ(mixer.mixerCommand(0, "LINE0", "GETMUTE", value), 1);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(mixer.mixerCommand(1, "LINE0", "GETMUTE", value), 1);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(mixer.mixerCommand(1, "MICROPHONE", "GETMUTE", value), 1);
    EXPECT_EQ(value, 1);  // the monitor is off
    EXPECT_EQ(mixer.recordingMute(), std::optional<bool>(true));
}

TEST_F(HandsetMixerTest, FailsQuietlyWithoutTheControlTheDeviceOrTheServer) {
    MixerSetup quiet;
    quiet.micBoostOff = false;
    HandsetMixer webcam(sound, sound);
    webcam.open({"Speakers", "Webcam Mic"}, quiet);
    int value = 0;
    // The webcam card has neither switch, the unplugged names match no device and an unreachable
    // server answers nothing. Every such call returns 0 without failing the test.
    EXPECT_EQ(webcam.mixerCommand(0, "LINE0", "SETAGC", value), 0);       // no such switch
    EXPECT_EQ(webcam.mixerCommand(1, "MICROPHONE", "SETMUTE", value), 0);  // no monitor

    HandsetMixer gone(sound, sound);
    gone.open({"Unplugged", "Unplugged Mic"}, quiet);
    EXPECT_EQ(gone.mixerCommand(0, "LINE0", "SETVALUE", value), 0);
    EXPECT_EQ(gone.recordingMute(), std::nullopt);

    sound.setReachable(false);
    int volume = 0;
    int balance = 0;
    EXPECT_EQ(mixer.masterVolume(false, volume, balance), 0);
    EXPECT_EQ(mixer.stepMasterVolume(true, 100), 0);
}

TEST_F(HandsetMixerTest, MasterVolumeKeepsTheBalanceAndStepsClampAtTheEnds) {
    sound.changeVolumeOutside(AudioDirection::kPlayback, kSink, {32768, 16384});
    int volume = 0;
    int balance = 0;
    // masterVolume with false reads into volume and balance, and with true writes them.
    ASSERT_EQ(mixer.masterVolume(false, volume, balance), 1);
    EXPECT_EQ(volume, 32768);
    EXPECT_EQ(balance, 25);
    volume = 40000;
    balance = 75;
    ASSERT_EQ(mixer.masterVolume(true, volume, balance), 1);
    EXPECT_EQ(volumeOf(AudioDirection::kPlayback, kSink), (std::vector<std::uint16_t>{20000, 40000}));

    // The step keeps the balance of 75: the louder right goes from 40000 by 30000 and clamps at
    // 65535. The left gets 65535 * 25 / 50 = 32767, cut down. Stepping down by 70000 clamps both
    // channels to 0.
    ASSERT_EQ(mixer.stepMasterVolume(true, 30000), 1);
    EXPECT_EQ(volumeOf(AudioDirection::kPlayback, kSink), (std::vector<std::uint16_t>{32767, 65535}));
    ASSERT_EQ(mixer.stepMasterVolume(false, 70000), 1);
    EXPECT_EQ(volumeOf(AudioDirection::kPlayback, kSink), (std::vector<std::uint16_t>{0, 0}));
}

}  // namespace
}  // namespace kolm::middleware::test
