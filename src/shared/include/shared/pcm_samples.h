#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "shared/wav_file.h"

// PCM bytes of a WAV file as the 16-bit samples sound streams take, and back: both programs play
// and record WAV files of any PCM sample size through 16-bit streams.
namespace kolm::shared {

// Bytes per sample of a PCM format we convert (8, 16, 24 or 32 bits, packed), or nothing.
std::optional<std::size_t> PcmSampleBytes(const WavFormat& format);

// Whole samples of `bytes` in 16-bit form (8-bit is unsigned, wider ones keep their top 16 bits);
// a trailing partial sample is dropped.
void AppendAsS16(std::span<const std::uint8_t> bytes, std::size_t sampleBytes, std::vector<std::int16_t>& out);

// 16-bit samples in the file's sample size (wider ones padded with zero bits below).
void AppendAsPcm(std::span<const std::int16_t> samples, std::size_t sampleBytes, std::vector<std::uint8_t>& out);

}  // namespace kolm::shared
