#pragma once

#include <cstdint>
#include <span>

namespace kolm::sim {

// What the handset heard: the strongest frequency and the level of the loudest half second.
struct HeardTone {
    int frequency = 0;  // Hz, 100..4000 in 5 Hz steps; 0 when nothing was heard
    int level = 0;      // RMS, 0..32767

    bool operator==(const HeardTone&) const = default;
};

inline constexpr int kMinHeardFrequency = 100;
inline constexpr int kMaxHeardFrequency = 4000;
inline constexpr int kHeardFrequencyStep = 5;

// Mono samples at `rate` frames per second (at least 2000): finds the loudest half second and, in
// it, the frequency whose Goertzel power is the greatest (frequencies at or above half the rate are
// not looked at). Less than half a second, or a silent one, is {0, 0}.
HeardTone AnalyseHeardTone(std::span<const std::int16_t> samples, std::uint32_t rate);

}  // namespace kolm::sim
