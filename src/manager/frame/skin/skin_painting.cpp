/*
 * Paints skin images stretched over a control's face, either whole or as three slices with
 * fixed-width end caps, centres icons unscaled, and builds grey copies for the disabled look.
 * PaintSkinImage chooses between whole scaling and the fixed cap width and hands the work to
 * PaintCappedImage, which cuts and draws each slice through DrawPiece.
 */
#include "frame/skin/skin_painting.h"

#include <algorithm>
#include <cmath>

namespace kolm::manager {
namespace {

// Each piece is cut out before it is scaled, so smooth scaling cannot blend in the columns of a
// neighbouring piece.
void DrawPiece(QPainter& painter, const QImage& image, const QRect& source, const QRect& target) {
    // A zero cap, such as leftCap 0 with rightCap 10, gives an empty piece that is skipped.
    if (source.isEmpty() || target.isEmpty()) return;
    painter.drawImage(target, image.copy(source));
}

}  // namespace

void PaintCappedImage(QPainter& painter, const QImage& image, const QRect& target, int leftCap, int rightCap) {
    if (image.isNull() || target.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const int width = image.width();
    const int height = image.height();
    const int caps = leftCap + rightCap;
    // Example: a 40-pixel image with 10-pixel caps on a 100-wide target draws columns 0–9 and
    // 30–39 at 10 pixels each and stretches columns 10–29 over 80 pixels; at a target width of 20
    // or less the whole image is scaled instead.
    if (caps == 0 || leftCap < 0 || rightCap < 0 || width <= caps || target.width() <= caps) {
        painter.drawImage(target, image);
    } else {
        DrawPiece(painter, image, QRect(0, 0, leftCap, height),
                  QRect(target.left(), target.top(), leftCap, target.height()));
        DrawPiece(painter, image, QRect(leftCap, 0, width - caps, height),
                  QRect(target.left() + leftCap, target.top(), target.width() - caps, target.height()));
        DrawPiece(painter, image, QRect(width - rightCap, 0, rightCap, height),
                  QRect(target.right() - rightCap + 1, target.top(), rightCap, target.height()));
    }
    painter.restore();
}

void PaintSkinImage(QPainter& painter, const QImage& image, const QRect& target, bool threeSlice) {
    // A target exactly as wide as the image needs no horizontal stretching, so slicing is skipped.
    if (!threeSlice || target.width() == image.width()) {
        PaintCappedImage(painter, image, target, 0, 0);
    } else {
        PaintCappedImage(painter, image, target, kSkinCapWidth, kSkinCapWidth);
    }
}

void PaintCentredIcon(QPainter& painter, const QImage& icon, const QRect& target) {
    if (icon.isNull()) return;
    // Integer halving favours the top-left: a 15-wide icon in a 20-wide target starts 2 pixels in,
    // and a 30-wide icon starts 5 pixels before the left edge and overhangs both sides.
    const QPoint topLeft(target.left() + (target.width() - icon.width()) / 2,
                         target.top() + (target.height() - icon.height()) / 2);
    painter.drawImage(topLeft, icon);
}

QImage GreyImage(const QImage& image) {
    if (image.isNull()) return {};
    // Premultiplied channels stay consistent: the luminance of premultiplied channels is the
    // premultiplied luminance.
    QImage grey = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const QRgb pixel = line[x];
            const double luminance = 0.299 * qRed(pixel) + 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel);
            // Clamping to alpha keeps the pixel a valid premultiplied value, since no channel may
            // exceed alpha after rounding.
            const int value = std::clamp(static_cast<int>(std::lround(luminance)), 0, qAlpha(pixel));
            line[x] = qRgba(value, value, value, qAlpha(pixel));
        }
    }
    return grey;
}

}  // namespace kolm::manager
