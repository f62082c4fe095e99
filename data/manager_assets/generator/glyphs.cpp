/*
 * Draws the program's icons as vector paths with QPainter, so one definition serves any size.
 * DrawGlyph saves the painter, turns on antialiasing, maps the grid onto the target box and hands
 * off to a per-glyph helper. Those helpers build shapes from small path makers (circles, rounded
 * rectangles, polylines, polygons) and from transforms about the grid centre. GlyphColour gives
 * many glyphs a fixed colour unless the caller asks to keep its own ink. Keypad glyphs are not
 * drawn here; KeyCharacter and KeyLetters give the text their faces show.
 */
#include "glyphs.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTransform>

#include <cmath>

#include "palette.h"

// Every glyph is drawn on a 24 x 24 grid; DrawGlyph scales the grid to the box.
namespace kolm::assets {
namespace {

// Sizes are in grid units and the painter is scaled, so stroke widths scale too: on a 48 px box
// the default 2.0 stroke is 4 px wide.
constexpr double kGrid = 24.0;
constexpr double kStroke = 2.0;

// Round caps and joins keep line ends and corners soft at every size.
QPen StrokePen(const QColor& ink, double width = kStroke) {
    return QPen(ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void Stroke(QPainter& p, const QPainterPath& path, const QColor& ink, double width = kStroke) {
    p.strokePath(path, StrokePen(ink, width));
}

void Fill(QPainter& p, const QPainterPath& path, const QColor& ink) { p.fillPath(path, ink); }

QPainterPath Circle(double cx, double cy, double r) {
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), r, r);
    return path;
}

QPainterPath RoundRect(double x, double y, double w, double h, double r) {
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), r, r);
    return path;
}

// The first point starts the path and each later one adds a straight segment. An empty list gives
// an empty path, and a single point only moves.
QPainterPath Polyline(std::initializer_list<QPointF> points) {
    QPainterPath path;
    bool first = true;
    for (const QPointF& point : points) {
        if (first) {
            path.moveTo(point);
            first = false;
        } else {
            path.lineTo(point);
        }
    }
    return path;
}

// Closing the subpath joins the last point back to the first, so the shape can be filled.
QPainterPath Polygon(std::initializer_list<QPointF> points) {
    QPainterPath path = Polyline(points);
    path.closeSubpath();
    return path;
}

// A head and shoulders, the head centred at (cx, cy) with radius r.
QPainterPath PersonPath(double cx, double cy, double r) {
    // The body starts 0.35 r below the head, leaving a small neck gap. The union returns both
    // parts as one path. For example, r = 2.6 gives shoulders 5.46 to each side and a body from y
    // 13.01 to 19.25 for a head at y 9.5.
    QPainterPath path = Circle(cx, cy, r);
    QPainterPath body;
    const double shoulder = r * 2.1;
    const double top = cy + r * 1.35;
    body.moveTo(cx - shoulder, top + r * 2.4);
    body.cubicTo(cx - shoulder, top, cx + shoulder, top, cx + shoulder, top + r * 2.4);
    body.closeSubpath();
    return path.united(body);
}

// A telephone receiver lying flat with its ear and mouth pieces pointing down, centred on the grid.
QPainterPath HandsetPath() {
    // The handle is a band between an outer and an inner curve. The two pads overlap its ends, and
    // the union merges them into one fillable outline.
    QPainterPath handle;
    handle.moveTo(3.0, 12.5);
    handle.cubicTo(5.0, 5.5, 19.0, 5.5, 21.0, 12.5);
    handle.lineTo(17.5, 12.5);
    handle.cubicTo(16.0, 9.2, 8.0, 9.2, 6.5, 12.5);
    handle.closeSubpath();
    QPainterPath pads = RoundRect(2.5, 11.0, 6.0, 5.0, 1.8).united(RoundRect(15.5, 11.0, 6.0, 5.0, 1.8));
    return handle.united(pads);
}

// Qt applies these steps in reverse: the path is moved so (12, 12) sits at the origin, rotated,
// then moved back. The shape therefore turns about the grid centre and stays on the grid.
QPainterPath Rotated(const QPainterPath& path, double degrees) {
    QTransform turn;
    turn.translate(kGrid / 2, kGrid / 2);
    turn.rotate(degrees);
    turn.translate(-kGrid / 2, -kGrid / 2);
    return turn.map(path);
}

