// The handset's recorder on a real PulseAudio server: a tone played into what the microphone
// hears ends up in the WAV file, whole and in the file's format.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <thread>

#include "audio/sound_recorder.h"
#include "linux/pulse_sound_server.h"
#include "mailbox.h"
#include "private_sound_server.h"
#include "shared/wav_file.h"

namespace kolm::middleware {
namespace {

using namespace std::chrono_literals;
using platform::AudioDirection;
using testing::Mailbox;
using testing::PrivateSoundServer;

constexpr platform::MessageId kStream = 0x600;

std::vector<std::int16_t> Tone(double frequency, std::uint32_t rate, std::size_t frames) {
    std::vector<std::int16_t> samples(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        samples[i] = static_cast<std::int16_t>(
            10000 * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / rate));
    }
    return samples;
}

double ZeroCrossingFrequency(const std::vector<std::int16_t>& mono, std::uint32_t rate) {
    std::size_t rising = 0;
    for (std::size_t i = 1; i < mono.size(); ++i) rising += mono[i - 1] < 0 && mono[i] >= 0 ? 1 : 0;
    return static_cast<double>(rising) * rate / static_cast<double>(mono.size());
}

TEST(SoundRecorderOnPulseAudio, ATonePlayedIntoTheMicrophoneIsInTheFileWholeAndInItsFormat) {
    PrivateSoundServer server{{
        "module-null-sink sink_name=mouth",
        "module-remap-source source_name=handset_microphone master=mouth.monitor",
    }};
    ASSERT_TRUE(server.start());
    platform::linux_backend::PulseConnection::Options options;
    options.server = server.address();
    platform::linux_backend::PulseSoundServer sound(options);
    Mailbox mailbox;
    SoundRecorder recorder(mailbox, sound.streams(), kStream, 2);

    const auto file = std::filesystem::temp_directory_path() / ("kolm-recorder-" + std::to_string(getpid()) + ".wav");
    // What the answering machine records: 8 kHz mono, 16 bits.
    const shared::WavFormat format = shared::WavFormat::pcm(1, 8000, 16);
    bool started = false;
    for (int attempt = 0; attempt < 50 && !started; ++attempt) {
        started = recorder.start("handset_microphone", format, file);
        if (!started) std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(started);

    const auto mouth = sound.streams().openPlayback({"mouth", {8000, 1}, &mailbox, kStream, 9, 500ms, 50ms});
    ASSERT_TRUE(mouth.ok());
    const std::vector<std::int16_t> tone = Tone(600, 8000, 8000 * 2);
    // A null sink's monitor only flows while something plays: half a second of silence first, as
    // a real microphone would give before anyone speaks.
    std::vector<std::int16_t> played(4000, 0);
    played.insert(played.end(), tone.begin(), tone.end());
    std::size_t written = 0;
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    bool ended = false;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        if (written < played.size()) {
            written += mouth.value->write(std::span(played).subspan(written));
            if (written == played.size()) mouth.value->finish();
        }
        // The loop's part: the recorder reads its stream when told.
        if (const auto message = mailbox.next(20ms)) {
            if (message->lParam == 9) {
                ended = message->wParam == static_cast<platform::WParam>(platform::StreamEvent::kEnded);
            } else {
                recorder.onNotice(*message);
            }
        }
    }
    ASSERT_TRUE(ended);
    std::this_thread::sleep_for(300ms);
    recorder.stop();

    shared::WavFile wav;
    ASSERT_EQ(wav.open(file, nullptr, shared::WavFile::Mode::kRead), shared::WavResult::kOk);
    EXPECT_EQ(wav.format(), format);
    EXPECT_EQ(wav.dataSize(), recorder.totalBytes());
    std::vector<std::uint8_t> bytes(wav.dataSize());
    std::size_t got = 0;
    ASSERT_EQ(wav.read(bytes, got), shared::WavResult::kOk);
    ASSERT_EQ(got, bytes.size());
    std::vector<std::int16_t> samples(got / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    std::filesystem::remove(file);

    // The whole tone is there: two seconds of it between the silence before and after.
    std::vector<std::int16_t> loud;
    for (const std::int16_t sample : samples) {
        if (std::abs(sample) > 2000 || (!loud.empty() && loud.size() < tone.size())) loud.push_back(sample);
    }
    EXPECT_GE(samples.size(), played.size());
    ASSERT_GE(loud.size(), tone.size() - 8);
    loud.resize(tone.size() - 400);
    EXPECT_NEAR(ZeroCrossingFrequency(loud, 8000), 600, 6);
}

}  // namespace
}  // namespace kolm::middleware
