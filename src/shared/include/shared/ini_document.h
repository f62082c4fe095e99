#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kolm::shared {

// The classic profile functions read text into a 260-character buffer: at most 259 characters
// and the terminating NUL.
inline constexpr std::size_t kProfileTextBuffer = 260;
inline constexpr std::size_t kMaxProfileText = kProfileTextBuffer - 1;

// One change of a batch: write a key, write a key only while it still reads as expected, replace
// the value of a key only where it already exists, delete a key, or delete a whole section.
struct IniChange {
    enum class Kind { kWrite, kWriteIfUnchanged, kReplace, kDeleteKey, kDeleteSection };

    Kind kind = Kind::kWrite;
    std::string section;
    std::string key;
    std::string value;
    // For kWriteIfUnchanged: the value the key must still read as (IniDocument::find, not cut),
    // or nothing when the key must still be missing. Otherwise the change is skipped.
    std::optional<std::string> expected;

    static IniChange write(std::string_view section, std::string_view key, std::string_view value);
    // A write that loses to another writer: it is skipped when the key no longer reads as
    // `expected` (someone else wrote or deleted it since `expected` was read).
    static IniChange writeIfUnchanged(std::string_view section, std::string_view key,
                                      std::optional<std::string> expected, std::string_view value);
    static IniChange replace(std::string_view section, std::string_view key, std::string_view value);
    static IniChange deleteKey(std::string_view section, std::string_view key);
    static IniChange deleteSection(std::string_view section);
};

// What a writer may put into the file without changing its structure: no line breaks or NUL bytes
// anywhere; a section may not hold ']'; a key may not hold '=' nor start like a section header or
// a comment. Names are non-empty and carry no blanks at their ends (the reader trims them).
// A read's default as the classic reader hands it back: without its trailing blanks (a stored
// value keeps what it holds inside quotes).
std::string_view ProfileDefault(std::string_view fallback);

bool IsWritableSectionName(std::string_view section);
bool IsWritableKeyName(std::string_view key);
bool IsWritableValue(std::string_view value);
bool IsWritableChange(const IniChange& change);

// An INI file in memory, read with the desktop's classic profile rules and rewritten so that
// everything the writer did not touch stays byte for byte.
//
// Reading:
// - A section header is a line whose first non-blank character is '[' and that holds a ']'; the
//   name is the text between '[' and the first ']', without blanks at its ends. A key line holds
//   '=' after a non-empty key; key and value lose their blanks at both ends, then the value loses
//   one pair of enclosing double or single quotes. Lines starting with ';' are comments; a line
//   starting with '#' is an ordinary key. LF, CR LF and a lone CR each end a line.
//   Any other line (a key without '=', stray text) is kept but means nothing.
// - Sections and keys match without regard to ASCII case. Of duplicate keys the first counts; of
//   duplicate sections only the first is seen, as by the classic functions: the keys of a later
//   section with the same name are invisible until the first one is deleted.
// - Keys above the first section header are invisible.
// - Values are bytes: no encoding is converted. A value stops at a NUL byte, as a C string would.
// Writing:
// - A write replaces the value of the first matching key and keeps the key's spelling and the
//   blanks around '='; a new key goes after the section's last non-blank line (before the blank
//   lines that close it); a new section is appended at the end, after a blank line.
// - Line endings: every line keeps its own; new lines take the style of the file's first line
//   break (LF for a file without one). A UTF-8 byte order mark is kept.
// Look-ups and changes are hashed, so a batch of n changes costs O(n) plus one serialisation.
class IniDocument {
public:
    IniDocument();

    // Parses any bytes; never fails (what cannot be understood is kept as opaque lines).
    static IniDocument parse(std::string_view bytes);
    std::string serialize() const;

    // The value as the reader sees it (trimmed, unquoted, cut at NUL), not yet cut to the buffer.
    std::optional<std::string_view> find(std::string_view section, std::string_view key) const;

    // The classic text read: the value (empty when the key holds nothing) or, for a missing key,
    // `fallback` without its trailing blanks; cut to kMaxProfileText characters.
    std::string readText(std::string_view section, std::string_view key, std::string_view fallback) const;
    // The classic integer read: leading blanks, an optional sign and decimal digits; "12abc" gives
    // 12, "abc" gives 0; a missing key or an empty value gives `fallback`. Digits beyond the range
    // wrap around modulo 2^32 like the classic function's unsigned accumulator.
    int readInt(std::string_view section, std::string_view key, int fallback) const;

    // Each returns true when the document changed. A change that IsWritableChange refuses is not
    // applied (and returns false).
    bool write(std::string_view section, std::string_view key, std::string_view value);
    // As write, but only on a key that is there already: a missing key (or section) stays missing.
    bool replace(std::string_view section, std::string_view key, std::string_view value);
    bool deleteKey(std::string_view section, std::string_view key);
    bool deleteSection(std::string_view section);
    bool apply(const IniChange& change);

    bool hasByteOrderMark() const { return byteOrderMark_; }
    bool usesCrLf() const { return newLine_ == NewLine::kCrLf; }

private:
    enum class NewLine : std::uint8_t { kNone, kLf, kCrLf, kCr };
    enum class LineKind : std::uint8_t { kOther, kKey, kRemoved };

    static constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);

    struct Line {
        std::string text;
        NewLine newLine = NewLine::kNone;
        LineKind kind = LineKind::kOther;
        // For key lines: where the key and the (trimmed, still quoted) value sit in `text`.
        std::uint32_t keyBegin = 0;
        std::uint32_t keyLength = 0;
        std::uint32_t valueBegin = 0;
        std::uint32_t valueLength = 0;
        // The next line of this section with the same key (first wins; the chain takes over when
        // the first is deleted).
        std::size_t nextSameKey = kNoLine;
    };

    // Case-insensitive, transparent hashing so that look-ups by string_view allocate nothing.
    struct NoCaseHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const;
    };
    struct NoCaseEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    struct KeyChain {
        std::size_t first = kNoLine;
        std::size_t last = kNoLine;
    };
    using KeyIndex = std::unordered_map<std::string, KeyChain, NoCaseHash, NoCaseEqual>;

    struct Section {
        Line header;  // unused for the lines above the first header
        bool removed = false;
        std::vector<Line> lines;
        // The blank lines that close the section; new keys go before them.
        std::vector<Line> closingBlanks;
        KeyIndex keys;
        std::size_t nextSameName = kNoLine;
    };
    struct SectionChain {
        std::size_t first = kNoLine;
        std::size_t last = kNoLine;
    };

    void addParsedLine(std::string_view text, NewLine newLine);
    void startSection(Line header, std::string_view name);
    static void moveClosingBlanks(Section& section);
    static void indexKey(Section& section, std::size_t lineIndex);
    Section* visibleSection(std::string_view name);
    const Section* visibleSection(std::string_view name) const;
    const Line* visibleKeyLine(std::string_view section, std::string_view key) const;
    Section& appendSection(std::string_view name);
    void appendKeyLine(Section& section, std::string_view key, std::string_view value);
    bool lastLineIsBlank() const;
    Line makeLine(std::string text) const;
    std::string_view newLineText(NewLine newLine) const;

    bool byteOrderMark_ = false;
    NewLine newLine_ = NewLine::kNone;
    // sections_[0] holds the lines above the first header.
    std::vector<Section> sections_;
    std::unordered_map<std::string, SectionChain, NoCaseHash, NoCaseEqual> sectionIndex_;
};

// The classic integer conversion of a profile text (see IniDocument::readInt).
int ParseProfileInt(std::string_view text);

}  // namespace kolm::shared
