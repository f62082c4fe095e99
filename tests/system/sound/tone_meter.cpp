// tone-meter RATE < raw: reads signed 16-bit little-endian mono samples and prints the strongest
// frequency between 100 and 4000 Hz (in 5 Hz steps) and the RMS level (0..32767) of the loudest
// half second: how a test listens to what a sound device played.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <numbers>
#include <vector>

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

}  // namespace

int main(int argc, char** argv) {
    const long rate = argc == 2 ? std::strtol(argv[1], nullptr, 10) : 0;
    if (rate < 1000 || rate > 192000) {
        std::cerr << "usage: tone-meter RATE < samples.raw\n";
        return 2;
    }
    std::vector<double> samples;
    unsigned char pair[2];
    while (samples.size() < 60UL * static_cast<unsigned long>(rate) && std::fread(pair, 1, 2, stdin) == 2) {
        samples.push_back(static_cast<std::int16_t>(pair[0] | pair[1] << 8));
    }
    const std::size_t window = static_cast<std::size_t>(rate / 2);
    if (samples.size() < window) {
        std::cout << "0 0\n";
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
    std::cout << strongest << ' ' << std::lround(std::sqrt(bestEnergy / static_cast<double>(window))) << '\n';
    return 0;
}
