// The sound of a simulated call: the caller's voice on Skype's speaker device, what reaches Skype's
// microphone device kept as what the caller heard, on fake devices and virtual time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fake/fake_audio_devices.h"
#include "fake/fake_audio_streams.h"
#include "fake/fake_event_loop.h"
#include "shared/wav_file.h"
#include "sim/skype/call_audio.h"

namespace kolm::sim::skype {
namespace {

using namespace kolm::platform;
using namespace kolm::platform::fake;
using ::testing::Contains;
using ::testing::HasSubstr;

// Skype's own device names for the call; they differ from the "speakers" default sink, so the
// tests can tell which device got the voice.
const std::string kCallSpeaker = "call speaker";
const std::string kCallMicrophone = "call microphone";

// Sign changes per second of mono samples: twice the frequency of a tone.
double CrossingsPerSecond(const std::vector<std::int16_t>& samples, std::uint32_t rate) {
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) crossings += (samples[i - 1] < 0) != (samples[i] < 0);
    return crossings * static_cast<double>(rate) / static_cast<double>(samples.size());
}

// Returns nothing if the file cannot be opened. Otherwise it decodes the data as little-endian
// 16-bit samples; for example, the bytes 0x10, 0x00 give 16. An odd last byte is dropped by got /
// 2.
std::vector<std::int16_t> WavSamples(const std::filesystem::path& path) {
    shared::WavFile wav;
    if (wav.open(path, nullptr, shared::WavFile::Mode::kRead) != shared::WavResult::kOk) return {};
    std::vector<std::uint8_t> bytes(wav.dataSize());
    std::size_t got = 0;
    wav.read(bytes, got);
    std::vector<std::int16_t> samples(got / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return samples;
}

class CallAudioTest : public ::testing::Test {
protected:
    // There are two playback devices, the default "speakers" and the call speaker. The call
    // microphone is preloaded with 8000 samples that run from -150 to 149 and repeat every 300.
    // Every message on the loop goes to CallAudio::onStreamNotice, which is how stream notices
    // posted on the loop reach it.
    CallAudioTest() {
        devices.addDevice(AudioDirection::kPlayback, FakeSoundDevice::named("speakers", 1));
        devices.addDevice(AudioDirection::kPlayback, FakeSoundDevice::named(kCallSpeaker, 1));
        FakeSoundDevice microphone = FakeSoundDevice::named(kCallMicrophone, 1);
        for (int i = 0; i < 8000; ++i) microphone.toCapture.push_back(static_cast<std::int16_t>(i % 300 - 150));
        devices.addDevice(AudioDirection::kCapture, std::move(microphone));
        loop.setWindowProc([this](const Message& message) -> std::int64_t {
            audio.onStreamNotice(message);
            return 0;
        });
    }
    // Removes the temporary folder with the heard files and voice files written into it.
    ~CallAudioTest() override { std::filesystem::remove_all(folder); }

    const std::vector<std::int16_t>& played(const std::string& device) {
        return devices.device(AudioDirection::kPlayback, device)->played;
    }

    // mkdtemp fills in the XXXXXX in place and creates the folder; if it fails, the tests write
    // under "/nonexistent" and their file checks fail.
    static std::filesystem::path MakeFolder() {
        char pattern[] = "/tmp/kolm-call-audio-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        return made != nullptr ? made : "/nonexistent";
    }

    // Members are built in this order. Each member that audio takes (the loop, the streams, the
    // folder) and the time and devices beneath them are declared before audio.
    std::filesystem::path folder = MakeFolder();
    VirtualTime time;
    FakeEventLoop loop{time};
    FakeAudioDevices devices;
    FakeAudioStreams streams{time, devices};
    std::vector<std::string> notes;
    CallAudio audio{loop, &streams, folder, [this](const std::string& note) { notes.push_back(note); }};
};

TEST_F(CallAudioTest, TheCallerSpeaksAndWhatArrivesIsWrittenWhileTheCallIsInProgress) {
    // setVoice returns an empty string when it accepts the voice; here it is a 600 Hz tone.
    ASSERT_EQ(audio.setVoice(600, ""), "");
    audio.callStatus(101, "RINGING", kCallSpeaker, kCallMicrophone);
    time.advance(Milliseconds(500));
    EXPECT_EQ(streams.liveStreams(), 0) << "a ringing call is silent";

    audio.callStatus(101, "INPROGRESS", kCallSpeaker, kCallMicrophone);
    EXPECT_EQ(audio.activeCall(), 101);
    time.advance(Milliseconds(2000));
    EXPECT_TRUE(played("speakers").empty()) << "the voice goes to Skype's speaker device only";
    // Two seconds of playback give at least 30000 samples on the call speaker, and 1200 crossings
    // a second confirm the 600 Hz tone.
    ASSERT_GE(played(kCallSpeaker).size(), 30000U);
    EXPECT_NEAR(CrossingsPerSecond(played(kCallSpeaker), CallAudio::kToneRate), 1200, 10);

    audio.callStatus(102, "FINISHED", kCallSpeaker, kCallMicrophone);
    // A status for call 102 does not touch the sound of the active call 101.
    EXPECT_EQ(audio.activeCall(), 101) << "another call's end leaves this one's sound";
    audio.callStatus(101, "FINISHED", kCallSpeaker, kCallMicrophone);
    EXPECT_EQ(streams.liveStreams(), 0);
    EXPECT_EQ(audio.activeCall(), 0);

    // The recording of what the caller heard is named after the call id, in the test's folder.
    const std::vector<std::int16_t> heard = WavSamples(folder / "heard_101.wav");
    ASSERT_GE(heard.size(), 8000U) << "two seconds were recorded: the microphone's samples, then silence";
    // Each of the first 8000 samples must equal the microphone's pattern; for example, sample 0 is
    // -150, sample 299 is 149 and sample 300 is -150 again.
    for (int i = 0; i < 8000; ++i) ASSERT_EQ(heard[static_cast<std::size_t>(i)], i % 300 - 150) << i;
    EXPECT_THAT(notes, Contains(HasSubstr("heard_101.wav")));
}

TEST_F(CallAudioTest, AFileVoiceIsPlayedOverAndOverInItsOwnFormat) {
    // Writes a mono, 8 kHz, 16-bit file with three samples, 16, 32 and 48, in little-endian bytes.
    const std::filesystem::path file = folder / "voice.wav";
    const shared::WavFormat format = shared::WavFormat::pcm(1, 8000, 16);
    shared::WavFile wav;
    const std::uint8_t samples[] = {0x10, 0x00, 0x20, 0x00, 0x30, 0x00};
    std::size_t written = 0;
    ASSERT_EQ(wav.open(file, &format, shared::WavFile::Mode::kWrite), shared::WavResult::kOk);
    wav.write(samples, written);
    wav.close();
    ASSERT_EQ(audio.setVoice(0, file.string()), "");

    // An empty speaker name leaves the choice of device to the streams.
    audio.callStatus(101, "INPROGRESS", "", kCallMicrophone);
    time.advance(Milliseconds(100));
    // The stream is opened in the file's own format, 8000 Hz mono, not at the tone rate.
    ASSERT_EQ(streams.opened().front().format, (PcmFormat{8000, 1}));
    EXPECT_EQ(streams.opened().front().device, "speakers") << "no AUDIO_OUT: the default sink";
    const std::vector<std::int16_t>& out = played("speakers");
    ASSERT_GE(out.size(), 6U);
    // The first six samples are the three-sample file twice, which shows the voice restarts from
    // the beginning.
    EXPECT_THAT(std::vector<std::int16_t>(out.begin(), out.begin() + 6), ::testing::ElementsAre(16, 32, 48, 16, 32, 48));
}

TEST_F(CallAudioTest, UnusableVoicesAreRefusedAndTheVoiceStays) {
    std::ofstream(folder / "text.wav") << "not a wave file";
    const shared::WavFormat eightBit = shared::WavFormat::pcm(1, 8000, 8);
    shared::WavFile wav;
    std::size_t written = 0;
    const std::uint8_t sample[] = {1, 2};
    wav.open(folder / "8bit.wav", &eightBit, shared::WavFile::Mode::kWrite);
    wav.write(sample, written);
    wav.close();
    ASSERT_EQ(audio.setVoice(600, ""), "");
    // Each refusal is an error text naming the file: a missing file, a text that is not a wave
    // file, and 8-bit samples.
    for (const char* name : {"missing.wav", "text.wav", "8bit.wav"}) {
        EXPECT_THAT(audio.setVoice(0, (folder / name).string()), HasSubstr(name)) << name;
    }
    audio.callStatus(101, "INPROGRESS", kCallSpeaker, kCallMicrophone);
    time.advance(Milliseconds(1000));
    // The 600 Hz tone set before the refusals is still the one played.
    EXPECT_NEAR(CrossingsPerSecond(played(kCallSpeaker), CallAudio::kToneRate), 1200, 10);
}

TEST_F(CallAudioTest, MissingDevicesLeaveTheCallSilentWithANoteAndNoStreamsLeaveItSilent) {
    // Neither device exists, so each direction gives its own note and no stream is opened.
    audio.callStatus(101, "INPROGRESS", "gone speaker", "gone microphone");
    EXPECT_THAT(notes, Contains(HasSubstr("no sink gone speaker")));
    EXPECT_THAT(notes, Contains(HasSubstr("no source gone microphone")));
    audio.callStatus(101, "FINISHED", "", "");
    // A call that never recorded writes no heard file when it finishes.
    EXPECT_FALSE(std::filesystem::exists(folder / "heard_101.wav"));

    std::vector<std::string> silentNotes;
    // A CallAudio given no streams stays silent without notes and never reports an active call.
    CallAudio silent(loop, nullptr, folder, [&](const std::string& note) { silentNotes.push_back(note); });
    silent.callStatus(102, "INPROGRESS", kCallSpeaker, kCallMicrophone);
    EXPECT_TRUE(silentNotes.empty()) << "sound that was not asked for is not missed";
    EXPECT_EQ(silent.activeCall(), 0);
}

}  // namespace
}  // namespace kolm::sim::skype