QPainterPath Moved(const QPainterPath& path, double dx, double dy) {
    return QTransform::fromTranslate(dx, dy).map(path);
}

// The same centre-fixed pattern as Rotated. For example, factor 0.78 about (12, 12) shrinks the
// shape by 22% without moving its middle.
QPainterPath Scaled(const QPainterPath& path, double factor, QPointF centre) {
    QTransform t;
    t.translate(centre.x(), centre.y());
    t.scale(factor, factor);
    t.translate(-centre.x(), -centre.y());
    return t.map(path);
}

QPainterPath CallStartPath() { return Rotated(HandsetPath(), -135.0); }

// The text is laid out at 100 px and then scaled by pixelSize / 100, so 12.5 gives a factor of
// 0.125. It is centred on the ink bounds, not on font metrics, so marks like "i" and "?" sit
// visually in the middle.
QPainterPath TextPath(const QString& text, double pixelSize, QPointF centre, bool bold = true) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(100);
    font.setBold(bold);
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF bounds = path.boundingRect();
    const double factor = pixelSize / 100.0;
    QTransform t;
    t.translate(centre.x(), centre.y());
    t.scale(factor, factor);
    t.translate(-bounds.center().x(), -bounds.center().y());
    return t.map(path);
}

// The slightly larger white disc goes down first and leaves a 1.2-unit ring that separates the
// badge from the glyph beneath it.
void DrawBadge(QPainter& p, double cx, double cy, double r, const QColor& colour) {
    Fill(p, Circle(cx, cy, r + 1.2), palette::kWhite);
    Fill(p, Circle(cx, cy, r), colour);
}

void DrawPhonebook(QPainter& p, const QColor& ink) {
    QPainterPath cover = RoundRect(5.0, 2.5, 15.0, 19.0, 2.0);
    Stroke(p, cover, ink);
    Fill(p, PersonPath(12.5, 9.5, 2.6), ink);
    for (double y : {6.5, 12.0, 17.5}) {
        Stroke(p, Polyline({{3.0, y}, {6.5, y}}), ink, 1.8);
    }
}

void DrawHistory(QPainter& p, const QColor& ink) {
    QPainterPath arc;
    // Qt angles run counter-clockwise from three o'clock. Starting at 160 degrees and sweeping
    // -300 degrees leaves a 60-degree gap on the left, where the arrowhead polygon is drawn.
    arc.arcMoveTo(QRectF(3.5, 3.5, 17.0, 17.0), 160.0);
    arc.arcTo(QRectF(3.5, 3.5, 17.0, 17.0), 160.0, -300.0);
    Stroke(p, arc, ink);
    Fill(p, Polygon({{1.8, 8.2}, {7.0, 9.2}, {3.2, 13.2}}), ink);
    Stroke(p, Polyline({{12.0, 7.5}, {12.0, 12.0}, {15.5, 14.0}}), ink);
}

void DrawDialPad(QPainter& p, const QColor& ink) {
    // The dot centres are x 6, 12 and 18 and y 4.5, 10 and 15.5. The extra dot at (12, 21) stands
    // for the bottom row's middle key.
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            Fill(p, Circle(6.0 + col * 6.0, 4.5 + row * 5.5, 1.9), ink);
        }
    }
    Fill(p, Circle(12.0, 21.0, 1.9), ink);
}

void DrawTape(QPainter& p, const QColor& ink) {
    Stroke(p, Circle(6.8, 12.5, 3.8), ink);
    Stroke(p, Circle(17.2, 12.5, 3.8), ink);
    Stroke(p, Polyline({{6.8, 16.3}, {17.2, 16.3}}), ink);
}

void DrawMicrophone(QPainter& p, const QColor& ink) {
    Fill(p, RoundRect(8.5, 2.5, 7.0, 12.0, 3.5), ink);
    QPainterPath cradle;
    cradle.moveTo(5.5, 10.5);
    cradle.cubicTo(5.5, 19.0, 18.5, 19.0, 18.5, 10.5);
    Stroke(p, cradle, ink);
    Stroke(p, Polyline({{12.0, 17.2}, {12.0, 21.0}}), ink);
    Stroke(p, Polyline({{8.5, 21.2}, {15.5, 21.2}}), ink);
}

