/*
 * Turns a FontSpec into a QFont, keeping Qt's default size when the height is zero or negative.
 */
#include "manager_fonts.h"

namespace kolm::manager {

QFont MakeFont(const FontSpec& spec) {
    QFont font(spec.face);
    if (spec.pixelHeight > 0) font.setPixelSize(spec.pixelHeight);
    return font;
}

}  // namespace kolm::manager
