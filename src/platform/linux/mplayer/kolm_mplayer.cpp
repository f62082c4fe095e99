// KolmMplayer.dll: the media-player control the middleware loads at run time. It drives the first
// desktop media player that offers the MPRIS interface on the session bus. Plain C entry points:
//   int SetPlayCommand(int player, int command)   0 when the player took the command
//   int GetCurrentPlayStatus(int player)          3 playing, 2 paused, 1 stopped, 0 no player
// The player id names a kind of player on other desktops; here every id means "the desktop's
// player", the one MPRIS player found first.

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <optional>

#define KOLM_MPLAYER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

const QString kMprisPrefix = QStringLiteral("org.mpris.MediaPlayer2.");
const QString kMprisPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// A player that does not answer in this time is taken as absent: the caller's thread waits.
constexpr int kCallTimeoutMs = 1500;

constexpr int kFailed = -1;
constexpr int kStatusNone = 0;
constexpr int kStatusStopped = 1;
constexpr int kStatusPaused = 2;
constexpr int kStatusPlaying = 3;

QDBusConnection Bus() { return QDBusConnection::sessionBus(); }

// The first MPRIS player on the bus, in name order so that the choice does not change between
// calls while the same players run.
std::optional<QString> FirstPlayer(const QDBusConnection& bus) {
    if (!bus.isConnected() || bus.interface() == nullptr) return std::nullopt;
    const QDBusReply<QStringList> names = bus.interface()->registeredServiceNames();
    if (!names.isValid()) return std::nullopt;
    QStringList players;
    for (const QString& name : names.value()) {
        if (name.startsWith(kMprisPrefix) && name.size() > kMprisPrefix.size()) players.append(name);
    }
    if (players.isEmpty()) return std::nullopt;
    std::sort(players.begin(), players.end());
    return players.front();
}

struct Method {
    const QString* interface;
    const char* member;
};

// The player's method for a command code; none for codes that mean nothing here.
std::optional<Method> MethodFor(int command) {
    switch (command) {
    case 1986: return Method{&kPlayerInterface, "Play"};
    case 1987: return Method{&kPlayerInterface, "Stop"};
    case 1988: return Method{&kPlayerInterface, "Next"};
    case 1989: return Method{&kPlayerInterface, "Previous"};
    case 1990: return Method{&kPlayerInterface, "Pause"};
    case 1991: return Method{&kRootInterface, "Quit"};
    // Opening carries no file: it brings the player's window up, as opening the player does.
    case 1992:
    case 1994: return Method{&kRootInterface, "Raise"};
    case 1993: return Method{&kPlayerInterface, "PlayPause"};
    default: return std::nullopt;
    }
}

int StatusCode(const QString& status) {
    if (status == QStringLiteral("Playing")) return kStatusPlaying;
    if (status == QStringLiteral("Paused")) return kStatusPaused;
    if (status == QStringLiteral("Stopped")) return kStatusStopped;
    return kStatusNone;
}

}  // namespace

KOLM_MPLAYER_EXPORT int SetPlayCommand(int /*player*/, int command) {
    const std::optional<Method> method = MethodFor(command);
    if (!method) return kFailed;
    const QDBusConnection bus = Bus();
    const std::optional<QString> player = FirstPlayer(bus);
    if (!player) return kFailed;
    const QDBusMessage call =
        QDBusMessage::createMethodCall(*player, kMprisPath, *method->interface, QString::fromLatin1(method->member));
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage ? 0 : kFailed;
}

KOLM_MPLAYER_EXPORT int GetCurrentPlayStatus(int /*player*/) {
    const QDBusConnection bus = Bus();
    const std::optional<QString> player = FirstPlayer(bus);
    if (!player) return kStatusNone;
    QDBusMessage call = QDBusMessage::createMethodCall(*player, kMprisPath, kProperties, QStringLiteral("Get"));
    call << kPlayerInterface << QStringLiteral("PlaybackStatus");
    const QDBusReply<QDBusVariant> reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (!reply.isValid()) return kStatusNone;
    return StatusCode(reply.value().variant().toString());
}
