/*
 * Tests two generator pieces on their own: ParseCountryTable with its error texts and
 * CountryIniText's section numbering, then CanonicalWavBytes and its 44-byte header. A country
 * table is made of tab-separated name, code and description lines, and comment and blank lines are
 * skipped but still counted.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "country_codes.h"
#include "ring_tones.h"

namespace kolm::assets {
namespace {

TEST(CountryTableTest, RefusesMalformedLines) {
    struct Case {
        const char* what;
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"two fields", "Germany\t49\n", "line 1"},
        {"four fields", "Germany\t49\tx\ty\n", "line 1"},
        {"lower-case initial", "germany\t49\t德國\n", "A-Z"},
        {"letters in the code", "Germany\t4a\t德國\n", "digits"},
        {"empty code", "Germany\t\t德國\n", "digits"},
        {"code too long", "Germany\t12345678\t德國\n", "digits"},
        {"empty description", "Germany\t49\t\n", "description"},
        {"duplicate on line 3", "Germany\t49\t德國\n# comment\nGermany\t49\t德國\n", "line 3: duplicate"},
        {"nothing", "# only a comment\n\n", "no countries"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CountryTable table = ParseCountryTable(c.text);
        EXPECT_NE(table.error.find(c.error), std::string::npos) << table.error;
    }
}

// Sections are numbered per initial letter: Albania and Algeria become COUNTRYA1 and COUNTRYA2,
// and Belgium starts again at COUNTRYB1. CRLF input and a blank line are accepted, and the INI
// output uses CRLF.
TEST(CountryTableTest, NumbersSectionsFromOneForEachInitial) {
    const CountryTable table =
        ParseCountryTable("Albania\t355\t阿爾巴尼亞\r\nAlgeria\t213\t阿爾及利亞\r\n\r\nBelgium\t32\t比利時\r\n");
    ASSERT_EQ(table.error, "");
    ASSERT_EQ(table.countries.size(), 3u);
    const std::string ini = CountryIniText(table.countries);
    for (const char* expected : {"[COUNTRYA1]\r\nNAME=Albania\r\nDESC=阿爾巴尼亞\r\nCODE=355\r\n",
                                 "[COUNTRYA2]\r\nNAME=Algeria\r\n", "[COUNTRYB1]\r\nNAME=Belgium\r\n"}) {
        EXPECT_NE(ini.find(expected), std::string::npos) << expected;
    }
}

TEST(CanonicalWavTest, WritesTheFortyFourByteHeader) {
    const PcmSound sound{8000, {1, -2, 300}};
    const std::vector<std::uint8_t> bytes = CanonicalWavBytes(sound);
    ASSERT_EQ(bytes.size(), 44u + 6u);
    // Little-endian readers over the output; the int operands keep the shifted bytes from losing
    // bits.
    const auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
    };
    const auto u16 = [&](std::size_t at) { return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8); };
    EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
    // The RIFF size leaves out the first 8 bytes: 36 header bytes after it plus 6 data bytes for
    // three 16-bit samples.
    EXPECT_EQ(u32(4), 36u + 6u);
    EXPECT_EQ(std::memcmp(bytes.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(u32(16), 16u);
    EXPECT_EQ(u16(20), 1u);      // PCM
    EXPECT_EQ(u16(22), 1u);      // mono
    EXPECT_EQ(u32(24), 8000u);
    // 8000 samples per second times 2 bytes per mono 16-bit sample.
    EXPECT_EQ(u32(28), 16000u);  // bytes per second
    EXPECT_EQ(u16(32), 2u);      // block align
    EXPECT_EQ(u16(34), 16u);
    EXPECT_EQ(std::memcmp(bytes.data() + 36, "data", 4), 0);
    // 3 samples times 2 bytes. The data starts at offset 44, so -2 sits at 46 and 300 at 48.
    EXPECT_EQ(u32(40), 6u);
    EXPECT_EQ(static_cast<std::int16_t>(u16(46)), -2);  // samples little-endian, in order
    EXPECT_EQ(u16(48), 300u);
}

}  // namespace
}  // namespace kolm::assets
