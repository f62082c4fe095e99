#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

#include "asset_catalogue.h"

class QPainter;

namespace kolm::assets {

// Draws `glyph` into `box` (square, any size) in `ink`; glyphs with a meaning of their own
// (answer, hang up, missed, record, presence) keep their colour unless `keepInk` is set, which the
// disabled and selected looks use.
void DrawGlyph(QPainter& painter, Glyph glyph, const QRectF& box, const QColor& ink, bool keepInk = false);

// The colour a glyph carries by meaning, or `fallback`.
QColor GlyphColour(Glyph glyph, const QColor& fallback);

// Dial-pad keys: the character and the letters printed under it.
QString KeyCharacter(Glyph glyph);
QString KeyLetters(Glyph glyph);

}  // namespace kolm::assets
