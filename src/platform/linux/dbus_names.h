#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "platform/desktop_bus.h"

// Where the desktop bus lives on D-Bus: the exported object and the well-known names that stand for
// windows and window identities. Every program computes the same names, so none of them is sent.
namespace kolm::platform::linux_backend::dbus {

// Each program exports its desktop endpoint at this path.
inline const QString kObjectPath = QStringLiteral("/net/kolm/Desktop");

// Error replies of the endpoint.
inline const QString kErrorNoWindow = QStringLiteral("net.kolm.Desktop1.Error.NoWindow");
inline const QString kErrorTooLarge = QStringLiteral("net.kolm.Desktop1.Error.TooLarge");
inline const QString kErrorInvalid = QStringLiteral("net.kolm.Desktop1.Error.Invalid");

// Owned by the program of a published window while the window exists: "net.kolm.Desktop.W" and the
// handle as 16 hex digits.
QString windowServiceName(WindowHandle handle);
// The handle of a window's name; nothing for any other name.
std::optional<WindowHandle> windowOfServiceName(const QString& name);

// Claimed by the window that publishes this identity (several windows may queue for it):
// "net.kolm.Desktop.I" and identityHash() as 16 hex digits.
QString identityServiceName(const WindowIdentity& identity);

// FNV-1a (64 bit) of the class name, a line feed and the title, as UTF-8. Part of the protocol:
// programs of different builds must agree on it.
std::uint64_t identityHash(const WindowIdentity& identity);

}  // namespace kolm::platform::linux_backend::dbus
