/*
 * Paints a skinned button from per-state images, each kept with a greyed copy for the disabled
 * look, and adds push, toggle and radio checking on top of QAbstractButton. paintEvent picks a
 * face from the enabled, down or checked, hover and focus states. The mouse and key handlers track
 * a press, a hover and the pointer cursor. They apply the check change before the base class emits
 * its click. Radio buttons exclude only siblings with the same parent and the same group.
 */
#include "frame/skin/skin_button.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "frame/skin/skin_files.h"
#include "frame/skin/skin_painting.h"

namespace kolm::manager {

CSkinButton::CSkinButton(QWidget* parent, CheckMode mode) : QAbstractButton(parent), mode_(mode) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

void CSkinButton::Replace(StateImage& slot, const QString& path) {
    slot.image = LoadSkinImage(path);
    // Each image keeps its grey twin, so the disabled look never needs to be computed while
    // painting.
    slot.grey = GreyImage(slot.image);
}

void CSkinButton::SetButtonImages(const QString& icon, const QString& normal, const QString& pressed,
                                  const QString& over, const QString& disabled, const QString& focus) {
    // An empty path keeps the image already set for that state.
    if (!icon.isEmpty()) Replace(icon_, icon);
    if (!normal.isEmpty()) Replace(normal_, normal);
    if (!pressed.isEmpty()) Replace(pressed_, pressed);
    // The word NULL removes the hover image, so the button then shows no hover change.
    if (over == QLatin1String("NULL")) {
        over_ = {};
    } else if (!over.isEmpty()) {
        Replace(over_, over);
    }
    if (!disabled.isEmpty()) {
        Replace(disabled_, disabled);
    } else if (!normal.isEmpty()) {
        // Without a disabled image, the normal one is used; painting greys it for the disabled
        // look.
        Replace(disabled_, normal);
    }
    if (!focus.isEmpty()) Replace(focus_, focus);
    // The size hint is the normal image's size, so layouts must be told it may have changed.
    updateGeometry();
    update();
}

void CSkinButton::SetSelectedImage(const QString& path) {
    Replace(selectedImage_, path);
    update();
}

void CSkinButton::SetButtonTip(const QString& text) { setToolTip(text); }

void CSkinButton::setSelectedFlag(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

void CSkinButton::setCheck(bool checked) {
    // A push button can never be checked, whatever is asked.
    const bool newCheck = mode_ != CheckMode::Push && checked;
    // Siblings are unchecked before the early return, so asking an already checked radio button
    // again still clears others in its group.
    if (newCheck && mode_ == CheckMode::Radio) uncheckGroupSiblings();
    if (check_ == newCheck) return;
    check_ = newCheck;
    update();
}

void CSkinButton::uncheckGroupSiblings() {
    if (parentWidget() == nullptr) return;
    const auto siblings = parentWidget()->findChildren<CSkinButton*>(Qt::FindDirectChildrenOnly);
    for (CSkinButton* sibling : siblings) {
        // Siblings are changed directly, not through setCheck, so unchecking one starts no further
        // group scan.
        if (sibling == this || sibling->mode_ != CheckMode::Radio || sibling->radioGroup_ != radioGroup_) continue;
        if (sibling->check_) {
            sibling->check_ = false;
            sibling->update();
        }
    }
}

void CSkinButton::setThreeSlice(bool on) {
    threeSlice_ = on;
    update();
}

void CSkinButton::setFontSize(int tenthsOfPoint) {
    // Zero or a negative size falls back to 100, that is 10 points.
    fontSize_ = tenthsOfPoint > 0 ? tenthsOfPoint : 100;
    update();
}

void CSkinButton::setFontFace(const QString& face) {
    fontFace_ = face;
    update();
}

void CSkinButton::setFocusMargin(int pixels) {
    focusMargin_ = std::max(pixels, 0);
    update();
}

void CSkinButton::setTextColour(const QColor& colour) {
    textColour_ = colour;
    update();
}

QSize CSkinButton::sizeHint() const {
    if (!normal_.image.isNull()) return normal_.image.size();
    const QFontMetrics metrics(captionFont());
    return {metrics.horizontalAdvance(text()) + 2 * kSkinCapWidth, metrics.height() + 8};
}

QFont CSkinButton::captionFont() const {
    // The size is fixed in pixels for 96 dots per inch, so a caption fits its image at any screen
    // resolution.
    QFont font(fontFace_);
    // Example: 100 tenths is 10 points, times 96/72 is 13.33, which rounds to 13 pixels; at least
    // 1 pixel is always used.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(fontSize_ / 10.0 * 96.0 / 72.0))));
    return font;
}

void CSkinButton::paintFace(QPainter& painter, const StateImage& face, bool normalFace, bool disabledLook) {
    const StateImage* shown = &face;
    // Only the normal face is replaced: by the pressed image when checked, or by the selected
    // image when the selected flag is set and one exists.
    if (normalFace) {
        if (check_) {
            shown = &pressed_;
        } else if (selected_ && !selectedImage_.image.isNull()) {
            shown = &selectedImage_;
        }
    }
    PaintSkinImage(painter, disabledLook ? shown->grey : shown->image, rect(), threeSlice_);
    PaintCentredIcon(painter, disabledLook ? icon_.grey : icon_.image, rect());
}

void CSkinButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect textRect = rect();
    QColor captionColour;
    const QColor faceColour = palette().color(QPalette::Button);

    if (!isEnabled()) {
        if (disabled_.image.isNull()) {
            painter.fillRect(rect(), faceColour);
        } else {
            paintFace(painter, disabled_, false, true);
        }
        // A disabled caption is drawn in the palette's Light colour and ignores any text colour
        // set on the button.
        captionColour = palette().color(QPalette::Light);
    } else if (isDown() || check_) {
        if (pressed_.image.isNull()) {
            painter.fillRect(rect(), faceColour);
        } else {
            paintFace(painter, pressed_, false, false);
        }
        // The caption moves one pixel down and right, so a pushed or checked button looks pressed
        // in.
        textRect.translate(1, 1);
        captionColour = textColour_.value_or(palette().color(QPalette::ButtonText));
    } else {
        if (normal_.image.isNull()) {
            painter.fillRect(rect(), faceColour);
        } else if (hovering_ && !over_.image.isNull()) {
            paintFace(painter, over_, false, false);
        } else if (hasFocus() && !focus_.image.isNull()) {
            paintFace(painter, focus_, false, false);
        } else {
            paintFace(painter, normal_, true, false);
        }
        if (hasFocus() && focusMargin_ > 0) {
            // The focus margin shrinks only the caption's rectangle, and only while the button has
            // focus and is not pushed.
            textRect.adjust(focusMargin_, focusMargin_, -focusMargin_, -focusMargin_);
        }
        captionColour = textColour_.value_or(palette().color(QPalette::ButtonText));
    }

    if (!text().isEmpty()) {
        painter.setFont(captionFont());
        painter.setPen(captionColour);
        painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, text());
    }
}

