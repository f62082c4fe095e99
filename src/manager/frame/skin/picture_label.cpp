/*
 * Paints a label as a bitmap, stretched or with end caps, or as a background fill, with its text
 * drawn on top. Every setter stores its value and schedules a repaint, so paintEvent always works
 * from the stored state. A bitmap makes the label opaque and takes precedence over the background
 * colour. Without a bitmap, the transparent flag decides whether anything is painted behind the
 * text.
 */
#include "frame/skin/picture_label.h"

#include <QPainter>
#include <algorithm>

#include "frame/skin/skin_painting.h"

namespace kolm::manager {

CPictureLabel::CPictureLabel(QWidget* parent) : QLabel(parent) {}

void CPictureLabel::setBitmap(const QImage& bitmap) {
    // Stored premultiplied, so each paint draws the same format whatever the source file was.
    bitmap_ = bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A null image still makes the label opaque, so it then paints the background colour.
    transparent_ = false;
    update();
}

void CPictureLabel::setCaps(int leftCap, int rightCap) {
    leftCap_ = std::max(leftCap, 0);
    rightCap_ = std::max(rightCap, 0);
    update();
}

void CPictureLabel::setBackgroundColour(const QColor& colour) {
    background_ = colour;
    update();
}

void CPictureLabel::setTransparent(bool transparent) {
    transparent_ = transparent;
    update();
}

void CPictureLabel::setMultiLine(bool multiLine) {
    multiLine_ = multiLine;
    update();
}

void CPictureLabel::setTextColour(const QColor& colour) {
    textColour_ = colour;
    update();
}

void CPictureLabel::setLabelFont(const QFont& font) {
    font_ = font;
    update();
}

void CPictureLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect textRect = rect();
    if (!bitmap_.isNull()) {
        // The target is widened by the offset as well as shifted, so the bitmap's right edge still
        // meets the label's right edge.
        const QRect target(-kBitmapOffset, 0, width() + kBitmapOffset, height());
        if (hasCaps()) {
            PaintCappedImage(painter, bitmap_, target, leftCap_ + 1, rightCap_);
            // Text starts where the stretched middle begins. Example: left cap 10 draws 11 bitmap
            // columns from x = -4, so the text starts at x = 7.
            textRect.setLeft(leftCap_ + 1 - kBitmapOffset);
        } else {
            PaintCappedImage(painter, bitmap_, target, 0, 0);
        }
    } else if (!transparent_) {
        // A transparent label without a bitmap paints nothing here and shows its parent through.
        painter.fillRect(rect(), background_);
    }

    if (text().isEmpty()) return;
    if (font_) {
        painter.setFont(*font_);
    } else if (parentWidget() != nullptr) {
        // With neither a font of its own nor a parent, the painter keeps the widget's font.
        painter.setFont(parentWidget()->font());
    }
    painter.setPen(textColour_.value_or(palette().color(QPalette::WindowText)));
    // Only horizontal centring is honoured; every other horizontal alignment draws left-aligned.
    const int horizontal = (alignment() & Qt::AlignHCenter) ? Qt::AlignHCenter : Qt::AlignLeft;
    const int flags = multiLine_ ? (horizontal | Qt::AlignTop | Qt::TextWordWrap)
                                 : (horizontal | Qt::AlignVCenter | Qt::TextSingleLine);
    painter.drawText(textRect, flags, text());
}

}  // namespace kolm::manager
