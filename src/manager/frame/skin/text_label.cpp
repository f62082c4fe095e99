/*
 * Implements a configurable label whose setters each change one look or behaviour and then call
 * changed, which repaints both the label and the part of the parent beneath it so a transparent
 * label leaves no stale pixels. Painting fills the background itself (plain, banded gradient or
 * nothing) before QLabel draws frame and text, and a timer toggles a hidden flag to blink either
 * the background or the text. A left-button release inside the label calls the click handler,
 * opens the link target or opens a mail address.
 */
#include "frame/skin/text_label.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace kolm::manager {

CTextLabel::CTextLabel(QWidget* parent, DesktopOpener opener) : QLabel(parent), opener_(std::move(opener)) {
    // The timer runs only while a flash mode is set; setFlash starts and stops it.
    flashTimer_.setInterval(kFlashIntervalMs);
    QObject::connect(&flashTimer_, &QTimer::timeout, this, [this] { flashTick(); });
}

void CTextLabel::changed() {
    update();
    // geometry() is in parent coordinates, which is what the parent's update expects.
    if (parentWidget() != nullptr) parentWidget()->update(geometry());
}

void CTextLabel::setLabelText(const QString& text) {
    setText(text);
    changed();
}

void CTextLabel::setTextColour(const QColor& colour) {
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, colour);
    setPalette(colours);
    changed();
}

void CTextLabel::setBackgroundColour(const QColor& colour, std::optional<QColor> gradientEnd, int bands) {
    backgroundColour_ = colour;
    // A gradient needs at least two bands; with one or fewer the end colour is dropped and the
    // start colour fills plainly.
    gradientEnd_ = bands > 1 ? gradientEnd : std::nullopt;
    gradientBands_ = bands;
    changed();
}

void CTextLabel::setBold(bool bold) {
    QFont f = font();
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    setFont(f);
    changed();
}

void CTextLabel::setUnderline(bool underline) {
    QFont f = font();
    f.setUnderline(underline);
    setFont(f);
    changed();
}

void CTextLabel::setItalic(bool italic) {
    QFont f = font();
    f.setItalic(italic);
    setFont(f);
    changed();
}

void CTextLabel::setFontPointSize(int points) {
    if (points <= 0) return;
    QFont f = font();
    f.setPointSize(points);
    setFont(f);
    changed();
}

void CTextLabel::setFaceName(const QString& face) {
    QFont f = font();
    f.setFamily(face);
    setFont(f);
    changed();
}

void CTextLabel::setSunken(bool sunken) {
    setFrameStyle(sunken ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
    changed();
}

void CTextLabel::setBorder(bool border) {
    setFrameStyle(border ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
    changed();
}

void CTextLabel::setTransparent(bool transparent) {
    transparent_ = transparent;
    changed();
}

void CTextLabel::setFlash(FlashMode mode) {
    flashMode_ = mode;
    // Every mode change starts from the visible phase, so the first tick hides.
    flashHidden_ = false;
    if (mode == FlashMode::None) {
        flashTimer_.stop();
    } else {
        flashTimer_.start();
    }
    changed();
}

void CTextLabel::flashTick() {
    flashHidden_ = !flashHidden_;
    changed();
}

void CTextLabel::setLink(LinkMode mode, const QString& target, bool notify) {
    linkMode_ = mode;
    linkTarget_ = target;
    notifyOnClick_ = notify;
    changed();
}

void CTextLabel::setLabelCursor(const QCursor& cursor) {
    setCursor(cursor);
    changed();
}

QColor CTextLabel::textColour() const { return palette().color(QPalette::WindowText); }

QColor CTextLabel::BandColour(const QColor& start, const QColor& end, int band, int bands) {
    if (bands <= 1) return start;
    // Linear interpolation with integer division: red from 0 to 255 over 4 bands gives 0, 85, 170
    // and 255 for bands 0 to 3.
    const auto mix = [&](int from, int to) { return from + (to - from) * band / (bands - 1); };
    return QColor(mix(start.red(), end.red()), mix(start.green(), end.green()), mix(start.blue(), end.blue()));
}

void CTextLabel::paintBackground(QPainter& painter) {
    if (transparent_ || (flashMode_ == FlashMode::Background && flashHidden_)) return;
    // With no background colour set, the palette's button colour is the fill.
    const QColor start = backgroundColour_.value_or(palette().color(QPalette::Button));
    if (!gradientEnd_ || width() <= 0) {
        painter.fillRect(rect(), start);
        return;
    }
    // Capping bands at the pixel width keeps every band at least one pixel wide.
    const int bands = std::min(gradientBands_, width());
    for (int band = 0; band < bands; ++band) {
        // Computing each edge from width * band / bands spreads the rounding so the bands tile the
        // width exactly: 10 pixels in 3 bands give 0–3, 3–6 and 6–10.
        const int left = width() * band / bands;
        const int right = width() * (band + 1) / bands;
        painter.fillRect(QRect(left, 0, right - left, height()), BandColour(start, *gradientEnd_, band, bands));
    }
}

void CTextLabel::paintEvent(QPaintEvent* event) {
    {
        // The painter lives in its own scope so it ends before the base class opens its own
        // painter on the same widget.
        QPainter painter(this);
        paintBackground(painter);
    }
    if (flashMode_ == FlashMode::Text && flashHidden_) {
        // QFrame::paintEvent draws only the frame, so the text disappears while any frame stays.
        QFrame::paintEvent(event);
        return;
    }
    QLabel::paintEvent(event);
}

void CTextLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    // notifyOnClick_ takes precedence: while it is set, no link is opened whatever the link mode.
    if (notifyOnClick_) {
        if (clickHandler_) clickHandler_();
    } else if (linkMode_ == LinkMode::Open && opener_) {
        opener_(linkTarget_.isEmpty() ? text() : linkTarget_);
    } else if (linkMode_ == LinkMode::Mail && opener_) {
        // Mail mode builds the address from the shown text, not from linkTarget_.
        opener_(QStringLiteral("mailto:") + text());
    }
    event->accept();
}

}  // namespace kolm::manager
