// What the virtual handset reports it heard: the loudest half second's strongest frequency and level.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "sim/tone_analysis.h"

namespace kolm::sim {
namespace {

constexpr std::uint32_t kRate = 16000;

// Appends `milliseconds` of a sine (frequency 0: silence) to `samples`.
void AddTone(std::vector<std::int16_t>& samples, double frequency, double amplitude, int milliseconds) {
    const std::size_t first = samples.size();
    // 1000 ms at 16000 frames per second gives 16000 samples; 499 ms gives 7984, just under the
    // 8000 of half a second.
    const std::size_t count = kRate * static_cast<std::size_t>(milliseconds) / 1000;
    for (std::size_t i = 0; i < count; ++i) {
        // Time comes from the sample's absolute index, so each appended part continues the
        // timeline from the end of the previous one.
        const double t = static_cast<double>(first + i) / kRate;
        samples.push_back(static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * frequency * t))));
    }
}

struct ToneCase {
    const char* name;
    std::vector<std::int16_t> samples;
    HeardTone heard;
};

std::vector<std::int16_t> Tones(std::initializer_list<std::tuple<double, double, int>> parts) {
    std::vector<std::int16_t> samples;
    for (const auto& [frequency, amplitude, milliseconds] : parts) AddTone(samples, frequency, amplitude, milliseconds);
    return samples;
}

TEST(HeardTone, FindsTheStrongestFrequencyAndLevelOfTheLoudestHalfSecond) {
    std::vector<std::int16_t> noisy = Tones({{700, 6000, 1000}});
    std::uint32_t seed = 12345;
    for (std::int16_t& sample : noisy) {
        // A linear congruential step; the top 11 bits give 0 to 2047, shifted to -1024 to 1023 of
        // noise on a 6000-amplitude tone, which stays within int16.
        seed = seed * 1664525u + 1013904223u;
        sample = static_cast<std::int16_t>(sample + static_cast<int>(seed >> 21) - 1024);
    }
    // Expected levels are the RMS of a sine, amplitude divided by the square root of 2: 10000
    // gives 7071, 12000 gives 8485, 3000 gives 2121; the louder tone wins even when it is the
    // shorter part.
    const std::vector<ToneCase> cases{
        {"a steady tone", Tones({{700, 10000, 1000}}), {700, 7071}},
        {"the lowest frequency", Tones({{100, 10000, 600}}), {100, 7071}},
        {"the highest frequency", Tones({{4000, 10000, 600}}), {4000, 7071}},
        {"a frequency near a step", Tones({{1001, 10000, 600}}), {1000, 7071}},
        {"the louder of two tones", Tones({{400, 2000, 1000}, {1235, 12000, 600}}), {1235, 8485}},
        {"a tone after silence", Tones({{0, 0, 2000}, {3000, 3000, 500}}), {3000, 2121}},
        {"a tone with noise", noisy, {700, 4273}},
        {"silence", Tones({{0, 0, 1000}}), {0, 0}},
        {"less than half a second", Tones({{700, 10000, 499}}), {0, 0}},
        {"nothing", {}, {0, 0}},
    };
    for (const ToneCase& tone : cases) {
        const HeardTone heard = AnalyseHeardTone(tone.samples, kRate);
        EXPECT_EQ(heard.frequency, tone.heard.frequency) << tone.name;
        // Levels may differ by 1% plus 1, which leaves room for rounding and for the added noise.
        EXPECT_NEAR(heard.level, tone.heard.level, 0.01 * tone.heard.level + 1) << tone.name;
    }
}

TEST(HeardTone, TheLevelStaysInRangeAndTheRateBoundsTheFrequencies) {
    const std::vector<std::int16_t> fullScale(kRate, -32768);
    // A constant -32768 would exceed the positive int16 range, so the level is held at 32767.
    EXPECT_EQ(AnalyseHeardTone(fullScale, kRate).level, 32767);
    // At 8000 frames per second nothing at or above 4000 Hz can be told apart.
    std::vector<std::int16_t> samples;
    // Alternating +8000 and -8000 at 8000 frames per second is 4000 Hz, at the limit this rate
    // allows; the level equals 8000 because every sample has that magnitude.
    for (int i = 0; i < 8000; ++i) samples.push_back(static_cast<std::int16_t>(i % 2 == 0 ? 8000 : -8000));
    const HeardTone heard = AnalyseHeardTone(samples, 8000);
    EXPECT_LT(heard.frequency, 4000);
    EXPECT_EQ(heard.level, 8000);
    EXPECT_EQ(AnalyseHeardTone(samples, 1000), HeardTone{}) << "a rate too low to hear anything";
}

}  // namespace
}  // namespace kolm::sim
