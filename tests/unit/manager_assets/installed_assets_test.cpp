// The installation image that the build paints and copies together: every file the manager names must
// be there, in the format its reader takes.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "asset_catalogue.h"
#include "shared/ini_document.h"
#include "shared/settings_keys.h"

namespace kolm::assets {
namespace {

namespace fs = std::filesystem;
namespace ini = kolm::shared::ini;

// Every path below is relative to this image root, taken from the KOLM_ASSETS_IMAGE macro.
const fs::path kImage{KOLM_ASSETS_IMAGE};

// A file that cannot be opened reads as an empty vector, which the size checks of the readers
// below then refuse.
std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The bytes are kept unchanged, so UTF-8 text and CRLF line ends survive for the string searches.
std::string ReadText(const fs::path& path) {
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

// Little-endian 32-bit read with no bounds check; each caller checks the vector's size before
// reading fields.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// Result of ReadBmp24. pixels is the raw row data from the pixel offset to the end of the file,
// with each row padded to 4 bytes. valid stays false and the other fields stay empty when any
// check fails.
struct Bmp {
    bool valid = false;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// An uncompressed 24-bit BMP with a 40-byte info header whose sizes add up.
Bmp ReadBmp24(const fs::path& path) {
    const std::vector<std::uint8_t> b = ReadBytes(path);
    Bmp bmp;
    // The checks in order: at least the 14-byte file header plus the 40-byte info header, the BM
    // signature, a stored file size equal to the real one, a 40-byte info header, one plane, 24
    // bits per pixel and compression 0.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || U32(b, 2) != b.size() || U32(b, 14) != 40 ||
        U16(b, 26) != 1 || U16(b, 28) != 24 || U32(b, 30) != 0) {
        return bmp;
    }
    const std::uint32_t offset = U32(b, 10);
    // Width and height are signed in the header, so a top-down image with a negative height is
    // refused along with an empty one.
    const auto width = static_cast<std::int32_t>(U32(b, 18));
    const auto height = static_cast<std::int32_t>(U32(b, 22));
    if (width <= 0 || height <= 0) {
        return bmp;
    }
    // Each row is padded to a multiple of 4 bytes: a width of 10 gives 30 bytes, rounded up to 32.
    // 64-bit arithmetic keeps a large width from wrapping.
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * 3 + 3) & ~std::uint64_t{3};
    // The pixel data must run exactly to the end of the file, so a short file or one with trailing
    // bytes fails.
    if (offset + rowBytes * static_cast<std::uint64_t>(height) != b.size()) {
        return bmp;
    }
    bmp.valid = true;
    bmp.width = width;
    bmp.height = height;
    bmp.pixels.assign(b.begin() + offset, b.end());
    return bmp;
}

// An ASSERT failure returns only from this helper. A missing file or a bad header therefore ends
// this image's checks while the caller goes on to the next path, and SCOPED_TRACE names the path
// in every failure.
void ExpectBmp(const fs::path& path, int width, int height) {
    SCOPED_TRACE(path.string());
    ASSERT_TRUE(fs::is_regular_file(path));
    const Bmp bmp = ReadBmp24(path);
    ASSERT_TRUE(bmp.valid);
    EXPECT_EQ(bmp.width, width);
    EXPECT_EQ(bmp.height, height);
}

// SkinFilePaths gives one relative path per state of a checklist entry, and each must be a valid
// 24-bit BMP of the entry's width and height.
TEST(SkinImagesTest, EveryStateImageOfTheChecklistIsA24BitBmpOfItsSize) {
    std::size_t files = 0;
    for (const SkinImage& image : kSkinImages) {
        for (const std::string& relative : SkinFilePaths(image)) {
            ExpectBmp(kImage / relative, image.width, image.height);
            ++files;
        }
    }
    EXPECT_GE(files, 150u);  // guards against an empty checklist passing silently
}

TEST(SkinImagesTest, TheNamesThePagesLoadAreSpelledAsTheyAsk) {
    // Spellings that differ from the base-name rule, and images only one page asks for.
    for (const char* relative :
         {"Skin/Menu/Phonebookmain_n.bmp", "Skin/Menu/PhonebookMain_d.bmp", "Skin/Common/help hint_n_w.bmp",
          "Skin/Phonebook/delete_disable.bmp", "Skin/Common/button002_disable.bmp",
          "Skin/Setting/pause_record_n.bmp", "Skin/Setting/chack_box02_o.bmp", "Skin/Dial/sharp_o.bmp"}) {
        EXPECT_TRUE(fs::is_regular_file(kImage / relative)) << relative;
    }
}

// Every pair of state images of one entry must differ in pixel bytes, so a state copied from
// another fails. Two unreadable files both give empty pixels, compare equal and fail as well.
TEST(SkinImagesTest, StatesOfOneButtonLookDifferent) {
    for (const SkinImage& image : kSkinImages) {
        const std::vector<std::string> paths = SkinFilePaths(image);
        std::vector<Bmp> states;
        for (const std::string& relative : paths) {
            states.push_back(ReadBmp24(kImage / relative));
        }
        for (std::size_t i = 0; i < states.size(); ++i) {
            for (std::size_t j = i + 1; j < states.size(); ++j) {
                EXPECT_NE(states[i].pixels, states[j].pixels) << paths[i] << " and " << paths[j];
            }
        }
    }
}

TEST(SkinImagesTest, CaptionButtonStretchesWithoutSeams) {
    // The caption button is drawn with fixed 10-pixel end caps and a stretched middle: every middle
    // column must be the same, or stretching would smear a pattern.
    for (const char* state : {"_n", "_d", "_o", "_disable"}) {
        const Bmp bmp = ReadBmp24(kImage / ("Skin/Common/button002" + std::string(state) + ".bmp"));
        ASSERT_TRUE(bmp.valid) << state;
        // The same 4-byte row padding as in ReadBmp24, needed to step from row to row in the raw
        // pixel data.
        const std::size_t rowBytes = (static_cast<std::size_t>(bmp.width) * 3 + 3) & ~std::size_t{3};
        for (int y = 0; y < bmp.height; ++y) {
            const std::uint8_t* row = bmp.pixels.data() + static_cast<std::size_t>(y) * rowBytes;
            // Column 10, the first after the left cap, is the reference. Columns 11 up to width -
            // 11 are compared with it, leaving out the 10 right-cap columns; a width of 40 checks
            // x = 11 to 29.
            for (int x = 11; x < bmp.width - 10; ++x) {
                // ASSERT ends the test at the first mismatching pixel, so one seam is reported
                // once rather than for every row.
                ASSERT_EQ(std::memcmp(row + x * 3, row + 10 * 3, 3), 0) << state << " x " << x << " y " << y;
            }
        }
    }
}

// Each picture lives under kResourceFolder and must have the width and height its catalogue entry
// gives.
TEST(ResourceImagesTest, EveryPictureIsA24BitBmpOfItsSize) {
    for (const ResourceImage& image : kResourceImages) {
        ExpectBmp(kImage / kResourceFolder / image.fileName, image.width, image.height);
    }
}

TEST(ResourceImagesTest, ListRowImagesKeepTheirCornersInTheMaskColour) {
    for (const ResourceImage& image : kResourceImages) {
        // Only row icons are checked. Their first three pixel bytes, the bottom-left pixel of a
        // bottom-up BMP, must be black, the mask colour. Not every byte may be zero, so an
        // all-black image fails.
        if (image.art != Art::kRowIcon && image.art != Art::kNumberRowIcon) {
            continue;
        }
        const Bmp bmp = ReadBmp24(kImage / kResourceFolder / image.fileName);
        ASSERT_TRUE(bmp.valid) << image.fileName;
        const std::vector<std::uint8_t> black{0, 0, 0};
        EXPECT_EQ(std::vector<std::uint8_t>(bmp.pixels.begin(), bmp.pixels.begin() + 3), black) << image.fileName;
        EXPECT_NE(std::count(bmp.pixels.begin(), bmp.pixels.end(), 0), static_cast<long>(bmp.pixels.size()))
            << image.fileName << " shows nothing";
    }
}

// Each .ico needs a 6-byte directory header (reserved 0, type 1, image count) and then one 16-byte
// entry per size. An entry's first byte is the width, and its bytes 8 and 12 give the image's
// length and offset. Every image must lie inside the file and start with the PNG signature, and
// the separate .png must carry the full 8-byte signature.
TEST(IconsTest, EveryIconHasAllSizesAndAPng) {
    for (const IconImage& icon : kIcons) {
        const fs::path stem = kImage / IconFileStem(icon);
        SCOPED_TRACE(stem.string());
        const std::vector<std::uint8_t> ico = ReadBytes(stem.string() + ".ico");
        ASSERT_GE(ico.size(), 6u + 16u * kIconSizes.size());
        EXPECT_EQ(U16(ico, 0), 0u);
        EXPECT_EQ(U16(ico, 2), 1u);
        ASSERT_EQ(U16(ico, 4), kIconSizes.size());
        for (std::size_t i = 0; i < kIconSizes.size(); ++i) {
            const std::size_t entry = 6 + 16 * i;
            EXPECT_EQ(ico[entry], kIconSizes[i]);
            const std::uint32_t size = U32(ico, entry + 8);
            const std::uint32_t offset = U32(ico, entry + 12);
            // The sum is taken in 64 bits, so a huge offset cannot wrap past the check.
            ASSERT_LE(static_cast<std::uint64_t>(offset) + size, ico.size());
            EXPECT_EQ(std::memcmp(ico.data() + offset, "\x89PNG", 4), 0);
        }
        const std::vector<std::uint8_t> png = ReadBytes(stem.string() + ".png");
        ASSERT_GE(png.size(), 8u);
        EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);
    }
}

// The dial page's reading: letters A to Z, numbers from 1 until a section has no NAME.
struct CountryEntry {
    std::string name;
    std::string description;
    std::string code;
};

// Walks the letters A to Z and, for each, section numbers from 1 upward. A letter stops at its
// first section without a NAME, and a missing DESC or CODE reads as empty.
std::vector<CountryEntry> ReadCountries(const shared::IniDocument& doc) {
    std::vector<CountryEntry> entries;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        for (int n = 1;; ++n) {
            const std::string section = ini::CountrySection(letter, n);
            const std::string name = doc.readText(section, ini::key::kName, "");
            if (name.empty()) {
                break;
            }
            entries.push_back({name, doc.readText(section, ini::key::kDesc, ""), doc.readText(section, ini::key::kCode, "")});
        }
    }
    return entries;
}

