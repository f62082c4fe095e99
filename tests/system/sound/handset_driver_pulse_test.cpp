// The handset driver on a PulseAudio daemon of the test's own: null sinks stand for the handset's
// speaker and (through a remapped monitor) its microphone; paplay and parec play the caller and
// listen to what the caller hears.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <numbers>
#include <thread>

#include "linux/pulse_handset_driver.h"
#include "platform/driver_file_request.h"
#include "private_sound_server.h"
#include "shared/wav_file.h"

namespace kolm::platform::linux_backend {
namespace {

using namespace std::chrono_literals;
using testing::PrivateSoundServer;
using driver_file::RequestType;
using driver_file::Stream;

// Modules the private server loads at start: two null sinks and a source remapped over the feed
// sink's monitor. Whatever is played into microphone_feed can then be recorded from
// handset_microphone.
const std::vector<std::string> kModules{
    "module-null-sink sink_name=handset_speaker",
    // What is played into the feed is what the handset's microphone picks up.
    "module-null-sink sink_name=microphone_feed",
    "module-remap-source source_name=handset_microphone master=microphone_feed.monitor",
};
// The handset's speaker sink and microphone source, in the order attachHandset takes them.
const AudioDeviceNames kHandset{"handset_speaker", "handset_microphone"};
// Rate of the generated tones and of the frequency maths in Power and StrongestFrequency. It
// matches parec's --rate=8000 in Listen.
constexpr std::uint32_t kRate = 8000;

// A sine of amplitude 12000 lasting seconds*rate samples, truncated: 1.5 s at 8000 Hz gives 12000
// samples.
std::vector<std::int16_t> Tone(double frequency, double seconds, std::uint32_t rate = kRate) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(12000 * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / rate));
    }
    return samples;
}

// Writes mono 16-bit PCM, handing over the samples' bytes as they lie in memory, two per sample.
// The ASSERTs return only from this helper, so a failed write does not end the calling test.
void WriteWav(const std::filesystem::path& file, const std::vector<std::int16_t>& samples, std::uint32_t rate = kRate) {
    shared::WavFile wav;
    const shared::WavFormat format = shared::WavFormat::pcm(1, rate, 16);
    ASSERT_EQ(wav.open(file, &format, shared::WavFile::Mode::kWrite), shared::WavResult::kOk);
    std::size_t written = 0;
    ASSERT_EQ(wav.write(std::span(reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size() * 2), written),
              shared::WavResult::kOk);
    ASSERT_EQ(wav.close(), shared::WavResult::kOk);
}

// Runs the Goertzel recurrence s = x + c·s1 − s2 and returns the squared magnitude at one
// frequency. It always uses kRate, so samples must be at 8000 Hz. For 1000 Hz, c = 2cos(π/4) ≈
// 1.414.
double Power(const std::vector<std::int16_t>& samples, double frequency) {
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / kRate);
    double previous = 0, beforePrevious = 0;
    for (const std::int16_t sample : samples) {
        const double current = sample + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    return previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
}

// The strongest frequency of the loudest half second, between 100 and 3000 Hz in 5 Hz steps; 0 for
// silence.
double StrongestFrequency(const std::vector<std::int16_t>& samples) {
    // The window is 4000 samples, half a second at 8000 Hz. Shorter input gives 0.
    const std::size_t window = kRate / 2;
    if (samples.size() < window) return 0;
    std::size_t best = 0;
    double bestEnergy = 0;
    // Windows start a quarter window (1000 samples) apart, so they overlap. The strict comparison
    // keeps the earliest window on a tie.
    for (std::size_t start = 0; start + window <= samples.size(); start += window / 4) {
        double energy = 0;
        for (std::size_t i = start; i < start + window; ++i) energy += static_cast<double>(samples[i]) * samples[i];
        if (energy > bestEnergy) {
            bestEnergy = energy;
            best = start;
        }
    }
    // A mean square below 100², that is an RMS level under 100, counts as silence.
    if (bestEnergy / window < 100.0 * 100.0) return 0;
    const std::vector<std::int16_t> loudest(samples.begin() + static_cast<long>(best),
                                            samples.begin() + static_cast<long>(best + window));
    double strongest = 0, strongestPower = -1;
    // Checks 581 candidates from 100 to 3000 Hz. On equal power the lower frequency wins, and the
    // tests' 10 Hz tolerance covers the 5 Hz grid.
    for (double frequency = 100; frequency <= 3000; frequency += 5) {
        const double power = Power(loudest, frequency);
        if (power > strongestPower) {
            strongestPower = power;
            strongest = frequency;
        }
    }
    return strongest;
}

