#pragma once

#include <QFont>
#include <QString>

namespace kolm::manager {

// A font as the application object describes it; the pages make QFonts from it.
struct FontSpec {
    QString face;
    int pixelHeight = 0;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

inline constexpr const char* kFontFace = "Arial";

// Default weight, upright, default character set: only face and height are given.
QFont MakeFont(const FontSpec& spec);

}  // namespace kolm::manager
