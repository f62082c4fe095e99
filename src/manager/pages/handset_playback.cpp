/*
 * Reports whether a playback device's name matches the handset's name, ignoring case, while the
 * store's default telephone line is nonzero.
 */
#include "handset_playback.h"

namespace kolm::manager {

bool PlaysThroughHandsetLine(const PlaybackDevice& device, ProfileStore& store) {
    const QString handset =
        QString::fromLatin1(kHandsetPlaybackDevice.data(), static_cast<qsizetype>(kHandsetPlaybackDevice.size()));
    return device.name.compare(handset, Qt::CaseInsensitive) == 0 && store.GetDefaultPstn() != 0;
}

}  // namespace kolm::manager
