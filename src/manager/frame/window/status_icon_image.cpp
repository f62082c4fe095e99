/*
 * Draws the window's status icons rather than loading them. BadgeOf picks a fill colour and an
 * optional mark letter for an index, Draw paints them as an outlined circle on a transparent
 * square, and StatusIconImage puts a 16-pixel and a 32-pixel copy into one QIcon.
 */
#include "status_icon_image.h"

#include <QPainter>
#include <QPixmap>
#include <array>

namespace kolm::manager {

namespace {

struct Badge {
    QColor fill;
    char mark;  // drawn in the badge; ' ' for none
};

Badge BadgeOf(int index) {
    // 0 the program, then OFFLINE, ONLINE, AWAY, NA, DND, SKYPEOUT, SKYPEME, INVISIBLE, LOGGEDOUT.
    static constexpr std::array<std::array<int, 3>, 10> kColours = {{{0x2B, 0x8C, 0xD6},
                                                                     {0x9A, 0x9A, 0x9A},
                                                                     {0x3C, 0xB8, 0x3C},
                                                                     {0xF2, 0xB5, 0x22},
                                                                     {0xE0, 0x84, 0x1E},
                                                                     {0xD6, 0x3A, 0x3A},
                                                                     {0x2B, 0x8C, 0xD6},
                                                                     {0x3C, 0xB8, 0x3C},
                                                                     {0xC8, 0xC8, 0xC8},
                                                                     {0x70, 0x70, 0x70}}};
    static constexpr std::array<char, 10> kMarks = {' ', 'x', ' ', 'z', 'z', '-', '+', '!', ' ', 'x'};
    // Indexes outside 0..9 fall back to 0, the program's own badge, so neither table is ever read
    // out of range.
    const auto i = static_cast<std::size_t>(index >= 0 && index <= 9 ? index : 0);
    return {QColor(kColours[i][0], kColours[i][1], kColours[i][2]), kMarks[i]};
}

QPixmap Draw(const Badge& badge, int size) {
    QPixmap pixmap(size, size);
    // Filled transparent so the corners outside the circle stay see-through.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by one pixel so the one-pixel outline around the circle is not clipped at the pixmap's
    // edge.
    const QRectF circle(1, 1, size - 2, size - 2);
    // The outline is a darker shade of the fill, so every badge has a rim in its own hue.
    painter.setPen(QPen(badge.fill.darker(140), 1));
    painter.setBrush(badge.fill);
    painter.drawEllipse(circle);
    if (badge.mark != ' ') {
        QFont font = painter.font();
        // The mark's glyph is three quarters of the badge's size: 12 pixels at 16 and 24 at 32.
        font.setPixelSize(size * 3 / 4);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(circle, Qt::AlignCenter, QString(QChar::fromLatin1(badge.mark)));
    }
    return pixmap;
}

}  // namespace

QIcon StatusIconImage(int index) {
    const Badge badge = BadgeOf(index);
    QIcon icon;
    // Two sizes are stored so QIcon can hand out the closer one wherever the icon is drawn.
    icon.addPixmap(Draw(badge, 16));
    icon.addPixmap(Draw(badge, 32));
    return icon;
}

}  // namespace kolm::manager
