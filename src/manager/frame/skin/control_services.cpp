/*
 * Adapts the platform's system services and Qt's beep to the callable types the skin controls
 * take.
 */
#include "frame/skin/control_services.h"

#include <QApplication>

#include "platform/system_services.h"

namespace kolm::manager {

DesktopOpener DesktopOpenerFor(platform::SystemServices& services) {
    // Captures the services by reference, so they must outlive every copy of the returned opener.
    return [&services](const QString& target) { return services.openWithDesktop(target.toStdString(), {}); };
}

Beeper DesktopBeeper() {
    return [] { QApplication::beep(); };
}

}  // namespace kolm::manager
