// The PulseAudio mixer and streams against a real PulseAudio daemon of the test's own: null sinks and
// sources stand for the handset's card and the desk's speakers, pactl plays the desktop's mixer.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

#include "linux/pulse_sound_server.h"
#include "mailbox.h"
#include "private_sound_server.h"

namespace kolm::platform::linux_backend {
namespace {

using namespace std::chrono_literals;
using testing::Mailbox;
using testing::PrivateSoundServer;

// The ids the mailbox receives: mixer watches post under kChange and streams under kStream, so
// each take() can tell a mixer change from a stream event in the shared mailbox.
constexpr MessageId kChange = 0x500;
constexpr MessageId kStream = 0x501;

// Loaded at every start of the private server, restarts included, so each test and each restart
// sees the same devices. handset_speaker is given a description that differs from its name, so
// lookups by either one can be checked.
const std::vector<std::string> kModules{
    "module-null-sink sink_name=handset_speaker sink_properties=device.description=Handset-Speaker",
    "module-null-sink sink_name=desk_speakers",
    "module-null-source source_name=handset_microphone",
    // What is played into the feed comes out of this microphone: a tone reaches a capture stream.
    "module-null-sink sink_name=microphone_feed",
    "module-remap-source source_name=fed_microphone master=microphone_feed.monitor",
};

// Points the connection at the private server's socket instead of the machine's default server,
// with short retry settings so the stopped-server and late-server tests are reconnected within
// their waits.
PulseConnection::Options Options(const PrivateSoundServer& server) {
    PulseConnection::Options options;
    options.server = server.address();
    options.retryFirst = 100ms;
    options.retryLongest = 400ms;
    return options;
}

class PulseAudioTest : public ::testing::Test {
protected:
    // sound is built in the member initializers, before SetUp starts the daemon, so its first
    // connect attempts can fail and it must retry; the ASSERT ends the test here when pulseaudio
    // does not come up.
    void SetUp() override { ASSERT_TRUE(server.start()) << "pulseaudio did not start"; }

    // Waits until the connection is up (the first calls may come before it).
    void awaitConnection() {
        // defaultDevice is the probe: it stops failing once connected. The loop gives up after 100
        // tries of 50 ms, about five seconds, without failing; the test's own assertions report it
        // then.
        for (int i = 0; i < 100 && !sound->mixer().defaultDevice(AudioDirection::kPlayback).ok(); ++i) {
            std::this_thread::sleep_for(50ms);
        }
    }

