/*
 * Implements a QSlider with its own mouse handling and painting. channelRect gives the track,
 * inset by half the thumb length at each end so the thumb's centre stays inside the control.
 * positionAt maps a point on that track to a value, and paintEvent maps the value back to a thumb
 * centre on the same track. Press, move and release set the value through moveThumbTo and report
 * to the scroll handler; dragging_ and moved_ carry state from press to release.
 */
#include "skin_slider.h"

#include <QMouseEvent>
#include <QPainter>

namespace kolm::manager {

CSkinSlider::CSkinSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
}

void CSkinSlider::setThumb(const QImage& image, int length) {
    thumb_ = image;
    // The length is held at 1 or more.
    thumbLength_ = std::max(1, length);
    update();
}

QRect CSkinSlider::channelRect() const {
    const int half = thumbLength_ / 2;
    if (orientation() == Qt::Horizontal) return rect().adjusted(half, 2, -half, -2);
    return rect().adjusted(1, half, -1, -half);
}

int CSkinSlider::positionAt(const QPoint& point) const {
    const QRect channel = channelRect();
    const bool horizontal = orientation() == Qt::Horizontal;
    const int start = horizontal ? channel.left() : channel.top();
    const int end = horizontal ? channel.right() : channel.bottom();
    const int at = horizontal ? point.x() : point.y();
    // A channel with no length, as on a control no wider than the thumb, maps every point to the
    // minimum and avoids dividing by zero.
    if (end <= start) return minimum();
    double ratio = static_cast<double>(at - start) / static_cast<double>(end - start);
    ratio = std::clamp(ratio, 0.0, 1.0);
    // Example: min 0, max 10, channel 5..105 and point 60 give ratio 0.55 and 0.55×10+0.5 = 6.0,
    // so 6. Points past either end are clamped to min or max.
    return minimum() + static_cast<int>(ratio * (maximum() - minimum()) + 0.5);
}

bool CSkinSlider::moveThumbTo(const QPoint& point) {
    const int position = positionAt(point);
    // An unchanged value skips setValue, so a click at the current position reports no track code.
    if (position == value()) return false;
    setValue(position);
    return true;
}

void CSkinSlider::tell(int code) {
    if (scrollHandler_) scrollHandler_(code, value());
}

void CSkinSlider::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (readOnly_ || event->button() != Qt::LeftButton) return;
    // Grabbing the mouse keeps move and release events coming while the pointer is outside the
    // slider.
    grabMouse();
    setFocus();
    dragging_ = true;
    moved_ = false;
    if (moveThumbTo(event->position().toPoint())) {
        moved_ = true;
        tell(kThumbTrack);
    }
}

void CSkinSlider::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (readOnly_ || !dragging_) return;
    if (moveThumbTo(event->position().toPoint())) {
        moved_ = true;
        tell(kThumbTrack);
    }
}

void CSkinSlider::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (readOnly_ || !dragging_ || event->button() != Qt::LeftButton) return;
    releaseMouse();
    dragging_ = false;
    // A last move on release reports kEndTrack, then kThumbPosition follows if anything moved
    // since the press. A press and release that never change the value report nothing.
    if (moveThumbTo(event->position().toPoint())) {
        tell(kEndTrack);
        moved_ = true;
    }
    if (moved_) tell(kThumbPosition);
}

void CSkinSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect channel = channelRect();
    const bool horizontal = orientation() == Qt::Horizontal;
    // A thin sunken groove across the middle of the channel.
    const QRect groove = horizontal ? QRect(channel.left(), channel.center().y() - 1, channel.width(), 3)
                                    : QRect(channel.center().x() - 1, channel.top(), 3, channel.height());
    painter.fillRect(groove, QColor(0x95, 0xA0, 0x9D));
    painter.setPen(Qt::white);
    if (horizontal) {
        painter.drawLine(groove.bottomLeft() + QPoint(0, 1), groove.bottomRight() + QPoint(0, 1));
    } else {
        painter.drawLine(groove.topRight() + QPoint(1, 0), groove.bottomRight() + QPoint(1, 0));
    }
    const int span = maximum() - minimum();
    // An empty range puts the thumb at the start of the channel.
    const double ratio = span > 0 ? static_cast<double>(value() - minimum()) / span : 0.0;
    const int along = horizontal ? channel.left() + static_cast<int>(ratio * channel.width())
                                 : channel.top() + static_cast<int>(ratio * channel.height());
    // The thumb spans the whole control across and is centred on the value's point along it.
    const QRect thumb = horizontal ? QRect(along - thumbLength_ / 2, 0, thumbLength_, height())
                                   : QRect(0, along - thumbLength_ / 2, width(), thumbLength_);
    if (!thumb_.isNull()) {
        painter.drawImage(thumb, thumb_);
    } else {
        painter.fillRect(thumb.adjusted(0, 1, 0, -1), QColor(0x60, 0x70, 0x80));
    }
}

}  // namespace kolm::manager