// At least 230 entries must be reachable the way the dial page reads them.
TEST(CountryFileTest, ListsTheWorldsCallingCodesOnceEach) {
    const std::string text = ReadText(kImage / ini::file::kCountryCodes);
    const shared::IniDocument doc = shared::IniDocument::parse(text);
    const std::vector<CountryEntry> entries = ReadCountries(doc);
    ASSERT_GE(entries.size(), 230u);

    // Every section is reachable: no gap in a letter's numbering hides the ones after it.
    std::size_t sections = 0;
    // Counts section headers that begin on a new line. If the count is above the entries walked, a
    // gap in some letter's numbering left sections unread.
    for (std::size_t at = text.find("\n[COUNTRY"); at != std::string::npos; at = text.find("\n[COUNTRY", at + 1)) {
        ++sections;
    }
    EXPECT_EQ(sections, entries.size());

    std::map<std::string, std::string> codeByName;
    for (const CountryEntry& entry : entries) {
        // emplace keeps the first code and returns false for a repeated name, which marks the
        // duplicate.
        EXPECT_TRUE(codeByName.emplace(entry.name, entry.code).second) << "duplicate " << entry.name;
        EXPECT_FALSE(entry.description.empty()) << entry.name;
        EXPECT_TRUE(!entry.code.empty() && entry.code.find_first_not_of("0123456789") == std::string::npos)
            << entry.name << " " << entry.code;
        EXPECT_LE(entry.name.size(), shared::kMaxProfileText);
    }
    // Spot checks of well-known calling codes. A shared code such as 1 for both the United States
    // and Canada is allowed, because only names must be unique.
    const std::map<std::string, std::string> known{
        {"United States", "1"}, {"Canada", "1"},     {"United Kingdom", "44"}, {"Germany", "49"},
        {"China", "86"},        {"Taiwan", "886"},   {"Hong Kong", "852"},     {"Japan", "81"},
        {"France", "33"},       {"Russia", "7"},     {"India", "91"},          {"Brazil", "55"},
        {"Australia", "61"},    {"Jamaica", "1876"}, {"South Africa", "27"},   {"Macau", "853"},
    };
    for (const auto& [name, code] : known) {
        // ASSERT ends the test at the first missing name, so at() below never throws.
        ASSERT_TRUE(codeByName.count(name)) << name;
        EXPECT_EQ(codeByName.at(name), code) << name;
    }
}

