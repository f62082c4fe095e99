/*
 * Checks IniDocument against fixed tables of file texts and expected results. Reads go through
 * readText and readInt and must give what the classic reader gives. Changes go through apply or
 * write and are checked by the exact bytes serialize returns, so spelling, blanks, line endings, a
 * byte order mark and stray binary bytes must all survive. Every table row carries a name that is
 * printed on failure and used as the test's own name. Further tests cover conditional writes,
 * refused names and values, round trips of untouched files and a batch of thousands of keys.
 */
#include "shared/ini_document.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "shared/settings_keys.h"

namespace kolm::shared {
namespace {

using namespace std::string_literals;

// ---- reading: one table of file texts and what the classic text read gives ----

struct TextReadCase {
    const char* name;
    std::string file;
    const char* section;
    const char* key;
    // Each case uses the same fallback, so a case expecting "dflt" proves the key was not found.
    std::string expected;  // the fallback is always "dflt"
};

// Makes gtest print the case name on failure instead of the raw file bytes.
void PrintTo(const TextReadCase& c, std::ostream* out) { *out << c.name; }

// Longer than the 259-character limit of the reads below.
const std::string kLong300(300, 'x');

// Section and key names ignore case and lose their surrounding blanks. One matching pair of quotes
// is removed from a value. The first of duplicate keys or sections wins, and a later duplicate
// section is not read at all. A ';' line is a comment, while a '#' line is an ordinary key. CR, LF
// and CRLF each end a line. A byte order mark is skipped. A value ends at a NUL and is cut to 259
// characters.
const TextReadCase kTextReads[] = {
    {"SectionAndKeyIgnoreCase", "[VM]\nRing2VM=12\n", "vm", "RING2VM", "12"},
    {"BlanksAroundNamesAndValueGo", "  [ VM ]  \n \t RING2VM \t=  12 \t\n", "VM", "RING2VM", "12"},
    {"DoubleQuotesGo", "[VM]\nGREETING=\"C:\\a b.wav\"\n", "VM", "GREETING", "C:\\a b.wav"},
    {"SingleQuotesGo", "[VM]\nA='x y'\n", "VM", "A", "x y"},
    {"BlanksInsideQuotesStay", "[VM]\nA=\" x \"\n", "VM", "A", " x "},
    {"OnlyOnePairOfQuotesGoes", "[VM]\nA=\"\"x\"\"\n", "VM", "A", "\"x\""},
    {"UnbalancedQuoteStays", "[VM]\nA=\"x\n", "VM", "A", "\"x"},
    {"MixedQuotesStay", "[VM]\nA=\"x'\n", "VM", "A", "\"x'"},
    {"EqualsInValueStays", "[VM]\nA=b=c\n", "VM", "A", "b=c"},
    {"FirstOfDuplicateKeysWins", "[VM]\nA=first\na=second\n", "VM", "A", "first"},
    {"FirstOfDuplicateSectionsOnly", "[VM]\nA=1\n[X]\n[vm]\nA=2\n", "VM", "A", "1"},
    {"LaterDuplicateSectionIsInvisible", "[VM]\nA=1\n[vm]\nB=2\n", "VM", "B", "dflt"},
    {"MissingSection", "[VM]\nA=1\n", "OTHER", "A", "dflt"},
    {"MissingKey", "[VM]\nA=1\n", "VM", "B", "dflt"},
    {"EmptyValueIsEmptyNotDefault", "[VM]\nA=\n", "VM", "A", ""},
    {"KeyWithoutEqualsIsNoKey", "[VM]\nA\n", "VM", "A", "dflt"},
    {"KeysAboveFirstSectionAreInvisible", "A=1\n[VM]\n", "VM", "A", "dflt"},
    {"SemicolonLineIsComment", "[VM]\n;A=1\n", "VM", ";A", "dflt"},
    {"HashLineIsAnOrdinaryKey", "[VM]\n  #A=1\n", "VM", "#A", "1"},
    {"LoneCrEndsALine", "[VM]\rA=1\rB=2\r", "VM", "B", "2"},
    {"LoneCrEndsTheHeaderLine", "[VM]\rA=1", "VM", "A", "1"},
    {"MixedLineEndings", "[X]\r\nA=0\n[VM]\rA=1\r\n", "VM", "A", "1"},
    {"TextAfterHeaderIgnored", "[VM] ; answering machine\nA=1", "VM", "A", "1"},
    {"HeaderWithoutBracketIsNoHeader", "[VM]\n[BROKEN\nA=1\n", "VM", "A", "1"},
    {"CrLfFile", "[VM]\r\nA=1\r\n", "VM", "A", "1"},
    {"ByteOrderMarkSkipped", "\xEF\xBB\xBF[VM]\nA=1\n", "VM", "A", "1"},
    {"Utf8BytesUnchanged", "[DISPLAYNAME]\nme_bob=Zo\xC3\xAB \xE6\x97\xA5\n", "DISPLAYNAME", "me_bob",
     "Zo\xC3\xAB \xE6\x97\xA5"},
    {"ValueStopsAtNul", "[VM]\nA=ab\0cd\n"s, "VM", "A", "ab"},
    {"LongValueCutTo259", "[VM]\nA=" + kLong300 + "\n", "VM", "A", std::string(259, 'x')},
    {"Value259Kept", "[VM]\nA=" + std::string(259, 'y') + "\n", "VM", "A", std::string(259, 'y')},
};

class TextRead : public ::testing::TestWithParam<TextReadCase> {};

TEST_P(TextRead, GivesWhatTheClassicReaderGives) {
    const TextReadCase& c = GetParam();
    EXPECT_EQ(IniDocument::parse(c.file).readText(c.section, c.key, "dflt"), c.expected);
}

// The case name becomes the test name, so each name must be a unique valid identifier.
INSTANTIATE_TEST_SUITE_P(Cases, TextRead, ::testing::ValuesIn(kTextReads),
                         [](const auto& info) { return std::string(info.param.name); });

// The fallback is cut as well: 300 characters come back as 259.
TEST(TextReadFallback, IsCutTo259Too) {
    EXPECT_EQ(IniDocument().readText("VM", "A", kLong300), std::string(259, 'x'));
}

// The fallback loses only its trailing blanks, so "  a b \t " gives "  a b" and an all-blank
// fallback gives "". A stored quoted "x  " keeps its blanks.
TEST(TextReadFallback, LosesItsTrailingBlanksButAStoredValueKeepsItsQuotedOnes) {
    EXPECT_EQ(IniDocument().readText("VM", "A", "  a b \t "), "  a b");
    EXPECT_EQ(IniDocument().readText("VM", "A", "   "), "");
    EXPECT_EQ(IniDocument::parse("[VM]\nA=\"x  \"\n").readText("VM", "A", "d  "), "x  ");
}

struct IntReadCase {
    const char* name;
    std::optional<std::string> value;  // nothing: the key is missing
    int expected;                      // the fallback is always 99
};

void PrintTo(const IntReadCase& c, std::ostream* out) { *out << c.name; }

// Leading blanks, at most one sign directly followed by decimal digits, read up to the first
// non-digit. No digits gives 0, a quoted number is unquoted first, and an empty or missing value
// gives the fallback. Overflow wraps modulo 2^32: 2147483648 gives INT_MIN and 4294967297 = 2^32 +
// 1 gives 1.
const IntReadCase kIntReads[] = {
    {"LeadingBlanks", "  42", 42},
    {"Negative", "-7", -7},
    {"ExplicitPlus", "+3", 3},
    {"DigitsThenText", "12abc", 12},
    {"TextOnly", "abc", 0},
    {"BlankAfterSign", "- 5", 0},
    {"TwoSigns", "--1", 0},
    {"HexIsNotRead", "0x10", 0},
    {"QuotedNumber", "\"42\"", 42},
    {"EmptyGivesFallback", "", 99},
    {"MissingGivesFallback", std::nullopt, 99},
    {"Largest", "2147483647", INT_MAX},
    {"OverflowWrapsLikeUnsigned32", "2147483648", INT_MIN},
    {"OverflowPast32Bits", "4294967297", 1},
};

class IntRead : public ::testing::TestWithParam<IntReadCase> {};

TEST_P(IntRead, GivesWhatTheClassicReaderGives) {
    const IntReadCase& c = GetParam();
    const std::string file = c.value ? "[VM]\nN=" + *c.value + "\n" : "[VM]\n";
    // A lowercase section and key, while the file uses uppercase, so every row also checks that
    // the lookup ignores case.
    EXPECT_EQ(IniDocument::parse(file).readInt("vm", "n", 99), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, IntRead, ::testing::ValuesIn(kIntReads),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- writing: exact bytes after a change ----

struct RewriteCase {
    const char* name;
    std::string before;
    // Applied in order to the same document; each one must succeed.
    std::vector<IniChange> changes;
    std::string after;
};

void PrintTo(const RewriteCase& c, std::ostream* out) { *out << c.name; }

// An existing line keeps its spelling, blanks and neighbours. A new key goes after the section's
// last non-blank line, ahead of its closing blank lines, and a new section is appended after a
// blank line. New lines take the file's line-ending style and each existing line keeps its own.
// Writes and deletes hit the first duplicate, and deleting it reveals the second. A value the
// reader would trim or unquote is written inside double quotes.
const RewriteCase kRewrites[] = {
    {"ReplaceKeepsSpellingBlanksAndNeighbours",
     "; top\n[vm]\nring2vm = 12\nODD LINE\n", {IniChange::write("VM", "RING2VM", "5")},
     "; top\n[vm]\nring2vm = 5\nODD LINE\n"},
    {"NewKeyGoesBeforeClosingBlankLines", "[VM]\nA=1\n# note\n\n\n[X]\nB=2\n", {IniChange::write("VM", "C", "3")},
     "[VM]\nA=1\n# note\nC=3\n\n\n[X]\nB=2\n"},
    {"NewSectionAfterBlankLine", "[VM]\nA=1\n", {IniChange::write("SKYPEINFO", "MUTE", "1")},
     "[VM]\nA=1\n\n[SKYPEINFO]\nMUTE=1\n"},
    {"NewKeyInEmptyFile", "", {IniChange::write("VM", "A", "1")}, "[VM]\nA=1\n"},
    {"MissingFinalNewLineGetsOneWhenSomethingFollows", "[VM]\nA=1", {IniChange::write("VM", "B", "2")},
     "[VM]\nA=1\nB=2\n"},
    {"CrLfStyleAndByteOrderMarkKept",
     "\xEF\xBB\xBF; settings\r\n[VM]\r\nRING2VM = 12\r\nODDLINE\r\n# c\r\n\r\n[SKYPEINFO]\r\nMUTE=0",
     {IniChange::write("VM", "RING2VM", "5"), IniChange::write("VM", "CALLOUT", "1"),
      IniChange::write("SKYPEINFO", "MUTE", "1"), IniChange::write("NEW", "K", "v")},
     "\xEF\xBB\xBF; settings\r\n[VM]\r\nRING2VM = 5\r\nODDLINE\r\n# c\r\nCALLOUT=1\r\n\r\n[SKYPEINFO]\r\nMUTE=1\r\n"
     "\r\n[NEW]\r\nK=v\r\n"},
    {"EachLineKeepsItsOwnEnding", "[VM]\r\nA=1\nB=2\r\n", {IniChange::write("VM", "A", "x")},
     "[VM]\r\nA=x\nB=2\r\n"},
    {"WriteGoesToFirstDuplicateSection", "[VM]\nA=1\n[vm]\nB=2\n", {IniChange::write("VM", "B", "3")},
     "[VM]\nA=1\nB=3\n[vm]\nB=2\n"},
    {"WriteReplacesFirstDuplicateKey", "[VM]\nA=1\nA=2\n", {IniChange::write("VM", "A", "3")},
     "[VM]\nA=3\nA=2\n"},
    {"DeleteFirstDuplicateKeyRevealsSecond", "[VM]\nA=1\nA=2\n",
     {IniChange::deleteKey("VM", "a"), IniChange::write("VM", "B", "read")}, "[VM]\nA=2\nB=read\n"},
    {"DeleteSectionTakesItsLines", "[A]\nx=1\n; c\n\n[B]\ny=2\n", {IniChange::deleteSection("a")}, "[B]\ny=2\n"},
    {"DeleteFirstDuplicateSectionRevealsSecond", "[VM]\nA=1\n[vm]\nA=2\n",
     {IniChange::deleteSection("VM"), IniChange::write("VM", "B", "3")}, "[vm]\nA=2\nB=3\n"},
    {"ReplaceExistingKeyLikeWrite", "[DISPLAYNAME]\r\nme_bob = Bob\r\n",
     {IniChange::replace("displayname", "ME_BOB", "B\xC3\xB6" "b")}, "[DISPLAYNAME]\r\nme_bob = B\xC3\xB6" "b\r\n"},
    {"DeleteThenRewriteKey", "[VM]\nA=1\n", {IniChange::deleteKey("VM", "A"), IniChange::write("VM", "A", "2")},
     "[VM]\nA=2\n"},
    {"LoneCrFileKeepsItsStyle", "[VM]\rA=1\r", {IniChange::write("VM", "A", "2"), IniChange::write("VM", "B", "3")},
     "[VM]\rA=2\rB=3\r"},
    {"HashKeyIsWritable", "[VM]\n#A=1\n", {IniChange::write("VM", "#A", "2")}, "[VM]\n#A=2\n"},
    // What the reader would trim or unquote is kept inside a pair of quotes; other values as given.
    {"ValuesTheReaderWouldChangeAreQuoted", "[VM]\nA=1\n",
     {IniChange::write("VM", "A", " \"quoted\" "), IniChange::write("VM", "B", "'x'"),
      IniChange::write("VM", "C", "trailing "), IniChange::write("VM", "D", "in \"side\""),
      IniChange::write("VM", "E", "\"half")},
     "[VM]\nA=\" \"quoted\" \"\nB=\"'x'\"\nC=\"trailing \"\nD=in \"side\"\nE=\"half\n"},
    {"BinaryBytesSurvive", "\x01\x02\0[\xFF\n[VM]\nA=1\n\x80\x81"s, {IniChange::write("VM", "A", "2")},
     "\x01\x02\0[\xFF\n[VM]\nA=2\n\x80\x81"s},
};

class Rewrite : public ::testing::TestWithParam<RewriteCase> {};

TEST_P(Rewrite, ChangesOnlyWhatWasWritten) {
    const RewriteCase& c = GetParam();
    IniDocument document = IniDocument::parse(c.before);
    for (const IniChange& change : c.changes) {
        EXPECT_TRUE(document.apply(change));
    }
    // Compared byte for byte, so any change outside the written key fails the test.
    EXPECT_EQ(document.serialize(), c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, Rewrite, ::testing::ValuesIn(kRewrites),
                         [](const auto& info) { return std::string(info.param.name); });

// replace changes only a key that already exists: a missing key or section makes apply return
// false and leaves the bytes untouched.
TEST(Replace, NeverCreatesAKeyOrSection) {
    const std::string before = "[VM]\nA=1\n";
    for (const IniChange& change : {IniChange::replace("VM", "B", "2"), IniChange::replace("NEW", "A", "2")}) {
        IniDocument document = IniDocument::parse(before);
        EXPECT_FALSE(document.apply(change)) << change.section << "/" << change.key;
        EXPECT_EQ(document.serialize(), before);
    }
}

// With an expected value, the write happens only if the key exists and, once trimmed and unquoted,
// reads as that value. With nullopt it happens only if the key is missing, and an empty value
// counts as present.
TEST(WriteIfUnchanged, WritesOnlyWhileTheKeyStillReadsAsExpected) {
    struct Case {
        const char* file;
        std::optional<std::string> expected;
        bool written;
    };
    const Case cases[] = {
        {"[VM]\nA=1\n", "1", true},
        {"[VM]\nA = \"1\" \n", "1", true},  // compared as the reader sees it
        {"[vm]\na=1\n", "1", true},
        {"[VM]\nA=2\n", "1", false},
        {"[VM]\nA=\n", "1", false},
        {"[VM]\n", "1", false},
        {"", "1", false},
        {"[VM]\n", std::nullopt, true},
        {"", std::nullopt, true},
        {"[VM]\nA=\n", std::nullopt, false},
        {"[VM]\nA=1\n", std::nullopt, false},
    };
    for (const Case& c : cases) {
        IniDocument document = IniDocument::parse(c.file);
        EXPECT_EQ(document.apply(IniChange::writeIfUnchanged("VM", "A", c.expected, "new")), c.written)
            << c.file << " / " << c.expected.value_or("<missing>");
        // A write shows up as the key now reading "new"; a refused one leaves whatever the key
        // read before.
        EXPECT_EQ(document.readText("VM", "A", "<missing>") == "new", c.written) << c.file;
    }
    // A new value containing a line break makes the change unwritable whatever the condition.
    EXPECT_FALSE(IsWritableChange(IniChange::writeIfUnchanged("VM", "A", "1", "a\nb")));
}

// Odd inputs such as a bare byte order mark, NUL bytes, lone brackets, junk after a header and
// keys without '=' come back unchanged when nothing was applied.
TEST(RoundTrip, UntouchedDocumentsComeBackByteForByte) {
    const std::string files[] = {
        "",
        "\xEF\xBB\xBF",
        "no newline at all",
        "\n\n\r\n",
        "[VM]\r\nA=1\nB=2\r\r\n;c\n#d\n[\n]\n=x\n  [ X ] junk\nkey only\n",
        "\0\0\0[VM]\0\n=\n\r"s,
        "[a]\n[A]\n[a]\nk=1\nK=2\n",
    };
    for (const std::string& file : files) {
        EXPECT_EQ(IniDocument::parse(file).serialize(), file);
    }
}

// Leading or trailing blanks, quotes, half quotes and the empty value must all read back exactly,
// both from the document and after serializing and parsing again. Writing the same value a second
// time returns false.
TEST(WriteResult, EveryWritableValueReadsBackAsGivenAlsoAfterTheFileIsReadAgain) {
    for (const char* value : {" \"quoted value\" ", "'x'", "\"\"", "  ", " lead", "trail\t", "\"half", "plain", ""}) {
        IniDocument document = IniDocument::parse("[VM]\n");
        document.write("VM", "K", value);
        EXPECT_EQ(document.find("VM", "K"), std::optional<std::string_view>(value)) << value;
        EXPECT_EQ(IniDocument::parse(document.serialize()).find("vm", "k"), std::optional<std::string_view>(value))
            << value;
        EXPECT_FALSE(document.write("VM", "K", value)) << "the same value again is no change: " << value;
    }
}

// write returns false when the stored value already equals the new one; deleting a missing key or
// section also returns false.
TEST(WriteResult, SameValueIsNoChange) {
    IniDocument document = IniDocument::parse("[VM]\nA=1\n");
    EXPECT_FALSE(document.write("vm", "a", "1"));
    EXPECT_TRUE(document.write("vm", "a", "2"));
    EXPECT_FALSE(document.deleteKey("VM", "missing"));
    EXPECT_FALSE(document.deleteSection("MISSING"));
}

// Refused: an empty name, ']' or a leading blank in a section, '=' or a leading ';' or '[' or a
// trailing blank in a key, and a line break, CR or NUL anywhere. IsWritableChange returns false
// for each, and apply returns false and leaves the bytes as they were.
TEST(WriteResult, UnwritableNamesAndValuesAreRefusedAndChangeNothing) {
    const IniChange refused[] = {
        IniChange::write("", "K", "v"),          IniChange::write("A]B", "K", "v"),
        IniChange::write(" VM", "K", "v"),       IniChange::write("VM", "", "v"),
        IniChange::write("VM", "K=V", "v"),      IniChange::write("VM", ";K", "v"),
        IniChange::write("VM", "[K", "v"),
        IniChange::write("VM", "K ", "v"),       IniChange::write("VM", "K", "a\nb"),
        IniChange::write("VM", "K", "a\rb"),     IniChange::write("VM", "K", "a\0b"s),
        IniChange::write("V\nM", "K", "v"),      IniChange::deleteKey("VM", "K\n"),
        IniChange::deleteSection("V]M"),       IniChange::replace("VM", "K", "a\nb"),
    };
    const std::string original = "[VM]\nK=1\n";
    for (const IniChange& change : refused) {
        EXPECT_FALSE(IsWritableChange(change)) << change.section << "/" << change.key;
        IniDocument document = IniDocument::parse(original);
        EXPECT_FALSE(document.apply(change));
        EXPECT_EQ(document.serialize(), original);
    }
}

// Writes 3000 keys, deletes every even one under a different case spelling, then parses the
// serialized text again: odd keys read back their values and even ones give the fallback "gone".
TEST(Batch, ThousandsOfKeysWriteAndReadBack) {
    IniDocument document = IniDocument::parse("[FRIENDHANDLES]\nme_COUNT=0\n");
    constexpr int kKeys = 3000;
    for (int i = 0; i < kKeys; ++i) {
        ASSERT_TRUE(document.write("FRIENDHANDLES", ini::IndexedName("me_KEY", i), ini::IndexedName("friend", i)));
    }
    for (int i = 0; i < kKeys; i += 2) {
        ASSERT_TRUE(document.deleteKey("friendhandles", ini::IndexedName("ME_key", i)));
    }
    const IniDocument reread = IniDocument::parse(document.serialize());
    for (int i = 0; i < kKeys; ++i) {
        const std::string expected = i % 2 == 0 ? std::string("gone") : ini::IndexedName("friend", i);
        ASSERT_EQ(reread.readText("FRIENDHANDLES", ini::IndexedName("me_KEY", i), "gone"), expected) << i;
    }
}

}  // namespace
}  // namespace kolm::shared
