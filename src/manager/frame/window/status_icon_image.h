#pragma once

#include <QIcon>

namespace kolm::manager {

// The window icon for a status icon index (0..9; see StatusIconIndex): a round badge in the
// status's colour, drawn in two sizes.
QIcon StatusIconImage(int index);

}  // namespace kolm::manager
