/*
 * Paints every skin, resource and icon image with QPainter onto fresh canvases. PaintSkinImage
 * picks a Look (colours and flags for one State) suited to the face kind. It draws the rounded
 * face with PaintFace and then the glyph or key text inside it, moved one pixel when the look is
 * inset. PaintResourceImage hands each Art kind to its own drawing routine, and PaintIcon draws
 * one glyph on a transparent square. Skin and resource canvases are opaque RGB32, filled first
 * with a backdrop chosen from the image and its state, and every pixel outside the drawn shapes
 * keeps that colour.
 */
#include "skin_painter.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

#include "glyphs.h"
#include "palette.h"

namespace kolm::assets {
namespace {

// How a face looks in one state.
struct Look {
    QColor top;
    QColor bottom;
    QColor border;
    QColor ink;
    bool drawFace = true;
    bool inset = false;     // pressed: shaded inner top edge, content moves 1 pixel down-right
    bool keepInk = false;   // draw every glyph in `ink`, whatever colour it carries by meaning
};

// Positional initialisation fills the fields in declaration order: pressed sets drawFace and
// inset, disabled sets drawFace and keepInk. Both normal states fall through to the default face
// and differ only in backdrop.
Look ButtonLook(State state) {
    switch (state) {
    case State::kOver:
        return {palette::kOverTop, palette::kOverBottom, palette::kAccentLight, palette::kAccentDark};
    case State::kPressed:
        return {palette::kPressedTop, palette::kPressedBottom, palette::kPressedBorder, palette::kAccentDark,
                true, true};
    case State::kDisabled:
        return {palette::kDisabledFace, palette::kDisabledFace, palette::kDisabledBorder, palette::kDisabledInk,
                true, false, true};
    case State::kNormal:
    case State::kNormalOnWhite:
        break;
    }
    return {palette::kFaceTop, palette::kFaceBottom, palette::kBorder, palette::kInk};
}

// Menu tiles show a face only when hovered or pressed; every other state draws just the glyph on
// the window colour.
Look MenuTileLook(State state) {
    switch (state) {
    case State::kOver:
        return {palette::kWhite, palette::kOverBottom, palette::kAccentLight, palette::kAccent};
    case State::kPressed:
        // A pressed tile is filled with the accent and draws its glyph white, keepInk making even
        // glyphs with a colour of their own white.
        return {palette::kAccentLight, palette::kAccentDark, palette::kAccentDark, palette::kWhite, true, true, true};
    default:
        break;
    }
    Look quiet{palette::kWindow, palette::kWindow, palette::kWindow, palette::kInk};
    quiet.drawFace = false;
    return quiet;
}

QColor BackdropColour(Backdrop backdrop, State state) {
    // kNormalOnWhite changes only the canvas colour; the face painted on top is the normal one.
    if (backdrop == Backdrop::kWhite || state == State::kNormalOnWhite) {
        return palette::kWhite;
    }
    return palette::kWindow;
}

QImage OpaqueCanvas(int width, int height, const QColor& fill) {
    // RGB32 has no transparency, so the fill is what every pixel outside the drawn shapes ends up
    // as.
    QImage canvas(width, height, QImage::Format_RGB32);
    canvas.fill(fill);
    return canvas;
}

// A look without a face draws nothing here; callers still draw their glyph or text over the bare
// backdrop.
void PaintFace(QPainter& p, const QRectF& rect, double radius, const Look& look) {
    if (!look.drawFace) {
        return;
    }
    QPainterPath shape;
    // Shrinking by half a pixel puts the 1-pixel border on pixel centres, so antialiasing does not
    // spread it over two rows of pixels.
    shape.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
    fill.setColorAt(0.0, look.top);
    fill.setColorAt(1.0, look.bottom);
    p.fillPath(shape, fill);
    if (look.inset) {
        // A soft shadow under the top edge reads as pushed in.
        p.save();
        p.setClipPath(shape);
        // The shade fades from black at 60 of 255 alpha to nothing over the top 5 pixels.
        QLinearGradient shade(rect.topLeft(), rect.topLeft() + QPointF(0, 5));
        shade.setColorAt(0.0, QColor(0, 0, 0, 60));
        shade.setColorAt(1.0, QColor(0, 0, 0, 0));
        p.fillRect(rect, shade);
        p.restore();
    }
    p.setPen(QPen(look.border, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

QRectF CentredSquare(const QRectF& area, double side, bool shifted) {
    // The one-pixel shift down and right matches the pressed look's moved content.
    const double shift = shifted ? 1.0 : 0.0;
    return QRectF(area.center().x() - side / 2 + shift, area.center().y() - side / 2 + shift, side, side);
}

// Centres on the cap height when `onCapHeight` (digits and letters of one row share a base line),
// else on the glyph's own box (a lone "*" sits high in its em square).
void PaintTextCentred(QPainter& p, const QString& text, double pixelSize, bool bold, const QPointF& centre,
                      const QColor& ink, bool onCapHeight = true) {
    // Every text is drawn in DejaVu Sans, with the pixel size truncated to an integer.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(static_cast<int>(pixelSize));
    font.setBold(bold);
    QPainterPath path;
    // The path is laid out with its base line at y = 0, so its bounds lie mostly above 0 and are
    // moved into place below.
    path.addText(0, 0, font, text);
    const QRectF bounds = path.boundingRect();
    // Cap height is estimated at 0.73 of the pixel size, not measured; e.g. 17 px gives about
    // 12.4, so the base line lands 6.2 pixels below the centre.
    const double capHeight = pixelSize * 0.73;
    const double dy = onCapHeight ? centre.y() + capHeight / 2 : centre.y() - bounds.center().y();
    p.save();
    // Horizontal centring always uses the path's own bounding box.
    p.translate(centre.x() - bounds.center().x(), dy);
    p.fillPath(path, ink);
    p.restore();
}

void PaintKey(QPainter& p, const QRectF& rect, Glyph glyph, const Look& look) {
    PaintFace(p, rect, palette::kKeyRadius, look);
    const double shift = look.inset ? 1.0 : 0.0;
    const QString letters = KeyLetters(glyph);
    const QString character = KeyCharacter(glyph);
    const double centreX = rect.center().x() + shift;
    // A "*" is drawn at 24 px against 17 for every other key character.
    const double characterSize = (character == QStringLiteral("*")) ? 24.0 : 17.0;
    if (letters.isEmpty()) {
        // Without letters the character is centred alone on the key, by its own box.
        PaintTextCentred(p, character, characterSize, true, {centreX, rect.center().y() + shift}, look.ink, false);
        return;
    }
    // With letters, the character is placed 4.5 pixels above the key centre and the letters 8.5
    // pixels above the bottom edge, both by the cap-height rule.
    PaintTextCentred(p, character, characterSize, true, {centreX, rect.center().y() - 4.5 + shift}, look.ink);
    QColor faint = look.ink;
    // The letters use the same ink at 70% opacity.
    faint.setAlphaF(0.7);
    PaintTextCentred(p, letters, 8.0, false, {centreX, rect.bottom() - 8.5 + shift}, faint);
}

void PaintOptionBox(QPainter& p, const QRectF& rect, Face face, State state) {
    // The 1.5-pixel inset keeps the 1.2-pixel stroke inside the canvas.
    const QRectF box = rect.adjusted(1.5, 1.5, -1.5, -1.5);
    QPainterPath shape;
    if (face == Face::kRadioBox) {
        shape.addEllipse(box);
    } else {
        shape.addRoundedRect(box, 3.0, 3.0);
    }
    p.setRenderHint(QPainter::Antialiasing);
    // A disabled box is flat grey with no mark.
    if (state == State::kDisabled) {
        p.fillPath(shape, QColor(240, 240, 240));
        p.strokePath(shape, QPen(palette::kDisabledBorder, 1.2));
        return;
    }
    if (state == State::kOver) {  // the checked image
        QLinearGradient fill(box.topLeft(), box.bottomLeft());
        fill.setColorAt(0.0, palette::kAccentLight);
        fill.setColorAt(1.0, palette::kAccent);
        p.fillPath(shape, fill);
        p.strokePath(shape, QPen(palette::kAccentDark, 1.0));
        // Radio boxes get a white dot of radius 2.6; check boxes get a white tick with round caps,
        // placed from the box's own edges.
        if (face == Face::kRadioBox) {
            p.setPen(Qt::NoPen);
            p.setBrush(palette::kWhite);
            p.drawEllipse(rect.center(), 2.6, 2.6);
        } else {
            QPainterPath tick;
            tick.moveTo(box.left() + 3.0, box.center().y() + 0.2);
            tick.lineTo(box.left() + 5.6, box.bottom() - 3.2);
            tick.lineTo(box.right() - 2.8, box.top() + 3.2);
            p.strokePath(tick, QPen(palette::kWhite, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
        return;
    }
    // Every remaining state draws an empty white box with a faint downward gradient.
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0.0, palette::kWhite);
    fill.setColorAt(1.0, QColor(238, 241, 245));
    p.fillPath(shape, fill);
    p.strokePath(shape, QPen(palette::kBorder, 1.2));
}

// ---- Pictures named by resource number ----

void PaintRowIcon(QPainter& p, const ResourceImage& image, bool withNumberMark) {
    // Voicemail rows use grey, all other row glyphs the accent.
    const QColor ink = image.glyph == Glyph::kVoicemail ? palette::kGrey : palette::kAccent;
    if (!withNumberMark) {
        // The coordinates are fixed rather than taken from the image size: a 14-pixel square with
        // a 1-pixel margin.
        DrawGlyph(p, image.glyph, QRectF(1, 1, 14, 14), ink);
        return;
    }
    // With the mark, the glyph shrinks to a 12-pixel square in the top-left corner, and the dots
    // overlap its bottom-right.
    DrawGlyph(p, image.glyph, QRectF(0, 0, 12, 12), ink);
    // Three by two dots: a telephone number rather than a Skype name.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(235, 235, 235));
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Dot centres fall at x 10, 12.5 and 15 and at y 11.5 and 14.2, each of radius 0.95.
            p.drawEllipse(QPointF(10.0 + col * 2.5, 11.5 + row * 2.7), 0.95, 0.95);
        }
    }
}

void PaintTab(QPainter& p, const QRectF& rect, bool selected) {
    QPainterPath shape;
    const QRectF body = rect.adjusted(0.5, 0.5, -0.5, 3.0);  // the bottom edge runs into the page
    shape.addRoundedRect(body, 3.0, 3.0);
    QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
    if (selected) {
        fill.setColorAt(0.0, palette::kWhite);
        fill.setColorAt(1.0, palette::kWhite);
    } else {
        fill.setColorAt(0.0, QColor(236, 239, 243));
        fill.setColorAt(1.0, QColor(214, 220, 228));
    }
    p.fillPath(shape, fill);
    p.strokePath(shape, QPen(palette::kBorder, 1.0));
    // The selected tab gets a 2-pixel accent bar along its top, 3 pixels in from each side.
    if (selected) {
        p.fillRect(QRectF(rect.left() + 3, rect.top() + 1, rect.width() - 6, 2), palette::kAccent);
    }
}

void PaintSliderThumb(QPainter& p, const QRectF& rect) {
    QPainterPath shape;
    shape.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), 3.0, 3.0);
    // A left-to-right gradient from light to dark accent.
    QLinearGradient fill(rect.topLeft(), rect.topRight());
    fill.setColorAt(0.0, palette::kAccentLight);
    fill.setColorAt(1.0, palette::kAccentDark);
    p.fillPath(shape, fill);
    p.strokePath(shape, QPen(palette::kAccentDark, 1.0));
    // Three translucent white grip lines at fixed positions, 5 pixels wide from x 2.5, whatever
    // the thumb's size.
    for (double y : {7.5, 10.0, 12.5}) {
        p.fillRect(QRectF(2.5, y, 5.0, 1.0), QColor(255, 255, 255, 170));
    }
}

void PaintSliderTrack(QPainter& p, const QRectF& rect) {
    // A 5-pixel groove centred vertically, inset 4 pixels at each end.
    const QRectF groove(rect.left() + 4, rect.center().y() - 2.5, rect.width() - 8, 5);
    QPainterPath shape;
    shape.addRoundedRect(groove, 2.5, 2.5);
    QLinearGradient fill(groove.topLeft(), groove.bottomLeft());
    fill.setColorAt(0.0, QColor(170, 178, 188));
    fill.setColorAt(1.0, QColor(214, 219, 226));
    p.fillPath(shape, fill);
    p.setPen(QPen(QColor(160, 168, 178), 1.0));
    // Eleven ticks are spread over the groove less one pixel at each side; ticks 0, 5 and 10 run 3
    // pixels, the rest 1.5. E.g. a 100-pixel groove spaces them 9.8 apart.
    for (int tick = 0; tick <= 10; ++tick) {
        const double x = groove.left() + 1 + tick * (groove.width() - 2) / 10.0;
        p.drawLine(QPointF(x, rect.bottom() - 3.5), QPointF(x, rect.bottom() - (tick % 5 == 0 ? 0.5 : 2.0)));
    }
}

void PaintVolumeWedge(QPainter& p, const QRectF& rect) {
    QPainterPath wedge;
    // A right triangle rising from bottom left to top right, shaded from grey-blue to the accent.
    wedge.moveTo(rect.left() + 4, rect.bottom() - 2);
    wedge.lineTo(rect.right() - 4, rect.bottom() - 2);
    wedge.lineTo(rect.right() - 4, rect.top() + 2);
    wedge.closeSubpath();
    QLinearGradient fill(rect.topLeft(), rect.topRight());
    fill.setColorAt(0.0, QColor(196, 206, 218));
    fill.setColorAt(1.0, palette::kAccent);
    p.fillPath(wedge, fill);
}

void PaintWordmark(QPainter& p, const QRectF& rect) {
    // The emblem is a square 12 pixels shorter than the image with a 6-pixel margin; a
    // 60-pixel-high logo gives a 48-pixel emblem, a 26-pixel name and an 11-pixel second line.
    const double emblem = rect.height() - 12;
    DrawGlyph(p, Glyph::kBrandHandset, QRectF(rect.left() + 6, rect.top() + 6, emblem, emblem), palette::kAccent);
    QFont name(QStringLiteral("DejaVu Sans"));
    name.setPixelSize(static_cast<int>(emblem * 0.55));
    name.setBold(true);
    p.setFont(name);
    p.setPen(palette::kAccentDark);
    // Text starts 10 pixels right of the emblem; the name fills the upper two thirds of the emblem
    // height, aligned to the bottom, and the second line fills the last third.
    const double textLeft = rect.left() + emblem + 16;
    p.drawText(QRectF(textLeft, rect.top() + 4, rect.right() - textLeft, emblem * 0.66),
               Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Orvane"));
    QFont line(QStringLiteral("DejaVu Sans"));
    line.setPixelSize(std::max(9, static_cast<int>(emblem * 0.24)));
    p.setFont(line);
    p.setPen(palette::kGrey);
    p.drawText(QRectF(textLeft, rect.top() + 6 + emblem * 0.66, rect.right() - textLeft, emblem * 0.34),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("USB phone for Skype"));
}

// A desk handset with a display and a twelve-key pad, fitted into `rect`.
void PaintHandset(QPainter& p, const QRectF& rect) {
    const double w = rect.width();
    const double h = rect.height();
    // The body is 56% of the width, centred by equal 22% margins, and 94% of the height.
    const QRectF body(rect.left() + w * 0.22, rect.top() + h * 0.03, w * 0.56, h * 0.94);
    QPainterPath shell;
    shell.addRoundedRect(body, w * 0.12, w * 0.12);
    QLinearGradient metal(body.topLeft(), body.topRight());
    metal.setColorAt(0.0, QColor(70, 84, 102));
    metal.setColorAt(0.5, QColor(96, 112, 132));
    metal.setColorAt(1.0, QColor(58, 70, 86));
    p.fillPath(shell, metal);
    p.strokePath(shell, QPen(QColor(40, 48, 60), 1.0));
    // Earpiece slot.
    p.fillPath([&] {
        QPainterPath slot;
        slot.addRoundedRect(QRectF(body.center().x() - w * 0.08, body.top() + h * 0.04, w * 0.16, h * 0.015), 2, 2);
        return slot;
    }(), QColor(30, 36, 44));
    // Display.
    const QRectF screen(body.left() + w * 0.06, body.top() + h * 0.09, body.width() - w * 0.12, h * 0.2);
    QLinearGradient glass(screen.topLeft(), screen.bottomLeft());
    glass.setColorAt(0.0, QColor(196, 226, 250));
    glass.setColorAt(1.0, QColor(150, 196, 236));
    QPainterPath screenPath;
    screenPath.addRoundedRect(screen, 3, 3);
    p.fillPath(screenPath, glass);
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(std::max(7, static_cast<int>(h * 0.045)));
    p.setFont(small);
    p.setPen(QColor(30, 60, 96));
    if (w >= 120) {  // too small to read in the connection pictures
        p.drawText(screen.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Orvane"));
        p.drawText(screen.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("12:30  Online"));
    }
    // Call and end keys.
    const double keyTop = screen.bottom() + h * 0.04;
    const double keyW = body.width() * 0.26;
    const double keyH = h * 0.055;
    const QRectF callKey(body.left() + w * 0.06, keyTop, keyW, keyH);
    const QRectF endKey(body.right() - w * 0.06 - keyW, keyTop, keyW, keyH);
    // Green call key on the left and red end key on the right, each pill-shaped with a radius of
    // half its height.
    for (const auto& [key, colour] : {std::pair{callKey, palette::kGreen}, std::pair{endKey, palette::kRed}}) {
        QPainterPath cap;
        cap.addRoundedRect(key, keyH / 2, keyH / 2);
        p.fillPath(cap, colour);
    }
    // Twelve keys.
    const double padTop = keyTop + keyH + h * 0.04;
    const double gap = w * 0.025;
    const double padW = body.width() - w * 0.12;
    const double cellW = (padW - 2 * gap) / 3;
    // Four rows and three gaps share the height between padTop and a bottom margin of 6% of the
    // handset height.
    const double cellH = (body.bottom() - h * 0.06 - padTop - 3 * gap) / 4;
    QFont digit(QStringLiteral("DejaVu Sans"));
    digit.setPixelSize(std::max(7, static_cast<int>(cellH * 0.6)));
    digit.setBold(true);
    p.setFont(digit);
    // Labels are read row by row: index i goes to column i % 3 and row i / 3, so index 9 lands in
    // column 0 of the last row and shows "*".
    const char* const labels = "123456789*0#";
    for (int i = 0; i < 12; ++i) {
        const QRectF cell(body.left() + w * 0.06 + (i % 3) * (cellW + gap), padTop + (i / 3) * (cellH + gap), cellW,
                          cellH);
        QPainterPath cap;
        cap.addRoundedRect(cell, 3, 3);
        QLinearGradient face(cell.topLeft(), cell.bottomLeft());
        face.setColorAt(0.0, QColor(244, 246, 249));
        face.setColorAt(1.0, QColor(206, 212, 220));
        p.fillPath(cap, face);
        p.setPen(QColor(40, 52, 68));
        p.drawText(cell, Qt::AlignCenter, QString(QLatin1Char(labels[i])));
    }
}

void PaintMonitor(QPainter& p, const QRectF& rect) {
    // The screen takes the top 78% of the rect; the stand and its foot fill the rest.
    const QRectF screen(rect.left(), rect.top(), rect.width(), rect.height() * 0.78);
    QPainterPath frame;
    frame.addRoundedRect(screen, 6, 6);
    p.fillPath(frame, QColor(58, 68, 82));
    const QRectF glass = screen.adjusted(6, 6, -6, -6);
    QLinearGradient sky(glass.topLeft(), glass.bottomRight());
    sky.setColorAt(0.0, QColor(224, 238, 252));
    sky.setColorAt(1.0, QColor(178, 210, 242));
    p.fillRect(glass, sky);
    // A call window on the desktop.
    const QRectF window(glass.left() + glass.width() * 0.18, glass.top() + glass.height() * 0.15,
                        glass.width() * 0.64, glass.height() * 0.7);
    p.fillRect(window, palette::kWhite);
    p.fillRect(QRectF(window.left(), window.top(), window.width(), 7), palette::kAccent);
    // A 22-pixel green call glyph, centred 3 pixels below the middle of the window.
    DrawGlyph(p, Glyph::kCallStart, QRectF(window.center().x() - 11, window.center().y() - 8, 22, 22), palette::kGreen);
    // Stand.
    QPainterPath stand;
    stand.moveTo(rect.center().x() - 10, screen.bottom());
    stand.lineTo(rect.center().x() + 10, screen.bottom());
    stand.lineTo(rect.center().x() + 16, rect.bottom() - 3);
    stand.lineTo(rect.center().x() - 16, rect.bottom() - 3);
    stand.closeSubpath();
    p.fillPath(stand, QColor(120, 130, 142));
    p.fillRect(QRectF(rect.center().x() - 28, rect.bottom() - 4, 56, 4), QColor(90, 100, 112));
}

void PaintCable(QPainter& p, QPointF from, QPointF to, const QColor& colour) {
    QPainterPath cable;
    cable.moveTo(from);
    // The control points make the cable leave `from` vertically and reach `to` horizontally from
    // its left.
    cable.cubicTo(QPointF(from.x(), to.y() + 30), QPointF(to.x() - 30, to.y()), to);
    p.strokePath(cable, QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap));
}

void PaintWallSocket(QPainter& p, const QRectF& rect) {
    QPainterPath plate;
    plate.addRoundedRect(rect, 4, 4);
    p.fillPath(plate, QColor(246, 246, 246));
    p.strokePath(plate, QPen(palette::kBorder, 1.2));
    p.fillRect(QRectF(rect.center().x() - 6, rect.center().y() - 4, 12, 9), QColor(60, 66, 74));
}

void PaintConnectionPicture(QPainter& p, const QRectF& rect, bool withTelephoneLine) {
    // The handset is 84 pixels wide, under PaintHandset's 120-pixel limit, so its display shows no
    // text; the monitor has a fixed 128 by 108 size near the right edge.
    const QRectF handset(rect.left() + 4, rect.top() + 8, 84, rect.height() - 16);
    const QRectF monitor(rect.right() - 140, rect.top() + 14, 128, 108);
    // Cables first, so that the handset and the screen sit on top of their plugs.
    PaintCable(p, {handset.center().x(), handset.bottom() - 10}, {monitor.left() + 4, monitor.top() + 60},
               palette::kAccent);
    PaintHandset(p, handset);
    PaintMonitor(p, monitor);
    QFont label(QStringLiteral("DejaVu Sans"));
    label.setPixelSize(10);
    p.setFont(label);
    p.setPen(palette::kInk);
    p.drawText(QRectF(monitor.left(), monitor.bottom() + 2, monitor.width(), 16), Qt::AlignCenter,
               QStringLiteral("USB"));
    if (withTelephoneLine) {
        const QRectF socket(rect.left() + 96, rect.bottom() - 40, 30, 30);
        // The line cable leaves from the same handset point as the USB cable, and the handset is
        // painted again afterwards so this cable also runs under it.
        PaintCable(p, {handset.center().x(), handset.bottom() - 10}, {socket.left() + 4, socket.center().y()},
                   QColor(90, 96, 104));
        PaintHandset(p, handset);
        PaintWallSocket(p, socket);
        // Reuses the 10-pixel font and ink set for the USB label.
        p.drawText(QRectF(socket.right() + 4, socket.top(), 60, socket.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("LINE"));
    }
}

void PaintIndicator(QPainter& p, const QRectF& rect, Art art) {
    const QPointF centre = rect.center();
    // Unavailable is a flat grey ring of radius 5.5; on and off are shaded lamps of radius 6 whose
    // highlight sits 1.5 pixels up and left of centre.
    if (art == Art::kIndicatorUnavailable) {
        p.setPen(QPen(palette::kDisabledBorder, 1.5));
        p.setBrush(QColor(236, 236, 236));
        p.drawEllipse(centre, 5.5, 5.5);
        return;
    }
    const bool on = art == Art::kIndicatorOn;
    QRadialGradient light(centre - QPointF(1.5, 1.5), 7.0);
    light.setColorAt(0.0, on ? QColor(150, 236, 170) : QColor(236, 238, 240));
    light.setColorAt(1.0, on ? palette::kGreen : palette::kGrey);
    p.setPen(QPen(on ? QColor(24, 120, 64) : QColor(120, 126, 134), 1.0));
    p.setBrush(light);
    p.drawEllipse(centre, 6.0, 6.0);
}

QColor ResourceBackdrop(Art art) {
    switch (art) {
    case Art::kRowIcon:
    case Art::kNumberRowIcon:
        // Row icons are painted on the mask colour, so their background is the one image lists
        // treat as transparent.
        return palette::kMask;
    case Art::kLogo:
    case Art::kHandsetPicture:
    case Art::kPhoneModePicture:
    case Art::kBothLinesPicture:
        return palette::kWhite;
    default:
        return palette::kWindow;
    }
}

}  // namespace

QImage PaintSkinImage(const SkinImage& image, State state) {
    // The backdrop depends on the image's setting and on the state, since kNormalOnWhite forces
    // white.
    QImage canvas = OpaqueCanvas(image.width, image.height, BackdropColour(image.backdrop, state));
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF rect(0, 0, image.width, image.height);
    switch (image.face) {
    case Face::kMenuTile: {
        const Look look = MenuTileLook(state);
        // Tiles keep a 2-pixel margin and the largest radius; the glyph square is 52% of the
        // shorter side, not rounded.
        PaintFace(p, rect.adjusted(2, 2, -2, -2), palette::kTileRadius, look);
        const double side = std::min(image.width, image.height) * 0.52;
        DrawGlyph(p, image.glyph, CentredSquare(rect, side, look.inset), look.ink, look.keepInk);
        break;
    }
    case Face::kIconButton: {
        const Look look = ButtonLook(state);
        PaintFace(p, rect, palette::kSmallRadius, look);
        // Rounded to whole pixels: a 25 by 25 button gives a 16-pixel glyph square.
        const double side = std::round(std::min(image.width, image.height) * 0.64);
        DrawGlyph(p, image.glyph, CentredSquare(rect, side, look.inset), look.ink, look.keepInk);
        break;
    }
    // Text buttons get only their face; no label is drawn into the image.
    case Face::kTextButton:
        PaintFace(p, rect, palette::kSmallRadius, ButtonLook(state));
        break;
    case Face::kKey:
        PaintKey(p, rect, image.glyph, ButtonLook(state));
        break;
    case Face::kRadioBox:
    case Face::kCheckBox:
        PaintOptionBox(p, rect, image.face, state);
        break;
    }
    // Ends painting before the canvas the painter draws on is returned.
    p.end();
    return canvas;
}

QImage PaintResourceImage(const ResourceImage& image) {
    // Resource canvases take their backdrop from the art kind alone.
    QImage canvas = OpaqueCanvas(image.width, image.height, ResourceBackdrop(image.art));
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF rect(0, 0, image.width, image.height);
    switch (image.art) {
    case Art::kRowIcon: PaintRowIcon(p, image, false); break;
    case Art::kNumberRowIcon: PaintRowIcon(p, image, true); break;
    case Art::kTabNormal: PaintTab(p, rect, false); break;
    case Art::kTabSelected: PaintTab(p, rect, true); break;
    case Art::kSliderThumb: PaintSliderThumb(p, rect); break;
    case Art::kSliderTrack: PaintSliderTrack(p, rect); break;
    case Art::kVolumeWedge: PaintVolumeWedge(p, rect); break;
    case Art::kLogo: PaintWordmark(p, rect); break;
    // The standalone handset picture keeps a 10 by 6 pixel margin inside the image.
    case Art::kHandsetPicture: PaintHandset(p, rect.adjusted(10, 6, -10, -6)); break;
    case Art::kPhoneModePicture: PaintConnectionPicture(p, rect, false); break;
    case Art::kBothLinesPicture: PaintConnectionPicture(p, rect, true); break;
    case Art::kIndicatorOn:
    case Art::kIndicatorOff:
    case Art::kIndicatorUnavailable: PaintIndicator(p, rect, image.art); break;
    }
    p.end();
    return canvas;
}

QImage PaintIcon(const IconImage& icon, int size) {
    // Painted on a transparent premultiplied canvas, then returned as plain ARGB32, the form the
    // icon writers receive.
    QImage canvas(size, size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    DrawGlyph(p, icon.glyph, QRectF(0, 0, size, size), palette::kAccent);
    p.end();
    return canvas.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace kolm::assets
