// Makes the answering machine's sounds at build time:
//   answering_sounds tones <folder>            the three looping tones, synthesised
//   answering_sounds prompt <in.wav> <out.wav>  a spoken prompt (espeak-ng's output) made telephone
//                                               quality: 8000 Hz, 16 bits, one channel
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "shared/wav_file.h"

namespace {

using kolm::shared::WavFile;
using kolm::shared::WavFormat;
using kolm::shared::WavResult;

constexpr std::uint32_t kRate = 8000;
constexpr double kLevel = 0.35 * 32767;

bool WriteWav(const std::filesystem::path& file, const std::vector<std::int16_t>& samples) {
    const WavFormat format = WavFormat::pcm(1, kRate, 16);
    WavFile wav;
    if (wav.open(file, &format, WavFile::Mode::kWrite) != WavResult::kOk) return false;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(samples.size() * 2);
    for (const std::int16_t sample : samples) {
        bytes.push_back(static_cast<std::uint8_t>(sample & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
    }
    std::size_t written = 0;
    return wav.write(bytes, written) == WavResult::kOk && written == bytes.size() && wav.close() == WavResult::kOk;
}

// A tone of one or two frequencies for `ms`, with 5 ms ramps so that it does not click.
void AddTone(std::vector<std::int16_t>& out, std::vector<double> frequencies, int ms) {
    const auto count = static_cast<std::size_t>(kRate * ms / 1000);
    const std::size_t ramp = kRate * 5 / 1000;
    for (std::size_t i = 0; i < count; ++i) {
        double value = 0;
        for (const double f : frequencies) value += std::sin(2 * std::numbers::pi * f * static_cast<double>(i) / kRate);
        value /= static_cast<double>(frequencies.size());
        const double edge = std::min({1.0, static_cast<double>(i) / ramp, static_cast<double>(count - i) / ramp});
        out.push_back(static_cast<std::int16_t>(value * edge * kLevel));
    }
}

void AddSilence(std::vector<std::int16_t>& out, int ms) { out.insert(out.end(), kRate * ms / 1000, 0); }

bool MakeTones(const std::filesystem::path& folder) {
    // What a caller on the line hears while the handset's user answers: a ring-back cadence.
    std::vector<std::int16_t> responding;
    AddTone(responding, {440, 480}, 1000);
    AddSilence(responding, 2000);
    // A second line waits: two short beeps, then a long pause.
    std::vector<std::int16_t> intercut;
    AddTone(intercut, {440}, 300);
    AddSilence(intercut, 200);
    AddTone(intercut, {440}, 300);
    AddSilence(intercut, 3200);
    // The number cannot be called: the three rising notes networks play for a number out of reach.
    std::vector<std::int16_t> wrongNumber;
    AddTone(wrongNumber, {913.8}, 330);
    AddTone(wrongNumber, {1370.6}, 330);
    AddTone(wrongNumber, {1776.7}, 330);
    AddSilence(wrongNumber, 1000);
    return WriteWav(folder / "RespondingTone.wav", responding) && WriteWav(folder / "IntercutingTone.wav", intercut) &&
           WriteWav(folder / "WrongNumber.wav", wrongNumber);
}

// Reads 16-bit PCM (any rate, any channel count) as mono.
bool ReadMono(const std::filesystem::path& file, std::vector<double>& samples, std::uint32_t& rate) {
    WavFile wav;
    if (wav.open(file, nullptr, WavFile::Mode::kRead) != WavResult::kOk) return false;
    const WavFormat format = wav.format();
    if (!format.isPcm() || format.bitsPerSample != 16 || format.channels == 0 || format.sampleRate == 0) return false;
    rate = format.sampleRate;
    std::vector<std::uint8_t> bytes(wav.dataSize());
    std::size_t read = 0;
    if (wav.read(bytes, read) != WavResult::kOk) return false;
    const std::size_t frame = 2u * format.channels;
    for (std::size_t at = 0; at + frame <= read; at += frame) {
        double sum = 0;
        for (std::size_t c = 0; c < format.channels; ++c) {
            sum += static_cast<std::int16_t>(bytes[at + 2 * c] | bytes[at + 2 * c + 1] << 8);
        }
        samples.push_back(sum / format.channels);
    }
    return true;
}

// Down to 8000 Hz through a windowed-sinc low-pass at 3.6 kHz.
std::vector<std::int16_t> ToTelephoneRate(const std::vector<double>& in, std::uint32_t rate) {
    const double step = static_cast<double>(rate) / kRate;
    const double cutoff = 3600.0 / rate;
    constexpr int kHalfTaps = 32;
    std::vector<std::int16_t> out;
    for (double position = 0; position < static_cast<double>(in.size()); position += step) {
        const auto centre = static_cast<long>(position);
        double sum = 0;
        for (long k = centre - kHalfTaps * static_cast<long>(step + 1); k <= centre + kHalfTaps * static_cast<long>(step + 1); ++k) {
            if (k < 0 || k >= static_cast<long>(in.size())) continue;
            const double x = static_cast<double>(k) - position;
            const double sinc = x == 0 ? 2 * cutoff : std::sin(2 * std::numbers::pi * cutoff * x) / (std::numbers::pi * x);
            const double span = kHalfTaps * (step + 1);
            const double window = std::abs(x) >= span ? 0 : 0.5 + 0.5 * std::cos(std::numbers::pi * x / span);
            sum += in[static_cast<std::size_t>(k)] * sinc * window;
        }
        out.push_back(static_cast<std::int16_t>(std::clamp(sum, -32768.0, 32767.0)));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "tones") {
        if (MakeTones(args[1])) return 0;
        std::cerr << "answering_sounds: cannot write the tones into " << args[1] << '\n';
        return 1;
    }
    if (args.size() == 3 && args[0] == "prompt") {
        std::vector<double> samples;
        std::uint32_t rate = 0;
        if (!ReadMono(args[1], samples, rate)) {
            std::cerr << "answering_sounds: " << args[1] << " is no 16-bit PCM WAV\n";
            return 1;
        }
        if (WriteWav(args[2], ToTelephoneRate(samples, rate))) return 0;
        std::cerr << "answering_sounds: cannot write " << args[2] << '\n';
        return 1;
    }
    std::cerr << "usage: answering_sounds tones <folder> | prompt <in.wav> <out.wav>\n";
    return 2;
}
