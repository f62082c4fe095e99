// What the settings layer costs on a file the size a large contact list makes (2,000 keys).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "shared/ini_document.h"
#include "shared/profile_files.h"

namespace {

using kolm::shared::IniChange;
using kolm::shared::IniDocument;
using kolm::shared::ProfileFiles;

constexpr int kKeys = 2000;
constexpr char kSection[] = "FRIENDHANDLES";

// Suffixing (not "text" + string) also keeps GCC 12's false -Wrestrict at -O3 quiet.
std::string Numbered(std::string prefix, int number) { return prefix.append(std::to_string(number)); }

// Key names are numbered from 0, for example 7 gives "echo123_KEY7".
std::string KeyName(int index) { return Numbered("echo123_KEY", index); }

// Places the FRIENDHANDLES section of kKeys lines such as "echo123_KEY0=friend.handle.0" between
// two small sections, so that it is neither the first nor the last section of the file.
std::string FileText() {
    std::string text = "[CURRENTUSER]\nLOGINNAME=echo123\n\n[FRIENDHANDLES]\n";
    for (int i = 0; i < kKeys; ++i) {
        text.append(KeyName(i)).append("=").append(Numbered("friend.handle.", i)).append("\n");
    }
    return text + "\n[VM]\nRING2VM=12\n";
}

// A settings file of kKeys keys in a folder of its own, removed afterwards.
class SettingsFileFixture : public benchmark::Fixture {
public:
    // Falls back to /tmp when TMPDIR is unset or empty; mkdtemp replaces the XXXXXX with a unique
    // name, and if it fails the benchmark is skipped.
    void SetUp(benchmark::State& state) override {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/kolm-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            state.SkipWithError("no temporary folder");
            return;
        }
        folder_ = pattern;
        file_ = folder_ / "KolmSkype.ini";
        // Binary mode writes the text byte for byte, so each run starts from the same file.
        std::ofstream(file_, std::ios::binary) << FileText();
    }
    void TearDown(benchmark::State&) override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

protected:
    std::filesystem::path folder_;
    std::filesystem::path file_;
};

BENCHMARK_DEFINE_F(SettingsFileFixture, ReadUnchangedFile)(benchmark::State& state) {
    ProfileFiles files;
    std::vector<std::string> keys;
    // The fixed seed gives every run the same 4096 random keys, so timings of separate runs are
    // comparable.
    std::mt19937 random(42);
    std::uniform_int_distribution<int> pick(0, kKeys - 1);
    for (int i = 0; i < 4096; ++i) {
        keys.push_back(KeyName(pick(random)));
    }
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(files.readText(file_, kSection, keys[next], ""));
        // Cycles through the 4096 keys, starting again at the first after the last.
        next = (next + 1) % keys.size();
    }
    state.SetItemsProcessed(state.iterations());
    // Reports how often ProfileFiles parsed the file over all the reads, which the file, never
    // changed here, makes comparable with the read count.
    state.counters["parses"] = static_cast<double>(files.parseCount());
}
BENCHMARK_REGISTER_F(SettingsFileFixture, ReadUnchangedFile);

BENCHMARK_DEFINE_F(SettingsFileFixture, WriteOneKey)(benchmark::State& state) {
    ProfileFiles files;
    int round = 0;
    for (auto _ : state) {
        // Each round writes a different key with a new value, wrapping after kKeys: round 2001
        // writes echo123_KEY1=renamed2001.
        if (!files.writeText(file_, kSection, KeyName(round % kKeys), Numbered("renamed", round))) {
            state.SkipWithError("write failed");
            break;
        }
        ++round;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_REGISTER_F(SettingsFileFixture, WriteOneKey)->Unit(benchmark::kMicrosecond);

BENCHMARK_DEFINE_F(SettingsFileFixture, BatchWriteAllKeys)(benchmark::State& state) {
    ProfileFiles files;
    int round = 0;
    for (auto _ : state) {
        // Building the change list is kept out of the timing, so only apply is measured.
        state.PauseTiming();
        std::vector<IniChange> changes;
        changes.reserve(kKeys);
        for (int i = 0; i < kKeys; ++i) {
            // The value carries the round number, so every batch changes all 2000 values from the
            // previous one.
            changes.push_back(IniChange::write(kSection, KeyName(i), Numbered("v", round)));
        }
        state.ResumeTiming();
        if (!files.apply(file_, changes)) {
            state.SkipWithError("write failed");
            break;
        }
        ++round;
    }
    // Counts each key of a batch as one item, 2000 per iteration.
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK_REGISTER_F(SettingsFileFixture, BatchWriteAllKeys)->Unit(benchmark::kMillisecond);

// Only the parser: what a change by the other program costs the next read.
void ParseFile(benchmark::State& state) {
    const std::string text = FileText();
    for (auto _ : state) {
        // DoNotOptimize keeps the parsed document from being discarded unused.
        benchmark::DoNotOptimize(IniDocument::parse(text));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(ParseFile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
