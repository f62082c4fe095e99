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

// Reads the section STRING of a language file: INI text in UTF-8, one key=text line per UI text.
// The section is taken as the classic profile reader hands it over, into a buffer of
// kSectionBufferChars UTF-16 characters ("key=text" and a NUL per entry): entries beyond it are
// left out whole, never cut. Key and text lose their blanks at both ends; blank lines, comments
// (';') and lines without '=' carry no entry. A missing, unreadable or oversized file gives none.
std::vector<LanguageEntry> ReadLanguageFile(const std::filesystem::path& file);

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