    // The declaration order matters: server comes first so Options(server) can read its address,
    // and it is destroyed last, after sound has let go of it.
    PrivateSoundServer server{kModules};
    Mailbox mailbox;
    std::unique_ptr<PulseSoundServer> sound = std::make_unique<PulseSoundServer>(Options(server));
};

TEST_F(PulseAudioTest, VolumesMuteAndDefaultsActOnTheNamedDevice) {
    awaitConnection();
    AudioMixer& mixer = sound->mixer();
    const AudioDirection out = AudioDirection::kPlayback;

    // Left and right apart, as a balance sets them; by server name and by description alike.
    const std::vector<std::uint16_t> balanced{65535, 16384};
    // Two values, one per channel of the stereo null sink; 16384 is about a quarter of 65535.
    ASSERT_EQ(mixer.setVolume(out, "handset_speaker", balanced), AudioStatus::kOk);
    const auto read = mixer.volume(out, "Handset-Speaker");
    ASSERT_TRUE(read.ok());
    ASSERT_EQ(read.value.size(), 2u);
    EXPECT_EQ(read.value[0], 65535);
    // The round trip through the server's volume scale can round, so the quarter may come back a
    // step or two off, while full volume comes back exact.
    EXPECT_NEAR(read.value[1], 16384, 2);
    // desk_speakers was never set, so both its channels are still at 65535: setVolume touched only
    // the named sink.
    EXPECT_EQ(mixer.volume(out, "desk_speakers").value, (std::vector<std::uint16_t>{65535, 65535}));

    const std::vector<std::uint16_t> oneChannel{100};
    // One value for a two-channel sink is refused, not spread over both channels.
    EXPECT_EQ(mixer.setVolume(out, "handset_speaker", oneChannel), AudioStatus::kRefused);
    EXPECT_EQ(mixer.volume(out, "no_such_sink").status, AudioStatus::kNoDevice);
    // A source is not a sink, and a sink's monitor is no microphone.
    EXPECT_EQ(mixer.mute(out, "handset_microphone").status, AudioStatus::kNoDevice);
    // Asked as a capture device, a sink's monitor is kNoDevice: monitors are reached through
    // openMonitorCapture only.
    EXPECT_EQ(mixer.mute(AudioDirection::kCapture, "desk_speakers.monitor").status, AudioStatus::kNoDevice);

    ASSERT_EQ(mixer.setMute(AudioDirection::kCapture, "handset_microphone", true), AudioStatus::kOk);
    EXPECT_TRUE(mixer.mute(AudioDirection::kCapture, "handset_microphone").value);
    // pactl reads the mute from the server itself, so this proves it reached the daemon and is not
    // only held in the mixer.
    EXPECT_NE(server.pactlOutput({"get-source-mute", "handset_microphone"}).find("yes"), std::string::npos);

    // A null sink exists but has no such switch, so the answer is kNotThere, not kNoDevice.
    EXPECT_EQ(mixer.cardSwitch(out, "handset_speaker", CardSwitch::kMicrophoneMonitor).status,
              AudioStatus::kNotThere);

    ASSERT_EQ(mixer.setDefaultDevice(out, "desk_speakers"), AudioStatus::kOk);
    EXPECT_EQ(mixer.defaultDevice(out).value, "desk_speakers");
    ASSERT_EQ(mixer.setDefaultDevice(out, "Handset-Speaker"), AudioStatus::kOk);
    // Set by its description, the default reads back by server name, handset_speaker.
    EXPECT_EQ(mixer.defaultDevice(out).value, "handset_speaker");
    EXPECT_EQ(mixer.setDefaultDevice(out, "no_such_sink"), AudioStatus::kNoDevice);
}

TEST_F(PulseAudioTest, AWatchTellsChangesMadeOnTheDesktopAndNothingElse) {
    awaitConnection();
    AudioMixer& mixer = sound->mixer();
    // The returned value is the watch's handle; unwatch takes it later.
    const auto watched = mixer.watch(AudioDirection::kCapture, "handset_microphone", mailbox, kChange);
    ASSERT_TRUE(watched.ok());
    // Notices carry the direction in wParam and what changed in lParam; take() must match the id
    // and both values.
    const auto capture = static_cast<WParam>(AudioDirection::kCapture);

    ASSERT_EQ(server.pactl({"set-source-mute", "handset_microphone", "1"}), 0);
    EXPECT_TRUE(mailbox.take(kChange, capture, static_cast<LParam>(MixerChange::kMute)));
    ASSERT_EQ(server.pactl({"set-source-volume", "handset_microphone", "40%"}), 0);
    EXPECT_TRUE(mailbox.take(kChange, capture, static_cast<LParam>(MixerChange::kVolume)));

    // The same mute again, and another card's changes, tell nothing.
    ASSERT_EQ(server.pactl({"set-source-mute", "handset_microphone", "1"}), 0);
    // Muting an already muted source is no change, and desk_speakers is another device, so neither
    // may post; the 500 ms sleep gives a stray notice time to arrive before takeAll looks.
    ASSERT_EQ(server.pactl({"set-sink-mute", "desk_speakers", "1"}), 0);
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(mailbox.takeAll().empty());

    // After unwatch even a real change, the unmute, posts nothing.
    mixer.unwatch(watched.value);
    ASSERT_EQ(server.pactl({"set-source-mute", "handset_microphone", "0"}), 0);
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(mailbox.takeAll().empty());
    // An unknown source is refused when the watch is made.
    EXPECT_EQ(mixer.watch(AudioDirection::kCapture, "no_such_source", mailbox, kChange).status, AudioStatus::kNoDevice);
}

// The frequency of a mono run of samples, from its rising zero crossings.
double Frequency(const std::vector<std::int16_t>& samples, std::uint32_t rate) {
    // Each period of a sine crosses zero upward once, so crossings × rate / length is the
    // frequency: 8000 samples of 1 kHz at 16000 Hz hold 500 periods, and 500 × 16000 / 8000 =
    // 1000.
    std::size_t crossings = 0;
    // Rising only: the previous sample below zero and the current one at or above it.
    for (std::size_t i = 1; i < samples.size(); ++i) crossings += samples[i - 1] < 0 && samples[i] >= 0 ? 1 : 0;
    return static_cast<double>(crossings) * rate / static_cast<double>(samples.size());
}

// The largest magnitude in the run; for a 12000-amplitude tone it is close to 12000.
double Peak(const std::vector<std::int16_t>& samples) {
    double peak = 0;
    for (const std::int16_t sample : samples) peak = std::max(peak, std::abs(static_cast<double>(sample)));
    return peak;
}

TEST_F(PulseAudioTest, AToneWrittenToASinkIsHeardByItsMicrophoneAndTheEndIsTold) {
    awaitConnection();
    const PcmFormat mono{16000, 1};
    // The fifth field comes back as the lParam of the stream's notices, as the kEnded take with 1
    // shows, so capture (2) and playback (1) are told apart.
    const auto capture = sound->streams().openCapture({"fed_microphone", mono, &mailbox, kStream, 2, 2000ms, 50ms});
    ASSERT_TRUE(capture.ok());
    const auto playback = sound->streams().openPlayback({"microphone_feed", mono, &mailbox, kStream, 1, 500ms, 50ms});
    ASSERT_TRUE(playback.ok());

    // One second of 1 kHz, written as the stream takes it.
    std::vector<std::int16_t> tone(16000);
    for (std::size_t i = 0; i < tone.size(); ++i) {
        // Amplitude 12000 out of 32767; at 16000 Hz a 1000 Hz period is 16 samples.
        tone[i] = static_cast<std::int16_t>(12000 * std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(i) / 16000));
    }
    std::size_t written = 0;
    std::vector<std::int16_t> heard;
    std::vector<std::int16_t> chunk(1600);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (written < tone.size() && std::chrono::steady_clock::now() < deadline) {
        // write returns how many samples the stream took, possibly fewer than offered, so the
        // offset advances by that.
        written += playback.value->write(std::span(tone).subspan(written));
        // Reading in the same loop keeps the capture drained, which the droppedFrames check at the
        // end relies on; read returns how many samples of chunk it filled.
        heard.insert(heard.end(), chunk.begin(), chunk.begin() + static_cast<long>(capture.value->read(chunk)));
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_EQ(written, tone.size());
    // finish comes only once every sample was taken; the kEnded notice with tag 1 says the stream
    // played to its end.
    playback.value->finish();
    EXPECT_TRUE(mailbox.take(kStream, static_cast<WParam>(StreamEvent::kEnded), 1));
    // Mono, so frames equal samples: 16000.
    EXPECT_EQ(playback.value->playedFrames(), tone.size());
    EXPECT_EQ(playback.value->write(tone), 0u) << "a finished stream takes nothing more";
    // Gives the tail time to pass through the feed's monitor and the remap into the capture before
    // it is drained until read returns 0.
    std::this_thread::sleep_for(200ms);
    for (std::size_t got; (got = capture.value->read(chunk)) > 0;) heard.insert(heard.end(), chunk.begin(), chunk.begin() + static_cast<long>(got));

    // The loud part of what the microphone heard is the tone.
    std::vector<std::int16_t> loud;
    for (const std::int16_t sample : heard) {
        // Leading silence is dropped up to the first sample above 3000; from there on every sample
        // is kept, so the run starts at the tone's onset.
        if (!loud.empty() || std::abs(sample) > 3000) loud.push_back(sample);
    }
    ASSERT_GT(loud.size(), 8000u);
    // Half a second from the onset, so trailing silence after the tone cannot lower the crossing
    // count.
    loud.resize(8000);
    // With 8000 samples each crossing counts 16000 / 8000 = 2 Hz, so 15 Hz allows a few crossings'
    // slack.
    EXPECT_NEAR(Frequency(loud, 16000), 1000, 15);
    // Above 9000 of the 12000 written: the tone arrived at roughly its written level.
    EXPECT_GT(Peak(loud), 9000);
    EXPECT_EQ(capture.value->droppedFrames(), 0u);
}

TEST_F(PulseAudioTest, AMonitorRecordsWhatItsSinkPlaysAndStaysOutOfTheCaptureDevices) {
    awaitConnection();
    const PcmFormat mono{16000, 1};
    PulseAudioStreams& streams = sound->streams();
    // A monitor is no capture device even by its own name; only openMonitorCapture reaches it.
    EXPECT_EQ(streams.openCapture({"handset_speaker.monitor", mono, &mailbox, kStream, 1, 500ms, 50ms}).status,
              AudioStatus::kNoDevice);
    EXPECT_EQ(streams.openMonitorCapture({"no_such_sink", mono, &mailbox, kStream, 1, 500ms, 50ms}).status,
              AudioStatus::kNoDevice);
    EXPECT_EQ(streams.openMonitorCapture({"handset_microphone", mono, &mailbox, kStream, 1, 500ms, 50ms}).status,
              AudioStatus::kNoDevice)
        << "a source has no monitor";
    // The sink by its description; what desk_speakers plays is not heard.
    const auto monitor = streams.openMonitorCapture({"Handset-Speaker", mono, &mailbox, kStream, 2, 2000ms, 50ms});
    ASSERT_TRUE(monitor.ok());
    const auto speaker = streams.openPlayback({"handset_speaker", mono, &mailbox, kStream, 1, 500ms, 50ms});
    // Tags 1 and 3 keep the two playback streams' notices apart.
    const auto desk = streams.openPlayback({"desk_speakers", mono, &mailbox, kStream, 3, 500ms, 50ms});
    ASSERT_TRUE(speaker.ok() && desk.ok());

    const auto toneOf = [](double frequency) {
        std::vector<std::int16_t> tone(16000);
        for (std::size_t i = 0; i < tone.size(); ++i) {
            tone[i] = static_cast<std::int16_t>(12000 * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / 16000));
        }
        return tone;
    };
    const std::vector<std::int16_t> tone = toneOf(700), other = toneOf(2000);
    std::size_t written = 0, writtenOther = 0;
    std::vector<std::int16_t> heard;
    std::vector<std::int16_t> chunk(1600);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (written < tone.size() && std::chrono::steady_clock::now() < deadline) {
        written += speaker.value->write(std::span(tone).subspan(written));
        // desk plays 2000 Hz meanwhile; the min keeps the offset inside other, since the loop runs
        // until tone alone is written.
        writtenOther += desk.value->write(std::span(other).subspan(std::min(writtenOther, other.size())));
        heard.insert(heard.end(), chunk.begin(), chunk.begin() + static_cast<long>(monitor.value->read(chunk)));
        std::this_thread::sleep_for(20ms);
    }
    ASSERT_EQ(written, tone.size());
    speaker.value->finish();
    EXPECT_TRUE(mailbox.take(kStream, static_cast<WParam>(StreamEvent::kEnded), 1));
    std::this_thread::sleep_for(200ms);
    for (std::size_t got; (got = monitor.value->read(chunk)) > 0;) heard.insert(heard.end(), chunk.begin(), chunk.begin() + static_cast<long>(got));