void DrawRecordings(QPainter& p, const QColor& ink) {
    // A folder holding a sound wave: the messages kept for later.
    QPainterPath folder;
    folder.moveTo(2.5, 6.0);
    folder.lineTo(9.0, 6.0);
    folder.lineTo(11.0, 8.0);
    folder.lineTo(21.5, 8.0);
    folder.lineTo(21.5, 20.0);
    folder.lineTo(2.5, 20.0);
    folder.closeSubpath();
    Stroke(p, folder, ink);
    // The bars are centred on y = 14 and spaced 2.3 apart, from x 6.5 to x 18.0.
    const double heights[] = {2.0, 5.0, 8.0, 4.0, 6.0, 2.5};
    for (int i = 0; i < 6; ++i) {
        const double x = 6.5 + i * 2.3;
        const double h = heights[i];
        Stroke(p, Polyline({{x, 14.0 - h / 2}, {x, 14.0 + h / 2}}), ink, 1.5);
    }
}

void DrawGear(QPainter& p, const QColor& ink) {
    QPainterPath gear = Circle(12.0, 12.0, 7.0);
    // Eight bars at 45-degree steps, each turned about the grid centre, are merged with the disc.
    // The hub hole is subtracted only after all teeth are joined.
    for (int tooth = 0; tooth < 8; ++tooth) {
        QPainterPath bar = RoundRect(10.2, 1.8, 3.6, 5.0, 0.8);
        gear = gear.united(Rotated(bar, tooth * 45.0));
    }
    gear = gear.subtracted(Circle(12.0, 12.0, 3.2));
    Fill(p, gear, ink);
}

void DrawBell(QPainter& p, const QColor& ink) {
    QPainterPath bell;
    bell.moveTo(4.5, 17.5);
    bell.cubicTo(6.5, 15.0, 6.0, 12.0, 6.5, 9.5);
    bell.cubicTo(7.0, 5.5, 9.5, 4.0, 12.0, 4.0);
    bell.cubicTo(14.5, 4.0, 17.0, 5.5, 17.5, 9.5);
    bell.cubicTo(18.0, 12.0, 17.5, 15.0, 19.5, 17.5);
    bell.closeSubpath();
    Fill(p, bell, ink);
    Fill(p, Circle(12.0, 3.2, 1.4), ink);
    QPainterPath clapper;
    clapper.moveTo(9.5, 19.0);
    // Starting at 180 degrees and sweeping +180 degrees traces the lower half of the circle,
    // giving a half-disc clapper below the bell's rim.
    clapper.arcTo(QRectF(9.5, 16.5, 5.0, 5.0), 180.0, 180.0);
    clapper.closeSubpath();
    Fill(p, clapper, ink);
}

void DrawDisc(QPainter& p, const QColor& ink, const QString& mark) {
    Fill(p, Circle(12.0, 12.0, 9.5), ink);
    Fill(p, TextPath(mark, 12.5, {12.0, 12.0}), palette::kWhite);
}

void DrawSearch(QPainter& p, const QColor& ink) {
    Stroke(p, Circle(10.0, 10.0, 6.0), ink, 2.2);
    Stroke(p, Polyline({{14.6, 14.6}, {20.5, 20.5}}), ink, 3.2);
}

void DrawAddContact(QPainter& p, const QColor& ink) {
    Fill(p, PersonPath(9.0, 7.5, 3.4), ink);
    // GlyphColour always returns green for kCallStart, so the plus sign stays green even when the
    // caller keeps its own ink.
    const QColor plus = GlyphColour(Glyph::kCallStart, ink);
    Stroke(p, Polyline({{18.5, 11.5}, {18.5, 19.5}}), plus, 2.4);
    Stroke(p, Polyline({{14.5, 15.5}, {22.5, 15.5}}), plus, 2.4);
}

QPainterPath TrashPath() {
    QPainterPath body;
    body.moveTo(6.5, 7.5);
    body.lineTo(17.5, 7.5);
    body.lineTo(16.5, 20.5);
    body.lineTo(7.5, 20.5);
    body.closeSubpath();
    return body;
}

