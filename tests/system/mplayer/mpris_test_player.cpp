// A desktop media player as MPRIS shows it, for tests on a private session bus: it owns
// org.mpris.MediaPlayer2.kolmtest, prints "CALL <Method>" for every method called on it and plays
// or not as the calls say. "playing" as its first argument starts it playing. Ends on SIGTERM or
// when its input ends.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

namespace {

class Player final : public QDBusVirtualObject {
public:
    // Starts as Playing when the first argument asked for it, otherwise as Stopped.
    explicit Player(bool playing) : status_(playing ? QStringLiteral("Playing") : QStringLiteral("Stopped")) {}

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        // Any member of the Properties interface lands here. Only Get whose second argument is
        // PlaybackStatus is answered; the interface named in the first argument is not checked.
        if (message.interface() == QStringLiteral("org.freedesktop.DBus.Properties")) {
            const QVariantList args = message.arguments();
            if (member == QStringLiteral("Get") && args.size() == 2 && args[1] == QStringLiteral("PlaybackStatus")) {
                connection.send(message.createReply(QVariant::fromValue(QDBusVariant(status_))));
            } else {
                connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"),
                                                         QStringLiteral("no such property")));
            }
            return true;
        }
        // Every other message, on any interface, prints CALL with the member name alone. The flush
        // makes each line reach a reader on a pipe at once, because stdout to a pipe is buffered.
        std::printf("CALL %s\n", qPrintable(member));
        std::fflush(stdout);
        if (member == QStringLiteral("Play")) status_ = QStringLiteral("Playing");
        if (member == QStringLiteral("Pause")) status_ = QStringLiteral("Paused");
        if (member == QStringLiteral("Stop")) status_ = QStringLiteral("Stopped");
        if (member == QStringLiteral("PlayPause")) {
            // Toggles from Playing to Paused, and from anything else to Playing.
            status_ = status_ == QStringLiteral("Playing") ? QStringLiteral("Paused") : QStringLiteral("Playing");
        }
        connection.send(message.createReply());
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

private:
    QString status_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // Only the exact word "playing" starts it playing.
    const bool playing = argc > 1 && QString::fromLocal8Bit(argv[1]) == QStringLiteral("playing");
    Player player(playing);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Both the object and the name must be registered, or the process exits with 1.
    if (!bus.registerVirtualObject(QStringLiteral("/org/mpris/MediaPlayer2"), &player) ||
        !bus.registerService(QStringLiteral("org.mpris.MediaPlayer2.kolmtest"))) {
        std::fprintf(stderr, "mpris-test-player: cannot take its name on the session bus\n");
        return 1;
    }
    // READY is printed only after the name is taken, so a parent can wait for it before it calls.
    std::printf("READY\n");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        // A read of 0 (end of input) or an error quits the loop. Any other input is read and
        // thrown away.
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) application.quit();
    });
    return application.exec();
}