    std::vector<std::int16_t> loud;
    for (const std::int16_t sample : heard) {
        if (!loud.empty() || std::abs(sample) > 3000) loud.push_back(sample);
    }
    ASSERT_GT(loud.size(), 8000u);
    loud.resize(8000);
    // 700 Hz, not 2000 or a mix: the monitor carries only handset_speaker.
    EXPECT_NEAR(Frequency(loud, 16000), 700, 15);
}

TEST_F(PulseAudioTest, RequestsTheServerCannotServeAreRefused) {
    awaitConnection();
    AudioStreams& streams = sound->streams();
    const PcmFormat stereo{44100, 2};
    EXPECT_EQ(streams.openPlayback({"no_such_sink", stereo, &mailbox, kStream, 1, 500ms, 50ms}).status,
              AudioStatus::kNoDevice);
    // The default device with a 4000 Hz rate is refused.
    EXPECT_EQ(streams.openPlayback({"", {4000, 2}, &mailbox, kStream, 1, 500ms, 50ms}).status, AudioStatus::kRefused);
    // No mailbox to post to is refused.
    EXPECT_EQ(streams.openCapture({"", stereo, nullptr, kStream, 1, 500ms, 50ms}).status, AudioStatus::kRefused);
    // 20 ms in the sixth field against 50 ms in the seventh is refused, where 500 ms is accepted.
    EXPECT_EQ(streams.openCapture({"", stereo, &mailbox, kStream, 1, 20ms, 50ms}).status, AudioStatus::kRefused);
    // The default device when none is named.
    EXPECT_TRUE(streams.openPlayback({"", stereo, &mailbox, kStream, 1, 500ms, 50ms}).ok());
}

TEST_F(PulseAudioTest, AStreamWhoseDeviceGoesAwayFailsInsteadOfMovingOn) {
    awaitConnection();
    // load-module prints the new module's index followed by a newline.
    const std::string module = server.pactlOutput({"load-module", "module-null-sink", "sink_name=plugged"});
    ASSERT_FALSE(module.empty());
    const auto playback = sound->streams().openPlayback({"plugged", {8000, 1}, &mailbox, kStream, 7, 500ms, 50ms});
    ASSERT_TRUE(playback.ok());
    // Unloading the module removes the sink the stream plays to.
    ASSERT_EQ(server.pactl({"unload-module", module.substr(0, module.find('\n'))}), 0);
    // The stream reports kFailed with its tag 7 instead of being moved to another sink.
    EXPECT_TRUE(mailbox.take(kStream, static_cast<WParam>(StreamEvent::kFailed), 7));
    const std::vector<std::int16_t> samples(800);
    // Once failed, the stream takes no more samples.
    EXPECT_EQ(playback.value->write(samples), 0u);
}

TEST_F(PulseAudioTest, ARestartedServerIsReachedAgainAndTheWatchesAreToldSo) {
    awaitConnection();
    AudioMixer& mixer = sound->mixer();
    ASSERT_TRUE(mixer.watch(AudioDirection::kCapture, "handset_microphone", mailbox, kChange).ok());
    const auto playback = sound->streams().openPlayback({"handset_speaker", {8000, 1}, &mailbox, kStream, 3, 500ms, 50ms});
    ASSERT_TRUE(playback.ok());

    // Stopping the daemon fails the open stream, tag 3, and mixer calls answer kFailed.
    server.stop();
    EXPECT_TRUE(mailbox.take(kStream, static_cast<WParam>(StreamEvent::kFailed), 3));
    EXPECT_EQ(mixer.volume(AudioDirection::kPlayback, "handset_speaker").status, AudioStatus::kFailed);

    // The restart loads the same modules, so handset_microphone exists again; the watch reports
    // kServerBack and the mixer works again.
    ASSERT_TRUE(server.start());
    const auto capture = static_cast<WParam>(AudioDirection::kCapture);
    EXPECT_TRUE(mailbox.take(kChange, capture, static_cast<LParam>(MixerChange::kServerBack)));
    EXPECT_TRUE(mixer.volume(AudioDirection::kPlayback, "handset_speaker").ok());
    // The watch follows the new server's device.
    ASSERT_EQ(server.pactl({"set-source-mute", "handset_microphone", "1"}), 0);
    // The mute notice shows the watch now follows the new server's source, not the vanished one.
    EXPECT_TRUE(mailbox.take(kChange, capture, static_cast<LParam>(MixerChange::kMute)));
}

// No fixture here: the connection is made while no daemon listens on the address.
TEST(PulseAudioLateServer, AServerThatStartsLaterIsReachedAndTheWatchIsToldSo) {
    PrivateSoundServer server{kModules};
    Mailbox mailbox;
    PulseSoundServer sound(Options(server));
    // Before the server exists, mixer queries and stream opens answer kFailed.
    EXPECT_EQ(sound.mixer().defaultDevice(AudioDirection::kPlayback).status, AudioStatus::kFailed);
    EXPECT_EQ(sound.streams().openPlayback({"", {8000, 1}, &mailbox, kStream, 1, 500ms, 50ms}).status,
              AudioStatus::kFailed);
    // A watch made before the server is there waits for it.
    ASSERT_TRUE(sound.mixer().watch(AudioDirection::kCapture, "handset_microphone", mailbox, kChange).ok());

    // Starting the daemon lets the connection retry succeed; the early watch then reports
    // kServerBack.
    ASSERT_TRUE(server.start());
    EXPECT_TRUE(mailbox.take(kChange, static_cast<WParam>(AudioDirection::kCapture),
                             static_cast<LParam>(MixerChange::kServerBack)));
    EXPECT_TRUE(sound.mixer().defaultDevice(AudioDirection::kPlayback).ok());
}

}  // namespace
}  // namespace kolm::platform::linux_backend