void CSkinButton::startHover() {
    // Records whether a cursor had been set explicitly, so endHover can restore it or unset it and
    // fall back to the parent's cursor again.
    hadCursorBeforeHover_ = testAttribute(Qt::WA_SetCursor);
    cursorBeforeHover_ = cursor();
    setCursor(Qt::PointingHandCursor);
    hovering_ = true;
    update();
}

void CSkinButton::endHover() {
    if (hovering_) {
        hovering_ = false;
        update();
    }
    // Restores the cursor only if startHover saved one, so a leave without a hover leaves the
    // cursor alone.
    if (cursorBeforeHover_) {
        if (hadCursorBeforeHover_) {
            setCursor(*cursorBeforeHover_);
        } else {
            unsetCursor();
        }
        cursorBeforeHover_.reset();
    }
}

void CSkinButton::mouseMoveEvent(QMouseEvent* event) {
    // While a press is tracked the base class shows the button pushed or released as the pointer
    // goes in and out; hovering starts only with no press under way.
    if (!pressTracking_ && !hovering_ && rect().contains(event->position().toPoint())) startHover();
    QAbstractButton::mouseMoveEvent(event);
}

void CSkinButton::leaveEvent(QEvent* event) {
    endHover();
    QAbstractButton::leaveEvent(event);
}

void CSkinButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && hovering_) {
        // Dropping the hover look on a left press lets the pressed face show at once.
        hovering_ = false;
        update();
    }
    QAbstractButton::mousePressEvent(event);
    // Tracking starts only when the base class actually took the press and shows the button down.
    if (event->button() == Qt::LeftButton && isDown()) pressTracking_ = true;
}

void CSkinButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && pressTracking_) {
        pressTracking_ = false;
        // The check changes before the base release emits clicked, so click handlers already see
        // the new state; a release outside the button changes nothing.
        if (hitButton(event->position().toPoint())) applyClickCheck();
    }
    QAbstractButton::mouseReleaseEvent(event);
}

// The second click of a double click acts as a press, so a fast double click gives two clicks.
void CSkinButton::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void CSkinButton::keyReleaseEvent(QKeyEvent* event) {
    // As with the mouse, the check changes before the base key release emits clicked.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && isDown()) applyClickCheck();
    QAbstractButton::keyReleaseEvent(event);
}

void CSkinButton::focusOutEvent(QFocusEvent* event) {
    if (pressTracking_) {
        pressTracking_ = false;
        // Losing focus mid-press releases the mouse grab and shows the button up, and the tracked
        // press is forgotten.
        if (mouseGrabber() == this) releaseMouse();
        setDown(false);
    }
    QAbstractButton::focusOutEvent(event);
}

void CSkinButton::applyClickCheck() {
    switch (mode_) {
    case CheckMode::Toggle:
        // Toggle flips the check; a radio button only checks, so clicking a checked one leaves it
        // checked.
        setCheck(!check_);
        break;
    case CheckMode::Radio:
        setCheck(true);
        break;
    case CheckMode::Push:
        break;
    }
}

}  // namespace kolm::manager
