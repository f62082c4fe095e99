#pragma once

#include <QDir>

namespace kolm::assets {

// Paints every image of the default skin and writes it below `root` as the installation holds it
// ("Skin/Menu/DialMain_n.bmp", ...). False when a file cannot be written. Needs a QGuiApplication
// (the painter draws text).
bool WriteSkinImages(const QDir& root);

}  // namespace kolm::assets
