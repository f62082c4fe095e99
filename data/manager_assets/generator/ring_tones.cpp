/*
 * Synthesises the shipped ring tones and the greeting beep as mono 16-bit PCM, and packs PCM into
 * WAV bytes. Each tone function sizes a Mix buffer of doubles in seconds and adds notes into it
 * with strike (decaying partials) or hold (steady sine mixes). It then calls finish, which scales
 * the loudest sample to kPeak and rounds every sample to int16. ShippedTones pairs each file name
 * with its generator, and callers turn a generator's result into file bytes with
 * CanonicalWavBytes.
 */
#include "ring_tones.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

// Ring tones are built from a few struck-instrument voices (additive partials with exponential
// decay and a short attack so that nothing clicks), mixed, then scaled to a common peak level.
namespace kolm::assets {
namespace {

constexpr int kToneRate = 22050;
constexpr double kPeak = 0.78;  // of full scale: loud enough to ring, with room for the mixer
constexpr double kTwoPi = 2.0 * std::numbers::pi;

struct Partial {
    double ratio;      // of the note's frequency
    double level;
    double decay;      // per second (exponential)
};

class Mix {
public:
    // The length is seconds times 22050, truncated, and starts as silence; every note adds into
    // it, and anything past the end is dropped.
    explicit Mix(double seconds) : buffer_(static_cast<std::size_t>(seconds * kToneRate), 0.0) {}

    void strike(double frequency, double at, double level, std::span<const Partial> partials) {
        // A struck note rings from its start sample to the end of the buffer; a start beyond the
        // end adds nothing.
        const auto first = static_cast<std::size_t>(at * kToneRate);
        constexpr double kAttack = 0.004;
        for (std::size_t i = first; i < buffer_.size(); ++i) {
            const double t = static_cast<double>(i - first) / kToneRate;
            double sample = 0.0;
            for (const Partial& partial : partials) {
                const double envelope = std::exp(-partial.decay * t);
                // Skips a partial once it has decayed below 1e-4; e.g. a decay of 6 per second
                // crosses that after about 1.5 s.
                if (envelope < 1e-4) {
                    continue;
                }
                sample += partial.level * envelope * std::sin(kTwoPi * frequency * partial.ratio * t);
            }
            // Linear fade-in over kAttack: at 22050 Hz a note reaches full level after about 88
            // samples.
            buffer_[i] += level * std::min(1.0, t / kAttack) * sample;
        }
    }

    // A steady tone with soft edges (for the ringback pattern).
    void hold(std::initializer_list<double> frequencies, double at, double length, double level) {
        const auto first = static_cast<std::size_t>(at * kToneRate);
        const auto count = static_cast<std::size_t>(length * kToneRate);
        constexpr double kEdge = 0.03;
        // Stops at the held length or at the buffer end, whichever comes first.
        for (std::size_t n = 0; n < count && first + n < buffer_.size(); ++n) {
            const double t = static_cast<double>(n) / kToneRate;
            // Rises over the first 30 ms and falls over the last 30 ms of the held length, flat in
            // between.
            const double edge = std::min({1.0, t / kEdge, (length - t) / kEdge});
            double sample = 0.0;
            for (double frequency : frequencies) {
                sample += std::sin(kTwoPi * frequency * t);
            }
            // Dividing by the number of frequencies keeps the summed sines within plus or minus
            // `level`.
            buffer_[first + n] += level * edge * sample / static_cast<double>(frequencies.size());
        }
    }

