/*
 * Converts between PCM sample bytes of 8 to 32 bits and 16-bit signed samples. PcmSampleBytes
 * gives the per-sample byte width a format allows, or nothing, and that width is what AppendAsS16
 * and AppendAsPcm expect.
 */
#include "shared/pcm_samples.h"

namespace kolm::shared {

std::optional<std::size_t> PcmSampleBytes(const WavFormat& format) {
    if (!format.isPcm() || !WavFormatProblem(format).empty()) return std::nullopt;
    const std::size_t bytes = format.bitsPerSample / 8u;
    // For 16-bit stereo, bytes is 2 and blockAlign must be 4.
    if (format.bitsPerSample % 8 != 0 || bytes < 1 || bytes > 4) return std::nullopt;
    if (format.blockAlign != bytes * format.channels) return std::nullopt;
    return bytes;
}

void AppendAsS16(std::span<const std::uint8_t> bytes, std::size_t sampleBytes, std::vector<std::int16_t>& out) {
    // A partial sample at the end of bytes is ignored.
    const std::size_t count = bytes.size() / sampleBytes;
    out.reserve(out.size() + count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* sample = bytes.data() + i * sampleBytes;
        if (sampleBytes == 1) {
            // 8-bit PCM is unsigned around 128, so 0 becomes -32768 and 255 becomes 32512.
            out.push_back(static_cast<std::int16_t>((sample[0] - 128) * 256));
        } else {
            // Little-endian: the top two bytes are the last two.
            const auto high = static_cast<std::uint16_t>(sample[sampleBytes - 2] | (sample[sampleBytes - 1] << 8));
            // Lower bytes of 24- and 32-bit samples are dropped, so only their top 16 bits
            // survive.
            out.push_back(static_cast<std::int16_t>(high));
        }
    }
}

void AppendAsPcm(std::span<const std::int16_t> samples, std::size_t sampleBytes, std::vector<std::uint8_t>& out) {
    out.reserve(out.size() + samples.size() * sampleBytes);
    for (const std::int16_t sample : samples) {
        if (sampleBytes == 1) {
            // Inverse of the 8-bit read: 32767 gives 127 + 128 = 255, and -32768 gives 0.
            out.push_back(static_cast<std::uint8_t>((sample >> 8) + 128));
            continue;
        }
        // Wider samples get zero low bytes ahead of the 16 bits, so a 24-bit sample becomes 0,
        // low, high.
        for (std::size_t pad = 2; pad < sampleBytes; ++pad) out.push_back(0);
        const auto bits = static_cast<std::uint16_t>(sample);
        out.push_back(static_cast<std::uint8_t>(bits & 0xFF));
        out.push_back(static_cast<std::uint8_t>(bits >> 8));
    }
}

}  // namespace kolm::shared
