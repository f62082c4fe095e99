// The wave player and recorder on the fake sound streams, in virtual time.
#include <gtest/gtest.h>

#include <cstring>

#include "audio/wave_player.h"
#include "audio/wave_recorder.h"
#include "audio/wave_source.h"
#include "fake/fake_audio_devices.h"
#include "fake/fake_audio_streams.h"
#include "fake/fake_event_loop.h"
#include "shared/wav_file.h"
#include "temp_folder.h"
#include "wave_test_messages.h"
#include "wav_bytes.h"

namespace kolm::manager::test {
namespace {

using namespace std::chrono_literals;
using platform::AudioDirection;
using shared::testing::TempFolder;

// The message id both engines are built with for their stream notices; the window procedure below
// routes messages with this id to the engines, or drops them while routeNotices is off.
constexpr platform::MessageId kStreamNotice = 0x7F0;
// Listed both as an output and as an input device, so the player and the recorder can each open a
// stream on it.
const std::string kHandset = "Orvane USB VOIP Device";

// Copies samples[from, to) with to clamped to the size; from is not clamped, so it must not pass
// the end.
std::vector<std::int16_t> Slice(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
    return {samples.begin() + static_cast<long>(from), samples.begin() + static_cast<long>(std::min(to, samples.size()))};
}
// a is taken by value, so the joined vector is built in that copy and returned.
std::vector<std::int16_t> Joined(std::vector<std::int16_t> a, const std::vector<std::int16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A desk with the computer's own speakers and microphone and the handset; a window whose procedure
// hands the engines their notices and keeps every other message.
class WaveEngines : public ::testing::Test {
protected:
    // The first output device listed, the desk speakers, is the one an empty device name selects,
    // as the eight-bit file case shows.
    WaveEngines() {
        sound.setOutputDevices({"Desk Speakers", kHandset});
        sound.setInputDevices({"Webcam", kHandset});
        loop.setWindowProc([this](const platform::Message& message) {
            // With routing off, stream notices vanish here: neither engine sees them and the
            // window does not keep them.
            if (message.id == kStreamNotice && !routeNotices) return 0;
            // The recorder is asked only when the player declines the message; a message neither
            // claims, such as a source's progress or end, is kept in window for the checks.
            if (!player.onNotice(message) && !recorder.onNotice(message)) window.push_back(message);
            return 0;
        });
    }

    // Each call writes a new file, play1.wav, play2.wav and so on, as 16-bit PCM with the given
    // rate and channels, opens it and wires its progress and end notices to the loop and the
    // playing flag.
    std::unique_ptr<WaveInputFile> source(const std::vector<std::int16_t>& samples, std::uint32_t rate = 8000,
                                          std::uint16_t channels = 1) {
        const auto file = folder / ("play" + std::to_string(++files) + ".wav");
        WriteFile(file, Canonical(channels, rate, 16, Le16Samples(samples)));
        auto opened = OpenWaveSource(file);
        opened->SetNotify(&loop, kProgress, kEnd, &playing);
        return opened;
    }
    // Returns a reference, so a case can clear what a device has received before playing again.
    std::vector<std::int16_t>& played(const std::string& device = kHandset) {
        return sound.device(AudioDirection::kPlayback, device)->played;
    }
    std::size_t count(platform::MessageId id) const {
        return static_cast<std::size_t>(
            std::count_if(window.begin(), window.end(), [id](const platform::Message& m) { return m.id == id; }));
    }
    // The samples of a recorded file, read back by the general reader.
    std::vector<std::int16_t> recordedSamples(const std::filesystem::path& file, std::uint32_t* dataSize = nullptr) {
        shared::WavFile wav;
        // EXPECT rather than ASSERT, since gtest's ASSERT cannot be used in a function that
        // returns a value; on failure the reading still goes on.
        EXPECT_EQ(wav.open(file, nullptr, shared::WavFile::Mode::kRead), shared::WavResult::kOk) << wav.error();
        if (dataSize != nullptr) *dataSize = wav.dataSize();
        Bytes bytes(wav.dataSize());
        std::size_t read = 0;
        wav.read(bytes, read);
        // read / 2 whole 16-bit samples; an odd trailing byte is dropped.
        std::vector<std::int16_t> samples(read / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

    TempFolder folder;
    int files = 0;
    // Starts true; a source clears it when it tells the end, as the whole-file case checks.
    bool playing = true;
    // Off: the stream's notices are lost on the way, as when the window is busy elsewhere.
    bool routeNotices = true;
    // Declared before the loop and the streams that are built from it, since members are
    // constructed in declaration order; likewise sound comes before streams, and the engines come
    // after all they are given.
    platform::fake::VirtualTime time;
    platform::fake::FakeEventLoop loop{time};
    platform::fake::FakeAudioDevices sound;
    platform::fake::FakeAudioStreams streams{time, sound};
    // Both engines share the loop, the streams and kStreamNotice; the window procedure offers each
    // notice to them in turn.
    WavePlayer player{{loop, streams, kStreamNotice, 1}};
    WaveRecorder recorder{{loop, streams, kStreamNotice, 2}};
    // Every message the engines did not claim, in the order the loop delivered it.
    std::vector<platform::Message> window;
};

TEST_F(WaveEngines, BufferSizesAreATenthOfASecond) {
    // The byte rate is rate × channels × 2 for 16-bit samples and the buffer a tenth of it: 44100
    // × 2 × 2 = 176400, so 17640 bytes.
    const struct {
        std::uint32_t rate;
        std::uint16_t channels;
        std::uint32_t bytesPerSecond;
        std::size_t bufferSize;
    } cases[] = {
        {8000, 1, 16000, 1600},
        {44100, 2, 176400, 17640},
        {11025, 2, 44100, 4410},
        {48000, 1, 96000, 9600},
    };
    // The same player is attached once per case; each Attach opens a new playback stream on the
    // handset with the file's rate and channels, checked on the last stream opened.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        ASSERT_TRUE(player.Attach(source(Ramp(100), c.rate, c.channels), kHandset));
        EXPECT_EQ(player.bytesPerSecond(), c.bytesPerSecond);
        EXPECT_EQ(player.bufferSize(), c.bufferSize);
        EXPECT_EQ(WaveEngine::BufferSizeFor(c.bytesPerSecond), c.bufferSize);
        EXPECT_EQ(streams.opened().back(),
                  (platform::fake::FakeAudioStreams::Opened{AudioDirection::kPlayback, kHandset, {c.rate, c.channels}}));
    }
}

TEST_F(WaveEngines, APlayerPlaysTheWholeFileInOrderAndTellsTheEndAfterTheLastSample) {
    const std::vector<std::int16_t> samples = Ramp(12000);  // 1.5 s
    ASSERT_TRUE(player.Attach(source(samples), kHandset));
    EXPECT_EQ(player.state(), WaveEngine::State::kAttached);
    // Attached but not resumed, the device receives nothing.
    time.advance(500ms);
    EXPECT_TRUE(played().empty());  // nothing flows before Resume
    player.Resume();
    EXPECT_EQ(player.state(), WaveEngine::State::kRunning);
    // At 1.4 s the last 0.1 s is still to come, so there is no end yet and playing stays true.
    time.advance(1400ms);
    EXPECT_EQ(count(kEnd), 0u);
    EXPECT_TRUE(playing);
    time.advance(1000ms);
    EXPECT_EQ(played(), samples);
    EXPECT_TRUE(played("Desk Speakers").empty());
    // The end is told once, as the last message, only after every sample reached the device; the
    // stream is closed by then.
    ASSERT_EQ(count(kEnd), 1u);
    EXPECT_EQ(window.back().id, kEnd);
    EXPECT_FALSE(playing);
    EXPECT_FALSE(player.busy());
    EXPECT_EQ(streams.liveStreams(), 0);
    // Progress told the bytes read so far and the byte rate, growing.
    platform::WParam last = 0;
    // Each progress carries the bytes read so far in wParam, strictly growing, and the byte rate,
    // 8000 × 2 = 16000, in lParam.
    for (const auto& m : window) {
        if (m.id != kProgress) continue;
        EXPECT_GT(m.wParam, last);
        EXPECT_EQ(m.lParam, 16000);
        last = m.wParam;
    }
    EXPECT_GT(count(kProgress), 5u);
}

TEST_F(WaveEngines, APauseHoldsThePlaybackAndResumeGoesOnWithoutLossOrRepeat) {
    // 16000 samples at 8000 Hz last 2 s.
    const std::vector<std::int16_t> samples = Ramp(16000);
    ASSERT_TRUE(player.Attach(source(samples), kHandset));
    player.Resume();
    time.advance(500ms);
    player.Pause();
    EXPECT_EQ(player.state(), WaveEngine::State::kPaused);
    EXPECT_TRUE(player.busy());
    const std::size_t heard = played().size();
    // Half a second at 8000 Hz is exactly 4000 samples at the device.
    EXPECT_EQ(heard, 4000u);
    time.advance(2s);
    EXPECT_EQ(played().size(), heard);
    // A paused player stays busy but holds no stream open.
    EXPECT_EQ(streams.liveStreams(), 0);
    player.Resume();
    time.advance(3s);
    // After Resume the device gets the rest, so the whole file arrives exactly once and in order.
    EXPECT_EQ(played(), samples);
    EXPECT_EQ(count(kEnd), 1u);
}

TEST_F(WaveEngines, StopReturnsAtOnceAlsoWhilePaused) {
    ASSERT_TRUE(player.Attach(source(Ramp(16000)), kHandset));
    player.Resume();
    time.advance(300ms);
    player.Pause();
    const auto before = time.now();
    player.Stop();
    // Stop takes no virtual time, even with the player paused.
    EXPECT_EQ(time.now(), before);
    EXPECT_EQ(player.state(), WaveEngine::State::kDetached);
    EXPECT_EQ(player.source(), nullptr);
    EXPECT_EQ(streams.liveStreams(), 0);
    player.Resume();  // nothing attached: nothing happens
    time.advance(2s);
    // 300 ms at 8000 Hz is 2400 samples, with nothing after Stop; a stopped player posts no end.
    EXPECT_EQ(played().size(), 2400u);
    EXPECT_EQ(count(kEnd), 0u);

    const auto file = folder / "held.wav";
    // 8000 Hz, 16 bits, mono: 16000 bytes a second.
    ASSERT_TRUE(recorder.Attach(std::make_unique<WaveOutputFile>(file, 8000, 16, 1), kHandset));
    recorder.Resume();
    time.advance(300ms);
    recorder.Pause();
    recorder.Stop();
    // The recorder's Stop takes no virtual time either: the only time passed is the player's 2 s
    // and the recorder's 300 ms.
    EXPECT_EQ(time.now(), before + 2300ms);
    EXPECT_EQ(recorder.state(), WaveEngine::State::kDetached);
    // 300 ms at 16000 bytes a second is 4800 bytes, all written although the stop came while
    // paused.
    std::uint32_t dataSize = 0;
    recordedSamples(file, &dataSize);
    EXPECT_EQ(dataSize, 4800u);  // the file is complete
}

TEST_F(WaveEngines, SeekMovesThePlaybackAndHoldsIt) {
    const std::vector<std::int16_t> samples = Ramp(8000);
    // Before the start: from half a second in.
    ASSERT_TRUE(player.Attach(source(samples), kHandset));
    // The position is in bytes: 8000 bytes of 16-bit mono are 4000 samples, half a second.
    player.Seek(8000, true);
    player.Resume();
    time.advance(2s);
    EXPECT_EQ(played(), Slice(samples, 4000, 8000));

    // While it plays: a quarter second back from what was heard, then held until Resume.
    played().clear();
    ASSERT_TRUE(player.Attach(source(samples), kHandset));
    player.Resume();
    time.advance(500ms);
    // After 500 ms, 4000 samples (8000 bytes) were heard; moving back 4000 bytes from there gives
    // byte 4000, sample 2000, and the player pauses.
    player.Seek(-4000, false);
    EXPECT_EQ(player.state(), WaveEngine::State::kPaused);
    time.advance(1s);
    EXPECT_EQ(played().size(), 4000u);
    player.Resume();
    time.advance(2s);
    // What was heard before the seek, samples 0 to 4000, followed by samples 2000 to the end, so
    // the seek counts from what the device played.
    EXPECT_EQ(played(), Joined(Slice(samples, 0, 4000), Slice(samples, 2000, 8000)));
}

TEST_F(WaveEngines, ADeviceThatIsNotThereLeavesThePlayerSilent) {
    // Attach fails on an unknown name and leaves the player nothing to resume; no stream is opened
    // at all.
    EXPECT_FALSE(player.Attach(source(Ramp(800)), "Unplugged Headset"));
    player.Resume();
    time.advance(1s);
    EXPECT_FALSE(player.busy());
    EXPECT_TRUE(streams.opened().empty());
    EXPECT_TRUE(played().empty());
    EXPECT_TRUE(played("Desk Speakers").empty());
}

TEST_F(WaveEngines, ADeviceThatGoesAwayEndsThePlayback) {
    ASSERT_TRUE(player.Attach(source(Ramp(16000)), kHandset));
    player.Resume();
    time.advance(300ms);
    // Removing the device mid-play ends the playback within 200 ms, with one end notice, the flag
    // cleared and the stream closed.
    sound.removeDevice(AudioDirection::kPlayback, kHandset);
    time.advance(200ms);
    EXPECT_EQ(count(kEnd), 1u);
    EXPECT_FALSE(playing);
    EXPECT_FALSE(player.busy());
    EXPECT_EQ(streams.liveStreams(), 0);
}

TEST_F(WaveEngines, EightBitFilesPlayAsSixteenBitSamples) {
    const auto file = folder / "eight.wav";
    // Unsigned 8-bit samples: each byte b becomes (b − 128) × 256, so 0 gives −32768, 192 gives
    // 16384 and 255 gives 32512.
    WriteFile(file, Canonical(1, 8000, 8, Bytes{0, 64, 128, 192, 255, 128}));
    ASSERT_TRUE(player.Attach(OpenWaveSource(file), ""));  // the default device: the first
    player.Resume();
    time.advance(500ms);
    EXPECT_EQ(played("Desk Speakers"), (std::vector<std::int16_t>{-32768, -16384, 0, 16384, 32512, 0}));
}

TEST_F(WaveEngines, TheSinkReceivesExactlyTheRecordedSamplesInOrder) {
    // Four seconds of samples queued at the handset's microphone.
    const std::vector<std::int16_t> voice = Ramp(8000 * 4);
    auto& microphone = sound.device(AudioDirection::kCapture, kHandset)->toCapture;
    microphone.assign(voice.begin(), voice.end());
    const auto file = folder / "MyGreeting.WAV";
    auto sink = std::make_unique<WaveOutputFile>(file, 8000, 16, 1);
    sink->SetNotify(&loop, kProgress);
    ASSERT_TRUE(recorder.Attach(std::move(sink), kHandset));
    recorder.Resume();
    time.advance(800ms);
    // What the device holds when the pause or stop comes is kept, told or not.
    routeNotices = false;
    time.advance(200ms);
    // 800 ms routed and 200 ms unrouted make 1 s, 8000 samples, kept although the last notices
    // were lost.
    recorder.Pause();
    routeNotices = true;
    time.advance(1s);  // a paused device records nothing
    // Recording goes on from sample 8000, so the paused second took nothing from the microphone.
    recorder.Resume();
    time.advance(300ms);
    routeNotices = false;
    time.advance(200ms);
    // Another 500 ms, 4000 samples, 300 ms of them told and 200 ms not.
    recorder.Stop();
    // Delivers the posts still pending, so the last progress reaches the window.
    time.runPending();

    std::uint32_t dataSize = 0;
    // 8000 + 4000 = 12000 samples, 24000 bytes; with the 44-byte header the file is 24044 bytes.
    EXPECT_EQ(recordedSamples(file, &dataSize), Slice(voice, 0, 12000));
    EXPECT_EQ(dataSize, 24000u);
    EXPECT_EQ(ReadFile(file).size(), 24044u);
    ASSERT_FALSE(window.empty());
    // The last progress gives the total bytes written, 24000.
    EXPECT_EQ(window.back().id, kProgress);
    EXPECT_EQ(window.back().wParam, 24000u);
    EXPECT_EQ(streams.opened().back().side, AudioDirection::kCapture);
    EXPECT_EQ(streams.opened().back().device, kHandset);
}

TEST_F(WaveEngines, SoundBeforeResumeIsNotRecordedAndOtherSampleSizesAreConverted) {
    const std::vector<std::int16_t> voice = Ramp(8000);
    auto& microphone = sound.device(AudioDirection::kCapture, kHandset)->toCapture;
    microphone.assign(voice.begin(), voice.end());
    const auto file = folder / "eight.wav";
    ASSERT_TRUE(recorder.Attach(std::make_unique<WaveOutputFile>(file, 8000, 8, 1), kHandset));
    // The 200 ms before Resume pass the first 1600 microphone samples by: they are not in the
    // file.
    time.advance(200ms);
    recorder.Resume();
    time.advance(300ms);
    recorder.Stop();

    const Bytes bytes = ReadFile(file);
    // Header plus 300 ms at one byte a sample: 2400 bytes.
    ASSERT_EQ(bytes.size(), 44u + 2400u);
    for (std::size_t i = 0; i < 2400; ++i) {
        // Each 8-bit sample is the high byte of the 16-bit one offset by 128, from sample 1600 on;
        // for example 0 becomes 128 and −32768 becomes 0.
        ASSERT_EQ(bytes[44 + i], static_cast<std::uint8_t>((voice[1600 + i] >> 8) + 128)) << i;
    }
}

}  // namespace
}  // namespace kolm::manager::test