// Every part is shifted by the same dx, dy. This lets DrawDeleteAll draw two cans at different
// offsets.
void DrawTrash(QPainter& p, const QColor& ink, double dx, double dy) {
    Stroke(p, Moved(TrashPath(), dx, dy), ink);
    Stroke(p, Moved(Polyline({{4.5, 5.5}, {19.5, 5.5}}), dx, dy), ink);
    Stroke(p, Moved(Polyline({{9.5, 5.0}, {10.0, 3.0}, {14.0, 3.0}, {14.5, 5.0}}), dx, dy), ink, 1.6);
    Stroke(p, Moved(Polyline({{10.3, 10.5}, {10.6, 17.5}}), dx, dy), ink, 1.5);
    Stroke(p, Moved(Polyline({{13.7, 10.5}, {13.4, 17.5}}), dx, dy), ink, 1.5);
}

void DrawDeleteAll(QPainter& p, const QColor& ink) {
    QColor faint = ink;
    faint.setAlphaF(0.45);
    // The front can hides the one behind it, with a little air around its outline.
    QPainterPathStroker outline;
    // The stroke is 4 wide, so it reaches 2 units outside the front can's outline.
    outline.setWidth(4.0);
    const QPainterPath front = Moved(TrashPath(), 2.0, 1.5);
    QPainterPath everything;
    // The rectangle extends 2 units past the grid, so the back can's round caps near the edge are
    // not clipped away.
    everything.addRect(QRectF(-2.0, -2.0, kGrid + 4.0, kGrid + 4.0));
    p.save();
    // The clip is everything except the front can and its outline band. The faint back can
    // therefore never shows through or touches the front can. save and restore limit this clip to
    // the back can only.
    p.setClipPath(everything.subtracted(front.united(outline.createStroke(front))));
    DrawTrash(p, faint, -3.0, -1.5);
    p.restore();
    DrawTrash(p, ink, 2.0, 1.5);
}

void DrawBlock(QPainter& p, const QColor& ink) {
    Stroke(p, Circle(12.0, 12.0, 8.5), ink, 2.4);
    Stroke(p, Polyline({{6.0, 18.0}, {18.0, 6.0}}), ink, 2.4);
}

void DrawConference(QPainter& p, const QColor& ink) {
    QColor back = ink;
    back.setAlphaF(0.55);
    Fill(p, PersonPath(16.5, 7.0, 3.0), back);
    Fill(p, PersonPath(9.0, 9.0, 3.4), ink);
}

// With keepInk the slash uses the ink instead of red. The wider white stroke underneath cuts a gap
// through the microphone on both sides of the slash.
void DrawMute(QPainter& p, const QColor& ink, bool keepInk) {
    DrawMicrophone(p, ink);
    const QColor slash = keepInk ? ink : palette::kRed;
    Stroke(p, Polyline({{4.0, 3.0}, {20.5, 21.0}}), palette::kWhite, 4.5);
    Stroke(p, Polyline({{4.0, 3.0}, {20.5, 21.0}}), slash, 2.2);
}

void DrawPauseBars(QPainter& p, const QColor& ink) {
    Fill(p, RoundRect(6.5, 5.0, 4.0, 14.0, 1.0), ink);
    Fill(p, RoundRect(13.5, 5.0, 4.0, 14.0, 1.0), ink);
}

void DrawResume(QPainter& p, const QColor& ink) {
    Stroke(p, Circle(12.0, 12.0, 9.0), ink, 2.2);
    Fill(p, Polygon({{9.5, 7.0}, {17.0, 12.0}, {9.5, 17.0}}), ink);
}

