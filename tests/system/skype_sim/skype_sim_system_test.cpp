// skype-sim and a client program (bus_peer) on a private session bus: discovery, attach, a command
// with its reply, notifications caused by the script and by the control interface.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "peer_process.h"

namespace kolm::systemtest {
namespace {

// Name, object path and interface of skype-sim's control interface, used by Control.
const QString kService = QStringLiteral("net.kolm.SkypeSim");
const QString kPath = QStringLiteral("/net/kolm/SkypeSim");
const QString kInterface = QStringLiteral("net.kolm.SkypeSim1");

// Makes at most one application, reusing any that exists; argc and argv are static because
// QCoreApplication keeps referring to them, and the application is never deleted.
QCoreApplication& Application() {
    if (QCoreApplication* existing = QCoreApplication::instance()) return *existing;
    static int argc = 1;
    static char name[] = "system_skype_sim_test";
    static char* argv[] = {name, nullptr};
    static auto* application = new QCoreApplication(argc, argv);
    return *application;
}

// A blocking call on the default session bus, waiting up to 5000 ms; a failed call comes back as
// an error message, which the tests check through type().
QDBusMessage Control(const QString& method, const QList<QVariant>& arguments = {}) {
    Application();
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
}

// The n-th blank-separated word of `line` (0 = first).
std::string Word(const std::string& line, int n) {
    // Words are read one by one and the n-th is kept, e.g. Word("window 42", 1) gives "42".
    std::istringstream words(line);
    std::string word;
    for (int i = 0; i <= n; ++i) words >> word;
    return word;
}

TEST(SkypeSimSystemTest, ClientAttachesAndExchangesCommandsAndNotifications) {
    // A transcript path per process id under TMPDIR, or /tmp when unset, so runs side by side do
    // not share a file; it is removed at the end.
    const std::string transcript = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                                   "/skype_sim_system_test_" + std::to_string(::getpid()) + ".txt";
    PeerProcess skype(KOLM_SKYPE_SIM, {"--headless", "--transcript", transcript});
    ASSERT_TRUE(skype.running());
    // The friend must exist before "ring alice" further down.
    skype.send("friend alice Alice Example");
    ASSERT_TRUE(skype.waitFor("OK friend alice"));

    PeerProcess client(KOLM_BUS_PEER, {});
    ASSERT_TRUE(client.waitFor("ready"));
    client.send("register SkypeControlAPIDiscover");
    client.send("register SkypeControlAPIAttach");
    ASSERT_TRUE(client.waitFor("registered SkypeControlAPIAttach"));
    client.send("publish KolmClient KolmClient 0");
    const auto published = client.waitFor("window ");
    ASSERT_TRUE(published);
    // The published window handle is the second word of the client's "window" line.
    const std::string clientWindow = Word(*published, 1);

    client.send("broadcast SkypeControlAPIDiscover " + clientWindow + " 0");
    const auto attach = client.waitFor("got SkypeControlAPIAttach ");
    ASSERT_TRUE(attach);
    // In "got SkypeControlAPIAttach" lines the third word is skype-sim's window, the fourth the
    // status and the fifth the sender.
    const std::string skypeWindow = Word(*attach, 2);
    EXPECT_EQ(Word(*attach, 3), "0");  // success
    EXPECT_EQ(Word(*attach, 4), "sentby=1");
    // The prefix of every line the client prints for data copied from skype-sim's window.
    const std::string fromSkype = "copied " + skypeWindow + " 0 ";
    EXPECT_TRUE(client.waitFor(fromSkype + "CURRENTUSERHANDLE kolmuser"));

    // A command and its reply; the script sees the command.
    skype.send("expect-command ping 5000ms");
    client.send("copy " + skypeWindow + " 0 PING");
    EXPECT_TRUE(client.waitFor("copy 1"));
    EXPECT_TRUE(client.waitFor(fromSkype + "PONG"));
    EXPECT_TRUE(skype.waitFor("OK expect-command ping"));

    // A notification caused by the script.
    skype.send("ring alice");
    // The ring becomes call 101 at the client, sent with sentby=1 like the attach.
    const auto ringing = client.waitFor(fromSkype + "CALL 101 STATUS RINGING");
    ASSERT_TRUE(ringing);
    EXPECT_NE(ringing->find("sentby=1"), std::string::npos);

    // The control interface sees the state and acts like a script line.
    const QDBusMessage calls = Control(QStringLiteral("Calls"));
    ASSERT_EQ(calls.type(), QDBusMessage::ReplyMessage) << calls.errorMessage().toStdString();
    // Calls lists each call as id, type, partner and status.
    EXPECT_TRUE(calls.arguments().value(0).toStringList().contains(QStringLiteral("101 INCOMING_P2P alice RINGING")));
    const QDBusMessage attached = Control(QStringLiteral("AttachedClient"));
    // The attached client is reported as a number; as text it must equal the client's window
    // handle.
    EXPECT_EQ(std::to_string(attached.arguments().value(0).toULongLong()), clientWindow);
    // RunLine answers an empty string for a line it ran and a non-empty one for a line it cannot
    // run, such as "fly away".
    EXPECT_EQ(Control(QStringLiteral("RunLine"), {QStringLiteral("giveup")}).arguments().value(0).toString(),
              QString());
    EXPECT_TRUE(client.waitFor(fromSkype + "CALL 101 STATUS MISSED"));
    EXPECT_FALSE(Control(QStringLiteral("RunLine"), {QStringLiteral("fly away")}).arguments().value(0).toString()
                     .isEmpty());

    skype.send("quit");
    // skype-sim must exit with code 0 after "quit".
    EXPECT_EQ(skype.waitForExit(), 0);
    std::remove(transcript.c_str());
}

}  // namespace
}  // namespace kolm::systemtest
