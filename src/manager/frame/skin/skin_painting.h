#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>

namespace kolm::manager {

// The fixed width of the unscaled end caps of a three-slice image.
constexpr int kSkinCapWidth = 10;

// Draws `image` over `target`, scaled to the target's height. With `threeSlice`, the first and last
// kSkinCapWidth columns are drawn unscaled in width at the ends and only the columns between them
// are stretched; the whole image is scaled instead when three-slice is off, when the target is as
// wide as the image, or when image or target are too narrow to hold both caps. A null image draws
// nothing.
void PaintSkinImage(QPainter& painter, const QImage& image, const QRect& target, bool threeSlice);

// Draws `image` over `target` scaled to the target's height, with the first `leftCap` and the last
// `rightCap` columns at their own width and the columns between stretched over the rest. When the
// caps do not fit in image or target, the whole image is scaled instead.
void PaintCappedImage(QPainter& painter, const QImage& image, const QRect& target, int leftCap, int rightCap);

// Draws `icon` unscaled, centred in `target`.
void PaintCentredIcon(QPainter& painter, const QImage& icon, const QRect& target);

// The image seen through the disabled-state colour matrix: every colour channel becomes the
// luminance 0.299 R + 0.587 G + 0.114 B, alpha is kept.
QImage GreyImage(const QImage& image);

}  // namespace kolm::manager