void DrawArrow(QPainter& p, const QColor& ink, QPointF from, QPointF to) {
    Stroke(p, Polyline({from, to}), ink, 2.4);
    const double dx = to.x() - from.x();
    const double dy = to.y() - from.y();
    // ux, uy form the unit direction of the shaft. Example for DrawReceived: from (19, 5) to (6,
    // 18), dx = -13, dy = 13, length ≈ 18.38, and the unit vector ≈ (-0.707, 0.707).
    const double length = std::hypot(dx, dy);
    const double ux = dx / length;
    const double uy = dy / length;
    const double head = 7.0;
    // The head's two wings run back along the shaft, one on each side.
    const QPointF back(to.x() - ux * head, to.y() - uy * head);
    const QPointF wingA(back.x() - uy * head * 0.6, back.y() + ux * head * 0.6);
    const QPointF wingB(back.x() + uy * head * 0.6, back.y() - ux * head * 0.6);
    // The tip is pushed 1 unit past `to` so the head covers the shaft's round cap.
    Fill(p, Polygon({to + QPointF(ux * 1.0, uy * 1.0), wingA, wingB}), ink);
}

void DrawReceived(QPainter& p, const QColor& ink) { DrawArrow(p, ink, {19.0, 5.0}, {6.0, 18.0}); }

void DrawDialled(QPainter& p, const QColor& ink) { DrawArrow(p, ink, {5.0, 19.0}, {18.0, 6.0}); }

void DrawMissed(QPainter& p, const QColor& ink) {
    // A V-shaped path whose right arm ends at an arrowhead in the top right corner.
    Stroke(p, Polyline({{3.0, 7.0}, {10.5, 15.0}, {18.0, 7.5}}), ink, 2.4);
    Fill(p, Polygon({{21.0, 4.5}, {20.5, 12.0}, {14.0, 6.0}}), ink);
}

void DrawAllCalls(QPainter& p, const QColor& ink) {
    for (double y : {6.0, 12.0, 18.0}) {
        Fill(p, Circle(4.5, y, 1.8), ink);
        Stroke(p, Polyline({{9.0, y}, {20.5, y}}), ink, 2.2);
    }
}

void DrawSave(QPainter& p, const QColor& ink) {
    QPainterPath disk;
    disk.moveTo(3.5, 3.5);
    disk.lineTo(17.0, 3.5);
    disk.lineTo(20.5, 7.0);
    disk.lineTo(20.5, 20.5);
    disk.lineTo(3.5, 20.5);
    disk.closeSubpath();
    Fill(p, disk, ink);
    // The white shutter and label are painted over the filled disk. A small ink slot is then laid
    // back inside the shutter.
    Fill(p, RoundRect(7.0, 3.5, 9.0, 5.5, 0.5), palette::kWhite);
    Fill(p, RoundRect(13.0, 4.3, 2.0, 3.8, 0.3), ink);
    Fill(p, RoundRect(6.5, 12.5, 11.0, 8.0, 1.0), palette::kWhite);
}

void DrawPlay(QPainter& p, const QColor& ink) {
    QPainterPath triangle = Polygon({{7.5, 4.5}, {19.5, 12.0}, {7.5, 19.5}});
    // Stroking the filled triangle with round joins rounds its corners. The pen and brush stay set
    // on the painter until DrawGlyph restores it.
    p.setPen(StrokePen(ink, 1.5));
    p.setBrush(ink);
    p.drawPath(triangle);
}

void DrawStop(QPainter& p, const QColor& ink) { Fill(p, RoundRect(6.0, 6.0, 12.0, 12.0, 2.0), ink); }

void DrawRecord(QPainter& p, const QColor& ink) { Fill(p, Circle(12.0, 12.0, 7.0), ink); }

void DrawNote(QPainter& p, const QColor& ink) {
    Fill(p, Scaled(Circle(8.0, 18.0, 3.5), 1.0, {8.0, 18.0}), ink);
    Fill(p, Circle(18.0, 15.5, 3.5), ink);
    Fill(p, Polygon({{10.2, 18.0}, {10.2, 5.5}, {21.5, 2.5}, {21.5, 15.5}, {19.8, 15.5}, {19.8, 6.3},
                     {11.8, 8.5}, {11.8, 18.0}}),
         ink);
}

