/*
 * Tests build WAV files from little-endian field writers, chunk builders and a RIFF wrapper.
 * Canonical joins these into the 44-byte-header PCM layout, and other layouts can be assembled
 * chunk by chunk. Ramp supplies recognisable samples, and the file and read-back helpers let a
 * test write a file and then check its fields.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

// WAV files as bytes, put together chunk by chunk, for the tests of the manager's sound.
namespace kolm::manager::test {

using Bytes = std::vector<std::uint8_t>;

// Writes the low 16 bits of v, low byte first; higher bits are dropped.
inline void Put16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
inline void Put32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void PutId(Bytes& out, std::string_view id) { out.insert(out.end(), id.begin(), id.end()); }

// A chunk: id, size, body (padded to an even length).
inline Bytes Chunk(std::string_view id, const Bytes& body) {
    Bytes out;
    PutId(out, id);
    Put32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    // Chunks start on even offsets, so an odd body gets one zero pad byte that the size field does
    // not count.
    if (body.size() % 2 != 0) out.push_back(0);
    return out;
}

// The body of a "fmt " chunk; `extraSize` adds the 2-byte extra size field (18-byte form).
inline Bytes FmtBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                     bool extraSize = false) {
    Bytes out;
    // Channels times whole bytes per sample, so stereo 16-bit gives 4. rate * align is the byte
    // rate: 8000 x 2 = 16000 for mono 16-bit.
    const auto align = static_cast<std::uint16_t>(channels * (bits / 8));
    Put16(out, tag);
    Put16(out, channels);
    Put32(out, rate);
    Put32(out, rate * align);
    Put16(out, align);
    Put16(out, bits);
    if (extraSize) Put16(out, 0);
    return out;
}

// "RIFF" <size> "WAVE" and the chunks.
inline Bytes Riff(const std::vector<Bytes>& chunks) {
    Bytes body;
    PutId(body, "WAVE");
    for (const Bytes& chunk : chunks) body.insert(body.end(), chunk.begin(), chunk.end());
    Bytes out;
    PutId(out, "RIFF");
    // The size covers WAVE and the chunks but not the 8 bytes of RIFF and the size itself. For
    // Canonical with 6 data bytes it is 4 + 24 + 14 = 42.
    Put32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline Bytes Canonical(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, const Bytes& data) {
    return Riff({Chunk("fmt ", FmtBody(1, channels, rate, bits)), Chunk("data", data)});
}

inline Bytes Le16Samples(const std::vector<std::int16_t>& samples) {
    Bytes out;
    for (const std::int16_t s : samples) Put16(out, static_cast<std::uint16_t>(s));
    return out;
}

// Distinct samples that a reordering, a loss or a repeat would show.
inline std::vector<std::int16_t> Ramp(std::size_t count) {
    std::vector<std::int16_t> samples(count);
    // Sample i is (7i mod 60000) - 30000, so sample 0 is -30000 and sample 1 is -29993, and every
    // value stays within int16 range.
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::int16_t>(static_cast<int>((i * 7) % 60000) - 30000);
    return samples;
}

inline void WriteFile(const std::filesystem::path& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // trunc replaces any earlier content, so rewriting a path never leaves old trailing bytes.
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// at() throws std::out_of_range when a read goes past the end, so a short file fails loudly
// instead of reading beyond the vector.
inline std::uint32_t Le32At(const Bytes& bytes, std::size_t offset) {
    return static_cast<std::uint32_t>(bytes.at(offset)) | (static_cast<std::uint32_t>(bytes.at(offset + 1)) << 8) |
           (static_cast<std::uint32_t>(bytes.at(offset + 2)) << 16) |
           (static_cast<std::uint32_t>(bytes.at(offset + 3)) << 24);
}
inline std::uint16_t Le16At(const Bytes& bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes.at(offset) | (bytes.at(offset + 1) << 8));
}

}  // namespace kolm::manager::test
