// The handset's audio part over the fake sound server: the attach set-up, the default devices,
// Skype's devices, the volume keys, the mute watch, a restarted server and the voicemail routing.

#include <gtest/gtest.h>

#include <functional>

#include "audio_test_support.h"
#include "shared/settings_keys.h"

namespace kolm::middleware::test {
namespace {

using platform::AudioDirection;
namespace ini = shared::ini;

using HandsetAudioTest = AudioDesk;

// Every start-up option is on, so the log shows the full order. Boost off and recording unmuted at
// full level come first, some of them twice. The headphone set's monitor-off follows, then the
// one-shot gains, the defaults and finally the ringer channel.
TEST_F(HandsetAudioTest, AttachSetsEveryStartUpLevelInOrder) {
    config.micBoostOff = true;
    headphoneSet = true;
    config.changeDeviceGain = true;
    config.changeMasterVol = 50000;
    config.changeRecMicVol = 40000;
    config.beDefaultAudio = true;
    config.rightAsRinger = true;
    config.firstMasterVolume = 30000;
    attach();
    // With the right channel as ringer it is zeroed during the call: 50000,50000 becomes 50000,0.
    // The first master volume 30000 then lands on the left only.
    const std::vector<std::string> expected = {
        // Boost off, recording unmuted and at full level.
        "capture Kolm Phone Mic switch automatic-gain 0",
        "capture Kolm Phone Mic switch automatic-gain 0",
        "capture Kolm Phone Mic mute 0",
        "capture Kolm Phone Mic mute 0",
        "capture Kolm Phone Mic volume 65535",
        "capture Kolm Phone Mic volume 65535",
        // The headphone set: no monitor.
        "playback Kolm Phone switch microphone-monitor 0",
        "capture Kolm Phone Mic volume 65535",
        "capture Kolm Phone Mic switch automatic-gain 0",
        // The one-shot gains.
        "playback Kolm Phone volume 50000,50000",
        "capture Kolm Phone Mic volume 40000",
        "capture Kolm Phone Mic volume 40000",
        // The handset becomes the default device.
        "capture Kolm Phone Mic default",
        "playback Kolm Phone default",
        // The right channel rings: silent for the call; then the first master volume.
        "playback Kolm Phone volume 50000,0",
        "playback Kolm Phone volume 30000,0",
    };
    EXPECT_EQ(sound.mixerLog(), expected);
    // The gain flag is written back as "0" after use, which is what makes those gains one-shot.
    EXPECT_EQ(settings->readString(ini::section::kCustomer, ini::key::kChangeDeviceGain, "?"), "0");
    EXPECT_EQ(sound.watchCount(), 1u);

    // The gains were one shot; the rest is set again at the next attach.
    const std::size_t before = sound.mixerLog().size();
    audio().closeHandsetMixer();
    attach();
    for (const std::string& line : logSince(before)) {
        EXPECT_EQ(line.find("50000,50000"), std::string::npos);
        EXPECT_EQ(line.find("volume 40000"), std::string::npos);
    }
    EXPECT_EQ(sound.watchCount(), 1u);
}

// With only the defaults, the recording is unmuted and set to full level, each line twice. The
// gain key is never written, so the "?" fallback comes back.
TEST_F(HandsetAudioTest, WithoutOptionsOnlyTheRecordingLevelsAreSet) {
    config.micBoostOff = false;
    attach();
    EXPECT_EQ(sound.mixerLog(), (std::vector<std::string>{
                                    "capture Kolm Phone Mic mute 0", "capture Kolm Phone Mic mute 0",
                                    "capture Kolm Phone Mic volume 65535", "capture Kolm Phone Mic volume 65535"}));
    EXPECT_EQ(settings->readString(ini::section::kCustomer, ini::key::kChangeDeviceGain, "?"), "?");
}

// One part serves all three rows. Each row resets the defaults, attaches again and checks that its
// way of leaving gives HDMI and Webcam Mic back.
TEST_F(HandsetAudioTest, TheHandsetTakesTheDefaultsWhileAttachedAndGivesThemBack) {
    const struct {
        const char* name;
        std::function<void(HandsetAudio&)> leave;
    } cases[] = {
        {"mixer closed", [](HandsetAudio& audio) { audio.closeHandsetMixer(); }},
        {"player released", [](HandsetAudio& audio) { audio.releaseSoundPlayer(); }},
        {"program end", [](HandsetAudio& audio) { audio.closeSoundDevice(); }},
    };
    config.beDefaultAudio = true;
    for (const auto& c : cases) {
        sound.setDefaultDevice(AudioDirection::kPlayback, "HDMI");
        sound.setDefaultDevice(AudioDirection::kCapture, "Webcam Mic");
        attach();
        EXPECT_EQ(sound.defaultDevice(AudioDirection::kPlayback).value, kSink) << c.name;
        EXPECT_EQ(sound.defaultDevice(AudioDirection::kCapture).value, kSource) << c.name;
        c.leave(audio());
        EXPECT_EQ(sound.defaultDevice(AudioDirection::kPlayback).value, "HDMI") << c.name;
        EXPECT_EQ(sound.defaultDevice(AudioDirection::kCapture).value, "Webcam Mic") << c.name;
    }
}

// With beDefaultAudio off, a handset that was the default hands over to Speakers and Webcam Mic,
// the first non-handset devices added. Closing the mixer does not move the default back to the
// handset.
TEST_F(HandsetAudioTest, WithoutBeDefaultAudioTheDefaultMovesOffTheHandsetOnly) {
    config.beDefaultAudio = false;
    // The handset is the default: the lowest-numbered other device takes over.
    sound.setDefaultDevice(AudioDirection::kPlayback, kSink);
    sound.setDefaultDevice(AudioDirection::kCapture, kSource);
    attach();
    EXPECT_EQ(sound.defaultDevice(AudioDirection::kPlayback).value, "Speakers");
    EXPECT_EQ(sound.defaultDevice(AudioDirection::kCapture).value, "Webcam Mic");
    audio().closeHandsetMixer();
    EXPECT_EQ(sound.defaultDevice(AudioDirection::kPlayback).value, "Speakers");

    // Another device is the default: nothing is changed.
    sound.setDefaultDevice(AudioDirection::kPlayback, "HDMI");
    const std::size_t before = sound.mixerLog().size();
    attach();
    // No log line mentions the default, so the attach left HDMI alone.
    for (const std::string& line : logSince(before)) EXPECT_EQ(line.find("default"), std::string::npos) << line;
    EXPECT_EQ(sound.defaultDevice(AudioDirection::kPlayback).value, "HDMI");
}

// When switching on, a detached Skype gets nothing; switching off sends the empty device commands
// even when Skype is detached. The ringer line is added when either beDefaultAudio or
// setRingerToDevice is set on switch-on, and only with setRingerToDevice on switch-off. The order
// is OUT, RINGER, IN on, and IN, OUT, RINGER off.
TEST_F(HandsetAudioTest, SkypeIsToldTheHandsetsWholeDeviceNames) {
    const struct {
        bool attached;
        bool beDefault;
        bool ringerToDevice;
        bool on;
        std::vector<std::string> expected;
    } cases[] = {
        {true, false, false, true, {"SET AUDIO_OUT Kolm Phone", "SET AUDIO_IN Kolm Phone Mic"}},
        {true, false, true, true,
         {"SET AUDIO_OUT Kolm Phone", "SET RINGER Kolm Phone", "SET AUDIO_IN Kolm Phone Mic"}},
        {true, true, false, true,
         {"SET AUDIO_OUT Kolm Phone", "SET RINGER Kolm Phone", "SET AUDIO_IN Kolm Phone Mic"}},
        {false, true, true, true, {}},
        {true, false, false, false, {"SET AUDIO_IN", "SET AUDIO_OUT"}},
        {false, false, true, false, {"SET AUDIO_IN", "SET AUDIO_OUT", "SET RINGER"}},
    };
    attach();
    for (const auto& c : cases) {
        config.beDefaultAudio = c.beDefault;
        config.setRingerToDevice = c.ringerToDevice;
        skype.attached_ = c.attached;
        skype.commands.clear();
        audio().pushSkypeAudioDevices(c.on);
        EXPECT_EQ(skype.commands, c.expected) << c.attached << c.beDefault << c.ringerToDevice << c.on;
    }
    // Without a handset there is nothing to tell.
    audio().closeHandsetMixer();
    skype.commands.clear();
    audio().pushAudioDevicesToSkype();
    EXPECT_TRUE(skype.commands.empty());
}

// The driver's call devices take the place of the handset for audio in and out, while the ringer
// stays on Kolm Phone. routePlayback(true) moves the output to the play device Speakers, and
// routePlayback(false) returns it to the call device. Clearing the call devices brings back the
// handset's own names.
TEST_F(HandsetAudioTest, TheDriversCallDevicesAreSkypesWhileTheRingStaysOnTheHandset) {
    config.setRingerToDevice = true;
    settings->writeString(ini::section::kVm, ini::key::kPlayDev, "Speakers");
    attach();
    skype.attached_ = true;
    audio().useCallDevices({"kolm_call_playback", "kolm_call_capture"});
    audio().pushSkypeAudioDevices(true);
    audio().routePlayback(true);
    audio().routePlayback(false);
    EXPECT_EQ(audio().handsetPlaybackDevice(), "kolm_call_playback");
    EXPECT_EQ(skype.commands, (std::vector<std::string>{"SET AUDIO_OUT kolm_call_playback", "SET RINGER Kolm Phone",
                                                        "SET AUDIO_IN kolm_call_capture", "SET AUDIO_OUT Speakers",
                                                        "SET AUDIO_OUT kolm_call_playback"}));
    // The driver took them down: the handset's own again.
    audio().useCallDevices({});
    skype.commands.clear();
    audio().pushSkypeAudioDevices(true);
    EXPECT_EQ(skype.commands, (std::vector<std::string>{"SET AUDIO_OUT Kolm Phone", "SET RINGER Kolm Phone",
                                                        "SET AUDIO_IN Kolm Phone Mic"}));
}

TEST_F(HandsetAudioTest, VolumeKeysStepTheHandsetAndTheDefaultTheOtherWay) {
    constexpr std::uint16_t kStart = 40000;
    // 65535 / 25 gives a step of 2621.
    constexpr std::uint16_t kStep = 65535 / 25;
    const struct {
        bool reverse;
        bool handsetIsDefault;
        int bits;
        std::uint16_t handsetStart;
        std::uint16_t handset;
        std::uint16_t speakers;
        bool handsetMuted;
        bool speakersMuted;
    } cases[] = {
        {false, false, 1, kStart, kStart + kStep, kStart, false, false},
        {false, false, 2, kStart, kStart - kStep, kStart, false, false},
        {false, false, 4, kStart, kStart, kStart, true, false},
        {true, false, 1, kStart, kStart + kStep, kStart - kStep, false, false},
        {true, false, 2, kStart, kStart - kStep, kStart + kStep, false, false},
        {true, false, 4, kStart, kStart, kStart, true, true},
        {true, true, 1, kStart, kStart + kStep, kStart, false, false},
        {true, true, 4, kStart, kStart, kStart, true, false},
        {false, false, 1, 65000, 65535, kStart, false, false},
        {false, false, 2, 1000, 0, kStart, false, false},
        {true, false, 3, kStart, kStart, kStart, false, false},
        {true, false, 8, kStart, kStart, kStart, false, false},
    };
    config.masterVolumeSteps = 25;
    for (const auto& c : cases) {
        config.adjustMixerReverse = c.reverse;
        config.beDefaultAudio = c.handsetIsDefault;
        sound.setDefaultDevice(AudioDirection::kPlayback, "Speakers");
        attach();
        // Levels and mutes are set after the attach, so each row starts from known values whatever
        // the row before left.
        sound.changeVolumeOutside(AudioDirection::kPlayback, kSink, {c.handsetStart, c.handsetStart});
        sound.changeVolumeOutside(AudioDirection::kPlayback, "Speakers", {kStart, kStart});
        sound.changeMuteOutside(AudioDirection::kPlayback, kSink, false);
        sound.changeMuteOutside(AudioDirection::kPlayback, "Speakers", false);
        audio().volumeKeys(c.bits);
        const auto row = ::testing::Message() << "reverse " << c.reverse << " default " << c.handsetIsDefault
                                              << " bits " << c.bits << " from " << c.handsetStart;
        EXPECT_EQ(volumeOf(AudioDirection::kPlayback, kSink), (std::vector<std::uint16_t>{c.handset, c.handset})) << row;
        EXPECT_EQ(volumeOf(AudioDirection::kPlayback, "Speakers"), (std::vector<std::uint16_t>{c.speakers, c.speakers}))
            << row;
        EXPECT_EQ(sound.device(AudioDirection::kPlayback, kSink)->muted, c.handsetMuted) << row;
        EXPECT_EQ(sound.device(AudioDirection::kPlayback, "Speakers")->muted, c.speakersMuted) << row;
        // Each row closes the mixer, so the next attach starts afresh with that row's options.
        audio().closeHandsetMixer();
    }
}

TEST_F(HandsetAudioTest, TheSpeakerKeyOfScan2x2KeypadsUnmutesTheHandset) {
    attach();
    sound.changeMuteOutside(AudioDirection::kPlayback, kSink, true);
    // The call clears a handset sink mute that was set from outside.
    audio().speakerMuteOff();
    EXPECT_FALSE(sound.device(AudioDirection::kPlayback, kSink)->muted);
}

TEST_F(HandsetAudioTest, AMuteChangeOfTheHandsetReachesTheWindowAndIsRead) {
    attach();
    EXPECT_EQ(audio().recordingLineMute(), std::optional<bool>(false));
    sound.changeMuteOutside(AudioDirection::kCapture, kSource, true);
    // The outside change reaches the window only once the pending work runs, and its lParam names
    // a mute change.
    time.runPending();
    ASSERT_EQ(mixerNotices.size(), 1u);
    EXPECT_EQ(mixerNotices[0].lParam, static_cast<platform::LParam>(platform::MixerChange::kMute));
    EXPECT_EQ(audio().recordingLineMute(), std::optional<bool>(true));

    // Another card's change is not the handset's; after the close nothing is watched.
    sound.changeMuteOutside(AudioDirection::kCapture, "Webcam Mic", true);
    audio().closeHandsetMixer();
    sound.changeMuteOutside(AudioDirection::kCapture, kSource, false);
    time.runPending();
    EXPECT_EQ(mixerNotices.size(), 1u);
    EXPECT_EQ(audio().recordingLineMute(), std::nullopt);
}

TEST_F(HandsetAudioTest, ARestartedSoundServerGetsTheHandsetsLevelsAgain) {
    config.rightAsRinger = true;
    attach();
    // The restarted server forgot them.
    sound.changeVolumeOutside(AudioDirection::kCapture, kSource, {1000});
    sound.changeMuteOutside(AudioDirection::kCapture, kSource, true);
    sound.changeVolumeOutside(AudioDirection::kPlayback, kSink, {30000, 30000});
    time.runPending();
    // After the restart the capture side is back at 65535 and unmuted. The sink keeps the 30000
    // set on the left, and the ringer's right channel is zeroed again.
    sound.restartServer(AudioDirection::kCapture, kSource);
    time.runPending();
    EXPECT_EQ(volumeOf(AudioDirection::kCapture, kSource), (std::vector<std::uint16_t>{65535}));
    EXPECT_FALSE(sound.device(AudioDirection::kCapture, kSource)->muted);
    EXPECT_EQ(volumeOf(AudioDirection::kPlayback, kSink), (std::vector<std::uint16_t>{30000, 0}));
}

TEST_F(HandsetAudioTest, VoicemailPlaybackGoesToThePlayDeviceAndBack) {
    settings->writeString(ini::section::kVm, ini::key::kPlayDev, "Speakers");
    attach();
    // Stopping before any routing sends nothing. The later stop returns the output to Kolm Phone.
    // After the close, routing back sends an empty AUDIO_OUT because there is no handset name.
    audio().stopPlayback();  // nothing was routed
    audio().routePlayback(true);
    audio().stopPlayback();
    audio().closeHandsetMixer();
    audio().routePlayback(false);
    EXPECT_EQ(skype.commands, (std::vector<std::string>{"SET AUDIO_OUT Speakers", "SET AUDIO_OUT Kolm Phone",
                                                        "SET AUDIO_OUT"}));
}

}  // namespace
}  // namespace kolm::middleware::test
