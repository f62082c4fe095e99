#pragma once

#include <QImage>

#include "asset_catalogue.h"

namespace kolm::assets {

// One state image of a skinned button, opaque (the corners take the backdrop's colour).
QImage PaintSkinImage(const SkinImage& image, State state);

// A picture the program names by resource number or role, opaque.
QImage PaintResourceImage(const ResourceImage& image);

// A window or status icon at `size` x `size` pixels, with alpha.
QImage PaintIcon(const IconImage& icon, int size);

}  // namespace kolm::assets
