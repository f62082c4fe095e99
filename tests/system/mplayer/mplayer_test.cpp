// The media keys' commands through KolmMplayer.dll, loaded from its folder as the middleware loads
// it, to a test player that offers MPRIS on the private session bus dbus-run-session gives.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QThread>
#include <filesystem>
#include <mutex>
#include <vector>

#include "linux/dl_library_loader.h"
#include "plugins/media_control.h"

namespace kolm::middleware {
namespace {

using platform::linux_backend::DlLibraryLoader;

// The one folder that both the fixture's loader and the loader tests load from.
const std::filesystem::path kLibraryFolder = KOLM_MPLAYER_FOLDER;
const QString kPlayerPath = QStringLiteral("/org/mpris/MediaPlayer2");

// A desktop player as MPRIS shows it: it keeps the methods called and plays or not as they say.
// It lives on a thread of its own, since the library's calls block the test's thread.
class TestPlayer final : public QDBusVirtualObject {
public:
    // Runs on the player's thread under the mutex, because calls() is read from the test's thread.
    // Get is answered only for the Player interface's PlaybackStatus; any other property gets
    // UnknownProperty.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        std::lock_guard lock(mutex_);
        const QString member = message.member();
        if (message.interface() == QStringLiteral("org.freedesktop.DBus.Properties") && member == "Get") {
            const QVariantList args = message.arguments();
            if (args.size() == 2 && args[0] == QStringLiteral("org.mpris.MediaPlayer2.Player") &&
                args[1] == QStringLiteral("PlaybackStatus")) {
                connection.send(message.createReply(QVariant::fromValue(QDBusVariant(status_))));
            } else {
                connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownProperty"),
                                                         QStringLiteral("no such property")));
            }
            return true;
        }
        // Every message that is not a Properties Get is recorded as "interface.member" before its
        // effect, so the history holds commands only.
        calls_.push_back(message.interface() + "." + member);
        if (member == "Play") status_ = QStringLiteral("Playing");
        if (member == "Pause") status_ = QStringLiteral("Paused");
        if (member == "Stop") status_ = QStringLiteral("Stopped");
        // Toggles: from Playing to Paused, and from Stopped or Paused to Playing.
        if (member == "PlayPause") status_ = status_ == "Playing" ? QStringLiteral("Paused") : QStringLiteral("Playing");
        // Every command gets an empty reply, even one this player does not know.
        connection.send(message.createReply());
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

    // Returns a copy taken under the lock, so the test never reads the vector while the player's
    // thread writes it.
    std::vector<QString> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    mutable std::mutex mutex_;
    QString status_ = QStringLiteral("Stopped");
    std::vector<QString> calls_;
};

class MplayerTest : public ::testing::Test {
protected:
    // The unregister and thread steps run only when startPlayer ran. The named connection is
    // always dropped, so the next test can connect under the same name.
    void TearDown() override {
        if (player_) {
            service_.unregisterObject(kPlayerPath);
            service_.unregisterService(serviceName_);
            thread_.quit();
            thread_.wait();
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("kolm-test-player"));
    }

    void startPlayer() {
        player_ = std::make_unique<TestPlayer>();
        // The object is moved to a running thread, so its messages are handled there while the
        // test's thread is blocked inside the library's call.
        thread_.start();
        player_->moveToThread(&thread_);
        service_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("kolm-test-player"));
        ASSERT_TRUE(service_.isConnected()) << "needs a session bus (run under dbus-run-session)";
        ASSERT_TRUE(service_.registerVirtualObject(kPlayerPath, player_.get()));
        ASSERT_TRUE(service_.registerService(serviceName_));
    }

    QString serviceName_ = QStringLiteral("org.mpris.MediaPlayer2.kolmtest");
    // An unconnected placeholder until startPlayer replaces it.
    QDBusConnection service_{QString()};
    QThread thread_;
    std::unique_ptr<TestPlayer> player_;
    DlLibraryLoader loader_{kLibraryFolder};
};

