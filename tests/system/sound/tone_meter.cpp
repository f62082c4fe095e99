// tone-meter RATE < raw: reads signed 16-bit little-endian mono samples and prints the strongest
// frequency between 100 and 4000 Hz (in 5 Hz steps) and the RMS level (0..32767) of the loudest
// half second: how a test listens to what a sound device played.
// tone-meter --wav FILE: the same for the first channel of a 16-bit PCM WAV file, followed by the
// file's length in seconds (to one decimal): how a test checks a recording.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <numbers>
#include <vector>

#include "shared/wav_file.h"

namespace {

double Power(const std::vector<double>& samples, double frequency, double rate) {
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / rate);
    double previous = 0, beforePrevious = 0;
    for (const double sample : samples) {
        const double current = sample + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    return previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
}

// The first channel of a 16-bit PCM WAV file and its rate; false when the file is not one.
bool ReadWav(const char* name, std::vector<double>& samples, long& rate) {
    kolm::shared::WavFile wav;
    if (wav.open(name, nullptr, kolm::shared::WavFile::Mode::kRead) != kolm::shared::WavResult::kOk) {
        std::cerr << "tone-meter: " << wav.error() << '\n';
        return false;
    }
    const kolm::shared::WavFormat& format = wav.format();
    if (!format.isPcm() || format.bitsPerSample != 16) {
        std::cerr << "tone-meter: " << name << " is not 16-bit PCM\n";
        return false;
    }
    rate = static_cast<long>(format.sampleRate);
    std::vector<std::uint8_t> buffer(format.blockAlign * 4096UL);
    std::size_t got = 0;
    while (wav.read(buffer, got) == kolm::shared::WavResult::kOk && got > 0) {
        for (std::size_t at = 0; at + 1 < got; at += format.blockAlign) {
            samples.push_back(static_cast<std::int16_t>(buffer[at] | buffer[at + 1] << 8));
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool wavFile = argc == 3 && std::strcmp(argv[1], "--wav") == 0;
    long rate = argc == 2 ? std::strtol(argv[1], nullptr, 10) : 0;
    std::vector<double> samples;
    if (wavFile) {
        if (!ReadWav(argv[2], samples, rate)) return 1;
    }
    if (rate < 1000 || rate > 192000) {
        std::cerr << "usage: tone-meter RATE < samples.raw | tone-meter --wav FILE\n";
        return 2;
    }
    unsigned char pair[2];
    while (!wavFile && samples.size() < 60UL * static_cast<unsigned long>(rate) && std::fread(pair, 1, 2, stdin) == 2) {
        samples.push_back(static_cast<std::int16_t>(pair[0] | pair[1] << 8));
    }
    const double seconds = static_cast<double>(samples.size()) / static_cast<double>(rate);
    const auto length = [&] {
        if (!wavFile) return std::string();
        char text[32];
        std::snprintf(text, sizeof text, " %.1f", seconds);
        return std::string(text);
    };
    const std::size_t window = static_cast<std::size_t>(rate / 2);
    if (samples.size() < window) {
        std::cout << "0 0" << length() << '\n';
        return 0;
    }
    // The loudest half second.
    std::size_t best = 0;
    double bestEnergy = -1;
    for (std::size_t start = 0; start + window <= samples.size(); start += window / 4) {
        double energy = 0;
        for (std::size_t i = start; i < start + window; ++i) energy += samples[i] * samples[i];
        if (energy > bestEnergy) {
            bestEnergy = energy;
            best = start;
        }
    }
    const std::vector<double> loudest(samples.begin() + static_cast<long>(best),
                                      samples.begin() + static_cast<long>(best + window));
    double strongest = 0, strongestPower = -1;
    for (double frequency = 100; frequency <= 4000 && frequency < rate / 2.0; frequency += 5) {
        const double power = Power(loudest, frequency, static_cast<double>(rate));
        if (power > strongestPower) {
            strongestPower = power;
            strongest = frequency;
        }
    }
    std::cout << strongest << ' ' << std::lround(std::sqrt(bestEnergy / static_cast<double>(window))) << length()
              << '\n';
    return 0;
}
