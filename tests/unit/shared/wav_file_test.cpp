/*
 * Tests WavFile by building RIFF/WAVE files byte by byte with small helpers, feeding them to
 * openBytes, and checking the format, the data size and the data read back in blocks. Table-driven
 * cases cover accepted layouts and refused ones, whose error() must contain a given reason and
 * leave the file closed. Further tests open files on disk and the embedded ring sound, and write
 * files whose header sizes are patched on close. Multi-byte fields are little-endian, and written
 * files are expected to hold a fmt, a fact and a data chunk in that order.
 */
#include "shared/wav_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace kolm::shared {
namespace {

using Bytes = std::vector<std::uint8_t>;

// ---- building files by hand ----

void Le16(Bytes& b, std::uint32_t v) {
    // Takes a 32-bit value but stores only its low 16 bits, least significant byte first.
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Le32(Bytes& b, std::uint32_t v) {
    Le16(b, v & 0xFFFF);
    Le16(b, v >> 16);
}
// The header is the four-character id and the body size; claimedSize replaces the size field to
// fake a wrong length. An odd body gets a zero pad byte that the size does not count, so the next
// chunk starts on an even offset.
Bytes Chunk(std::string_view id, const Bytes& body, std::optional<std::uint32_t> claimedSize = std::nullopt) {
    Bytes b(id.begin(), id.end());
    Le32(b, claimedSize.value_or(static_cast<std::uint32_t>(body.size())));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() % 2 != 0) {
        b.push_back(0);
    }
    return b;
}
Bytes Fmt(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
          std::optional<Bytes> extra = std::nullopt, std::optional<std::uint16_t> blockAlign = std::nullopt) {
    // Block size defaults to channels * bits / 8, e.g. 2 * 16 / 8 = 4; the byte rate is rate times
    // block size.
    const std::uint16_t align = blockAlign.value_or(static_cast<std::uint16_t>(channels * bits / 8));
    Bytes b;
    Le16(b, tag);
    Le16(b, channels);
    Le32(b, rate);
    Le32(b, rate * align);
    Le16(b, align);
    Le16(b, bits);
    // With extra, a 16-bit count and the bytes follow the 16-byte core; Bytes{} gives an 18-byte
    // chunk whose count is 0.
    if (extra) {
        Le16(b, static_cast<std::uint32_t>(extra->size()));
        b.insert(b.end(), extra->begin(), extra->end());
    }
    return b;
}
// Form type, then the chunks, all inside one RIFF chunk whose size covers both.
Bytes Riff(std::initializer_list<Bytes> chunks, std::string_view form = "WAVE") {
    Bytes body(form.begin(), form.end());
    for (const Bytes& c : chunks) {
        body.insert(body.end(), c.begin(), c.end());
    }
    return Chunk("RIFF", body);
}
Bytes Samples(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Steps of 7 modulo 256 make neighbouring bytes differ, so lost or shifted bytes show in
        // comparisons.
        b[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    return b;
}
// 22 extra bytes for a kWaveFormatExtensible fmt: valid bits, channel mask and a 16-byte
// subformat.
Bytes ExtensiblePcmExtra(std::uint16_t validBits) {
    Bytes b;
    Le16(b, validBits);
    Le32(b, 3);  // front left and right
    const std::uint8_t pcmGuid[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                      0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    b.insert(b.end(), std::begin(pcmGuid), std::end(pcmGuid));
    return b;
}

Bytes ReadAll(WavFile& file) {
    Bytes all;
    Bytes block(1000);
    std::size_t n = 0;
    // Stops on any result other than kOk or on a read of zero bytes, which marks the end of the
    // data.
    while (file.read(block, n) == WavResult::kOk && n > 0) {
        all.insert(all.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return all;
}

Bytes FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// ---- reading: what is accepted ----

struct AcceptedCase {
    const char* name;
    Bytes file;
    WavFormat format;
    Bytes data;
};

void PrintTo(const AcceptedCase& c, std::ostream* out) { *out << c.name; }

const Bytes kData = Samples(400);
// Five bytes: an odd data size that needs a pad byte.
const Bytes kOdd = Samples(5);

// DataClaimsMoreThanTheFileHolds claims 1000000 data bytes but holds 400, and dataSize must report
// the 400 that exist; LongerPcmFmtChunk has an 18-byte fmt with an extra count of 0.
const AcceptedCase kAccepted[] = {
    {"Canonical", Riff({Chunk("fmt ", Fmt(1, 2, 8000, 16)), Chunk("data", kData)}), WavFormat::pcm(2, 8000, 16), kData},
    {"ListAndFactBeforeData",
     Riff({Chunk("LIST", Samples(31)), Chunk("fmt ", Fmt(1, 1, 8000, 16)), Chunk("fact", Samples(4)),
           Chunk("data", kData)}),
     WavFormat::pcm(1, 8000, 16), kData},
    {"OddChunkIsPadded", Riff({Chunk("junk", Samples(3)), Chunk("fmt ", Fmt(1, 1, 8000, 8)), Chunk("data", kOdd)}),
     WavFormat::pcm(1, 8000, 8), kOdd},
    {"DataBeforeFmt", Riff({Chunk("data", kData), Chunk("fmt ", Fmt(1, 2, 44100, 16))}), WavFormat::pcm(2, 44100, 16),
     kData},
    {"LongerPcmFmtChunk", Riff({Chunk("fmt ", Fmt(1, 1, 8000, 16, Bytes{})), Chunk("data", kData)}),
     WavFormat::pcm(1, 8000, 16), kData},
    {"DataClaimsMoreThanTheFileHolds", Riff({Chunk("fmt ", Fmt(1, 1, 8000, 16)), Chunk("data", kData, 1000000)}),
     WavFormat::pcm(1, 8000, 16), kData},
};

class AcceptedWav : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedWav, GivesItsFormatAndData) {
    const AcceptedCase& c = GetParam();
    WavFile file;
    ASSERT_EQ(file.openBytes(c.file), WavResult::kOk) << file.error();
    EXPECT_EQ(file.format(), c.format);
    EXPECT_EQ(file.dataSize(), c.data.size());
    EXPECT_EQ(ReadAll(file), c.data);
}

INSTANTIATE_TEST_SUITE_P(Cases, AcceptedWav, ::testing::ValuesIn(kAccepted),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadWav, ExtensiblePcmIsPcmWithItsExtraBytes) {
    WavFile file;
    const Bytes extra = ExtensiblePcmExtra(16);
    ASSERT_EQ(file.openBytes(Riff({Chunk("fmt ", Fmt(0xFFFE, 2, 48000, 16, extra)), Chunk("data", kData)})),
              WavResult::kOk)
        << file.error();
    EXPECT_TRUE(file.format().isPcm());
    // The extensible tag is reported as PCM, and the 22 extra bytes are kept as given.
    EXPECT_EQ(file.format().extra, extra);
}

// ---- reading: what is refused, with the reason ----

struct RefusedCase {
    const char* name;
    Bytes file;
    const char* reason;  // a part of error()
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

// FmtCutShort's RIFF size claims 40 bytes but 14 follow, leaving 2 of the 16 fmt bytes;
// BlockSizeDoesNotFit gives 2 where 2 channels of 16 bits need 4; ExtraRunsPastChunk appends an
// extra count of 200 with no bytes behind it; ExtensibleWithoutItsExtra gives 2 of the 22 extra
// bytes.
const RefusedCase kRefused[] = {
    {"Empty", {}, "not a RIFF file"},
    {"ShortHeader", Bytes{'R', 'I', 'F', 'F', 0}, "not a RIFF file"},
    {"NotRiff", Chunk("RIFX", Bytes{'W', 'A', 'V', 'E'}), "not a RIFF file"},
    {"NotWave", Riff({Chunk("fmt ", Fmt(1, 1, 8000, 16)), Chunk("data", kData)}, "AVI "), "not WAVE"},
    {"NoFmt", Riff({Chunk("data", kData)}), "no \"fmt \""},
    {"NoData", Riff({Chunk("fmt ", Fmt(1, 1, 8000, 16))}), "no \"data\""},
    {"FmtShorterThan16", Riff({Chunk("fmt ", Samples(14)), Chunk("data", kData)}), "shorter than 16"},
    {"FmtCutShort", Chunk("RIFF", Bytes{'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0}, 40), "cut short"},
    {"NoChannels", Riff({Chunk("fmt ", Fmt(1, 0, 8000, 16)), Chunk("data", kData)}), "no channels"},
    {"NoRate", Riff({Chunk("fmt ", Fmt(1, 1, 0, 16)), Chunk("data", kData)}), "no sample rate"},
    {"BlockSizeZero", Riff({Chunk("fmt ", Fmt(1, 1, 8000, 16, std::nullopt, 0)), Chunk("data", kData)}),
     "no block size"},
    {"BlockSizeDoesNotFit", Riff({Chunk("fmt ", Fmt(1, 2, 8000, 16, std::nullopt, 2)), Chunk("data", kData)}),
     "does not match"},
    {"OddSampleBits", Riff({Chunk("fmt ", Fmt(1, 1, 8000, 12, std::nullopt, 2)), Chunk("data", kData)}), "12 bits"},
    {"ExtraRunsPastChunk", Riff({Chunk("fmt ", [] { Bytes f = Fmt(2, 1, 8000, 4); Le16(f, 200); return f; }()),
                                 Chunk("data", kData)}),
     "run past"},
    {"ExtensibleWithoutItsExtra", Riff({Chunk("fmt ", Fmt(0xFFFE, 2, 8000, 16, Bytes{1, 2})), Chunk("data", kData)}),
     "22 extra bytes"},
};

class RefusedWav : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedWav, IsRefusedWithItsReason) {
    const RefusedCase& c = GetParam();
    WavFile file;
    EXPECT_EQ(file.openBytes(c.file), WavResult::kFailed);
    EXPECT_NE(file.error().find(c.reason), std::string::npos) << file.error();
    EXPECT_FALSE(file.isOpen());
    // n starts at 99 so the test sees read set it to 0.
    std::size_t n = 99;
    Bytes buffer(10);
    EXPECT_EQ(file.read(buffer, n), WavResult::kNotOpen);
    EXPECT_EQ(n, 0U);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedWav, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadWav, ManyTinyChunksBeforeTheSoundAreRefusedNotWalkedForever) {
    Bytes body{'W', 'A', 'V', 'E'};
    const Bytes tiny = Chunk("junk", {});
    // 20000 empty chunks of 8 bytes, 160000 bytes with no fmt or data; the reader must give up
    // with an error about chunks.
    for (int i = 0; i < 20000; ++i) {
        body.insert(body.end(), tiny.begin(), tiny.end());
    }
    WavFile file;
    EXPECT_EQ(file.openBytes(Chunk("RIFF", body)), WavResult::kFailed);
    EXPECT_NE(file.error().find("chunks"), std::string::npos) << file.error();
}

TEST(ReadWav, ReadsInPiecesStopsAtTheEndAndRewinds) {
    WavFile file;
    ASSERT_EQ(file.openBytes(Riff({Chunk("fmt ", Fmt(1, 1, 8000, 16)), Chunk("data", kData)})), WavResult::kOk);
    Bytes piece(300);
    std::size_t n = 0;
    ASSERT_EQ(file.read(piece, n), WavResult::kOk);
    EXPECT_EQ(n, 300U);
    // The second read gets the 100 bytes left of 400.
    ASSERT_EQ(file.read(piece, n), WavResult::kOk);
    EXPECT_EQ(n, 100U);
    EXPECT_TRUE(std::equal(piece.begin(), piece.begin() + 100, kData.begin() + 300));
    // At the end a read still returns kOk, with zero bytes.
    ASSERT_EQ(file.read(piece, n), WavResult::kOk);
    EXPECT_EQ(n, 0U);
    ASSERT_EQ(file.reset(), WavResult::kOk);
    EXPECT_EQ(ReadAll(file), kData);
    std::size_t written = 0;
    // A file opened for reading refuses writes with kNotImplemented.
    EXPECT_EQ(file.write(kData, written), WavResult::kNotImplemented);
    EXPECT_EQ(file.close(), WavResult::kOk);
    EXPECT_EQ(file.read(piece, n), WavResult::kNotOpen);
}

TEST(ReadWav, MissingFilesAndFoldersAreRefused) {
    testing::TempFolder folder;
    WavFile file;
    EXPECT_EQ(file.open(folder / "missing.wav", nullptr, WavFile::Mode::kRead), WavResult::kFailed);
    EXPECT_NE(file.error().find("missing.wav"), std::string::npos) << file.error();
    EXPECT_EQ(file.open(folder.path(), nullptr, WavFile::Mode::kRead), WavResult::kFailed);
    // An empty path is a bad argument, unlike a missing file or a folder, which are failures.
    EXPECT_EQ(file.open("", nullptr, WavFile::Mode::kRead), WavResult::kInvalidArgument);
}

TEST(EmbeddedSound, IsTheTwoSecondStereoRingUnderItsName) {
    WavFile file;
    ASSERT_EQ(file.open(std::string(kEmbeddedSoundName), nullptr, WavFile::Mode::kRead), WavResult::kOk)
        << file.error();
    EXPECT_EQ(file.format(), WavFormat::pcm(2, 44100, 16));
    // 350580 bytes at 4 bytes per 16-bit stereo frame are 87645 frames, about 1.99 s at 44100 Hz.
    EXPECT_EQ(file.dataSize(), 350580U);
    const Bytes data = ReadAll(file);
    ASSERT_EQ(data.size(), 350580U);
    // It is a sound, not silence: the left channel's energy at 440 Hz (one Goertzel bin) is high.
    const auto sample = [&](std::size_t frame) {
        // Frame i's left sample is the little-endian 16-bit pair at byte 4 * i, scaled to [-1, 1).
        return static_cast<std::int16_t>(data[frame * 4] | (data[frame * 4 + 1] << 8)) / 32768.0;
    };
    const double w = 2 * std::numbers::pi * 440 / 44100;
    double s1 = 0, s2 = 0;
    // Goertzel recurrence over the first 44100 frames, one second, which the 87645 frames cover.
    for (std::size_t i = 0; i < 44100; ++i) {
        const double s = sample(i) + 2 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    // 2|X|/N estimates the amplitude of a 440 Hz component as a fraction of full scale; above 0.2
    // rules out silence and faint noise.
    const double amplitude = 2 * std::sqrt(s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2) / 44100;
    EXPECT_GT(amplitude, 0.2);
}

// ---- writing ----

TEST(WriteWav, PcmFileHasSixteenByteFmtAFactOfZeroAndPatchedSizes) {
    testing::TempFolder folder;
    const auto path = folder / "message.wav";
    const WavFormat format = WavFormat::pcm(1, 8000, 16);
    WavFile file;
    ASSERT_EQ(file.open(path, &format, WavFile::Mode::kWrite), WavResult::kOk) << file.error();
    std::size_t written = 0;
    ASSERT_EQ(file.write(kData, written), WavResult::kOk);
    // An empty write (no buffer at all) writes nothing and is no error.
    ASSERT_EQ(file.write({}, written), WavResult::kOk);
    EXPECT_EQ(written, 0U);
    ASSERT_EQ(file.write(kData, written), WavResult::kOk);
    // Two writes of 400 bytes each.
    EXPECT_EQ(file.dataSize(), 800U);
    ASSERT_EQ(file.close(), WavResult::kOk);

    // Reference layout: RIFF header, 16-byte fmt, a fact holding 0, then an empty data chunk.
    Bytes expected = Riff({Chunk("fmt ", Fmt(1, 1, 8000, 16)), Chunk("fact", {0, 0, 0, 0}), Chunk("data", {})});
    // Drops the empty data chunk's size field so the real 800 can be appended.
    expected.resize(expected.size() - 4);
    Le32(expected, 800);
    expected.insert(expected.end(), kData.begin(), kData.end());
    expected.insert(expected.end(), kData.begin(), kData.end());
    // RIFF size is total minus 8: 4 + 24 + 12 + 8 + 800 = 848, which fits in the two low bytes, so
    // bytes 6 and 7 stay zero.
    expected[4] = static_cast<std::uint8_t>((expected.size() - 8) & 0xFF);
    expected[5] = static_cast<std::uint8_t>((expected.size() - 8) >> 8);
    EXPECT_EQ(FileBytes(path), expected);

    WavFile back;
    ASSERT_EQ(back.open(path, nullptr, WavFile::Mode::kRead), WavResult::kOk) << back.error();
    EXPECT_EQ(back.format(), format);
    EXPECT_EQ(back.dataSize(), 800U);
}

TEST(WriteWav, OddDataGetsItsPadByteAndNonPcmItsExtra) {
    testing::TempFolder folder;
    const auto path = folder / "odd.wav";
    WavFormat format = WavFormat::pcm(2, 48000, 16);
    format.formatTag = kWaveFormatExtensible;
    format.extra = ExtensiblePcmExtra(16);
    WavFile file;
    ASSERT_EQ(file.open(path, &format, WavFile::Mode::kWrite), WavResult::kOk) << file.error();
    std::size_t written = 0;
    ASSERT_EQ(file.write(kOdd, written), WavResult::kOk);
    ASSERT_EQ(file.close(), WavResult::kOk);
    const Bytes bytes = FileBytes(path);
    // RIFF header 12, fmt 8 + 40, fact 12, data 8 + 5 + pad.
    EXPECT_EQ(bytes.size(), 12U + 48 + 12 + 8 + 6);
    // Byte 16 is the low byte of the fmt size: 16 core + 2 count + 22 extra = 40.
    EXPECT_EQ(bytes[16], 40);
    WavFile back;
    ASSERT_EQ(back.open(path, nullptr, WavFile::Mode::kRead), WavResult::kOk) << back.error();
    EXPECT_EQ(back.format(), format);
    EXPECT_EQ(ReadAll(back), kOdd);
}

TEST(WriteWav, AFileCutOffBeforeCloseReadsAsEmptyAndResetDropsTheData) {
    testing::TempFolder folder;
    const auto path = folder / "cut.wav";
    const WavFormat format = WavFormat::pcm(1, 8000, 16);
    WavFile file;
    ASSERT_EQ(file.open(path, &format, WavFile::Mode::kWrite), WavResult::kOk);
    {
        WavFile reader;  // what another program sees while the recording runs
        ASSERT_EQ(reader.open(path, nullptr, WavFile::Mode::kRead), WavResult::kOk) << reader.error();
        // The sizes are patched only on close, so a reader during recording sees no data.
        EXPECT_EQ(reader.dataSize(), 0U);
    }
    std::size_t written = 0;
    ASSERT_EQ(file.write(kData, written), WavResult::kOk);
    // reset drops the 400 bytes written so far; only the 5 written afterwards survive close.
    ASSERT_EQ(file.reset(), WavResult::kOk);
    ASSERT_EQ(file.write(kOdd, written), WavResult::kOk);
    ASSERT_EQ(file.close(), WavResult::kOk);
    WavFile back;
    ASSERT_EQ(back.open(path, nullptr, WavFile::Mode::kRead), WavResult::kOk);
    EXPECT_EQ(ReadAll(back), kOdd);
}

TEST(WriteWav, BadFormatsAndPlacesAreRefusedWithTheirReason) {
    testing::TempFolder folder;
    WavFile file;
    const WavFormat good = WavFormat::pcm(1, 8000, 16);
    // Write mode needs a format; a null one is a bad argument.
    EXPECT_EQ(file.open(folder / "x.wav", nullptr, WavFile::Mode::kWrite), WavResult::kInvalidArgument);
    const WavFormat noChannels = WavFormat::pcm(0, 8000, 16);
    EXPECT_EQ(file.open(folder / "x.wav", &noChannels, WavFile::Mode::kWrite), WavResult::kInvalidArgument);
    EXPECT_NE(file.error().find("no channels"), std::string::npos) << file.error();
    // A missing parent folder is a failure, not a bad argument, and the error names the file.
    EXPECT_EQ(file.open(folder / "no" / "such" / "folder.wav", &good, WavFile::Mode::kWrite), WavResult::kFailed);
    EXPECT_NE(file.error().find("folder.wav"), std::string::npos) << file.error();
    std::size_t written = 7;
    EXPECT_EQ(file.write(kData, written), WavResult::kNotOpen);
    // written starts at 7 so the test sees it cleared.
    EXPECT_EQ(written, 0U);
}

}  // namespace
}  // namespace kolm::shared