TEST(CountryFileTest, DescriptionIsTheTraditionalChineseName) {
    const shared::IniDocument doc = shared::IniDocument::parse(ReadText(kImage / ini::file::kCountryCodes));
    // operator[] gives an empty string for a missing name, which then fails the comparison rather
    // than throwing.
    std::map<std::string, std::string> descriptionByName;
    for (const CountryEntry& entry : ReadCountries(doc)) {
        descriptionByName[entry.name] = entry.description;
    }
    EXPECT_EQ(descriptionByName["Taiwan"], "台灣");
    EXPECT_EQ(descriptionByName["Germany"], "德國");
    EXPECT_EQ(descriptionByName["United States"], "美國");
}

// Result of ReadCanonicalWav. All fields stay zero when the layout checks fail; otherwise the
// fields are filled and canonical tells whether the derived rates agree.
struct Wav {
    bool canonical = false;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    std::uint16_t bits = 0;
    std::uint32_t dataBytes = 0;
};

// The manager's player takes only the 44-byte layout: RIFF, WAVE, a 16-byte PCM "fmt ", then "data".
Wav ReadCanonicalWav(const fs::path& path) {
    const std::vector<std::uint8_t> b = ReadBytes(path);
    Wav wav;
    // Requires the fixed layout: RIFF size equal to file size minus 8, a 16-byte fmt chunk with
    // format 1, the data chunk header at 36, and a data size equal to everything after byte 44.
    // Extra chunks or trailing bytes therefore fail.
    if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVEfmt ", 8) != 0 ||
        U32(b, 16) != 16 || U16(b, 20) != 1 || std::memcmp(b.data() + 36, "data", 4) != 0 ||
        U32(b, 4) != b.size() - 8 || U32(b, 40) != b.size() - 44) {
        return wav;
    }
    wav.channels = U16(b, 22);
    wav.rate = U32(b, 24);
    wav.bits = U16(b, 34);
    wav.dataBytes = U32(b, 40);
    // Block align at offset 32 must equal channels times bits / 8, and the byte rate at 28 must
    // equal rate times block align. For 8000 Hz mono 16-bit these are 2 and 16000.
    wav.canonical = U16(b, 32) == wav.channels * wav.bits / 8 && U32(b, 28) == wav.rate * U16(b, 32);
    return wav;
}

