/*
 * Turns a language file into key and text entries: the file is read with a size cap, rejected when
 * empty, UTF-16 or binary, then decoded as UTF-8 and scanned line by line for the first section
 * named STRING. Entries stop once a character budget modelled on the profile reader's buffer is
 * full. Each step reports its outcome through LanguageFileProblem, and LanguageTable::store merges
 * the result into a hash, optionally renaming the product in each text.
 */
#include "language_table.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringList>
#include <optional>
#include <system_error>

namespace kolm::manager {

namespace {
constexpr QStringView kSectionName = u"STRING";

// A section header as the profile reader sees it: '[' first, a ']' somewhere after it.
bool IsSectionHeader(QStringView line, QString& name) {
    if (!line.startsWith(u'[')) return false;
    const qsizetype close = line.indexOf(u']');
    if (close < 0) return false;
    // The name is the text between '[' and the first ']', trimmed; anything after the ']' is
    // ignored.
    name = line.mid(1, close - 1).trimmed().toString();
    return true;
}

std::optional<QByteArray> ReadBoundedFile(const std::filesystem::path& file, LanguageFileProblem& problem) {
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        problem = error ? LanguageFileProblem::Unreadable : LanguageFileProblem::Missing;
        return std::nullopt;
    }
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    // Set before the remaining checks so that every early return below reports Unreadable.
    problem = LanguageFileProblem::Unreadable;
    if (error || size > kMaxLanguageFileBytes) return std::nullopt;
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly)) return std::nullopt;
    // Reads at most the cap even if the file grew after its size was taken.
    QByteArray bytes = in.read(static_cast<qint64>(kMaxLanguageFileBytes));
    if (in.error() != QFileDevice::NoError) return std::nullopt;
    problem = LanguageFileProblem::None;
    return bytes;
}

// UTF-16 text of the Latin alphabet is full of NUL bytes; so is most binary data.
bool LooksLikeUtf16OrBinary(const QByteArray& bytes) {
    return bytes.contains('\0') || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}
}  // namespace

const char* DescribeLanguageFileProblem(LanguageFileProblem problem) {
    switch (problem) {
    case LanguageFileProblem::None: return "is in order";
    case LanguageFileProblem::Missing: return "is missing";
    case LanguageFileProblem::Unreadable: return "cannot be read";
    case LanguageFileProblem::Empty: return "is empty";
    case LanguageFileProblem::NotUtf8: return "is not UTF-8 text";
    case LanguageFileProblem::NoTexts: return "holds no texts in section [STRING]";
    }
    // Reached only for a value outside the enumerators.
    return "cannot be used";
}

std::vector<LanguageEntry> ReadLanguageFile(const std::filesystem::path& file, LanguageFileProblem* problem) {
    LanguageFileProblem found = LanguageFileProblem::None;
    const std::optional<QByteArray> bytes = ReadBoundedFile(file, found);
    if (!bytes) {
        if (problem != nullptr) *problem = found;
        return {};
    }
    return ParseLanguageText(*bytes, problem);
}

std::vector<LanguageEntry> ParseLanguageText(const QByteArray& bytes, LanguageFileProblem* problem) {
    LanguageFileProblem found = LanguageFileProblem::None;
    std::vector<LanguageEntry> entries;
    if (bytes.trimmed().isEmpty()) found = LanguageFileProblem::Empty;
    if (LooksLikeUtf16OrBinary(bytes)) found = LanguageFileProblem::NotUtf8;
    if (found != LanguageFileProblem::None) {
        if (problem != nullptr) *problem = found;
        return entries;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString content = decoder(bytes);  // drops a byte order mark
    bool inSection = false;
    std::size_t bufferUsed = 0;
    const QStringList lines = content.split(u'\n');
    for (const QString& rawLine : lines) {
        // Trimming also removes the '\r' of CRLF line ends.
        const QString line = rawLine.trimmed();
        QString sectionName;
        // Once inside STRING, the next header of any name stops the scan, so later sections,
        // another STRING among them, are never read.
        if (IsSectionHeader(line, sectionName)) {
            // Only the first section of the name is seen, as by the classic reader.
            if (inSection) break;
            inSection = sectionName.compare(kSectionName, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection || line.isEmpty() || line.startsWith(u';')) continue;
        const qsizetype equals = line.indexOf(u'=');
        // A line starting with '=' has no key and is skipped like one without '='.
        if (equals <= 0) continue;
        // The cost is the trimmed whole line, blanks around '=' included, plus one: "key = text"
        // costs 11, though the stored key and text lose those blanks.
        const std::size_t size = static_cast<std::size_t>(line.size()) + 1;  // with its NUL
        if (bufferUsed + size > kSectionBufferChars) break;
        bufferUsed += size;
        entries.push_back({line.left(equals).trimmed(), line.mid(equals + 1).trimmed()});
    }
    // A decoding error matters only when no entry was found; otherwise the entries are returned
    // and problem says None.
    if (entries.empty()) found = decoder.hasError() ? LanguageFileProblem::NotUtf8 : LanguageFileProblem::NoTexts;
    if (problem != nullptr) *problem = found;
    return entries;
}

void LanguageTable::store(const std::vector<LanguageEntry>& entries, bool replaceProductName) {
    texts_.reserve(texts_.size() + static_cast<qsizetype>(entries.size()));
    for (const LanguageEntry& entry : entries) {
        if (entry.key.isEmpty()) continue;
        QString text = entry.text;
        if (replaceProductName) text.replace(kWrittenProductName.toString(), kShownProductName.toString());
        texts_.insert(entry.key, text);
    }
}

}  // namespace kolm::manager