// An encoded driver-file request. If Encode fails, the result is an empty vector, which Set passes
// on to the driver as it is.
std::vector<std::uint8_t> FileBlock(RequestType type, Stream stream, const std::string& path = {}) {
    const auto block = driver_file::Encode({type, stream, path});
    return block ? std::vector<std::uint8_t>(block->begin(), block->end()) : std::vector<std::uint8_t>{};
}

// Each value becomes four little-endian bytes: {1} gives 01 00 00 00, and {-1} gives ff ff ff ff.
std::vector<std::uint8_t> Int32s(std::initializer_list<std::int32_t> values) {
    std::vector<std::uint8_t> block;
    for (const std::int32_t value : values) {
        for (std::size_t i = 0; i < 4; ++i) block.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i)));
    }
    return block;
}

// Reads back a little-endian int32 at byte offset `at`, which needs at+3 inside the block. The top
// byte is widened to uint32 before the shift by 24, so bytes of 128 and up do not shift into the
// sign of an int.
std::int32_t Int32At(const std::vector<std::uint8_t>& block, std::size_t at) {
    return static_cast<std::int32_t>(block[at] | block[at + 1] << 8 | block[at + 2] << 16 |
                                     static_cast<std::uint32_t>(block[at + 3]) << 24);
}

class HandsetDriverPulseTest : public ::testing::Test {
protected:
    // The server starts first because its address goes into the driver's options. The folder
    // carries the process id, so concurrent test processes do not share it.
    void SetUp() override {
        ASSERT_TRUE(server.start()) << "pulseaudio did not start";
        folder = std::filesystem::temp_directory_path() / ("kolm-driver-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        PulseHandsetDriver::Options options;
        options.server = server.address();
        options.timeout = 3000ms;
        driver = std::make_unique<PulseHandsetDriver>(options);
    }
    void TearDown() override {
        // The driver is destroyed before the folder goes. The first test shows that this
        // destruction also removes its modules from the server.
        driver.reset();
        std::filesystem::remove_all(folder);
    }

    // The server's short module list, compared before and after to see that nothing was left
    // loaded.
    std::string modules() const { return server.pactlOutput({"list", "short", "modules"}); }

    // What `source` records (8000 Hz mono) while `action` runs and `seconds` long in all.
    std::vector<std::int16_t> Listen(const std::string& source, double seconds, const std::function<void()>& action) {
        // Every call overwrites the same heard.raw.
        const std::filesystem::path raw = folder / "heard.raw";
        // parec runs on another thread under `timeout` for `seconds` in all. Its exit status is
        // not checked, since timeout ends it.
        auto recording = std::async(std::launch::async, [&] {
            const std::string command = "timeout " + std::to_string(seconds) + " parec --server=" + server.address() +
                                        " -d " + source + " --rate=8000 --channels=1 --format=s16le --latency-msec=20 > " +
                                        raw.string() + " 2>/dev/null";
            return std::system(command.c_str());
        });
        // Gives parec time to connect, so the start of what `action` produces is not missed.
        std::this_thread::sleep_for(300ms);
        action();
        recording.wait();
        std::ifstream in(raw, std::ios::binary);
        std::vector<std::int16_t> samples;
        std::array<unsigned char, 2> pair{};
        while (in.read(reinterpret_cast<char*>(pair.data()), 2)) samples.push_back(static_cast<std::int16_t>(pair[0] | pair[1] << 8));
        return samples;
    }

    // Plays `file` into `sink` and returns once it was played.
    void Play(const std::string& sink, const std::filesystem::path& file) {
        const std::string command = "paplay --server=" + server.address() + " -d " + sink + " " + file.string();
        // std::system blocks until paplay ends, so the file has been fully handed to the sink when
        // this returns. A nonzero exit fails the test.
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    bool Set(std::uint32_t id, const std::vector<std::uint8_t>& block) {
        return driver->setProperty(PulseHandsetDriver::kInterfacePath, id, block);
    }

    // Whether the channel still runs, as the query tells it.
    std::optional<bool> Query(Stream channel) {
        // Writes a query request to property 47 and reads the answer from the same property. It
        // gives nullopt when either step fails, as it does after detach.
        if (!Set(47, FileBlock(RequestType::kQuery, channel))) return std::nullopt;
        driver_file::Block answer{};
        if (!driver->getProperty(PulseHandsetDriver::kInterfacePath, 47, answer)) return std::nullopt;
        return driver_file::QueryAnswer(answer) != 0;
    }

    // The middleware's sequence for a voice effect.
    void VoiceEffect(bool on, std::int32_t type) {
        // Writes property 16 as {0, flag} and items 0, 2 and 5 of property 24 with the flag. Item
        // 1 is always set to 1, and item 4 is set to the effect type, or to 0 when the effect is
        // off.
        const std::int32_t flag = on ? 1 : 0;
        ASSERT_TRUE(Set(16, Int32s({0, flag})));
        for (const std::int32_t item : {0, 2, 5}) ASSERT_TRUE(Set(24, Int32s({item, flag})));
        ASSERT_TRUE(Set(24, Int32s({1, 1})));
        ASSERT_TRUE(Set(24, Int32s({4, on ? type : 0})));
    }

    // Declared first, so the server is built before the other members and destroyed after them.
    PrivateSoundServer server{kModules};
    std::filesystem::path folder;
    std::unique_ptr<PulseHandsetDriver> driver;
};

TEST_F(HandsetDriverPulseTest, AttachBuildsTheCallDevicesAndDetachTakesThemAllDown) {
    const std::string before = modules();
    // No interface exists before a handset is attached.
    EXPECT_FALSE(driver->findInterface());

    const auto call = driver->attachHandset(kHandset);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->playback, "kolm_call_playback");
    EXPECT_EQ(call->recording, "kolm_call_capture");
    EXPECT_EQ(driver->findInterface(), std::string(PulseHandsetDriver::kInterfacePath));
    EXPECT_NE(server.pactlOutput({"list", "short", "sinks"}).find("kolm_call_playback"), std::string::npos);
    EXPECT_NE(server.pactlOutput({"list", "short", "sources"}).find("kolm_call_capture"), std::string::npos);
    EXPECT_NE(server.pactlOutput({"list", "sinks"}).find("Kolm handset \u2013 call (speaker)"), std::string::npos);
    // The microphone array has no counterpart.
    std::vector<std::uint8_t> micArray(4, 0);
    // Property 103 is refused both for reading and for writing.
    EXPECT_FALSE(driver->getProperty(PulseHandsetDriver::kInterfacePath, 103, micArray));
    EXPECT_FALSE(Set(103, Int32s({1})));

    driver->detachHandset();
    EXPECT_FALSE(driver->findInterface());
    // Detach restores exactly the module list from before.
    EXPECT_EQ(modules(), before);
    // Once detached, requests on property 47 fail.
    EXPECT_FALSE(Set(47, FileBlock(RequestType::kQuery, Stream::kPlay)));

    // Destroying the driver takes them down as well.
    ASSERT_TRUE(driver->attachHandset(kHandset));
    driver.reset();
    EXPECT_EQ(modules(), before);
}

TEST_F(HandsetDriverPulseTest, ARestartedServerGetsTheCallDevicesAgain) {
    ASSERT_TRUE(driver->attachHandset(kHandset));
    // The restart drops every module the driver loaded. The driver must load them again on the new
    // server without being asked.
    server.stop();
    ASSERT_TRUE(server.start());
    const auto rebuilt = [&] {
        const std::string loaded = modules();
        return loaded.find("sink_name=kolm_call_playback") != std::string::npos &&
               loaded.find("source_name=kolm_call_capture") != std::string::npos &&
               loaded.find("source=kolm_call_playback.monitor") != std::string::npos;
    };
    // The connection comes back on its own retry timer.
    for (int i = 0; i < 100 && !rebuilt(); ++i) std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(rebuilt()) << modules();
    EXPECT_TRUE(driver->findInterface());

    const std::filesystem::path voice = folder / "voice.wav";
    WriteWav(voice, Tone(700, 1.0));
    // The rebuilt loopback starts carrying sound once its streams have filled, which on a busy
    // machine can take longer than one listen: sound must flow again within a few tries.
    double heard = 0;
    // heard starts at 0, so at least one listen always runs. The loop stops as soon as a listen
    // comes within 10 Hz of 700.
    for (int attempt = 0; attempt < 5 && std::abs(heard - 700) > 10; ++attempt) {
        heard = StrongestFrequency(Listen("handset_speaker.monitor", 2.0, [&] { Play("kolm_call_playback", voice); }));
    }
    EXPECT_NEAR(heard, 700, 10);
}

TEST_F(HandsetDriverPulseTest, NothingIsBuiltForAHandsetWithoutDevicesOrAServer) {
    const std::string before = modules();
    // An unknown sink or an empty microphone name fails, and nothing is loaded.
    EXPECT_FALSE(driver->attachHandset({"no_such_sink", "handset_microphone"}));
    EXPECT_FALSE(driver->attachHandset({"handset_speaker", ""}));
    EXPECT_FALSE(driver->findInterface());
    EXPECT_EQ(modules(), before);

    server.stop();
    // With no server running, attach fails too.
    EXPECT_FALSE(driver->attachHandset(kHandset));
    EXPECT_FALSE(driver->findInterface());
}

TEST_F(HandsetDriverPulseTest, APlayedFileReachesTheCallerAndTheCallerReachesTheHandset) {
    ASSERT_TRUE(driver->attachHandset(kHandset));
    const std::filesystem::path greeting = folder / "greeting.wav";
    WriteWav(greeting, Tone(1000, 1.5));

    std::optional<bool> whilePlaying;
    // The 1.5 s greeting is started through property 47 inside a 2.5 s listen, and the channel is
    // queried 200 ms in. An ASSERT in this lambda returns only from the lambda.
    const auto heard = Listen("kolm_call_capture", 2.5, [&] {
        ASSERT_TRUE(Set(47, FileBlock(RequestType::kStart, Stream::kPlay, greeting.string())));
        std::this_thread::sleep_for(200ms);
        whilePlaying = Query(Stream::kPlay);
    });
    EXPECT_EQ(whilePlaying, true);
    EXPECT_NEAR(StrongestFrequency(heard), 1000, 10);
    // The channel tells its end once the sink played the last of it; the answering machine asks
    // once a second.
    for (int i = 0; i < 30 && Query(Stream::kPlay) == true; ++i) std::this_thread::sleep_for(100ms);
    EXPECT_EQ(Query(Stream::kPlay), false);
    // Stopping a channel that has already ended still succeeds.
    EXPECT_TRUE(Set(47, FileBlock(RequestType::kStop, Stream::kPlay)));

    // What Skype plays for the caller's voice comes out of the handset's speaker.
    const std::filesystem::path voice = folder / "voice.wav";
    WriteWav(voice, Tone(700, 1.0));
    const auto speaker = Listen("handset_speaker.monitor", 2.0, [&] { Play("kolm_call_playback", voice); });
    EXPECT_NEAR(StrongestFrequency(speaker), 700, 10);

    // And the handset's microphone reaches the caller.
    const auto microphone = Listen("kolm_call_capture", 2.0, [&] { Play("microphone_feed", voice); });
    EXPECT_NEAR(StrongestFrequency(microphone), 700, 10);
}

TEST_F(HandsetDriverPulseTest, RecordingsHoldWhatTheCallerSaysAndBothSidesOfTheCall) {
    ASSERT_TRUE(driver->attachHandset(kHandset));
    struct Case {
        Stream channel;
        std::vector<double> expected;  // the tones the file holds
    };
    // The caller-only recording should hold just the caller's 600 Hz. The whole-call recording
    // should also hold the user's 1200 Hz.
    const std::vector<Case> cases{{Stream::kRecordCaller, {600}}, {Stream::kRecordCall, {600, 1200}}};
    const std::filesystem::path caller = folder / "caller.wav";
    const std::filesystem::path user = folder / "user.wav";
    // A 48 kHz file: the server converts it.
    WriteWav(caller, Tone(600, 1.0, 48000), 48000);
    WriteWav(user, Tone(1200, 1.0));
    for (const Case& test : cases) {
        const std::filesystem::path message = folder / "message.wav";
        ASSERT_TRUE(Set(47, FileBlock(RequestType::kStart, test.channel, message.string())));
        EXPECT_EQ(Query(test.channel), true);
        // The user's voice and the caller's voice play at the same time, on two threads.
        std::thread other([&] { Play("microphone_feed", user); });
        Play("kolm_call_playback", caller);
        other.join();
        ASSERT_TRUE(Set(47, FileBlock(RequestType::kStop, test.channel)));
        EXPECT_EQ(Query(test.channel), false);

        shared::WavFile wav;
        ASSERT_EQ(wav.open(message, nullptr, shared::WavFile::Mode::kRead), shared::WavResult::kOk) << wav.error();
        EXPECT_EQ(wav.format(), shared::WavFormat::pcm(1, 8000, 16));
        // The header's sizes agree with the file.
        std::ifstream raw(message, std::ios::binary);
        std::array<unsigned char, 8> riff{};
        raw.read(reinterpret_cast<char*>(riff.data()), 8);
        // Bytes 4 to 7 hold the RIFF size, little-endian. The file is 8 bytes longer, for the
        // "RIFF" tag and the size field.
        const auto riffSize = static_cast<std::uintmax_t>(riff[4] | riff[5] << 8 | riff[6] << 16 | riff[7] << 24);
        EXPECT_EQ(riffSize + 8, std::filesystem::file_size(message));
        // More than one second of audio: 8000 samples of 2 bytes is 16000 bytes.
        ASSERT_GT(wav.dataSize(), 8000u * 2);
        std::vector<std::int16_t> samples(wav.dataSize() / 2);
        std::size_t read = 0;
        ASSERT_EQ(wav.read(std::span(reinterpret_cast<std::uint8_t*>(samples.data()), samples.size() * 2), read),
                  shared::WavResult::kOk);
        // Only the samples actually read are kept.
        const std::vector<std::int16_t> voice(samples.begin(), samples.begin() + static_cast<long>(read / 2));
        for (const double tone : {600.0, 1200.0}) {
            const bool expected = std::find(test.expected.begin(), test.expected.end(), tone) != test.expected.end();
            // Against a frequency the file does not hold.
            const bool held = Power(voice, tone) > 100 * Power(voice, 900);
            EXPECT_EQ(held, expected) << "channel " << static_cast<int>(test.channel) << ", " << tone << " Hz";
        }
    }
}

TEST_F(HandsetDriverPulseTest, VoiceEffectsShiftTheVoiceTheCallerHears) {
    ASSERT_TRUE(driver->attachHandset(kHandset));
    const std::filesystem::path voice = folder / "a440.wav";
    WriteWav(voice, Tone(440, 1.5));
    struct Case {
        std::int32_t effect;
        double expected;
    };
    // Monster an octave down, cartoon nine semitones up, men four down, female four up, none plain.
    const std::vector<Case> cases{{1, 220}, {2, 740}, {3, 349}, {4, 554}, {0, 440}};
    for (const Case& test : cases) {
        VoiceEffect(test.effect != 0, test.effect);
        const auto heard = Listen("kolm_call_capture", 2.5, [&] { Play("microphone_feed", voice); });
        EXPECT_NEAR(StrongestFrequency(heard), test.expected, test.expected * 0.03) << "effect " << test.effect;
    }
    // No module with "ladspa" in its listing was loaded for any effect.
    EXPECT_EQ(modules().find("ladspa"), std::string::npos);
}

TEST_F(HandsetDriverPulseTest, EchoCancellationIsSwitchedAndReported) {
    ASSERT_TRUE(driver->attachHandset(kHandset));
    // Property 100 is read as a 40-byte block, and the int32 at byte 8 is the echo-cancellation
    // switch. It reads 0 at first; setting it to 1 loads module-echo-cancel and reads back 1.
    std::vector<std::uint8_t> block(40, 0);
    ASSERT_TRUE(driver->getProperty(PulseHandsetDriver::kInterfacePath, 100, block));
    EXPECT_EQ(Int32At(block, 8), 0);
    block[8] = 1;
    ASSERT_TRUE(Set(100, block));
    EXPECT_NE(modules().find("module-echo-cancel"), std::string::npos);
    std::vector<std::uint8_t> read(40, 0);
    ASSERT_TRUE(driver->getProperty(PulseHandsetDriver::kInterfacePath, 100, read));
    EXPECT_EQ(Int32At(read, 8), 1);

    // The call still reaches the handset's speaker through the canceller, which takes a moment to
    // settle after it was loaded.
    const std::filesystem::path voice = folder / "voice.wav";
    // A 2.5 s tone inside a 3.5 s listen leaves room for the canceller to settle.
    WriteWav(voice, Tone(700, 2.5));
    const auto speaker = Listen("handset_speaker.monitor", 3.5, [&] { Play("kolm_call_playback", voice); });
    EXPECT_NEAR(StrongestFrequency(speaker), 700, 10);

    block[8] = 0;
    ASSERT_TRUE(Set(100, block));
    EXPECT_EQ(modules().find("module-echo-cancel"), std::string::npos);
    // A 12-byte block, shorter than the 40 bytes the property is read in, is refused.
    EXPECT_FALSE(Set(100, Int32s({0, 0, 1})));
}

}  // namespace
}  // namespace kolm::platform::linux_backend
