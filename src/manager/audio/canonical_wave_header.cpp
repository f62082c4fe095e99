/*
 * Reads and writes the canonical 44-byte PCM WAV header. The three Check functions test the RIFF,
 * "fmt " and "data" blocks in file order, and each mismatch throws its own member of WaveErrors.
 * CheckFmtBlock returns the sample layout and CheckDataBlock the stated data size.
 * IsUsableWaveFormat is the bar that CheckFmtBlock applies to every format it reads.
 * CanonicalWaveHeader::bytes writes the same layout back from a format and a data size.
 */
#include "audio/canonical_wave_header.h"

#include <cstring>
#include <string>
#include <string_view>

#include "audio/wave_errors.h"
#include "platform/audio_streams.h"

namespace kolm::manager {

namespace {

constexpr std::uint32_t kPcmFmtSize = 16;
constexpr std::uint16_t kPcmTag = 1;

// Little-endian: byte 0 is the low byte, so the bytes 0x10 0x27 read as 0x2710, which is 10000.
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void Put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// A block too short to hold four bytes at offset never matches, so the compare cannot read past
// the block's end.
bool Starts(std::span<const std::uint8_t> block, std::size_t offset, std::string_view id) {
    return block.size() >= offset + 4 && std::memcmp(block.data() + offset, id.data(), 4) == 0;
}

}  // namespace

bool IsUsableWaveFormat(const WaveFormatInfo& format) {
    // Only whole-byte depths pass, so the bits / 8 in blockAlign loses nothing. A 12-bit format
    // would otherwise get a block align of 1 per channel.
    const bool wholeBytes = format.bits == 8 || format.bits == 16 || format.bits == 24 || format.bits == 32;
    return wholeBytes && format.channels >= 1 && format.channels <= platform::kMaxPcmChannels &&
           format.sampleRate >= platform::kMinPcmRate && format.sampleRate <= platform::kMaxPcmRate;
}

// Fields sit at fixed offsets: RIFF at 0, "fmt " at 12 with its 16-byte body from 20, and the data
// header at 36. For example, 2 channels of 16 bits at 44100 Hz give a block align of 4 and 176400
// bytes per second.
std::array<std::uint8_t, kCanonicalHeaderBytes> CanonicalWaveHeader::bytes() const {
    std::array<std::uint8_t, kCanonicalHeaderBytes> header{};
    std::uint8_t* p = header.data();
    std::memcpy(p, "RIFF", 4);
    Put32(p + 4, riffSize());
    std::memcpy(p + 8, "WAVE", 4);
    std::memcpy(p + 12, "fmt ", 4);
    Put32(p + 16, kPcmFmtSize);
    Put16(p + 20, kPcmTag);
    Put16(p + 22, format.channels);
    Put32(p + 24, format.sampleRate);
    Put32(p + 28, format.bytesPerSecond());
    Put16(p + 32, format.blockAlign());
    Put16(p + 34, format.bits);
    std::memcpy(p + 36, "data", 4);
    Put32(p + 40, dataSize);
    return header;
}

void CheckRiffBlock(std::span<const std::uint8_t> block) {
    if (block.size() < kRiffBlockBytes || !Starts(block, 0, "RIFF")) throw RiffDoesntMatch("not a RIFF file");
    if (!Starts(block, 8, "WAVE")) throw WaveDoesntMatch("a RIFF file but not WAVE");
}

WaveFormatInfo CheckFmtBlock(std::span<const std::uint8_t> block) {
    if (block.size() < kFmtBlockBytes || !Starts(block, 0, "fmt ")) {
        throw FmtDoesntMatch("no \"fmt \" chunk at byte 12");
    }
    const std::uint8_t* p = block.data();
    // Offsets count from the block's start, which is file byte 12: tag at 8, channels at 10, rate
    // at 12, block align at 20 and bits at 22. The bytes-per-second field at 16 is not read.
    if (Le16(p + 8) != kPcmTag) throw FmtDoesntMatch("the samples are not PCM");
    WaveFormatInfo format;
    format.channels = Le16(p + 10);
    format.sampleRate = Le32(p + 12);
    format.bits = Le16(p + 22);
    // The stated block align must equal channels times bytes per sample, e.g. 4 for 16-bit stereo.
    if (!IsUsableWaveFormat(format) || Le16(p + 20) != format.blockAlign()) {
        throw FmtDoesntMatch("PCM of " + std::to_string(format.channels) + " channels, " +
                             std::to_string(format.sampleRate) + " Hz, " + std::to_string(format.bits) +
                             " bits cannot be played");
    }
    return format;
}

std::uint32_t CheckDataBlock(std::span<const std::uint8_t> block, std::span<const std::uint8_t> fmtBlock) {
    if (block.size() < kDataBlockBytes || !Starts(block, 0, "data")) {
        throw DataDoesntMatch("no \"data\" chunk at byte 36");
    }
    // A longer "fmt " chunk whose tail happens to read "data" still puts the samples elsewhere.
    if (fmtBlock.size() < kFmtBlockBytes || Le32(fmtBlock.data() + 4) != kPcmFmtSize) {
        throw DataDoesntMatch("the \"fmt \" chunk is not 16 bytes long: the data is not at byte 44");
    }
    // The size is returned as the file states it, without comparing it to the bytes actually
    // present.
    return Le32(block.data() + 4);
}

}  // namespace kolm::manager