    PcmSound finish() const {
        double loudest = 0.0;
        for (double sample : buffer_) {
            loudest = std::max(loudest, std::abs(sample));
        }
        // A silent buffer gets gain 0 and stays silent. Otherwise a loudest sample of 2.0, say,
        // gives gain 0.39, so that sample becomes 0.78 × 32767, about 25558.
        const double gain = loudest > 0.0 ? kPeak / loudest : 0.0;
        PcmSound sound{kToneRate, {}};
        sound.samples.reserve(buffer_.size());
        for (double sample : buffer_) {
            sound.samples.push_back(static_cast<std::int16_t>(std::lround(sample * gain * 32767.0)));
        }
        return sound;
    }

private:
    std::vector<double> buffer_;
};

// Equal-tempered note number to frequency, with note 69 at 440 Hz; e.g. 72 gives about 523.25 Hz.
double Midi(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// Each entry is ratio to the note frequency, level and decay per second; in every table the higher
// partials die away faster.
constexpr Partial kMarimba[]{{1.0, 1.0, 6.0}, {3.93, 0.35, 22.0}, {9.2, 0.08, 40.0}};
constexpr Partial kBell[]{{1.0, 1.0, 1.6}, {2.76, 0.45, 2.8}, {5.40, 0.22, 4.5}, {8.93, 0.1, 7.0}};
constexpr Partial kPluck[]{{1.0, 1.0, 3.0}, {2.0, 0.5, 4.5}, {3.0, 0.25, 6.0}, {4.0, 0.12, 8.0}};
constexpr Partial kSoft[]{{1.0, 1.0, 4.0}, {2.0, 0.15, 8.0}};

// A warm double ring, like a desk telephone heard from the next room.
PcmSound ClassicRing() {
    Mix mix(6.0);
    for (double start : {0.0, 3.0}) {
        // Two 0.4 s bursts of 440 plus 480 Hz, 0.2 s apart, repeated 3 s later inside the 6 s
        // buffer.
        mix.hold({440.0, 480.0}, start, 0.4, 0.9);
        mix.hold({440.0, 480.0}, start + 0.6, 0.4, 0.9);
    }
    return mix.finish();
}

PcmSound Marimba() {
    Mix mix(4.0);
    const int melody[] = {72, 76, 79, 76, 72, 76, 79, 84};
    // Eight notes 0.16 s apart, then the same run again from 2 s at a slightly lower level.
    for (int i = 0; i < 8; ++i) {
        mix.strike(Midi(melody[i]), 0.16 * i, 1.0, kMarimba);
    }
    for (int i = 0; i < 8; ++i) {
        mix.strike(Midi(melody[i]), 2.0 + 0.16 * i, 0.9, kMarimba);
    }
    return mix.finish();
}

PcmSound Chimes() {
    Mix mix(5.0);
    const int notes[] = {76, 72, 74, 67};
    for (int i = 0; i < 4; ++i) {
        mix.strike(Midi(notes[i]), 0.45 * i, 1.0, kBell);
    }
    mix.strike(Midi(67), 2.4, 0.9, kBell);
    mix.strike(Midi(74), 2.85, 0.9, kBell);
    mix.strike(Midi(76), 3.3, 1.0, kBell);
    return mix.finish();
}

PcmSound Harp() {
    Mix mix(4.5);
    const int chord[] = {60, 64, 67, 72, 76, 79, 84};
    for (int i = 0; i < 7; ++i) {
        mix.strike(Midi(chord[i]), 0.09 * i, 0.8, kPluck);
    }
    for (int i = 0; i < 7; ++i) {
        // The second run plays the chord from the top down, each note lowered by three semitones.
        mix.strike(Midi(chord[6 - i] - 3), 2.0 + 0.09 * i, 0.8, kPluck);
    }
    return mix.finish();
}

PcmSound Bubbles() {
    Mix mix(3.5);
    const int notes[] = {79, 83, 86, 91};
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 4; ++i) {
            // Four rising notes 0.11 s apart, played twice with the second round starting 1.6 s
            // later.
            mix.strike(Midi(notes[i]), round * 1.6 + 0.11 * i, 0.9, kSoft);
        }
    }
    return mix.finish();
}

PcmSound Digital() {
    Mix mix(4.0);
    for (int round = 0; round < 2; ++round) {
        for (int beep = 0; beep < 3; ++beep) {
            // Three short 0.12 s beeps of two high notes mixed, 0.22 s apart, repeated from 2 s.
            mix.hold({Midi(88), Midi(95)}, round * 2.0 + beep * 0.22, 0.12, 0.7);
        }
    }
    return mix.finish();
}

}  // namespace

std::vector<std::uint8_t> CanonicalWavBytes(const PcmSound& sound) {
    // Two bytes per sample; e.g. 4 s at 22050 Hz is 88200 samples and 176400 data bytes.
    const auto dataBytes = static_cast<std::uint32_t>(sound.samples.size() * 2);
    const auto rate = static_cast<std::uint32_t>(sound.sampleRate);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(44 + dataBytes);
    const auto text = [&](std::string_view four) {
        for (char c : four) {
            bytes.push_back(static_cast<std::uint8_t>(c));
        }
    };
    const auto u16 = [&](std::uint32_t value) {
        bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    };
    const auto u32 = [&](std::uint32_t value) {
        u16(value & 0xFFFF);
        u16(value >> 16);
    };
    text("RIFF");
    // The RIFF size counts everything after its own 8 bytes: the 36 header bytes that follow plus
    // the data.
    u32(36 + dataBytes);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    // Byte rate and block align for one 16-bit channel: two bytes per frame.
    u32(rate * 2);
    u16(2);
    u16(16);
    text("data");
    u32(dataBytes);
    for (std::int16_t sample : sound.samples) {
        // The cast keeps the two's-complement bit pattern, so negative samples are stored as
        // signed little-endian values.
        u16(static_cast<std::uint16_t>(sample));
    }
    return bytes;
}

const std::vector<ShippedTone>& ShippedTones() {
    // Built once on the first call; every call returns the same vector.
    static const std::vector<ShippedTone> kTones{
        {"DEFAULT.WAV", &ClassicRing}, {"Marimba.WAV", &Marimba}, {"Chimes.WAV", &Chimes},
        {"Harp.WAV", &Harp},           {"Bubbles.WAV", &Bubbles}, {"Digital.WAV", &Digital},
    };
    return kTones;
}

PcmSound GreetingBeep() {
    constexpr int kRate = 8000;
    constexpr double kLength = 0.35;
    constexpr double kEdge = 0.02;
    PcmSound sound{kRate, {}};
    // 0.35 s at 8000 Hz, about 2800 samples of a 1 kHz sine at 0.6 of full scale with 20 ms fades
    // at each end.
    const auto count = static_cast<std::size_t>(kLength * kRate);
    for (std::size_t n = 0; n < count; ++n) {
        const double t = static_cast<double>(n) / kRate;
        const double edge = std::min({1.0, t / kEdge, (kLength - t) / kEdge});
        sound.samples.push_back(
            static_cast<std::int16_t>(std::lround(0.6 * 32767.0 * edge * std::sin(kTwoPi * 1000.0 * t))));
    }
    return sound;
}

}  // namespace kolm::assets
