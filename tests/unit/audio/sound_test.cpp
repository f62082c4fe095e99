// The sound player, the recorder and the software ringer on the fake streams, in virtual time.

#include <gtest/gtest.h>

#include <numeric>

#include "shared/pcm_samples.h"
#include "audio_test_support.h"
#include "parts/handset.h"
#include "skype/skype_ringer.h"

namespace kolm::middleware::test {
namespace {

using platform::AudioDirection;
using platform::Milliseconds;
using shared::WavFormat;

// Builds a deterministic ramp where sample i is (i * step) mod 30000 minus 15000, so values run
// from -15000 up to 14999 and then wrap; with step 7, sample 3 is 21 - 15000 = -14979.
// Neighbouring samples differ, so a dropped, repeated or shifted sample shows up when output is
// compared with the input.
std::vector<std::int16_t> Ramp(std::size_t count, int step = 7) {
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::int16_t>((static_cast<int>(i) * step) % 30000 - 15000);
    return samples;
}

// Each row is one sample size and its expected 16-bit values. 8-bit data is unsigned around 0x80,
// so 0x80 gives 0 and 0xFF gives 127 * 256 = 32512. 24- and 32-bit data keep only their top two
// bytes, so 32-bit 0x7FFF0000 gives 32767. The round trip back to bytes matches only because every
// low byte in the rows is zero.
TEST(PcmSamplesTest, SampleSizesConvertToAndFrom16Bits) {
    const struct {
        std::uint16_t bits;
        std::vector<std::uint8_t> bytes;
        std::vector<std::int16_t> samples;
    } cases[] = {
        {8, {0x00, 0x80, 0xFF}, {-32768, 0, 32512}},
        {16, {0x34, 0x12, 0x00, 0x80}, {0x1234, -32768}},
        {24, {0x00, 0x34, 0x12, 0x00, 0x00, 0x80}, {0x1234, -32768}},
        {32, {0x00, 0x00, 0x34, 0x12, 0x00, 0x00, 0xFF, 0x7F}, {0x1234, 32767}},
    };
    for (const auto& c : cases) {
        // Yields the bytes per sample for the format, or nothing when the format cannot be
        // converted; both the 12-bit and the tag-3 formats below must give nothing.
        const auto sampleBytes = shared::PcmSampleBytes(WavFormat::pcm(1, 8000, c.bits));
        ASSERT_TRUE(sampleBytes) << c.bits;
        std::vector<std::int16_t> samples;
        shared::AppendAsS16(c.bytes, *sampleBytes, samples);
        EXPECT_EQ(samples, c.samples) << c.bits;
        std::vector<std::uint8_t> bytes;
        shared::AppendAsPcm(samples, *sampleBytes, bytes);
        EXPECT_EQ(bytes, c.bytes) << c.bits;
    }
    WavFormat twelveBits = WavFormat::pcm(1, 8000, 12);
    EXPECT_FALSE(shared::PcmSampleBytes(twelveBits));
    WavFormat floats = WavFormat::pcm(1, 8000, 32);
    // Tag 3 is the WAV float tag, so 32 bits are refused here although they are accepted for
    // integer PCM.
    floats.formatTag = 3;
    EXPECT_FALSE(shared::PcmSampleBytes(floats));
}

using SoundPlayerTest = AudioDesk;

TEST_F(SoundPlayerTest, PlaysTheWholeFileOnTheHandsetSinkOnce) {
    const std::vector<std::int16_t> samples = Ramp(2 * 24000);  // 1.5 s of 16 kHz stereo
    const auto file = writeWav("tone.wav", WavFormat::pcm(2, 16000, 16), Bytes(samples));
    attach();
    SoundPlayer& player = audio().player();
    ASSERT_TRUE(player.prepare(file));
    // A 1.5 s file is expected to report a length of 1, so the fractional part is not rounded up.
    EXPECT_EQ(player.length(), 1u);
    ASSERT_TRUE(player.play(/*loop=*/false));
    EXPECT_TRUE(player.isPlaying());
    // Three seconds is twice the file's length, so the end of playback has time to happen and is
    // then checked: one exact pass on the sink, playing stopped and no stream left open.
    time.advance(Milliseconds(3000));
    EXPECT_EQ(sound.device(AudioDirection::kPlayback, kSink)->played, samples);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(streams.liveStreams(), 0);
}

TEST_F(SoundPlayerTest, LoopsUntilStopped) {
    const std::vector<std::int16_t> samples = Ramp(4000);  // 0.5 s of 8 kHz mono, kept mono
    const auto file = writeWav("loop.wav", WavFormat::pcm(1, 8000, 16), Bytes(samples));
    attach();
    SoundPlayer& player = audio().player();
    ASSERT_TRUE(player.prepare(file));
    ASSERT_TRUE(player.play(/*loop=*/true));
    // 1.25 s at 8000 mono samples per second is 10000 samples: two full passes of the 4000-sample
    // file and half of a third.
    time.advance(Milliseconds(1250));
    player.stop();
    // Time after stop must add nothing, which keeps the size at 10000.
    time.advance(Milliseconds(1000));
    const std::vector<std::int16_t>& played = sound.device(AudioDirection::kPlayback, kSink)->played;
    ASSERT_EQ(played.size(), 10000u);
    // Taking i modulo 4000 checks that each pass starts again at the file's first sample.
    for (std::size_t i = 0; i < played.size(); ++i) ASSERT_EQ(played[i], samples[i % samples.size()]) << i;
    // The stream is opened in the file's own rate and channel count, with no conversion to stereo.
    EXPECT_EQ(streams.opened().back().format, (platform::PcmFormat{8000, 1}));
    EXPECT_FALSE(player.isPlaying());
}

// Nothing is attached here: the refusals come from prepare and play themselves, and play fails
// when no file has been prepared.
TEST_F(SoundPlayerTest, RefusesQuietlyWhatItCannotPlayAndFallsBackToTheDefaultSink) {
    SoundPlayer& player = audio().player();
    EXPECT_FALSE(player.prepare(folder / "missing.wav"));
    EXPECT_FALSE(player.play(false));
    // 4 kHz is below what the streams take.
    EXPECT_FALSE(player.prepare(writeWav("low.wav", WavFormat::pcm(1, 4000, 16), Bytes(Ramp(400)))));
    // A file with no data is refused just like an unreadable one.
    EXPECT_FALSE(player.prepare(writeWav("empty.wav", WavFormat::pcm(1, 8000, 16), {})));

    // 8-bit data plays as 16-bit; an unknown sink gives way to the default one.
    sound.setDefaultDevice(AudioDirection::kPlayback, "HDMI");
    // The first entry names a sink the fake does not have, so playback must go to the default
    // playback device set just above.
    audio().useAudioDevices({"Gone Phone", ""});
    ASSERT_TRUE(player.prepare(writeWav("byte.wav", WavFormat::pcm(1, 8000, 8), {0x00, 0x80, 0xFF, 0x40})));
    ASSERT_TRUE(player.play(false));
    time.advance(Milliseconds(500));
    // The fourth byte shows the 8-bit conversion: (0x40 - 0x80) * 256 = -64 * 256 = -16384.
    EXPECT_EQ(sound.device(AudioDirection::kPlayback, "HDMI")->played, (std::vector<std::int16_t>{-32768, 0, 32512, -16384}));
}

TEST_F(SoundPlayerTest, ALateNoticeOfAStoppedStreamLeavesTheNextOneAlone) {
    const auto file = writeWav("short.wav", WavFormat::pcm(1, 8000, 16), Bytes(Ramp(800)));
    attach();
    SoundPlayer& player = audio().player();
    ASSERT_TRUE(player.prepare(file));
    // With delivery off, stream notices pile up in streamNotices instead of reaching the player,
    // so they can be handed over later.
    deliverStreamNotices = false;
    ASSERT_TRUE(player.play(/*loop=*/false));
    // 800 samples at 8 kHz last 100 ms, so the stream has ended well within the 500 ms.
    time.advance(Milliseconds(500));  // played and ended, but the loop has not told the player
    const std::vector<platform::Message> late = streamNotices;
    ASSERT_FALSE(late.empty());
    EXPECT_EQ(late.back().wParam, static_cast<platform::WParam>(platform::StreamEvent::kEnded));
    // A new looping stream is started before the old notices arrive; they are still accepted, but
    // the player must stay playing, so an ended notice from the earlier stream does not stop the
    // new one.
    player.stop();
    ASSERT_TRUE(player.play(/*loop=*/true));
    for (const platform::Message& notice : late) EXPECT_TRUE(audio().onStreamNotice(notice));
    EXPECT_TRUE(player.isPlaying());
}

TEST_F(SoundPlayerTest, TonesLoopFromTheInstallationFolderAndStopByTheirFlag) {
    // Only the call-waiting tone's file exists in the folder, under the name ToneFileName gives
    // it.
    writeWav(std::string(ToneFileName(LoopingTone::kCallWaiting)), WavFormat::pcm(1, 8000, 16), Bytes(Ramp(800)));
    attach();
    SoundPlayer& player = audio().player();
    EXPECT_FALSE(player.playTone(folder, LoopingTone::kResponding));  // no such file
    ASSERT_TRUE(player.playTone(folder, LoopingTone::kCallWaiting));
    // toneFlags holds the playing tone as its enum value, and stopTone clears only a tone that is
    // playing.
    EXPECT_EQ(player.toneFlags(), static_cast<int>(LoopingTone::kCallWaiting));
    player.stopTone(LoopingTone::kWrongNumber);
    EXPECT_TRUE(player.isPlaying());
    time.advance(Milliseconds(300));
    player.stopTone(LoopingTone::kCallWaiting);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.toneFlags(), 0);
    // 300 ms at 8 kHz mono is 2400 samples, so the 800-sample tone looped three times before it
    // was stopped.
    EXPECT_EQ(sound.device(AudioDirection::kPlayback, kSink)->played.size(), 2400u);
}

TEST_F(SoundPlayerTest, TheSoftwareRingerPlaysTheRingSoundOnAnIncomingCall) {
    attach();
    QuietHandsetDisplay display;
    SkypeRinger ringer(audio(), display, /*softwareRinger=*/true);
    // No ring sound of the user's: the embedded ring.
    ringer.start("", /*recordingCall=*/false);
    EXPECT_TRUE(audio().player().isPlaying());
    time.advance(Milliseconds(1000));
    ringer.stop();
    EXPECT_FALSE(audio().player().isPlaying());

    // The embedded sound is read back and converted at 2 bytes per sample, giving the samples the
    // ringer is expected to have played.
    shared::WavFile embedded;
    ASSERT_EQ(embedded.open(std::string(shared::kEmbeddedSoundName), nullptr, shared::WavFile::Mode::kRead),
              shared::WavResult::kOk);
    std::vector<std::uint8_t> bytes(embedded.dataSize());
    std::size_t read = 0;
    ASSERT_EQ(embedded.read(bytes, read), shared::WavResult::kOk);
    std::vector<std::int16_t> expected;
    shared::AppendAsS16(bytes, 2, expected);
    const std::vector<std::int16_t>& played = sound.device(AudioDirection::kPlayback, kSink)->played;
    // One second of ringing is 2 * 44100 samples, one second of 44.1 kHz stereo; std::equal
    // compares it with the start of the embedded data, so that data must be at least this long.
    ASSERT_EQ(played.size(), 2u * 44100u);
    EXPECT_TRUE(std::equal(played.begin(), played.end(), expected.begin()));

    // The user's own ring sound.
    const std::vector<std::int16_t> own = Ramp(1600);
    ringer.start(writeWav("ring.wav", WavFormat::pcm(1, 8000, 16), Bytes(own)).string(), false);
    // The user's ring file is played in its own format, 8 kHz mono.
    EXPECT_EQ(streams.opened().back().format, (platform::PcmFormat{8000, 1}));
    ringer.stop();
}

// Each row gives a format and the expected block, buffer and time values. 48 kHz stereo 16-bit is
// 192000 bytes a second: an eighth is 24000 and sixteen blocks are 384000. 8-bit mono at 8 kHz
// would give 1000 bytes, but 1024 is expected, so its period is 128 ms and its buffer 2048 ms.
// 11025 Hz stereo 24-bit is 66150 bytes a second; an eighth is 8268.75 and 8268, a whole number of
// 6-byte frames, is expected.
TEST(CaptureTimingTest, BlocksAreAnEighthOfASecondAndTheBufferSixteenBlocks) {
    const struct {
        WavFormat format;
        std::uint32_t notify;
        std::uint32_t buffer;
        Milliseconds period;
        Milliseconds total;
    } cases[] = {
        {WavFormat::pcm(2, 48000, 16), 24000, 384000, Milliseconds(125), Milliseconds(2000)},
        {WavFormat::pcm(1, 8000, 16), 2000, 32000, Milliseconds(125), Milliseconds(2000)},
        {WavFormat::pcm(1, 8000, 8), 1024, 16384, Milliseconds(128), Milliseconds(2048)},
        {WavFormat::pcm(2, 11025, 24), 8268, 132288, Milliseconds(125), Milliseconds(2000)},
    };
    for (const auto& c : cases) {
        const auto timing = CaptureTimingFor(c.format);
        ASSERT_TRUE(timing);
        EXPECT_EQ(timing->notifyBytes, c.notify) << c.format.avgBytesPerSec;
        EXPECT_EQ(timing->bufferBytes, c.buffer) << c.format.avgBytesPerSec;
        EXPECT_EQ(timing->period, c.period) << c.format.avgBytesPerSec;
        EXPECT_EQ(timing->buffer, c.total) << c.format.avgBytesPerSec;
    }
}

using SoundRecorderTest = AudioDesk;

TEST_F(SoundRecorderTest, WritesEverythingCapturedIncludingWhatWaitsAtStop) {
    const std::vector<std::int16_t> voice = Ramp(3000, 13);
    // The fake capture device hands out these 3000 samples first, then silence.
    sound.device(AudioDirection::kCapture, kSource)->toCapture.assign(voice.begin(), voice.end());
    attach();
    SoundRecorder& recorder = audio().recorder();
    const auto file = folder / "message.wav";
    ASSERT_TRUE(recorder.start(kSource, WavFormat::pcm(1, 8000, 16), file));
    time.advance(Milliseconds(500));
    // The last blocks wait in the stream when the recording stops.
    deliverStreamNotices = false;
    time.advance(Milliseconds(300));
    recorder.stop();
    EXPECT_FALSE(recorder.recording());

    // Six blocks of 125 ms: the voice, then silence.
    std::vector<std::int16_t> expected(6000, 0);
    std::copy(voice.begin(), voice.end(), expected.begin());
    shared::WavFile wav;
    ASSERT_EQ(wav.open(file, nullptr, shared::WavFile::Mode::kRead), shared::WavResult::kOk);
    EXPECT_EQ(wav.format(), WavFormat::pcm(1, 8000, 16));
    std::vector<std::uint8_t> data(wav.dataSize());
    std::size_t read = 0;
    ASSERT_EQ(wav.read(data, read), shared::WavResult::kOk);
    EXPECT_EQ(data, Bytes(expected));
    // 6000 16-bit samples are 12000 bytes.
    EXPECT_EQ(recorder.totalBytes(), 12000u);
    EXPECT_EQ(streams.opened().back(), (platform::fake::FakeAudioStreams::Opened{AudioDirection::kCapture, kSource,
                                                                               platform::PcmFormat{8000, 1}}));
}

TEST_F(SoundRecorderTest, RecordsInTheFilesSampleSizeAndRefusesWhatItCannotWrite) {
    // These values show the conversion to 8-bit: -32768 gives 0x00, 0 gives 0x80, 32512 gives 0xFF
    // and 256 gives 1 + 0x80 = 0x81; the silence after them gives 0x80.
    sound.device(AudioDirection::kCapture, kSource)->toCapture.assign({-32768, 0, 32512, 256});
    SoundRecorder& recorder = audio().recorder();
    const auto file = folder / "bytes.wav";
    ASSERT_TRUE(recorder.start(kSource, WavFormat::pcm(1, 8000, 8), file));
    // 128 ms is one 1024-byte block for 8-bit mono at 8 kHz, as in the capture timing table.
    time.advance(Milliseconds(128));
    recorder.stop();
    shared::WavFile wav;
    ASSERT_EQ(wav.open(file, nullptr, shared::WavFile::Mode::kRead), shared::WavResult::kOk);
    std::vector<std::uint8_t> data(wav.dataSize());
    std::size_t read = 0;
    ASSERT_EQ(wav.read(data, read), shared::WavResult::kOk);
    ASSERT_EQ(data.size(), 1024u);
    EXPECT_EQ(std::vector<std::uint8_t>(data.begin(), data.begin() + 5), (std::vector<std::uint8_t>{0x00, 0x80, 0xFF, 0x81, 0x80}));

    WavFormat floats = WavFormat::pcm(1, 8000, 32);
    floats.formatTag = 3;
    EXPECT_FALSE(recorder.start(kSource, floats, folder / "float.wav"));
    // With the devices unreachable, start must fail before it creates the file.
    sound.setReachable(false);
    EXPECT_FALSE(recorder.start(kSource, WavFormat::pcm(1, 8000, 16), folder / "none.wav"));
    EXPECT_FALSE(std::filesystem::exists(folder / "none.wav"));
}

}  // namespace
}  // namespace kolm::middleware::test
