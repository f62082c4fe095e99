/*
 * Serialises QImages into two Windows image formats by hand. Header fields are appended
 * little-endian to a QByteArray through PutU16 and PutU32, and the finished buffer goes to
 * WriteWhole, which replaces the target only once every byte is written. WriteBmp24 emits a
 * 54-byte header followed by padded bottom-up rows. WriteIco encodes every image as PNG first,
 * because the directory entries need each payload's size and offset before any payload is
 * appended.
 */
#include "image_files.h"

#include <QBuffer>
#include <QByteArray>
#include <QSaveFile>

#include <cstdint>

namespace kolm::assets {
namespace {

// Least significant byte first, as both BMP and ICO headers need; e.g. 0x1234 appends 0x34 then
// 0x12.
void PutU16(QByteArray& out, std::uint16_t value) {
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

void PutU32(QByteArray& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.append(static_cast<char>((value >> shift) & 0xFF));
    }
}

// Returns false when opening, a short write or the commit fails; cancelWriting drops the partial
// temporary file so an existing target stays as it was.
bool WriteWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kPixelsPerMetre = 3780;  // 96 dots per inch

}  // namespace

bool WriteBmp24(const QImage& image, const QString& path) {
    if (image.isNull()) {
        return false;
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const auto width = static_cast<std::uint32_t>(rgb.width());
    const auto height = static_cast<std::uint32_t>(rgb.height());
    // Each row is padded up to a multiple of four bytes: a width of 10 gives 30 pixel bytes,
    // rounded up to 32.
    const std::uint32_t rowBytes = (width * 3 + 3) & ~3u;
    const std::uint32_t pixelBytes = rowBytes * height;
    const std::uint32_t offset = kFileHeaderSize + kInfoHeaderSize;

    QByteArray out;
    out.reserve(static_cast<qsizetype>(offset + pixelBytes));
    out.append("BM", 2);
    PutU32(out, offset + pixelBytes);
    PutU32(out, 0);
    PutU32(out, offset);
    PutU32(out, kInfoHeaderSize);
    PutU32(out, width);
    PutU32(out, height);  // positive: rows run bottom-up
    PutU16(out, 1);       // planes
    PutU16(out, 24);      // bits per pixel
    PutU32(out, 0);       // BI_RGB
    PutU32(out, pixelBytes);
    PutU32(out, kPixelsPerMetre);
    PutU32(out, kPixelsPerMetre);
    PutU32(out, 0);
    PutU32(out, 0);
    // Counts down from height so the last scan line is written first; the post-decrement test
    // stops after row 0 without the unsigned counter wrapping.
    for (std::uint32_t row = height; row-- > 0;) {
        const uchar* line = rgb.constScanLine(static_cast<int>(row));
        for (std::uint32_t x = 0; x < width; ++x) {
            out.append(static_cast<char>(line[x * 3 + 2]));  // BMP stores blue, green, red
            out.append(static_cast<char>(line[x * 3 + 1]));
            out.append(static_cast<char>(line[x * 3 + 0]));
        }
        // Appends the 0 to 3 zero bytes that take the row up to rowBytes.
        out.append(QByteArray(static_cast<qsizetype>(rowBytes - width * 3), '\0'));
    }
    return WriteWhole(path, out);
}

bool WriteIco(const std::vector<QImage>& images, const QString& path) {
    constexpr std::uint32_t kDirectoryHeader = 6;
    constexpr std::uint32_t kEntrySize = 16;
    std::vector<QByteArray> payloads;
    for (const QImage& image : images) {
        // Any null image or side over 256 rejects the whole file before anything is written, since
        // each entry records a side in a single byte.
        if (image.isNull() || image.width() > 256 || image.height() > 256) {
            return false;
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) {
            return false;
        }
        payloads.push_back(png);
    }
    QByteArray out;
    PutU16(out, 0);
    PutU16(out, 1);  // icon
    PutU16(out, static_cast<std::uint16_t>(images.size()));
    // Payloads start after the 6-byte header and one 16-byte entry per image; with three images
    // the first lies at 54, and each later one at the previous offset plus the previous PNG size.
    std::uint32_t offset = kDirectoryHeader + kEntrySize * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        out.append(static_cast<char>(images[i].width() & 0xFF));  // 256 is written as 0
        out.append(static_cast<char>(images[i].height() & 0xFF));
        out.append('\0');  // no palette
        out.append('\0');
        PutU16(out, 1);
        PutU16(out, 32);
        PutU32(out, static_cast<std::uint32_t>(payloads[i].size()));
        PutU32(out, offset);
        offset += static_cast<std::uint32_t>(payloads[i].size());
    }
    for (const QByteArray& payload : payloads) {
        out.append(payload);
    }
    return WriteWhole(path, out);
}

}  // namespace kolm::assets
