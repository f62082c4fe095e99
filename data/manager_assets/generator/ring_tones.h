#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kolm::assets {

// Mono 16-bit PCM in the canonical 44-byte WAV layout: the only layout the manager's player takes.
struct PcmSound {
    int sampleRate = 0;
    std::vector<std::int16_t> samples;
};

// The canonical file bytes of `sound`.
std::vector<std::uint8_t> CanonicalWavBytes(const PcmSound& sound);

struct ShippedTone {
    std::string_view fileName;  // in the ring folder "Tone/Call out"; listed by DefaultRing.ini
    PcmSound (*make)();
};

// The ring tones shipped in the ring folder, in their DefaultRing.ini order; the first is the
// default the manager falls back to ("DEFAULT.WAV").
const std::vector<ShippedTone>& ShippedTones();

// The short beep appended to a recorded greeting: 8000 Hz like the greeting itself.
PcmSound GreetingBeep();

}  // namespace kolm::assets
