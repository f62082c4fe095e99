#pragma once

#include <QString>
#include <functional>

namespace kolm::platform {
class SystemServices;
}

namespace kolm::manager {

// Opens a document or web address with the desktop's opener; false when it could not be started.
using DesktopOpener = std::function<bool(const QString& target)>;

// Sounds the desktop's alert for refused input or a failed action.
using Beeper = std::function<void()>;

// Plays a sound file asynchronously through the program's one sound service, replacing whatever
// that service is playing; an empty or missing file only stops the current sound.
using ItemSoundPlayer = std::function<void(const QString& file)>;

// The opener of the platform's system services.
DesktopOpener DesktopOpenerFor(platform::SystemServices& services);

// The desktop's alert sound (QApplication::beep).
Beeper DesktopBeeper();

}  // namespace kolm::manager