// Presence badges ignore the caller's ink and keepInk and use fixed colours. kPresenceUnknown, and
// any other glyph that reaches the default case, gets a grey disc with "?".
void DrawPresence(QPainter& p, Glyph glyph) {
    const QColor white = palette::kWhite;
    switch (glyph) {
    case Glyph::kPresenceOnline:
        Fill(p, Circle(12, 12, 10.5), palette::kGreen);
        Stroke(p, Polyline({{7.0, 12.5}, {10.5, 16.0}, {17.0, 8.5}}), white, 2.8);
        break;
    case Glyph::kPresenceAway:
        Fill(p, Circle(12, 12, 10.5), palette::kAmber);
        Stroke(p, Polyline({{12.0, 6.0}, {12.0, 12.5}, {16.5, 15.0}}), white, 2.6);
        break;
    case Glyph::kPresenceNotAvailable:
        Fill(p, Circle(12, 12, 10.5), QColor(226, 108, 36));
        Stroke(p, Polyline({{8.0, 8.0}, {16.0, 16.0}}), white, 2.8);
        Stroke(p, Polyline({{16.0, 8.0}, {8.0, 16.0}}), white, 2.8);
        break;
    case Glyph::kPresenceDoNotDisturb:
        Fill(p, Circle(12, 12, 10.5), palette::kRed);
        Fill(p, RoundRect(6.0, 10.2, 12.0, 3.6, 1.2), white);
        break;
    case Glyph::kPresenceInvisible:
        Fill(p, Circle(12, 12, 10.5), white);
        Stroke(p, Circle(12, 12, 8.8), palette::kGrey, 3.0);
        break;
    case Glyph::kPresenceOffline:
        Fill(p, Circle(12, 12, 10.5), palette::kGrey);
        Fill(p, Circle(12, 12, 5.5), white);
        break;
    case Glyph::kPresenceSkypeMe: {
        Fill(p, Circle(12, 12, 10.5), palette::kGreen);
        QPainterPath heart;
        heart.moveTo(12.0, 18.0);
        heart.cubicTo(4.0, 12.5, 6.5, 5.5, 12.0, 9.0);
        heart.cubicTo(17.5, 5.5, 20.0, 12.5, 12.0, 18.0);
        Fill(p, heart, white);
        break;
    }
    default:
        Fill(p, Circle(12, 12, 10.5), palette::kGrey);
        Fill(p, TextPath(QStringLiteral("?"), 13.0, {12.0, 12.0}), white);
        break;
    }
}

void DrawBrand(QPainter& p) {
    // The gradient runs vertically across the whole grid, light at the top and dark at the bottom.
    QLinearGradient fill(0, 0, 0, kGrid);
    fill.setColorAt(0.0, palette::kAccentLight);
    fill.setColorAt(1.0, palette::kAccentDark);
    p.fillPath(RoundRect(0.5, 0.5, 23.0, 23.0, 5.5), fill);
    Fill(p, Scaled(CallStartPath(), 0.78, {12.0, 12.0}), palette::kWhite);
}

}  // namespace

// Any glyph not listed here takes the fallback, which is the caller's ink.
QColor GlyphColour(Glyph glyph, const QColor& fallback) {
    switch (glyph) {
    case Glyph::kCallStart:
    case Glyph::kResume:
    case Glyph::kReceived:
        return palette::kGreen;
    case Glyph::kCallEnd:
    case Glyph::kMissed:
    case Glyph::kRecord:
    case Glyph::kPauseRecord:
    case Glyph::kBlock:
        return palette::kRed;
    case Glyph::kHold:
    case Glyph::kNewEvent:
        return palette::kAmber;
    case Glyph::kDialled:
    case Glyph::kInformation:
    case Glyph::kHelp:
        return palette::kAccent;
    default:
        return fallback;
    }
}