TEST_F(MplayerTest, MediaKeysDriveTheFirstMprisPlayer) {
    startPlayer();
    MediaControl media(&loader_);
    media.LoadMediaControl();
    ASSERT_TRUE(media.loaded()) << loader_.lastError();
    EXPECT_FALSE(media.playing());

    struct Step {
        const char* command;
        const char* method;
        bool playingAfter;
    };
    // Each row gives a command word, the MPRIS method it must reach, and the playing state after
    // it. NEXT and PREV leave Playing as it was; PLAYPAUSE after PAUSE gives Playing; OPENPLAYER
    // calls Raise on the root interface and leaves Stopped.
    const Step steps[] = {
        {"PLAY", "org.mpris.MediaPlayer2.Player.Play", true},
        {"NEXT", "org.mpris.MediaPlayer2.Player.Next", true},
        {"PREV", "org.mpris.MediaPlayer2.Player.Previous", true},
        {"PAUSE", "org.mpris.MediaPlayer2.Player.Pause", false},
        {"PLAYPAUSE", "org.mpris.MediaPlayer2.Player.PlayPause", true},
        {"STOP", "org.mpris.MediaPlayer2.Player.Stop", false},
        {"OPENPLAYER", "org.mpris.MediaPlayer2.Raise", false},
    };
    std::vector<QString> expected;
    // expected grows by one method per step, so each step compares the whole history and catches
    // any extra or repeated call.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command);
        media.playerCommand("MEDIAPLAYER", step.command);
        expected.push_back(QString::fromLatin1(step.method));
        EXPECT_EQ(player_->calls(), expected);
        EXPECT_EQ(media.playing(), step.playingAfter);
    }
    // A command word the library does not know reaches no player and fails.
    EXPECT_FALSE(media.PlayerCommand("MEDIAPLAYER", "REWIND"));
    // The unknown word adds no call to the history.
    EXPECT_EQ(player_->calls().size(), expected.size());
}

// No player is started, so the session bus has no MPRIS service to reach.
TEST_F(MplayerTest, WithoutAPlayerCommandsFailAndNothingPlays) {
    MediaControl media(&loader_);
    media.LoadMediaControl();
    ASSERT_TRUE(media.loaded()) << loader_.lastError();
    EXPECT_FALSE(media.PlayerCommand("MEDIAPLAYER", "PLAY"));
    EXPECT_FALSE(media.playing());
}

TEST(DlLibraryLoader, LoadsOnlyABareNameFromItsFolder) {
    DlLibraryLoader loader(kLibraryFolder);
    // Loaded by its bare file name, the only form the loader accepts.
    auto library = loader.load("KolmMplayer.dll");
    ASSERT_NE(library, nullptr) << loader.lastError();
    EXPECT_NE(library->entryPoint("SetPlayCommand"), nullptr);
    EXPECT_NE(library->entryPoint("GetCurrentPlayStatus"), nullptr);
    // Only the entry points are exported.
    EXPECT_EQ(library->entryPoint("FirstPlayer"), nullptr);
    EXPECT_EQ(library->entryPoint(""), nullptr);

    // Refused names: empty, "." and "..", names with a path separator, the absolute path, a
    // backslash, a 17-byte name with an embedded NUL (15 characters, the NUL, then "x"), a name
    // absent from the folder, and a system library's name.
    const std::string refused[] = {"", ".", "..", "../middleware/KolmMplayer.dll", "./KolmMplayer.dll",
                                   kLibraryFolder.string() + "/KolmMplayer.dll", "Kolm\\Mplayer.dll",
                                   std::string("KolmMplayer.dll\0x", 17), "NoSuchLibrary.dll", "libc.so.6"};
    for (const std::string& name : refused) EXPECT_EQ(loader.load(name), nullptr) << name;
}

TEST(DlLibraryLoader, ARelativeFolderLoadsNothing) {
    // The same folder, written relative to the current directory.
    const std::filesystem::path relative = std::filesystem::relative(kLibraryFolder);
    DlLibraryLoader loader(relative);
    EXPECT_EQ(loader.load("KolmMplayer.dll"), nullptr);
    // The error text is checked exactly.
    EXPECT_EQ(loader.lastError(), "the library folder is not absolute");
}

}  // namespace
}  // namespace kolm::middleware

int main(int argc, char** argv) {
    // QtDBus delivers calls and replies through the application's event machinery.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
