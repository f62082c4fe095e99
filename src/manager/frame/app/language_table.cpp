#include "language_table.h"

#include <QFile>
#include <QStringList>
#include <system_error>

namespace kolm::manager {

namespace {
constexpr QStringView kSectionName = u"STRING";

// A section header as the profile reader sees it: '[' first, a ']' somewhere after it.
bool IsSectionHeader(QStringView line, QString& name) {
    if (!line.startsWith(u'[')) return false;
    const qsizetype close = line.indexOf(u']');
    if (close < 0) return false;
    name = line.mid(1, close - 1).trimmed().toString();
    return true;
}

QByteArray ReadBoundedFile(const std::filesystem::path& file) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size > kMaxLanguageFileBytes) return {};
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly)) return {};
    return in.read(static_cast<qint64>(kMaxLanguageFileBytes));
}
}  // namespace

std::vector<LanguageEntry> ReadLanguageFile(const std::filesystem::path& file) {
    const QString content = QString::fromUtf8(ReadBoundedFile(file));  // drops a byte order mark
    std::vector<LanguageEntry> entries;
    bool inSection = false;
    std::size_t bufferUsed = 0;
    const QStringList lines = content.split(u'\n');
    for (const QString& rawLine : lines) {
        const QString line = rawLine.trimmed();
        QString sectionName;
        if (IsSectionHeader(line, sectionName)) {
            // Only the first section of the name is seen, as by the classic reader.
            if (inSection) break;
            inSection = sectionName.compare(kSectionName, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection || line.isEmpty() || line.startsWith(u';')) continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0) continue;
        const std::size_t size = static_cast<std::size_t>(line.size()) + 1;  // with its NUL
        if (bufferUsed + size > kSectionBufferChars) break;
        bufferUsed += size;
        entries.push_back({line.left(equals).trimmed(), line.mid(equals + 1).trimmed()});
    }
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
