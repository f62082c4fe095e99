#include "data/profile_text.h"

#include <QFile>

#include "shared/ini_document.h"

namespace kolm::manager {

namespace {

bool IsContinuationByte(unsigned char byte) {
    return (byte & 0xC0U) == 0x80U;
}

// How many bytes the UTF-8 sequence led by `byte` has (1 for anything that leads none).
std::size_t SequenceLength(unsigned char byte) {
    if ((byte & 0xE0U) == 0xC0U) {
        return 2;
    }
    if ((byte & 0xF0U) == 0xE0U) {
        return 3;
    }
    if ((byte & 0xF8U) == 0xF0U) {
        return 4;
    }
    return 1;
}

// The length of `bytes` without a last sequence that the buffer cut short.
std::size_t WholeSequencesLength(const std::string& bytes) {
    std::size_t lead = bytes.size();
    std::size_t continuations = 0;
    while (lead > 0 && continuations < 3 && IsContinuationByte(static_cast<unsigned char>(bytes[lead - 1]))) {
        --lead;
        ++continuations;
    }
    if (lead == 0) {
        return bytes.size();
    }
    const std::size_t expected = SequenceLength(static_cast<unsigned char>(bytes[lead - 1]));
    return expected > continuations + 1 ? lead - 1 : bytes.size();
}

}  // namespace

std::string ToProfileText(const QString& text) {
    return text.toUtf8().toStdString();
}

QString FromProfileText(const std::string& bytes) {
    const std::size_t length = bytes.size() >= shared::kMaxProfileText ? WholeSequencesLength(bytes) : bytes.size();
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(length));
}

std::filesystem::path ToPath(const QString& folder) {
    return QFile::encodeName(folder).toStdString();
}

QString FromPath(const std::filesystem::path& path) {
    return QFile::decodeName(path.native().c_str());
}

}  // namespace kolm::manager
