#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// The canonical 44-byte header of a PCM WAV file: "RIFF" <file size - 8> "WAVE", a 16-byte "fmt "
// chunk and the "data" chunk header, the samples right after it.
namespace kolm::manager {

inline constexpr std::size_t kCanonicalHeaderBytes = 44;
// The three blocks the header is read and written in.
inline constexpr std::size_t kRiffBlockBytes = 12;
inline constexpr std::size_t kFmtBlockBytes = 24;
inline constexpr std::size_t kDataBlockBytes = 8;

// Sample layout of a WAV stream.
struct WaveFormatInfo {
    std::uint32_t sampleRate = 0;
    std::uint16_t bits = 0;
    std::uint16_t channels = 0;

    std::uint16_t blockAlign() const { return static_cast<std::uint16_t>(channels * (bits / 8)); }
    std::uint32_t bytesPerSecond() const { return sampleRate * blockAlign(); }
    bool operator==(const WaveFormatInfo&) const = default;
};

// A format the streams can carry: whole-byte samples of 8 to 32 bits, at least one channel and a
// rate, with sizes that fit the header's fields.
bool IsUsableWaveFormat(const WaveFormatInfo& format);

struct CanonicalWaveHeader {
    WaveFormatInfo format;
    std::uint32_t dataSize = 0;

    std::uint32_t riffSize() const { return 36 + dataSize; }
    std::array<std::uint8_t, kCanonicalHeaderBytes> bytes() const;
};

// The bytes of the three blocks, checked in file order; each mismatch throws its member of
// WaveErrors. Fewer bytes than a block needs do not match it.
void CheckRiffBlock(std::span<const std::uint8_t> block);
// Returns the format the "fmt " block describes.
WaveFormatInfo CheckFmtBlock(std::span<const std::uint8_t> block);
// Returns the data size the "data" block states. The data stands right after the header only when
// the "fmt " chunk before it is 16 bytes long.
std::uint32_t CheckDataBlock(std::span<const std::uint8_t> block, std::span<const std::uint8_t> fmtBlock);

}  // namespace kolm::manager
