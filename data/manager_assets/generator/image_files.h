#pragma once

#include <QImage>
#include <QString>

#include <vector>

namespace kolm::assets {

// Writes `image` as an uncompressed 24-bit bottom-up BMP (BITMAPINFOHEADER), the form every
// reader of the skin accepts. Returns false when the file cannot be written.
bool WriteBmp24(const QImage& image, const QString& path);

// Writes an ICO file holding one PNG-compressed entry per image (sizes up to 256 pixels).
bool WriteIco(const std::vector<QImage>& images, const QString& path);

}  // namespace kolm::assets
