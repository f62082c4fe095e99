// CPU used by a minute of 48 kHz stereo capture into a WAV file: the handset's recorder on a real
// PulseAudio server of the benchmark's own (a null source), the program's CPU time (user + system,
// every thread: libpulse's too) over a run of real time, scaled to a minute.
//   bench_capture [SECONDS_PER_RUN] [RUNS]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "audio/sound_recorder.h"
#include "linux/pulse_sound_server.h"
#include "mailbox.h"
#include "private_sound_server.h"

namespace {

using namespace std::chrono_literals;

// Sums user and system time of the whole process, so every thread counts, including libpulse's;
// for example 1 s plus 250000 µs gives 1.25.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number, which the clamp raises to 1; with no arguments a
    // run lasts 10 s and there are 3 runs.
    const int seconds = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 600) : 10;
    const int runs = argc > 2 ? std::clamp(std::atoi(argv[2]), 1, 20) : 3;
    kolm::testing::PrivateSoundServer server{
        {"module-null-source source_name=microphone rate=48000 channels=2"}};
    if (!server.start()) {
        std::fprintf(stderr, "bench_capture: pulseaudio did not start\n");
        return 1;
    }
    kolm::platform::linux_backend::PulseConnection::Options options;
    options.server = server.address();
    kolm::platform::linux_backend::PulseSoundServer sound(options);
    kolm::testing::Mailbox mailbox;
    kolm::middleware::SoundRecorder recorder(mailbox, sound.streams(), 0x600, 2);
    const auto file = std::filesystem::temp_directory_path() / ("kolm-bench-capture-" + std::to_string(getpid()) + ".wav");
    const auto format = kolm::shared::WavFormat::pcm(2, 48000, 16);

    std::vector<double> perMinute;
    for (int run = 0; run < runs; ++run) {
        bool started = false;
        // Tries to start the recorder up to 100 times, 50 ms apart, so the new server gets about 5
        // s before the benchmark gives up.
        for (int attempt = 0; attempt < 100 && !started; ++attempt) {
            started = recorder.start("microphone", format, file);
            if (!started) std::this_thread::sleep_for(50ms);
        }
        if (!started) {
            std::fprintf(stderr, "bench_capture: the recorder did not start\n");
            return 1;
        }
        // CPU is read only around the capture loop, so server start-up and recorder start are left
        // out.
        const double cpuBefore = CpuSeconds();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            // The recorder's notices come through the mailbox and are handed to onNotice on this
            // thread; the 100 ms wait bounds how late the deadline check can be.
            if (const auto message = mailbox.next(100ms)) recorder.onNotice(*message);
        }
        recorder.stop();
        const double cpu = CpuSeconds() - cpuBefore;
        // The expected rate is 48000 frames of 2 channels of 2 bytes, 192000 bytes/s.
        const double bytesPerSecond = static_cast<double>(recorder.totalBytes()) / seconds;
        // Scales the CPU of one run to a minute: 0.05 s over a 10 s run gives 0.3 s per minute.
        perMinute.push_back(cpu * 60 / seconds);
        std::printf("run %d: %.1f ms CPU for %d s (%.0f bytes/s recorded, %.0f expected)\n", run + 1, cpu * 1000,
                    seconds, bytesPerSecond, 48000.0 * 4);
    }
    std::filesystem::remove(file);
    std::sort(perMinute.begin(), perMinute.end());
    // Index size/2 is the middle of an odd count (1 of 3) and the upper middle of an even one.
    const double median = perMinute[perMinute.size() / 2];
    // CPU seconds per 60 s as a percentage of one core: 0.3 s per minute is 0.5 %.
    std::printf("median: %.1f ms CPU per minute of 48 kHz stereo capture = %.3f %% of one core\n", median * 1000,
                median * 100 / 60);
    return 0;
}
