// The in-memory sound devices that the phone, audio and answering-machine tests stand on: mixer
// controls with change notices, and streams that move samples as virtual time passes.

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "fake/fake_audio_devices.h"
#include "fake/fake_audio_streams.h"
#include "fake/fake_event_loop.h"

namespace kolm::platform::fake {
namespace {

// Message ids the tests choose for mixer and stream notices, so notices() can tell the two kinds
// apart in the one received list.
constexpr MessageId kMixerNotice = 976;
constexpr MessageId kStreamNotice = 0x8100;
const std::string kHandset = "Kolm USB Phone";

// Each test gets its own virtual clock and three devices. The handset exists on playback and on
// capture (one channel, volume 40000), and "Speakers" exists on playback only.
class FakeAudioTest : public ::testing::Test {
protected:
    FakeAudioTest() {
        // Every message the loop dispatches lands in `received`, in dispatch order, for notices()
        // to filter.
        loop.setWindowProc([this](const Message& message) -> std::int64_t {
            received.push_back(message);
            return 0;
        });
        devices.addDevice(AudioDirection::kPlayback, FakeSoundDevice::named(kHandset));
        // The second argument makes this a one-channel device. The playback handset, made without
        // it, refuses a mono volume in MixerRefusals.
        FakeSoundDevice microphone = FakeSoundDevice::named(kHandset, 1);
        microphone.volume = {40000};
        devices.addDevice(AudioDirection::kCapture, std::move(microphone));
        devices.addDevice(AudioDirection::kPlayback, FakeSoundDevice::named("Speakers"));
    }

    // Returns the (wParam, lParam) of each received message with id `id`, in the order they were
    // dispatched.
    std::vector<std::pair<WParam, LParam>> notices(MessageId id) const {
        std::vector<std::pair<WParam, LParam>> found;
        for (const Message& message : received) {
            if (message.id == id) found.emplace_back(message.wParam, message.lParam);
        }
        return found;
    }
    // Builds a stream request that posts its notices to this fixture's loop as kStreamNotice.
    // `tag` comes back as each notice's lParam, 7 by default, as the playback test checks.
    StreamRequest request(std::string device, PcmFormat format, LParam tag = 7) {
        StreamRequest r;
        r.device = std::move(device);
        r.format = format;
        r.loop = &loop;
        r.message = kStreamNotice;
        r.tag = tag;
        return r;
    }

