/*
 * Finds the loudest half-second stretch of a recording and the test frequency that is strongest
 * within it. A running sum of squared samples gives each candidate window's energy in one
 * subtraction. Windows step by a twentieth of their length, and the last one always ends at the
 * final sample. The loudest window's RMS, rounded and clamped to 0..32767, becomes the level.
 * Goertzel power then ranks the frequencies from kMinHeardFrequency to kMaxHeardFrequency in
 * kHeardFrequencyStep steps. A rate below 2000, input shorter than the window, or a zero level
 * gives an empty HeardTone.
 */
#include "sim/tone_analysis.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace kolm::sim {

namespace {
// How far the half-second window moves between candidates, as a part of the window.
constexpr std::size_t kWindowSteps = 20;

// The Goertzel recurrence gives the unnormalised squared magnitude at one frequency. Only
// comparisons between frequencies over the same samples use it, so its scale does not matter.
double GoertzelPower(std::span<const std::int16_t> samples, double frequency, double rate) {
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / rate);
    double previous = 0;
    double beforePrevious = 0;
    for (const std::int16_t sample : samples) {
        const double current = sample + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    return previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
}
}  // namespace

HeardTone AnalyseHeardTone(std::span<const std::int16_t> samples, std::uint32_t rate) {
    const std::size_t window = rate / 2;
    // At 8000 Hz the window is 4000 samples, so an input of 3999 samples or fewer yields the empty
    // result.
    if (rate < 2000 || samples.size() < window) return {};
    // Sums of squares from the start, so that every window's energy is one subtraction.
    std::vector<double> energyBefore(samples.size() + 1, 0.0);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        energyBefore[i + 1] = energyBefore[i] + static_cast<double>(samples[i]) * samples[i];
    }
    // At 8000 Hz the step is 4000 / 20 = 200 samples.
    const std::size_t step = std::max<std::size_t>(window / kWindowSteps, 1);
    std::size_t loudest = 0;
    double loudestEnergy = -1;
    // The min clamps the last start to size - window. For 10100 samples and a 4000-sample window,
    // the starts are 0, 200, ..., 6000 and then 6100, where the break fires. Strict > keeps the
    // earliest window on ties.
    for (std::size_t start = 0;; start = std::min(start + step, samples.size() - window)) {
        const double energy = energyBefore[start + window] - energyBefore[start];
        if (energy > loudestEnergy) {
            loudestEnergy = energy;
            loudest = start;
        }
        if (start + window == samples.size()) break;
    }
    // A constant amplitude of 1000 gives energy 1000² × window, and so level 1000. Silence gives
    // 0, and the function returns empty.
    const int level = std::clamp(static_cast<int>(std::lround(std::sqrt(loudestEnergy / static_cast<double>(window)))),
                                 0, 32767);
    if (level == 0) return {};

    const std::span<const std::int16_t> part = samples.subspan(loudest, window);
    int strongest = 0;
    double strongestPower = -1;
    // The loop stops at the first frequency at or above half the sample rate, since frequencies
    // only rise.
    for (int frequency = kMinHeardFrequency; frequency <= kMaxHeardFrequency && 2.0 * frequency < rate;
         frequency += kHeardFrequencyStep) {
        const double power = GoertzelPower(part, frequency, static_cast<double>(rate));
        if (power > strongestPower) {
            strongestPower = power;
            strongest = frequency;
        }
    }
    return {strongest, level};
}

}  // namespace kolm::sim
