#pragma once

#include <QIcon>
#include <QPixmap>
#include <string>

#include "core/tray.h"

namespace kolm::middleware {

inline constexpr int kTrayIconSize = 16;

struct LoadedTrayIcon {
    QPixmap pixmap;
    bool fromFile = false;
};

// The icon drawn by the program for a state: a handset-coloured disc (green connected, grey
// disconnected) or an envelope (voicemail).
QPixmap BuiltInTrayIcon(TrayIconKind kind, int size = kTrayIconSize);

// The configured file scaled to the tray size, or the built-in icon when the file is not named,
// missing or not an image.
LoadedTrayIcon LoadTrayIcon(TrayIconKind kind, const std::string& file);

// The same file at its own size (the About dialog shows it so); a null pixmap when it cannot be
// loaded.
QPixmap LoadIconFileAtOwnSize(const std::string& file);

}  // namespace kolm::middleware
