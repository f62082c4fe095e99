#pragma once

#include <QColor>

// The one palette of the default skin: a calm blue accent on the manager's light grey window,
// with the call colours (green answer, red hang-up, amber hold) kept for what they mean.
namespace kolm::assets::palette {

inline const QColor kWindow{225, 225, 225};  // the main window's own background
inline const QColor kWhite{255, 255, 255};
inline const QColor kMask{0, 0, 0};  // list image lists treat black as transparent

inline const QColor kAccent{38, 120, 206};
inline const QColor kAccentLight{88, 160, 232};
inline const QColor kAccentDark{24, 86, 158};
inline const QColor kInk{52, 72, 96};  // glyphs and text at rest
inline const QColor kGreen{40, 168, 92};
inline const QColor kRed{214, 64, 64};
inline const QColor kAmber{230, 156, 40};
inline const QColor kGrey{150, 156, 164};
inline const QColor kDisabledInk{178, 182, 188};

inline const QColor kFaceTop{255, 255, 255};
inline const QColor kFaceBottom{236, 240, 245};
inline const QColor kBorder{166, 178, 192};
inline const QColor kOverTop{246, 251, 255};
inline const QColor kOverBottom{221, 236, 252};
inline const QColor kPressedTop{190, 205, 224};
inline const QColor kPressedBottom{212, 224, 238};
inline const QColor kPressedBorder{92, 124, 162};
inline const QColor kDisabledFace{236, 236, 236};
inline const QColor kDisabledBorder{200, 202, 206};

// Corner radii, one per face size class.
inline constexpr double kSmallRadius = 5.0;  // tool and caption buttons (fits the 10-pixel caps)
inline constexpr double kKeyRadius = 7.0;
inline constexpr double kTileRadius = 9.0;

}  // namespace kolm::assets::palette