void DrawGlyph(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& ink, bool keepInk) {
    // keepInk bypasses GlyphColour only. Presence badges, the brand tile, the unheard badge and
    // the add-contact plus still use their fixed colours.
    const QColor colour = keepInk ? ink : GlyphColour(glyph, ink);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    // Width and height are scaled separately, so a box that is not square stretches the glyph.
    painter.scale(box.width() / kGrid, box.height() / kGrid);
    switch (glyph) {
    case Glyph::kPhonebook: DrawPhonebook(painter, colour); break;
    case Glyph::kHistory: DrawHistory(painter, colour); break;
    case Glyph::kDialPad: DrawDialPad(painter, colour); break;
    case Glyph::kVoicemail: DrawTape(painter, colour); break;
    case Glyph::kVoicemailUnheard:
        DrawTape(painter, colour);
        DrawBadge(painter, 19.5, 5.0, 4.2, palette::kRed);
        break;
    case Glyph::kRecordings: DrawRecordings(painter, colour); break;
    case Glyph::kSettings: DrawGear(painter, colour); break;
    case Glyph::kNewEvent: DrawBell(painter, colour); break;
    case Glyph::kInformation: DrawDisc(painter, colour, QStringLiteral("i")); break;
    case Glyph::kHelp: DrawDisc(painter, colour, QStringLiteral("?")); break;
    case Glyph::kSearch: DrawSearch(painter, colour); break;
    case Glyph::kAddContact: DrawAddContact(painter, colour); break;
    case Glyph::kDelete: DrawTrash(painter, colour, 0.0, 0.0); break;
    case Glyph::kDeleteAll: DrawDeleteAll(painter, colour); break;
    case Glyph::kBlock: DrawBlock(painter, colour); break;
    case Glyph::kCallStart: Fill(painter, CallStartPath(), colour); break;
    case Glyph::kCallEnd: Fill(painter, Scaled(Moved(HandsetPath(), 0.0, 1.5), 1.15, {12.0, 12.0}), colour); break;
    case Glyph::kConference: DrawConference(painter, colour); break;
    case Glyph::kMute: DrawMute(painter, colour, keepInk); break;
    case Glyph::kHold: DrawPauseBars(painter, colour); break;
    case Glyph::kResume: DrawResume(painter, colour); break;
    case Glyph::kReceived: DrawReceived(painter, colour); break;
    case Glyph::kDialled: DrawDialled(painter, colour); break;
    case Glyph::kMissed: DrawMissed(painter, colour); break;
    case Glyph::kAllCalls: DrawAllCalls(painter, colour); break;
    case Glyph::kSave: DrawSave(painter, colour); break;
    case Glyph::kPlay: DrawPlay(painter, colour); break;
    case Glyph::kStop: DrawStop(painter, colour); break;
    case Glyph::kRecord: DrawRecord(painter, colour); break;
    case Glyph::kPausePlay:
    case Glyph::kPauseRecord: DrawPauseBars(painter, colour); break;
    case Glyph::kRing: DrawNote(painter, colour); break;
    case Glyph::kPerson: Fill(painter, PersonPath(12.0, 7.5, 4.2), colour); break;
    case Glyph::kBrandHandset: DrawBrand(painter); break;
    case Glyph::kPresenceOnline:
    case Glyph::kPresenceAway:
    case Glyph::kPresenceNotAvailable:
    case Glyph::kPresenceDoNotDisturb:
    case Glyph::kPresenceInvisible:
    case Glyph::kPresenceOffline:
    case Glyph::kPresenceSkypeMe:
    case Glyph::kPresenceUnknown: DrawPresence(painter, glyph); break;
    default: break;  // keys carry text, drawn by their face; kNone draws nothing
    }
    painter.restore();
}

QString KeyCharacter(Glyph glyph) {
    switch (glyph) {
    case Glyph::kKeyStar: return QStringLiteral("*");
    case Glyph::kKeySharp: return QStringLiteral("#");
    default: break;
    }
    // This relies on kKey0 through kKey9 being consecutive enumerators. For example, kKey0 + 7
    // gives "7". Anything outside that range, other than the star and sharp keys, returns an empty
    // string.
    const int digit = static_cast<int>(glyph) - static_cast<int>(Glyph::kKey0);
    if (digit < 0 || digit > 9) {
        return {};
    }
    return QString::number(digit);
}

QString KeyLetters(Glyph glyph) {
    // Indexed by key digit: 0 gives "+", 1 gives an empty string, and 7 gives "PQRS".
    static const char* const kLetters[] = {"+", "", "ABC", "DEF", "GHI", "JKL", "MNO", "PQRS", "TUV", "WXYZ"};
    const int digit = static_cast<int>(glyph) - static_cast<int>(Glyph::kKey0);
    if (digit < 0 || digit > 9) {
        return {};
    }
    return QString::fromLatin1(kLetters[digit]);
}

}  // namespace kolm::assets
