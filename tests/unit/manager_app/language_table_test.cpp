/*
 * Tests reading a language file into key/text entries and storing them in a LanguageTable. Each
 * file test writes its bytes to one file in a temporary folder and hands that path to
 * ReadLanguageFile. The table tests build entries directly, call store, and then look texts up
 * with text. Together they pin the file format, the size limits, product-name replacement and the
 * lookup rules.
 */
#include "frame/app/language_table.h"

#include <gtest/gtest.h>

#include <string>

#include "../shared/temp_folder.h"

namespace kolm::manager {
namespace {

using shared::testing::TempFolder;
using shared::testing::WriteBytes;

class LanguageFileTest : public ::testing::Test {
protected:
    // Every call overwrites the same file, so one test can read several contents.
    std::vector<LanguageEntry> read(std::string_view content) {
        WriteBytes(folder_ / "lang.dll", content);
        return ReadLanguageFile(folder_ / "lang.dll");
    }
    // The sentinel for absent keys keeps them apart from keys whose text is empty.
    static QString textOf(const std::vector<LanguageEntry>& entries, const char* key) {
        for (const LanguageEntry& entry : entries) {
            if (entry.key == QLatin1String(key)) return entry.text;
        }
        return QStringLiteral("<none>");
    }

    TempFolder folder_;
};

// Expected trace: lines before any section and under [OTHER] are ignored, and "[string]" opens the
// section although it is written in lower case. Key and text are trimmed. Comment, blank, '='-less
// and key-less lines are dropped. The text runs from the first '=' on, and an empty text is kept.
// A second string section is not read, which leaves IDS_A, IDS_B and IDS_C.
TEST_F(LanguageFileTest, TakesOnlyTheFirstStringSection) {
    const auto entries = read(
        "\xEF\xBB\xBFIDS_ABOVE=above any section\r\n"
        "[OTHER]\r\nIDS_OTHER=other\r\n"
        "[string]\r\n"
        "  IDS_A = first text  \r\n"
        "; a comment=not a text\r\n"
        "\r\n"
        "no equals sign here\r\n"
        "=no key\r\n"
        "IDS_B=a=b\r\n"
        "IDS_C=\r\n"
        "[STRING]\r\nIDS_LATER=later\r\n");
    ASSERT_EQ(entries.size(), 3U);
    EXPECT_EQ(textOf(entries, "IDS_A"), QStringLiteral("first text"));
    EXPECT_EQ(textOf(entries, "IDS_B"), QStringLiteral("a=b"));
    EXPECT_EQ(textOf(entries, "IDS_C"), QString());
}

TEST_F(LanguageFileTest, ReadsUtf8Text) {
    const auto entries = read("[STRING]\nIDS_TITLE=管理程式\n");
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0].text, QStringLiteral("管理程式"));
}

TEST_F(LanguageFileTest, LeavesOutWholeEntriesBeyondTheSectionBuffer) {
    // Each entry takes 100 characters with its NUL: the buffer holds 102 of them.
    std::string content = "[STRING]\n";
    // Five more entries than fit, so the last ones spill past the buffer.
    const std::size_t entryCount = kSectionBufferChars / 100 + 5;
    for (std::size_t i = 0; i < entryCount; ++i) {
        // Keys run from IDS_K1000 upward and keep four digits, so every entry has the same length.
        const std::string key = "IDS_K" + std::to_string(1000 + i);  // 9 characters
        content += key + "=" + std::string(89, 'x') + "\n";
    }
    const auto entries = read(content);
    // Only whole entries are kept, and the last one has its full 89 characters: an entry that the
    // buffer cuts is dropped rather than shortened.
    ASSERT_EQ(entries.size(), kSectionBufferChars / 100);
    EXPECT_EQ(entries.back().text.size(), 89);
}

TEST_F(LanguageFileTest, MissingOrOversizedFileGivesNothing) {
    EXPECT_TRUE(ReadLanguageFile(folder_ / "absent.dll").empty());
    std::string big = "[STRING]\nIDS_A=a\n";
    // One byte over the limit, padded with spaces after a valid section, still gives no entries.
    big.resize(static_cast<std::size_t>(kMaxLanguageFileBytes) + 1, ' ');
    EXPECT_TRUE(read(big).empty());
}

struct ReplacementCase {
    const char* name;
    bool replace;
    const char* text;
    const char* shown;
};

class ProductNameTest : public ::testing::TestWithParam<ReplacementCase> {};

// Replacement is case-sensitive, covers every occurrence and happens only when store is asked for
// it.
TEST_P(ProductNameTest, ReplacesTheUpperCaseProductNameOnlyWhenAsked) {
    const ReplacementCase& c = GetParam();
    LanguageTable table;
    table.store({{QStringLiteral("IDS_X"), QString::fromUtf8(c.text)}}, c.replace);
    EXPECT_EQ(table.text(QStringLiteral("IDS_X")), QString::fromUtf8(c.shown));
}

INSTANTIATE_TEST_SUITE_P(
    Variants, ProductNameTest,
    ::testing::Values(ReplacementCase{"Replaced", true, "About Orvane ZEMBRA", "About Orvane Pavrin"},
                      ReplacementCase{"EveryOccurrence", true, "ZEMBRA-ZEMBRA", "Pavrin-Pavrin"},
                      ReplacementCase{"OtherCaseStays", true, "Zembra zembra", "Zembra zembra"},
                      ReplacementCase{"Kept", false, "About Orvane ZEMBRA", "About Orvane ZEMBRA"}),
    [](const auto& info) { return std::string(info.param.name); });

// The second store adds to the table without clearing it, so IDS_A keeps its later text "two".
// Lookups match case exactly, and an unknown key gives an empty string.
TEST(LanguageTable, KeysAreExactAndLaterEntriesWin) {
    LanguageTable table;
    table.store({{QStringLiteral("IDS_A"), QStringLiteral("one")}, {QStringLiteral("IDS_A"), QStringLiteral("two")}},
                false);
    table.store({{QStringLiteral("IDS_B"), QStringLiteral("three")}}, false);
    EXPECT_EQ(table.text(QStringLiteral("IDS_A")), QStringLiteral("two"));
    EXPECT_EQ(table.text(QStringLiteral("IDS_B")), QStringLiteral("three"));
    EXPECT_EQ(table.text(QStringLiteral("ids_a")), QString());
    EXPECT_EQ(table.text(QStringLiteral("IDS_MISSING")), QString());
}

}  // namespace
}  // namespace kolm::manager