// Reads the default ring order in the Call out folder and checks each listed ring: unique name,
// upper-case .WAV extension, canonical 16-bit layout, and at most 1 MiB.
TEST(RingTonesTest, DefaultRingOrderNamesShippedCanonicalWavFiles) {
    const fs::path ringFolder = kImage / "Tone" / "Call out";
    const shared::IniDocument doc = shared::IniDocument::parse(ReadText(ringFolder / ini::file::kDefaultRingOrder));
    // A missing count reads as 0 and so fails the minimum below.
    const int count = doc.readInt(ini::section::kRingDialing, ini::key::kCount, 0);
    ASSERT_GE(count, 6);  // rows 0 to 5 of the ring list are the undeletable defaults
    std::set<std::string> names;
    for (int i = 0; i < count; ++i) {
        const std::string name = doc.readText(ini::section::kRingDialing, ini::IndexedName("RING", i), "");
        SCOPED_TRACE(name);
        EXPECT_TRUE(names.insert(name).second);
        EXPECT_EQ(fs::path(name).extension(), ".WAV");
        const Wav wav = ReadCanonicalWav(ringFolder / name);
        EXPECT_TRUE(wav.canonical);
        EXPECT_EQ(wav.bits, 16u);
        EXPECT_GT(wav.dataBytes, wav.rate);  // longer than half a second of 16-bit sound
        EXPECT_LE(fs::file_size(ringFolder / name), 1024u * 1024u);
    }
    // The manager's fallback ring, stored on attach when no ring is chosen.
    EXPECT_EQ(doc.readText(ini::section::kRingDialing, "RING0", ""), "DEFAULT.WAV");
}

TEST(RingTonesTest, GreetingBeepMatchesTheRecordedGreetingFormat) {
    // Its samples are appended raw to an 8000 Hz, mono, 16-bit greeting.
    const Wav wav = ReadCanonicalWav(kImage / "bibi.wav");
    ASSERT_TRUE(wav.canonical);
    EXPECT_EQ(wav.rate, 8000u);
    EXPECT_EQ(wav.channels, 1u);
    EXPECT_EQ(wav.bits, 16u);
    EXPECT_GT(wav.dataBytes, 0u);
}

// Each of the four pages must exist in both ENU and CHT, declare UTF-8, link help.css and be
// closed by </html>.
TEST(HelpPagesTest, EveryPageExistsInBothLanguagesWithItsStyle) {
    for (const char* language : {"ENU", "CHT"}) {
        const fs::path folder = kImage / "Help" / language;
        EXPECT_TRUE(fs::is_regular_file(folder / "help.css")) << language;
        for (const char* page : {"PhoneShortcutDefinition.html", "CountryCode.html", "OfflineCallForward.html",
                                 "AutoCallForward.html"}) {
            SCOPED_TRACE(std::string(language) + "/" + page);
            const std::string html = ReadText(folder / page);
            EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
            EXPECT_NE(html.find("href=\"help.css\""), std::string::npos);
            EXPECT_NE(html.find("</html>"), std::string::npos);
            // CJK text is detected by the lead bytes 0xE3 to 0xE9, which start the three-byte
            // UTF-8 characters from U+3000 to U+9FFF, the range holding the common CJK ideographs
            // and punctuation. Only CHT pages may contain them, and each CHT page must.
            const bool hasCjk = html.find("\xe3") != std::string::npos || html.find("\xe4") != std::string::npos ||
                                html.find("\xe5") != std::string::npos || html.find("\xe6") != std::string::npos ||
                                html.find("\xe7") != std::string::npos || html.find("\xe8") != std::string::npos ||
                                html.find("\xe9") != std::string::npos;
            EXPECT_EQ(hasCjk, std::string(language) == "CHT");
        }
    }
}

}  // namespace
}  // namespace kolm::assets