    // Declared first because loop and streams are built from it, and members are initialised in
    // declaration order.
    VirtualTime time;
    FakeEventLoop loop{time};
    FakeAudioDevices devices;
    FakeAudioStreams streams{time, devices};
    std::vector<Message> received;
};

// ---- mixer ----

TEST_F(FakeAudioTest, MixerSetsAreRecordedAndAnswerByDeviceAndSide) {
    // Left channel full and right channel silent: the two values show that volume is kept per
    // channel, not averaged.
    const std::uint16_t leftOnly[] = {65535, 0};
    EXPECT_EQ(devices.setVolume(AudioDirection::kPlayback, kHandset, leftOnly), AudioStatus::kOk);
    EXPECT_EQ(devices.setMute(AudioDirection::kCapture, kHandset, true), AudioStatus::kOk);
    EXPECT_EQ(devices.volume(AudioDirection::kPlayback, kHandset).value, (std::vector<std::uint16_t>{65535, 0}));
    EXPECT_EQ(devices.volume(AudioDirection::kCapture, kHandset).value, (std::vector<std::uint16_t>{40000}));
    EXPECT_TRUE(devices.mute(AudioDirection::kCapture, kHandset).value);
    EXPECT_FALSE(devices.mute(AudioDirection::kPlayback, kHandset).value) << "each side has its own mute";
    // The log keeps each successful set in call order, one line per set, naming the side, the
    // device and the value.
    EXPECT_EQ(devices.mixerLog(),
              (std::vector<std::string>{"playback Kolm USB Phone volume 65535,0", "capture Kolm USB Phone mute 1"}));
}

TEST_F(FakeAudioTest, MixerRefusals) {
    const std::uint16_t mono[] = {100};
    const std::uint16_t stereo[] = {100, 100};
    struct Case {
        const char* what;
        AudioStatus status;
        AudioStatus expected;
    };
    // Each call runs while the array is built, so the empty-log check after the loop covers all of
    // them. "Speakers" exists only on the playback side, so looking it up on capture gives
    // kNoDevice.
    const Case cases[] = {
        {"unknown device", devices.setMute(AudioDirection::kPlayback, "Nothing", true), AudioStatus::kNoDevice},
        {"capture-only name on playback", devices.mute(AudioDirection::kCapture, "Speakers").status,
         AudioStatus::kNoDevice},
        {"mono volume on stereo", devices.setVolume(AudioDirection::kPlayback, kHandset, mono), AudioStatus::kRefused},
        {"stereo volume on mono", devices.setVolume(AudioDirection::kCapture, kHandset, stereo), AudioStatus::kRefused},
        {"switch the card lacks",
         devices.setCardSwitch(AudioDirection::kPlayback, kHandset, CardSwitch::kMicrophoneMonitor, false),
         AudioStatus::kNotThere},
        {"switch read the card lacks",
         devices.cardSwitch(AudioDirection::kCapture, kHandset, CardSwitch::kAutomaticGain).status,
         AudioStatus::kNotThere},
    };
    for (const Case& c : cases) EXPECT_EQ(c.status, c.expected) << c.what;
    EXPECT_TRUE(devices.mixerLog().empty()) << "refused sets change and record nothing";

    // Once the device layer is unreachable, reads answer kFailed and the device list comes back
    // empty.
    devices.setReachable(false);
    EXPECT_EQ(devices.volume(AudioDirection::kPlayback, kHandset).status, AudioStatus::kFailed);
    EXPECT_TRUE(devices.outputDevices().empty());
}

// The watch is taken on the handset's playback side, yet the capture changes below are reported
// too: notices follow the card, and only a real change on it counts.
TEST_F(FakeAudioTest, ChangesOfTheWatchedCardArePostedToTheLoop) {
    devices.addCardSwitch(kHandset, CardSwitch::kAutomaticGain, true);
    const auto watch = devices.watch(AudioDirection::kPlayback, kHandset, loop, kMixerNotice);
    ASSERT_TRUE(watch.ok());

    EXPECT_EQ(devices.setCardSwitch(AudioDirection::kCapture, kHandset, CardSwitch::kAutomaticGain, false),
              AudioStatus::kOk);
    devices.changeMuteOutside(AudioDirection::kCapture, kHandset, true);           // the user mutes the microphone
    devices.changeMuteOutside(AudioDirection::kCapture, kHandset, true);           // no change: no notice
    devices.changeVolumeOutside(AudioDirection::kPlayback, "Speakers", {1, 1});    // another card
    devices.changeVolumeOutside(AudioDirection::kPlayback, kHandset, {30000, 30000});
    // Nothing has been dispatched yet; the notices wait in the loop until runPending.
    EXPECT_TRUE(received.empty()) << "notices are posted, not sent";
    time.runPending();

    using N = std::pair<WParam, LParam>;
    // Each notice carries the side in wParam and the kind of change in lParam. The Speakers change
    // and the repeated mute produce none.
    const auto capture = static_cast<WParam>(AudioDirection::kCapture);
    const auto playback = static_cast<WParam>(AudioDirection::kPlayback);
    EXPECT_EQ(notices(kMixerNotice),
              (std::vector<N>{{capture, static_cast<LParam>(MixerChange::kSwitch)},
                              {capture, static_cast<LParam>(MixerChange::kMute)},
                              {playback, static_cast<LParam>(MixerChange::kVolume)}}));
    // Only the program's own set is logged; changes made through changeMuteOutside or
    // changeVolumeOutside are not.
    EXPECT_EQ(devices.mixerLog(), (std::vector<std::string>{"capture Kolm USB Phone switch automatic-gain 0"}));

    received.clear();
    // After unwatch, a real change (unmuting the microphone) posts nothing.
    devices.unwatch(watch.value);
    devices.changeMuteOutside(AudioDirection::kCapture, kHandset, false);
    time.runPending();
    EXPECT_TRUE(received.empty());
}

TEST_F(FakeAudioTest, DefaultDevicesAreSetByNameAndARestartIsToldToTheWatches) {
    EXPECT_EQ(devices.defaultDevice(AudioDirection::kPlayback).value, kHandset);  // the first one
    EXPECT_EQ(devices.setDefaultDevice(AudioDirection::kPlayback, "Speakers"), AudioStatus::kOk);
    // A name unknown on that side is refused and leaves the default as it was; "Speakers" exists
    // only for playback.
    EXPECT_EQ(devices.setDefaultDevice(AudioDirection::kPlayback, "Nowhere"), AudioStatus::kNoDevice);
    EXPECT_EQ(devices.setDefaultDevice(AudioDirection::kCapture, "Speakers"), AudioStatus::kNoDevice);
    EXPECT_EQ(devices.defaultDevice(AudioDirection::kPlayback).value, "Speakers");
    // An empty name resolves to the current default.
    EXPECT_EQ(devices.deviceOrDefault(AudioDirection::kPlayback, "")->name, "Speakers");
    EXPECT_EQ(devices.mixerLog().back(), "playback Speakers default");
    // A default that goes away gives way to the first device.
    devices.removeDevice(AudioDirection::kPlayback, "Speakers");
    EXPECT_EQ(devices.defaultDevice(AudioDirection::kPlayback).value, kHandset);

    ASSERT_TRUE(devices.watch(AudioDirection::kCapture, kHandset, loop, kMixerNotice).ok());
    // A restart is reported with wParam 0 and kServerBack, not with a side as the mixer changes
    // are.
    devices.restartServer(AudioDirection::kCapture, kHandset);
    time.runPending();
    EXPECT_EQ(notices(kMixerNotice),
              (std::vector<std::pair<WParam, LParam>>{{0, static_cast<LParam>(MixerChange::kServerBack)}}));

    // Once unreachable, both reading and setting the default answer kFailed.
    devices.setReachable(false);
    EXPECT_EQ(devices.defaultDevice(AudioDirection::kPlayback).status, AudioStatus::kFailed);
    EXPECT_EQ(devices.setDefaultDevice(AudioDirection::kPlayback, kHandset), AudioStatus::kFailed);
}

// ---- streams ----

TEST_F(FakeAudioTest, PlaybackConsumesAtItsRateAsVirtualTimePasses) {
    // 8000 Hz mono, 50 ms steps: 400 frames a step; 1000 frames last 125 ms.
    auto opened = streams.openPlayback(request(kHandset, {8000, 1}));
    ASSERT_TRUE(opened.ok());
    PlaybackStream& stream = *opened.value;
    std::vector<std::int16_t> samples(1000);
    std::iota(samples.begin(), samples.end(), std::int16_t{1});
    // write returns how many samples it took, here all of them. finish marks that no more will
    // come, so the step that empties the queue ends the stream.
    ASSERT_EQ(stream.write(samples), 1000U);
    stream.finish();
    EXPECT_EQ(stream.write(samples), 0U) << "nothing after finish";

    // At 49 ms no step has run. The step at 50 ms plays 400 frames, the one at 100 ms plays 400
    // more, and the one at 150 ms plays the last 200.
    time.advance(Milliseconds(49));
    EXPECT_EQ(stream.playedFrames(), 0U);
    time.advance(Milliseconds(1));
    EXPECT_EQ(stream.playedFrames(), 400U);
    EXPECT_EQ(stream.queuedFrames(), 600U);
    time.advance(Milliseconds(100));
    EXPECT_EQ(stream.playedFrames(), 1000U);
    EXPECT_EQ(devices.device(AudioDirection::kPlayback, kHandset)->played, samples);

    const auto progress = std::make_pair(static_cast<WParam>(StreamEvent::kProgress), LParam{7});
    const auto ended = std::make_pair(static_cast<WParam>(StreamEvent::kEnded), LParam{7});
    // One notice per step: progress at 50 and 100 ms, then ended instead of progress at 150 ms,
    // when the finished queue ran empty.
    EXPECT_EQ(notices(kStreamNotice), (std::vector<std::pair<WParam, LParam>>{progress, progress, ended}));
    EXPECT_EQ(time.alarmCount(), 0U) << "an ended stream stops stepping";
}

// Stereo at 44100 Hz: write counts int16 samples, two per frame, while playedFrames counts frames.
// A 100 ms buffer holds 4410 frames, which is 8820 samples.
TEST_F(FakeAudioTest, PlaybackBufferIsBoundedAndStepsDoNotDrift) {
    StreamRequest r = request("", {44100, 2});
    r.period = Milliseconds(7);  // 308.7 frames a step
    r.buffer = Milliseconds(100);
    auto opened = streams.openPlayback(r);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(streams.opened().back().device, kHandset) << "empty name: the first device of the side";
    const std::vector<std::int16_t> second(44100 * 2, 5);
    EXPECT_EQ(opened.value->write(second), 4410U * 2) << "100 ms of room";

    // Keep feeding for 1001 ms (143 steps): the whole second of data is played, not 143 x 308.
    std::size_t offset = 4410 * 2;
    // 143 steps of 7 ms reach 1001 ms, which is room for 44144 frames. Whole 308-frame steps would
    // give only 44044, so the fraction of a frame from each step must carry over for all 44100
    // frames to play.
    for (int step = 0; step < 143; ++step) {
        time.advance(Milliseconds(7));
        // Each step tops the buffer up from where the last write stopped. The min keeps the
        // subspan offset within the vector, as subspan requires.
        offset += opened.value->write(std::span(second).subspan(std::min(offset, second.size())));
    }
    EXPECT_EQ(opened.value->playedFrames(), 44100U);
}

// Trace: the 1 ms step brings samples 1 to 8, four are read, and 5 to 8 stay. The two steps to 3
// ms bring 9, 10 and fourteen zeros; only twelve fit beside the four still waiting, so four of the
// new frames are dropped and 16 are readable.
TEST_F(FakeAudioTest, CaptureProducesTheScriptThenSilenceAndDropsWhatFindsNoRoom) {
    FakeSoundDevice* microphone = devices.device(AudioDirection::kCapture, kHandset);
    microphone->toCapture = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    StreamRequest r = request(kHandset, {8000, 1});
    r.period = Milliseconds(1);  // 8 frames a step
    r.buffer = Milliseconds(2);  // room for 16 frames
    auto opened = streams.openCapture(r);
    ASSERT_TRUE(opened.ok());
    CaptureStream& stream = *opened.value;

    time.advance(Milliseconds(1));
    std::vector<std::int16_t> got(4);
    ASSERT_EQ(stream.read(got), 4U);
    EXPECT_EQ(got, (std::vector<std::int16_t>{1, 2, 3, 4}));
    time.advance(Milliseconds(2));  // 16 more frames, room for 12
    EXPECT_EQ(stream.availableFrames(), 16U);
    EXPECT_EQ(stream.droppedFrames(), 4U);
    std::vector<std::int16_t> rest(32, -1);
    // read returns only the 16 frames available, though `rest` has room for 32.
    ASSERT_EQ(stream.read(rest), 16U);
    EXPECT_EQ(std::vector<std::int16_t>(rest.begin(), rest.begin() + 8),
              (std::vector<std::int16_t>{5, 6, 7, 8, 9, 10, 0, 0}));
    EXPECT_EQ(notices(kStreamNotice).size(), 3U) << "one progress notice per step that brought samples";
}

// Removing both handset devices makes each open stream post kFailed once with its own tag, even
// though 500 ms spans many steps.
TEST_F(FakeAudioTest, StreamOfARemovedDeviceFailsOnce) {
    auto playback = streams.openPlayback(request(kHandset, {16000, 1}, 1));
    auto capture = streams.openCapture(request(kHandset, {16000, 1}, 2));
    ASSERT_TRUE(playback.ok() && capture.ok());
    EXPECT_EQ(streams.liveStreams(), 2);
    devices.removeDevice(AudioDirection::kPlayback, kHandset);
    devices.removeDevice(AudioDirection::kCapture, kHandset);
    time.advance(Milliseconds(500));
    const auto failed = static_cast<WParam>(StreamEvent::kFailed);
    EXPECT_EQ(notices(kStreamNotice), (std::vector<std::pair<WParam, LParam>>{{failed, 1}, {failed, 2}}));
    // A failed playback stream takes no more samples.
    EXPECT_EQ(playback.value->write(std::vector<std::int16_t>(10)), 0U);
    // Releasing both handles brings liveStreams down to zero.
    playback.value.reset();
    capture.value.reset();
    EXPECT_EQ(streams.liveStreams(), 0);
}

// Each bad request is refused by both openPlayback and openCapture with the same status. A refused
// open leaves nothing in opened() and schedules no alarm.
TEST_F(FakeAudioTest, OpenRefusals) {
    struct Case {
        const char* what;
        StreamRequest request;
        AudioStatus expected;
    };
    StreamRequest noLoop = request(kHandset, {8000, 1});
    noLoop.loop = nullptr;
    StreamRequest shortBuffer = request(kHandset, {8000, 1});
    // 10 ms is shorter than the 50 ms default step, so this buffer could not hold even one period.
    shortBuffer.buffer = Milliseconds(10);
    const Case cases[] = {
        {"unknown device", request("Nothing", {8000, 1}), AudioStatus::kNoDevice},
        {"rate too low", request(kHandset, {4000, 1}), AudioStatus::kRefused},
        {"no channels", request(kHandset, {8000, 0}), AudioStatus::kRefused},
        {"too many channels", request(kHandset, {8000, 9}), AudioStatus::kRefused},
        {"no loop", noLoop, AudioStatus::kRefused},
        {"buffer shorter than a period", shortBuffer, AudioStatus::kRefused},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(streams.openPlayback(c.request).status, c.expected) << c.what;
        EXPECT_EQ(streams.openCapture(c.request).status, c.expected) << c.what;
    }
    EXPECT_TRUE(streams.opened().empty());
    EXPECT_EQ(time.alarmCount(), 0U);
}

}  // namespace
}  // namespace kolm::platform::fake
