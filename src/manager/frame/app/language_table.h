#pragma once

#include <QHash>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

namespace kolm::manager {

// One key=text line of a language file.
struct LanguageEntry {
    QString key;
    QString text;
};

// Why a language file gave no texts.
enum class LanguageFileProblem {
    None,        // it gave texts
    Missing,     // there is no such file
    Unreadable,  // it cannot be opened or read, or is larger than kMaxLanguageFileBytes
    Empty,       // it holds nothing
    NotUtf8,     // UTF-16 text or binary data (NUL bytes, a UTF-16 byte order mark, bad UTF-8)
    NoTexts,     // text without a key=text line in section STRING
};

// What the user is told about a file: "is missing", "is empty", ...
const char* DescribeLanguageFileProblem(LanguageFileProblem problem);

// Reads the section STRING of a language file: INI text in UTF-8, one key=text line per UI text.
// The section is taken as the classic profile reader hands it over, into a buffer of
// kSectionBufferChars UTF-16 characters ("key=text" and a NUL per entry): entries beyond it are
// left out whole, never cut. Key and text lose their blanks at both ends; blank lines, comments
// (';') and lines without '=' carry no entry. A missing, unreadable or oversized file gives none,
// and so does UTF-16 text or binary data. When it gives none, `problem` (if given) says why.
std::vector<LanguageEntry> ReadLanguageFile(const std::filesystem::path& file,
                                            LanguageFileProblem* problem = nullptr);
// The same from the file's bytes (at most kMaxLanguageFileBytes are looked at by the reader).
std::vector<LanguageEntry> ParseLanguageText(const QByteArray& bytes, LanguageFileProblem* problem = nullptr);

inline constexpr std::size_t kSectionBufferChars = 10240;
inline constexpr std::uintmax_t kMaxLanguageFileBytes = 1024 * 1024;

// The product name the texts of a language file carry, and the one shown instead unless the
// product is the one they name.
inline constexpr QStringView kWrittenProductName = u"ZEMBRA";
inline constexpr QStringView kShownProductName = u"Pavrin";

// The UI texts by key. Keys compare exactly (case-sensitive).
class LanguageTable {
public:
    // Adds the entries (a later key replaces an earlier one). With `replaceProductName`, every
    // "ZEMBRA" (upper case only) in a text becomes "Pavrin".
    void store(const std::vector<LanguageEntry>& entries, bool replaceProductName);

    // The text of `key`, or the empty text when there is none.
    QString text(const QString& key) const { return texts_.value(key); }
    bool contains(const QString& key) const { return texts_.contains(key); }
    std::size_t size() const { return static_cast<std::size_t>(texts_.size()); }
    void clear() { texts_.clear(); }

private:
    QHash<QString, QString> texts_;
};

}  // namespace kolm::manager
