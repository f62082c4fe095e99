// The manager's wave player and recorder on a PulseAudio server of the test's own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <thread>

#include "audio/wave_player.h"
#include "audio/wave_recorder.h"
#include "audio/wave_source.h"
#include "linux/pulse_sound_server.h"
#include "mailbox.h"
#include "private_sound_server.h"
#include "shared/wav_file.h"

namespace kolm::manager {
namespace {

using namespace std::chrono_literals;
using kolm::testing::Mailbox;
using kolm::testing::PrivateSoundServer;

constexpr platform::MessageId kStreamNotice = 0x600;
constexpr platform::MessageId kProgress = 2839;
constexpr platform::MessageId kEnd = 2840;
constexpr platform::LParam kMonitorTag = 9;

using Bytes = std::vector<std::uint8_t>;

// Writes the low `bytes` bytes of v, low byte first (little-endian, as WAV requires); for example
// v = 0x1234 with bytes = 2 appends 0x34 then 0x12.
void Put(Bytes& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Copies exactly four characters and no terminator, so `id` must have at least four.
void PutId(Bytes& out, const char* id) { out.insert(out.end(), id, id + 4); }

// A stereo tone file as an editor writes it: a "LIST" chunk between "fmt " and "data". Half a second
// of silence comes first: a null sink's monitor only starts to flow once something plays.
std::filesystem::path WriteToneFile(const std::filesystem::path& file, double frequency, std::uint32_t rate,
                                    double seconds) {
    Bytes data;
    const auto frames = static_cast<std::size_t>(rate * seconds);
    // The lead-in is rate / 2 frames of zeros at 4 bytes a frame (two 16-bit channels); at 22050
    // Hz that is 11025 frames, or 44100 bytes.
    data.assign(rate / 2 * 4, 0);
    for (std::size_t i = 0; i < frames; ++i) {
        // An amplitude of 12000 keeps the peaks well above LoudPart's threshold of 3000. The same
        // sample goes to the left and the right channel.
        const auto sample = static_cast<std::int16_t>(
            12000 * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / rate));
        Put(data, static_cast<std::uint16_t>(sample), 2);
        Put(data, static_cast<std::uint16_t>(sample), 2);
    }
    Bytes bytes;
    PutId(bytes, "RIFF");
    // The RIFF size counts everything after this field: "WAVE" (4), the fmt chunk (8 + 16 = 24),
    // the LIST chunk (8 + 6 = 14), the data header (8) and the data. For 1.5 s at 22050 Hz the
    // data is 44100 + 33075 * 4 = 176400 bytes, so the size is 176450.
    Put(bytes, static_cast<std::uint32_t>(4 + 24 + 14 + 8 + data.size()), 4);
    PutId(bytes, "WAVE");
    PutId(bytes, "fmt ");
    // fmt body: length 16, format 1 (PCM), 2 channels, the rate, byte rate rate * 4, block align
    // 4, and 16 bits per sample.
    Put(bytes, 16, 4);
    Put(bytes, 1, 2);
    Put(bytes, 2, 2);
    Put(bytes, rate, 4);
    Put(bytes, rate * 4, 4);
    Put(bytes, 4, 2);
    Put(bytes, 16, 2);
    PutId(bytes, "LIST");
    // The LIST body is "INFO" plus two zero bytes, 6 in all, which is even, so no pad byte
    // follows. A reader must step over it to reach "data".
    Put(bytes, 6, 4);
    PutId(bytes, "INFO");
    Put(bytes, 0, 2);
    PutId(bytes, "data");
    Put(bytes, static_cast<std::uint32_t>(data.size()), 4);
    bytes.insert(bytes.end(), data.begin(), data.end());
    // The temporary stream is closed when this statement ends, so the file is complete before the
    // path is returned.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return file;
}

// Counts rises from a negative to a non-negative sample, one for each period, and divides by the
// duration mono.size() / rate. Example: 1.5 s of 750 Hz at 22050 Hz gives about 1125 rises in
// 33075 samples, and 1125 * 22050 / 33075 = 750.
double ZeroCrossingFrequency(const std::vector<std::int16_t>& mono, std::uint32_t rate) {
    std::size_t rising = 0;
    for (std::size_t i = 1; i < mono.size(); ++i) rising += mono[i - 1] < 0 && mono[i] >= 0 ? 1 : 0;
    return static_cast<double>(rising) * rate / static_cast<double>(mono.size());
}

// The run of samples from the first to the last loud one.
std::vector<std::int16_t> LoudPart(const std::vector<std::int16_t>& samples) {
    // A sample is loud when its magnitude is above 3000 of the 16-bit range.
    const auto loud = [](std::int16_t s) { return std::abs(s) > 3000; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud);
    // When nothing is loud, this returns before the reverse result is used.
    if (first == samples.end()) return {};
    // A reverse iterator's base() points one past the loud sample it names, so the range keeps the
    // last loud sample.
    return {first, last.base()};
}

class ManagerSoundOnPulseAudio : public ::testing::Test {
protected:
    // The private server must be running before the connection is made. options.server points the
    // connection at that server's address.
    void SetUp() override {
        ASSERT_TRUE(server.start()) << "pulseaudio did not start";
        platform::linux_backend::PulseConnection::Options options;
        options.server = server.address();
        sound = std::make_unique<platform::linux_backend::PulseSoundServer>(options);
    }
    // Removes the per-process folder together with every file a test wrote into it.
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The connection comes up in the background: the first attach may come before it.
    template <typename Engine, typename Make>
    bool attachSoon(Engine& engine, Make make, const std::string& device) {
        // Up to 60 attempts 50 ms apart, about 3 s. make() runs once for each attempt, so every
        // attempt gets a new object.
        for (int attempt = 0; attempt < 60; ++attempt) {
            if (engine.Attach(make(), device)) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // Runs the loop's part on this thread until the player's end message (and `after` more),
    // handing the engines their notices; the monitor's samples are gathered when one is open.
    bool runUntilEnd(std::initializer_list<WaveEngine*> engines, std::chrono::milliseconds after) {
        // The 20 s deadline bounds a run whose end message never comes; the method then returns
        // false.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        std::optional<std::chrono::steady_clock::time_point> endAt;
        while (std::chrono::steady_clock::now() < deadline) {
            // After the end message, the loop keeps pumping for `after`, so trailing monitor
            // samples and late engine notices are still handled.
            if (endAt && std::chrono::steady_clock::now() > *endAt + after) return true;
            // Waits at most 20 ms for each message, so the time checks run even when nothing
            // arrives.
            const auto message = mailbox.next(20ms);
            if (!message) continue;
            // A later end message moves endAt again. The end message itself still goes on to the
            // engines below.
            if (message->id == kEnd) endAt = std::chrono::steady_clock::now();
            // The monitor's notices are recognised by kMonitorTag. The loop reads into the
            // 4096-sample buffer until read returns 0, then skips the engines so none of them sees
            // these notices.
            if (message->id == kStreamNotice && message->lParam == kMonitorTag && monitor != nullptr) {
                std::vector<std::int16_t> chunk(4096);
                while (const std::size_t n = monitor->read(chunk)) heard.insert(heard.end(), chunk.begin(), chunk.begin() + static_cast<long>(n));
                continue;
            }
            // Every other message is offered to the engines in the order given; the first one that
            // returns true takes it.
            for (WaveEngine* engine : engines) {
                if (engine->onNotice(*message)) break;
            }
        }
        return false;
    }

    // Two null sinks. The player plays on "speaker" and the monitor listens there. The monitor of
    // "mouth" is remapped into the source handset_microphone, so whatever plays on "mouth" is what
    // the recorder hears.
    PrivateSoundServer server{{
        "module-null-sink sink_name=speaker",
        "module-null-sink sink_name=mouth",
        "module-remap-source source_name=handset_microphone master=mouth.monitor",
    }};
    std::unique_ptr<platform::linux_backend::PulseSoundServer> sound;
    Mailbox mailbox;
    std::unique_ptr<platform::CaptureStream> monitor;
    std::vector<std::int16_t> heard;
    // Handed to each source through SetNotify; both tests expect it to be false once the end
    // message has come.
    bool playing = true;
    // The folder name carries the process id, so runs at the same time do not share files. It is
    // created when the fixture is built, before SetUp.
    const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("kolm-manager-sound-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
};

TEST_F(ManagerSoundOnPulseAudio, AToneFileIsHeardOnTheSinkAtItsFrequency) {
    const auto file = WriteToneFile(folder / "tone.wav", 750, 22050, 1.5);
    WavePlayer player({mailbox, sound->streams(), kStreamNotice, 1});
    ASSERT_TRUE(attachSoon(player, [&] {
        auto source = OpenWaveSource(file);
        source->SetNotify(&mailbox, kProgress, kEnd, &playing);
        return source;
    }, "speaker"));
    // The monitor captures mono at 22050 Hz, the file's own rate, so a count of heard samples
    // divided by 22050 gives seconds directly.
    auto opened = sound->streams().openMonitorCapture({"speaker", {22050, 1}, &mailbox, kStreamNotice, kMonitorTag, 2000ms, 50ms});
    ASSERT_TRUE(opened.ok());
    monitor = std::move(opened.value);

    // Playback starts only after the monitor is open, so the tone's first samples are captured.
    player.Resume();
    ASSERT_TRUE(runUntilEnd({&player}, 300ms)) << "no end message";
    EXPECT_FALSE(playing);
    EXPECT_FALSE(player.busy());

    // Trimming the silence on both sides leaves only the tone: 1.5 s is 33075 samples, and ±0.1 s
    // allows about ±2205 samples.
    const std::vector<std::int16_t> tone = LoudPart(heard);
    // All of it was heard, and at its own rate: 1.5 s of 750 Hz.
    EXPECT_NEAR(static_cast<double>(tone.size()) / 22050, 1.5, 0.1);
    // More than a second of tone is required, so the frequency is not measured on a fragment.
    ASSERT_GT(tone.size(), 22050u);
    EXPECT_NEAR(ZeroCrossingFrequency(tone, 22050), 750, 8);
}

TEST_F(ManagerSoundOnPulseAudio, AToneIntoTheMicrophoneIsInTheRecordedFile) {
    // The tone is 44100 Hz stereo, but the recorder's file is 8000 Hz, 16-bit and mono, so the
    // path from the mouth sink to the file must change the rate and the channel count. 600 Hz
    // stays below the 4000 Hz Nyquist limit of 8000 Hz.
    const auto tone = WriteToneFile(folder / "tone.wav", 600, 44100, 2.0);
    const auto file = folder / "MyGreeting.WAV";
    WaveRecorder recorder({mailbox, sound->streams(), kStreamNotice, 2});
    // The recorder goes first and uses attachSoon; by the time the mouth player attaches, the
    // connection is up, so a plain Attach is used.
    ASSERT_TRUE(attachSoon(recorder, [&] { return std::make_unique<WaveOutputFile>(file, 8000, 16, 1); },
                           "handset_microphone"));
    WavePlayer mouth({mailbox, sound->streams(), kStreamNotice, 3});
    ASSERT_TRUE(mouth.Attach([&] {
        auto source = OpenWaveSource(tone);
        source->SetNotify(&mailbox, kProgress, kEnd, &playing);
        return source;
    }(), "mouth"));
    // The recorder is resumed before the mouth, so the start of the tone is recorded.
    recorder.Resume();
    mouth.Resume();
    // The 500 ms after the end lets the tail of the tone pass through the remap before the
    // recorder stops.
    ASSERT_TRUE(runUntilEnd({&recorder, &mouth}, 500ms)) << "the tone did not end";
    // The file is opened for reading only after Stop.
    recorder.Stop();

    shared::WavFile wav;
    ASSERT_EQ(wav.open(file, nullptr, shared::WavFile::Mode::kRead), shared::WavResult::kOk) << wav.error();
    EXPECT_EQ(wav.format(), shared::WavFormat::pcm(1, 8000, 16));
    // The file must be exactly a 44-byte header plus its data, with no other chunks.
    EXPECT_EQ(wav.dataSize() + 44, std::filesystem::file_size(file));
    std::vector<std::uint8_t> bytes(wav.dataSize());
    std::size_t read = 0;
    ASSERT_EQ(wav.read(bytes, read), shared::WavResult::kOk);
    std::vector<std::int16_t> samples(read / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    const std::vector<std::int16_t> loud = LoudPart(samples);
    EXPECT_NEAR(static_cast<double>(loud.size()) / 8000, 2.0, 0.1);
    ASSERT_GT(loud.size(), 8000u);
    // The same checks as the playback test, on the 8000 Hz samples: about 16000 loud samples, and
    // rises counted at 600 a second.
    EXPECT_NEAR(ZeroCrossingFrequency(loud, 8000), 600, 8);
}

}  // namespace
}  // namespace kolm::manager
