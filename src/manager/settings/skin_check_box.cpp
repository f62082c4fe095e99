/*
 * Implements an owner-drawn option box that keeps its own checked and enabled state as ints rather
 * than using the button's checkable state. SetStyle loads the three skin images and picks radio or
 * check behaviour. currentImage chooses one image from the enabled and checked state, and both
 * sizeHint and paintEvent measure from it, using a 13-pixel square when that image is null. A
 * left-button release inside the box and the space key both go through clickedByUser, which
 * applies the behaviour, repaints and emits clicked.
 */
#include "skin_check_box.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "pages/page_skin.h"

namespace kolm::manager {

namespace {
constexpr int kImageTextGap = 3;
// Painted instead of a missing image, so that a box without its skin still shows its state.
constexpr int kFallbackImageSize = 13;
}  // namespace

CSkinCheckBox::CSkinCheckBox(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(false);  // the box keeps its own state: a radio box is not unchecked by a click
    setFocusPolicy(Qt::StrongFocus);
}

void CSkinCheckBox::SetStyle(int style, const SkinFolders& folders) {
    // Any style other than 0 takes the square images and check behaviour.
    const QString base = style == 0 ? QStringLiteral("chack_box01") : QStringLiteral("chack_box02");
    const QString folder = QStringLiteral("Setting/");
    unchecked_ = QImage(SkinFile(folders, folder, base + QStringLiteral("_n.bmp")));
    checkedImage_ = QImage(SkinFile(folders, folder, base + QStringLiteral("_o.bmp")));
    disabled_ = QImage(SkinFile(folders, folder, base + QStringLiteral("_disable.bmp")));
    behaviour_ = style == 0 ? kRadio : kCheck;
    disabledTextColour_ = QColor(0xE1, 0xE1, 0xE1);
    update();
}

void CSkinCheckBox::SetCheck(int checked) {
    checked_ = checked;
    update();
}

void CSkinCheckBox::Enable(int enabled) {
    // An unchanged value returns early, so repeated calls neither touch the widget's enabled state
    // nor repaint.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    setEnabled(enabled != 0);
    update();
}

void CSkinCheckBox::setMultiLine(bool multiLine) {
    multiLine_ = multiLine;
    // updateGeometry has layouts ask for the size again.
    updateGeometry();
    update();
}

const QImage& CSkinCheckBox::currentImage() const {
    // Disabled wins over checked, so a disabled checked box shows the disabled image.
    if (enabled_ == 0) return disabled_;
    return checked_ != 0 ? checkedImage_ : unchecked_;
}

QSize CSkinCheckBox::sizeHint() const {
    const QImage& image = currentImage();
    const int imageWidth = image.isNull() ? kFallbackImageSize : image.width();
    const int imageHeight = image.isNull() ? kFallbackImageSize : image.height();
    const QSize textSize = fontMetrics().size(Qt::TextSingleLine, text());
    // Measured as one line even for a multi-line box. Example: a 13×13 image and 60×16 text give
    // 13+3+60+2 = 78 wide and max(13,16)+2 = 18 high.
    return {imageWidth + kImageTextGap + textSize.width() + 2, std::max(imageHeight, textSize.height()) + 2};
}

void CSkinCheckBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    const QImage& image = currentImage();
    const int lineHeight = fontMetrics().height();
    const int imageWidth = image.isNull() ? kFallbackImageSize : image.width();
    const int imageHeight = image.isNull() ? kFallbackImageSize : image.height();
    const int centreHeight = multiLine_ ? lineHeight : height();
    // A multi-line box centres the image on the first text line, a single-line box on the whole
    // height. Example: height 20 and image 13 give top 3; a taller image is held at top 0.
    const int imageTop = std::max(0, (centreHeight - imageHeight) / 2);
    if (!image.isNull()) {
        painter.drawImage(0, imageTop, image);
    } else {
        // No skin: a plain frame, filled when checked.
        const QRect box(0, imageTop, kFallbackImageSize - 1, kFallbackImageSize - 1);
        painter.setPen(enabled_ != 0 ? Qt::black : disabledTextColour_);
        if (behaviour_ == kRadio) {
            painter.drawEllipse(box);
            if (checked_ != 0) {
                painter.setBrush(painter.pen().color());
                // The radio dot is inset 3 pixels on each side; the check fill below stops 2
                // pixels short of the right and bottom edges.
                painter.drawEllipse(box.adjusted(3, 3, -3, -3));
            }
        } else {
            painter.drawRect(box);
            if (checked_ != 0) painter.fillRect(box.adjusted(3, 3, -2, -2), painter.pen().color());
        }
    }
    QRect textRect = rect();
    // The text starts after the image width plus the gap, using the fallback width when no image
    // is loaded, so it clears the drawn frame.
    textRect.setLeft(imageWidth + kImageTextGap);
    painter.setPen(enabled_ != 0 ? QColor(Qt::black) : disabledTextColour_);
    painter.setFont(font());
    const int flags = multiLine_ ? (Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap)
                                 : (Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine);
    painter.drawText(textRect, flags, text());
}

void CSkinCheckBox::clickedByUser() {
    if (enabled_ == 0) return;
    // A click can only check a radio box; only SetCheck unchecks it. A check box flips between 1
    // and 0.
    checked_ = behaviour_ == kRadio ? 1 : (checked_ != 0 ? 0 : 1);
    update();
    emit clicked(checked_ != 0);
}

void CSkinCheckBox::mousePressEvent(QMouseEvent* event) {
    // The box has no pressed look; the release decides.
    event->accept();
}

void CSkinCheckBox::mouseReleaseEvent(QMouseEvent* event) {
    // Only a left-button release inside the widget counts, so moving off the box before releasing
    // cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) clickedByUser();
    event->accept();
}

void CSkinCheckBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        clickedByUser();
        event->accept();
        return;
    }
    // Other keys go to QWidget's handler directly, skipping QAbstractButton's own key handling.
    QWidget::keyPressEvent(event);
}

}  // namespace kolm::manager
