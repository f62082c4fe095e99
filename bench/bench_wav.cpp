// WAV throughput: writing a recording in the answering machine's block size and reading a file
// back in the player's pieces, per second of 48 kHz stereo 16-bit sound (192,000 bytes).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shared/wav_file.h"

namespace {

using kolm::shared::WavFile;
using kolm::shared::WavFormat;
using kolm::shared::WavResult;

// 48,000 frames a second times 4 bytes a frame (two channels of two bytes).
constexpr std::size_t kBytesPerSecond = 48000 * 4;
// 24,000 bytes is 6,000 frames, 125 ms, so one second is exactly 8 blocks.
constexpr std::size_t kBlock = 24000;  // the capture block of 48 kHz stereo 16-bit

// The process id in the name keeps two benchmark processes from sharing one file.
std::filesystem::path BenchFile() {
    return std::filesystem::temp_directory_path() / ("kolm-bench-wav-" + std::to_string(::getpid()) + ".wav");
}

// Writes whole blocks until `seconds` worth of bytes is reached, e.g. 60 s gives 480 blocks of
// 24,000 bytes; aborts if the file cannot be opened or closed.
void WriteSeconds(const std::filesystem::path& path, std::size_t seconds) {
    const WavFormat format = WavFormat::pcm(2, 48000, 16);
    const std::vector<std::uint8_t> block(kBlock, 0x55);
    WavFile file;
    if (file.open(path, &format, WavFile::Mode::kWrite) != WavResult::kOk) std::abort();
    std::size_t written = 0;
    for (std::size_t done = 0; done < seconds * kBytesPerSecond; done += kBlock) file.write(block, written);
    if (file.close() != WavResult::kOk) std::abort();
}

void BM_WriteRecording(benchmark::State& state) {
    const auto seconds = static_cast<std::size_t>(state.range(0));
    const auto path = BenchFile();
    for (auto _ : state) WriteSeconds(path, seconds);
    std::filesystem::remove(path);
    // Only sound bytes are counted, not the WAV header.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * seconds * kBytesPerSecond));
}
BENCHMARK(BM_WriteRecording)->Arg(60)->Unit(benchmark::kMillisecond);

void BM_ReadWholeFile(benchmark::State& state) {
    const auto seconds = static_cast<std::size_t>(state.range(0));
    const auto path = BenchFile();
    // The file is written once, before the timed loop, so only opening and reading are measured.
    WriteSeconds(path, seconds);
    std::vector<std::uint8_t> piece(kBlock);
    for (auto _ : state) {
        WavFile file;
        if (file.open(path, nullptr, WavFile::Mode::kRead) != WavResult::kOk) std::abort();
        std::size_t n = 0;
        std::size_t total = 0;
        while (file.read(piece, n) == WavResult::kOk && n > 0) total += n;
        benchmark::DoNotOptimize(total);
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * seconds * kBytesPerSecond));
}
BENCHMARK(BM_ReadWholeFile)->Arg(60)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
