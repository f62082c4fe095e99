/*
 * Draws the program's own tray icons and loads configured icon files. LoadTrayIcon tries the file
 * through LoadIconFileAtOwnSize, scales a loaded image to kTrayIconSize, and falls back to
 * BuiltInTrayIcon for that kind when no image results.
 */
#include "tray/tray_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace kolm::middleware {

namespace {
void DrawDisc(QPainter& painter, int size, const QColor& fill) {
    // Pen width and margin scale with the size: at 16 pixels both are 1 pixel, leaving a 14-pixel
    // disc.
    painter.setPen(QPen(fill.darker(160), size / 16.0));
    painter.setBrush(fill);
    const qreal margin = size / 16.0;
    painter.drawEllipse(QRectF(margin, margin, size - 2 * margin, size - 2 * margin));
}

void DrawEnvelope(QPainter& painter, int size) {
    const QRectF body(size * 0.06, size * 0.2, size * 0.88, size * 0.6);
    painter.setPen(QPen(QColor(40, 60, 120), size / 16.0));
    painter.setBrush(QColor(250, 220, 90));
    painter.drawRect(body);
    QPainterPath flap;
    flap.moveTo(body.topLeft());
    flap.lineTo(body.center().x(), body.top() + body.height() * 0.6);
    flap.lineTo(body.topRight());
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(flap);
}
}  // namespace

QPixmap BuiltInTrayIcon(TrayIconKind kind, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case TrayIconKind::Connected: DrawDisc(painter, size, QColor(40, 170, 70)); break;
    case TrayIconKind::Disconnected: DrawDisc(painter, size, QColor(150, 150, 150)); break;
    case TrayIconKind::Voicemail: DrawEnvelope(painter, size); break;
    }
    return pixmap;
}

QPixmap LoadIconFileAtOwnSize(const std::string& file) {
    // An empty name gives a null pixmap without touching the disk; a failed load leaves it null
    // too.
    if (file.empty()) return {};
    QPixmap pixmap;
    pixmap.load(QString::fromStdString(file));
    return pixmap;
}

LoadedTrayIcon LoadTrayIcon(TrayIconKind kind, const std::string& file) {
    QPixmap pixmap = LoadIconFileAtOwnSize(file);
    if (pixmap.isNull()) return {BuiltInTrayIcon(kind), false};
    // KeepAspectRatio fits the longer side, so a 32×16 file becomes 16×8 rather than a square.
    return {pixmap.scaled(kTrayIconSize, kTrayIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation),
            true};
}

}  // namespace kolm::middleware
