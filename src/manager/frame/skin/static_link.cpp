/*
 * Implements a label that acts as a hyperlink: it paints its own text underlined in the link
 * colour and, on a left-button release inside it, opens its target through the injected opener.
 * openTarget is the single path from click to result; it beeps when the target is empty, no opener
 * was given or the opener reports failure, and marks the link visited only after a success.
 */
#include "frame/skin/static_link.h"

#include <QMouseEvent>
#include <QPainter>

namespace kolm::manager {

CStaticLink::CStaticLink(const QString& target, bool mailLink, DesktopOpener opener, Beeper beeper, QWidget* parent)
    : QLabel(parent), target_(target), mailLink_(mailLink), opener_(std::move(opener)), beeper_(std::move(beeper)) {
    setCursor(Qt::PointingHandCursor);
}

QString CStaticLink::effectiveTarget() const {
    const QString base = target_.isEmpty() ? text() : target_;
    return mailLink_ ? QStringLiteral("mailto:") + base : base;
}

bool CStaticLink::openTarget() {
    const QString target = effectiveTarget();
    // Short-circuit order means an empty target or a missing opener never reaches the opener call.
    const bool opened = !target.isEmpty() && opener_ && opener_(target);
    if (!opened) {
        if (beeper_) beeper_();
        return false;
    }
    // Repaints only on the first success; nothing clears visited_ again.
    if (!visited_) {
        visited_ = true;
        update();
    }
    return true;
}

QFont CStaticLink::linkFont() const {
    QFont underlined = font();
    underlined.setUnderline(true);
    return underlined;
}

QSize CStaticLink::sizeHint() const {
    const QFontMetrics metrics(linkFont());
    // Two spare pixels are added to the measured width, and measuring uses the same underlined
    // font as painting.
    return {metrics.horizontalAdvance(text()) + 2, metrics.height()};
}

void CStaticLink::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(linkFont());
    painter.setPen(linkColour());
    painter.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine, text());
}

void CStaticLink::mouseReleaseEvent(QMouseEvent* event) {
    // Only a release inside the label counts, so pressing and then dragging out cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        openTarget();
        event->accept();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

}  // namespace kolm::manager
