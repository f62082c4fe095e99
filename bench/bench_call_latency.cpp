// How much the handset driver's loopback adds between the handset's microphone and what Skype
// records (kolm_call_capture), on a private PulseAudio server with null sinks for the handset.
//
// A short tone burst is played once into a combined sink whose two halves are the handset's
// microphone feed and the driver's call mix itself: the call's microphone hears it twice, straight
// and through the loopback, and the gap between the two is the added latency. Prints the gaps of a
// few rounds and their median in milliseconds.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "linux/pulse_handset_driver.h"
#include "private_sound_server.h"
#include "shared/wav_file.h"

namespace {

using namespace std::chrono_literals;
constexpr std::uint32_t kRate = 48000;

void WriteBurst(const std::filesystem::path& file) {
    // 20 ms of 1 kHz, then 200 ms of silence so that the player's end does not cut the echo.
    std::vector<std::int16_t> samples(kRate * 220 / 1000, 0);
    for (std::size_t i = 0; i < kRate * 20 / 1000; ++i) {
        samples[i] = static_cast<std::int16_t>(16000 * std::sin(2 * std::numbers::pi * 1000 * static_cast<double>(i) / kRate));
    }
    kolm::shared::WavFile wav;
    const auto format = kolm::shared::WavFormat::pcm(1, kRate, 16);
    wav.open(file, &format, kolm::shared::WavFile::Mode::kWrite);
    std::size_t written = 0;
    wav.write(std::span(reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size() * 2), written);
    wav.close();
}

// The starts of the loud stretches (envelope over 1 ms above a quarter of the peak), in samples.
std::vector<std::size_t> Onsets(const std::vector<std::int16_t>& samples) {
    const std::size_t window = kRate / 1000;
    std::vector<double> envelope(samples.size(), 0);
    double sum = 0, peak = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        sum += std::abs(samples[i]);
        if (i >= window) sum -= std::abs(samples[i - window]);
        envelope[i] = sum / window;
        peak = std::max(peak, envelope[i]);
    }
    std::vector<std::size_t> onsets;
    bool loud = false;
    for (std::size_t i = 0; i < envelope.size(); ++i) {
        if (!loud && envelope[i] > peak / 4) {
            onsets.push_back(i);
            loud = true;
        } else if (loud && envelope[i] < peak / 16) {
            loud = false;
        }
    }
    return onsets;
}

}  // namespace

int main() {
    kolm::testing::PrivateSoundServer server({
        "module-null-sink sink_name=handset_speaker",
        "module-null-sink sink_name=microphone_feed",
        "module-remap-source source_name=handset_microphone master=microphone_feed.monitor",
    });
    if (!server.start()) {
        std::cerr << "pulseaudio did not start\n";
        return 1;
    }
    kolm::platform::linux_backend::PulseHandsetDriver::Options options;
    options.server = server.address();
    options.timeout = 3000ms;
    kolm::platform::linux_backend::PulseHandsetDriver driver(options);
    if (!driver.attachHandset({"handset_speaker", "handset_microphone"})) {
        std::cerr << "the driver built no call devices\n";
        return 1;
    }
    server.pactl({"load-module", "module-combine-sink", "sink_name=both", "slaves=microphone_feed,kolm_call_mix"});
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("kolm-latency-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path burst = folder / "burst.wav";
    const std::filesystem::path raw = folder / "heard.raw";
    WriteBurst(burst);

    std::vector<double> gaps;
    for (int round = 0; round < 7; ++round) {
        auto recording = std::async(std::launch::async, [&] {
            const std::string command = "timeout 1.5 parec --server=" + server.address() +
                                        " -d kolm_call_capture --rate=48000 --channels=1 --format=s16le > " +
                                        raw.string() + " 2>/dev/null";
            return std::system(command.c_str());
        });
        std::this_thread::sleep_for(400ms);
        const std::string play = "paplay --server=" + server.address() + " -d both " + burst.string();
        if (std::system(play.c_str()) != 0) std::cerr << "paplay failed\n";
        recording.wait();
        std::ifstream in(raw, std::ios::binary);
        std::vector<std::int16_t> samples;
        std::array<unsigned char, 2> pair{};
        while (in.read(reinterpret_cast<char*>(pair.data()), 2)) samples.push_back(static_cast<std::int16_t>(pair[0] | pair[1] << 8));
        const auto onsets = Onsets(samples);
        if (onsets.size() < 2) {
            std::cout << "round " << round << ": heard " << onsets.size() << " burst(s)\n";
            continue;
        }
        const double gap = static_cast<double>(onsets[1] - onsets[0]) * 1000.0 / kRate;
        std::cout << "round " << round << ": " << gap << " ms\n";
        gaps.push_back(gap);
    }
    std::filesystem::remove_all(folder);
    if (gaps.empty()) return 1;
    std::sort(gaps.begin(), gaps.end());
    std::cout << "median added latency microphone -> kolm_call_capture: " << gaps[gaps.size() / 2] << " ms\n";
    return 0;
}
