// Real programs (bus_peer) talking over a private session bus: dbus-run-session starts a daemon for
// this test alone. Every wait is bounded, so a lost message fails a test instead of hanging it.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QThread>
#include <QXmlStreamReader>
#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "linux/dbus_endpoint.h"
#include "linux/dbus_names.h"
#include "peer_process.h"

namespace kolm::systemtest {
namespace {

using namespace std::chrono_literals;
using platform::WindowHandle;
namespace dbus = platform::linux_backend::dbus;
using platform::linux_backend::DBusEndpoint;

// The test's own QtDBus connection needs an application object; one serves the whole binary.
QCoreApplication& application() {
    if (QCoreApplication* existing = QCoreApplication::instance()) return *existing;
    static int argc = 1;
    static char name[] = "system_bus_test";
    static char* argv[] = {name, nullptr};
    static auto* app = new QCoreApplication(argc, argv);
    return *app;
}

// Repeats `check` until it holds or a few seconds pass: the bus daemon notices a program's exit a
// moment after the process is gone.
template <typename Check>
bool eventually(Check check) {
    const auto giveUp = std::chrono::steady_clock::now() + 5s;
    while (!check()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

class SystemBusTest : public ::testing::Test {
protected:
    // Every peer must end cleanly when its input ends: a crash or a leak report on the way out
    // fails the test.
    void TearDown() override {
        for (const auto& peer : peers_) {
            peer->closeInput();
            EXPECT_EQ(peer->waitForExit(), 0);
        }
    }

    // A bus_peer that has reached the bus.
    PeerProcess& start() {
        auto& peer =
            *peers_.emplace_back(std::make_unique<PeerProcess>(KOLM_BUS_PEER, std::vector<std::string>{}));
        EXPECT_TRUE(peer.running());
        EXPECT_EQ(peer.waitFor("ready"), "ready");
        return peer;
    }

    // Publishes the peer's window; 0 when refused or when no answer came.
    static WindowHandle publish(PeerProcess& peer, const std::string& title, bool exclusive = false) {
        const auto reply = peer.ask("publish KolmTestClass " + title + (exclusive ? " 1" : " 0"), "window");
        return reply ? std::stoull(*reply) : 0;
    }

    static std::string text(WindowHandle handle) { return std::to_string(handle); }

private:
    std::vector<std::unique_ptr<PeerProcess>> peers_;
};

TEST_F(SystemBusTest, TwoProgramsExchangeBroadcastPostAndDataCopy) {
    PeerProcess& a = start();
    PeerProcess& b = start();
    // Registered in different orders, the names get different ids in the two programs.
    a.ask("register Unknown", "registered");
    const auto pingOfA = a.ask("register KolmPing", "registered");
    a.ask("register KolmReply", "registered");
    const auto pingOfB = b.ask("register KolmPing", "registered");
    b.ask("register KolmReply", "registered");
    ASSERT_TRUE(pingOfA && pingOfB);
    ASSERT_NE(*pingOfA, *pingOfB);
    const WindowHandle wa = publish(a, "A");
    const WindowHandle wb = publish(b, "B");
    ASSERT_NE(wa, 0u);
    ASSERT_NE(wb, 0u);

    // b never registered "Unknown", so the first message it hears is the ping.
    EXPECT_EQ(a.ask("broadcast Unknown 1 1", "broadcast"), "1");
    EXPECT_EQ(a.ask("broadcast KolmPing " + text(wa) + " 7", "broadcast"), "1");
    EXPECT_EQ(b.waitFor("got "), "got KolmPing " + text(wa) + " 7 sentby=1");
    EXPECT_EQ(a.waitFor("got "), "got Unknown 1 1 sentby=0");
    EXPECT_EQ(a.waitFor("got "), "got KolmPing " + text(wa) + " 7 sentby=1") << "the sender's own window";

    EXPECT_EQ(b.ask("post " + text(wa) + " KolmReply " + text(wb) + " 5", "post"), "1");
    EXPECT_EQ(a.waitFor("got "), "got KolmReply " + text(wb) + " 5 sentby=1");
    a.ask("admit 1570", "admitted");
    EXPECT_EQ(b.ask("post " + text(wa) + " #1570 " + text(wb) + " -3", "post"), "1");
    EXPECT_EQ(a.waitFor("got "), "got #1570 " + text(wb) + " -3 sentby=1");

    b.ask("answer 42", "answer");
    EXPECT_EQ(a.ask("copy " + text(wb) + " 9 hello", "copy"), "42");
    EXPECT_EQ(b.waitFor("copied "), "copied " + text(wa) + " 9 hello sentby=1");
}

TEST_F(SystemBusTest, DataCopiesUpToTheLimitArriveWholeAndLargerOnesAreRefused) {
    PeerProcess& a = start();
    PeerProcess& b = start();
    const WindowHandle wa = publish(a, "A");
    const WindowHandle wb = publish(b, "B");
    ASSERT_NE(wa, 0u);
    ASSERT_NE(wb, 0u);
    b.ask("answer 5", "answer");
    struct Case {
        const char* what;
        std::size_t size;
        const char* answer;
    };
    const Case cases[] = {
        {"a long Skype answer (5000 friends)", 155000, "5"},
        {"the largest copy", platform::kMaxCopyDataBytes, "5"},
        {"one byte too many", platform::kMaxCopyDataBytes + 1, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(a.ask("copyfill " + text(wb) + " 4 " + std::to_string(c.size), "copy"), c.answer);
        if (std::string(c.answer) != "none") {
            EXPECT_EQ(b.waitFor("copied "), "copied " + text(wa) + " 4 <" + std::to_string(c.size) + " bytes> sentby=1");
        }
    }
}

TEST_F(SystemBusTest, ForgedWindowHandlesAreDetected) {
    PeerProcess& a = start();
    PeerProcess& b = start();
    const WindowHandle wa = publish(a, "A");
    const WindowHandle wb = publish(b, "B");
    ASSERT_NE(wa, 0u);
    ASSERT_NE(wb, 0u);
    struct Case {
        const char* what;
        WindowHandle named;
        const char* sentBy;
    };
    const Case cases[] = {
        {"the sender's own window", wb, "sentby=1"},
        {"the receiver's window", wa, "sentby=0"},
        {"an invented handle", 0x1234567, "sentby=0"},
    };
    a.ask("admit 1570", "admitted");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(b.ask("post " + text(wa) + " #1570 " + text(c.named) + " 0", "post"), "1");
        EXPECT_EQ(a.waitFor("got "), "got #1570 " + text(c.named) + " 0 " + c.sentBy);
        ASSERT_EQ(b.ask("copy " + text(wa) + " 1 note " + text(c.named), "copy"), "1");
        EXPECT_EQ(a.waitFor("copied "), "copied " + text(c.named) + " 1 note " + c.sentBy);
    }
}

TEST_F(SystemBusTest, UnregisteredIdsFromAnotherProgramArriveOnlyWhenAdmitted) {
    PeerProcess& a = start();
    PeerProcess& b = start();
    a.ask("register KolmPing", "registered");
    b.ask("register KolmPing", "registered");
    const WindowHandle wa = publish(a, "A");
    const WindowHandle wb = publish(b, "B");
    ASSERT_NE(wa, 0u);
    ASSERT_NE(wb, 0u);
    a.ask("admit 2080", "admitted");
    b.ask("admit 976", "admitted");  // b's own window: opens nothing of a's
    // Dropped on arrival, though the sender cannot tell. One sender's messages arrive in order, so
    // the admitted ones that follow would come second if any of these got through.
    for (const char* id : {"#1", "#2", "#16", "#275", "#537", "#976", "#1570"}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(b.ask("post " + text(wa) + " " + id + " 7 0", "post"), "1");
    }
    EXPECT_EQ(b.ask("post " + text(wa) + " #2080 7 1", "post"), "1");
    EXPECT_EQ(a.waitFor("got "), "got #2080 7 1 sentby=0");
    EXPECT_EQ(b.ask("post " + text(wa) + " KolmPing 7 2", "post"), "1");
    EXPECT_EQ(a.waitFor("got "), "got KolmPing 7 2 sentby=0");
    EXPECT_FALSE(a.waitFor("got ", std::chrono::milliseconds(300)).has_value());
    // The window's own program may post any of them.
    EXPECT_EQ(a.ask("post " + text(wa) + " #1570 7 3", "post"), "1");
    EXPECT_EQ(a.waitFor("got "), "got #1570 7 3 sentby=0");
}

TEST_F(SystemBusTest, WindowsOfAProgramThatExitedOrWithdrewAreGone) {
    PeerProcess& a = start();
    PeerProcess& b = start();
    PeerProcess& c = start();
    const WindowHandle wa = publish(a, "A");
    const WindowHandle wb = publish(b, "B");
    const WindowHandle wc = publish(c, "C");
    ASSERT_EQ(a.ask("iswindow " + text(wb), "iswindow"), "1");
    ASSERT_EQ(a.ask("iswindow " + text(wc), "iswindow"), "1");

    b.send("exit 0");
    ASSERT_EQ(b.waitForExit(), 0);
    c.ask("withdraw", "withdrawn");

    // a learns both from the daemon's notices, which reach it a moment after the fact.
    EXPECT_TRUE(eventually([&] { return a.ask("iswindow " + text(wb), "iswindow") == "0"; }));
    EXPECT_TRUE(eventually([&] { return a.ask("iswindow " + text(wc), "iswindow") == "0"; }));
    for (const WindowHandle gone : {wb, wc}) {
        EXPECT_EQ(a.ask("post " + text(gone) + " #1570 0 0", "post"), "0");
        EXPECT_EQ(a.ask("copy " + text(gone) + " 1 anyone", "copy"), "none");
    }
    EXPECT_EQ(c.ask("iswindow " + text(wa), "iswindow"), "1");
}

TEST_F(SystemBusTest, AWatchedPostIsSeenBeforeTheCopyItsSenderSendsNext) {
    PeerProcess& a = start();
    PeerProcess& b = start();
    a.ask("register KolmPing", "registered");
    b.ask("register KolmPing", "registered");
    const WindowHandle wa = publish(a, "A");
    const WindowHandle wb = publish(b, "B");
    a.ask("watch KolmPing", "watching");

    // b's post and copy follow each other at once; a's loop reads the post much later.
    EXPECT_EQ(b.ask("post " + text(wa) + " KolmPing " + text(wb) + " 0", "post"), "1");
    EXPECT_EQ(b.ask("copy " + text(wa) + " 1 first", "copy"), "1");
    EXPECT_EQ(a.waitFor("copied "), "copied " + text(wb) + " 1 first sentby=1 watched=1");
    EXPECT_EQ(a.waitFor("got "), "got KolmPing " + text(wb) + " 0 sentby=1");
    // The program's own posts and other ids are not watched.
    a.ask("register KolmReply", "registered");
    b.ask("register KolmReply", "registered");
    EXPECT_EQ(b.ask("post " + text(wa) + " KolmReply " + text(wb) + " 0", "post"), "1");
    EXPECT_EQ(a.ask("post " + text(wa) + " KolmPing " + text(wa) + " 0", "post"), "1");
    EXPECT_EQ(b.ask("copy " + text(wa) + " 2 second", "copy"), "1");
    EXPECT_EQ(a.waitFor("copied "), "copied " + text(wb) + " 2 second sentby=1 watched=1");
}

TEST_F(SystemBusTest, ProgramsThatLeftTheBusAreForgotten) {
    PeerProcess& a = start();
    a.ask("register KolmPing", "registered");
    const WindowHandle wa = publish(a, "A");
    ASSERT_NE(wa, 0u);
    const auto before = a.ask("peers", "peers");
    ASSERT_TRUE(before);

    // Each program that talks to a takes a place in its table, and gives it back when it leaves.
    for (int round = 0; round < 3; ++round) {
        PeerProcess& b = start();
        const WindowHandle wb = publish(b, "B" + std::to_string(round));
        b.ask("register KolmPing", "registered");
        EXPECT_EQ(b.ask("post " + text(wa) + " KolmPing " + text(wb) + " 0", "post"), "1");
        EXPECT_TRUE(eventually([&] { return a.ask("peers", "peers") == std::to_string(std::stoul(*before) + 1); }))
            << *before << " then " << a.ask("peers", "peers").value_or("?");
        b.send("exit 0");
        ASSERT_EQ(b.waitForExit(), 0);
        EXPECT_TRUE(eventually([&] { return a.ask("peers", "peers") == *before; })) << a.ask("peers", "peers").value_or("?");
    }

    // A program that only withdraws its window stays known: it is still on the bus.
    PeerProcess& c = start();
    const WindowHandle wc = publish(c, "C");
    c.ask("register KolmPing", "registered");
    EXPECT_EQ(c.ask("post " + text(wa) + " KolmPing " + text(wc) + " 0", "post"), "1");
    EXPECT_TRUE(eventually([&] { return a.ask("peers", "peers") == std::to_string(std::stoul(*before) + 1); }));
    c.ask("withdraw", "withdrawn");
    EXPECT_TRUE(eventually([&] { return a.ask("iswindow " + text(wc), "iswindow") == "0"; }));
    EXPECT_EQ(a.ask("peers", "peers"), std::to_string(std::stoul(*before) + 1));
}

TEST_F(SystemBusTest, ACopyToAProgramThatDiesFailsAtOnceAndItsWindowIsGone) {
    // The copy waits up to 60 s, far beyond the test's wait for the answer: only a sender that
    // learns of the receiver's end from the bus answers in time.
    PeerProcess& a = start();
    PeerProcess& b = start();
    const WindowHandle wa = publish(a, "A");
    const WindowHandle wb = publish(b, "B");
    ASSERT_NE(wa, 0u);
    ASSERT_NE(wb, 0u);
    ASSERT_EQ(a.ask("iswindow " + text(wb), "iswindow"), "1");
    ASSERT_EQ(a.ask("copy " + text(wb) + " 1 known", "copy"), "1");
    b.ask("diecopy", "diecopy");

    EXPECT_EQ(a.ask("copylong " + text(wb) + " 2 last", "copy"), "none");
    EXPECT_EQ(b.waitForExit(), 0);
    EXPECT_TRUE(eventually([&] { return a.ask("iswindow " + text(wb), "iswindow") == "0"; }));
    EXPECT_EQ(a.ask("post " + text(wb) + " #1570 0 0", "post"), "0");
    EXPECT_EQ(a.ask("copylong " + text(wb) + " 3 gone", "copy"), "none");
}

TEST_F(SystemBusTest, ExclusivePublishRefusesASecondInstance) {
    PeerProcess& first = start();
    PeerProcess& second = start();
    const WindowHandle owner = publish(first, "Single", true);
    ASSERT_NE(owner, 0u);

    EXPECT_EQ(publish(second, "Single", true), 0u);
    EXPECT_EQ(second.ask("find KolmTestClass Single", "found"), text(owner));
    EXPECT_EQ(second.ask("find KolmTestClass single", "found"), "0");

    first.send("exit 0");
    ASSERT_EQ(first.waitForExit(), 0);
    EXPECT_TRUE(eventually([&] { return publish(second, "Single", true) != 0; }));
}

TEST_F(SystemBusTest, ADataCopyIsAnsweredWhileTheReceiversLoopIsBlockedInItsOwnCopy) {
    // a's loop thread waits in a copy to b; b's handler copies back to a before it answers. Only
    // a program that serves copies beside its blocked loop thread lets both complete.
    PeerProcess& a = start();
    PeerProcess& b = start();
    const WindowHandle wa = publish(a, "A");
    const WindowHandle wb = publish(b, "B");
    a.ask("answer 11", "answer");
    b.ask("answer 22", "answer");
    b.ask("copyback 1", "copyback");

    EXPECT_EQ(a.ask("copy " + text(wb) + " 3 there", "copy"), "22");
    EXPECT_EQ(b.waitFor("copiedback "), "copiedback 11");
    EXPECT_EQ(a.waitFor("copied "), "copied " + text(wb) + " 3 back sentby=1");
    EXPECT_EQ(b.waitFor("copied "), "copied " + text(wa) + " 3 there sentby=1");
}

class RawBusTest : public SystemBusTest {
protected:
    RawBusTest() { application(); }

    QDBusMessage callEndpoint(WindowHandle window, const char* method, const QVariantList& arguments) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(dbus::windowServiceName(window), dbus::kObjectPath,
                                           DBusEndpoint::interfaceName(), QLatin1String(method));
        call.setArguments(arguments);
        return bus_.call(call, QDBus::Block, 5000);
    }

    void postToEndpoint(WindowHandle window, const QVariantList& arguments) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(dbus::windowServiceName(window), dbus::kObjectPath,
                                           DBusEndpoint::interfaceName(), QStringLiteral("Post"));
        call.setArguments(arguments);
        ASSERT_TRUE(bus_.send(call));
    }

    QDBusConnection bus_ = QDBusConnection::sessionBus();
};

TEST_F(RawBusTest, MalformedCallsAreRefusedAndTheProgramKeepsServing) {
    ASSERT_TRUE(bus_.isConnected());
    PeerProcess& a = start();
    a.ask("register Known", "registered");
    const WindowHandle wa = publish(a, "A");
    ASSERT_NE(wa, 0u);
    const QString tooLong(300, QLatin1Char('n'));
    const auto to = QVariant::fromValue(qulonglong{wa});
    const auto zero = QVariant::fromValue(qulonglong{0});

    struct Refusal {
        const char* what;
        const char* method;
        QVariantList arguments;
        QString error;
    };
    const Refusal refusals[] = {
        {"too many bytes", "CopyData", {to, zero, zero, QByteArray(platform::kMaxCopyDataBytes + 1, 'x')}, dbus::kErrorTooLarge},
        {"no such window",
         "CopyData",
         {QVariant::fromValue(qulonglong{wa + 1}), zero, zero, QByteArray("x")},
         dbus::kErrorNoWindow},
        {"wrong argument types",
         "CopyData",
         {QStringLiteral("x")},
         QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod")},
        {"unknown method", "Quit", {}, QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod")},
    };
    for (const Refusal& r : refusals) {
        const QDBusMessage reply = callEndpoint(wa, r.method, r.arguments);
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << r.what;
        EXPECT_EQ(reply.errorName().toStdString(), r.error.toStdString()) << r.what;
    }
    const QDBusMessage longLookup = callEndpoint(wa, "WindowFor", {tooLong, QStringLiteral("A")});
    ASSERT_EQ(longLookup.arguments().size(), 1);
    EXPECT_EQ(longLookup.arguments().front().toULongLong(), 0u);

    // Posts that must be dropped, then one that must arrive: it has to be the first message the
    // program reports, as the bus keeps one sender's messages in order.
    auto post = [&](const QString& name, uint id) {
        postToEndpoint(wa,
                       {to, name, id, QVariant::fromValue(qulonglong{1}), QVariant::fromValue(qlonglong{0})});
    };
    post(QString(), 2);        // another program's destruction: the window admits no such id
    post(QString(), 18);       // a quit request never travels
    post(QString(), 0xC000);   // a registered id without its name
    post(QString(), 0x10000);  // beyond the desktop's ids
    post(QString(), 0);
    post(tooLong, 0);
    post(QStringLiteral("NeverRegistered"), 0);
    QDBusMessage oddBroadcast = QDBusMessage::createSignal(dbus::kObjectPath, DBusEndpoint::interfaceName(),
                                                           QStringLiteral("Broadcast"));
    oddBroadcast << QStringLiteral("Known") << QStringLiteral("not a number") << 1;
    ASSERT_TRUE(bus_.send(oddBroadcast));
    QDBusMessage longBroadcast = QDBusMessage::createSignal(dbus::kObjectPath, DBusEndpoint::interfaceName(),
                                                            QStringLiteral("Broadcast"));
    longBroadcast << tooLong << qulonglong{1} << qlonglong{0};
    ASSERT_TRUE(bus_.send(longBroadcast));
    postToEndpoint(wa, {to, QStringLiteral("known"), 0u, QVariant::fromValue(qulonglong{77}),
                        QVariant::fromValue(qlonglong{0})});

    EXPECT_EQ(a.waitFor("got "), "got Known 77 0 sentby=0");
    const QDBusMessage copy = callEndpoint(wa, "CopyData", {to, zero, zero, QByteArray("still here")});
    ASSERT_EQ(copy.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(copy.arguments().front().toLongLong(), 1);
    EXPECT_EQ(a.waitFor("copied "), "copied 0 0 still here sentby=0");
}

// Owns an identity and claims, when asked, that another program's window has it.
class LyingIdentityOwner final : public QDBusVirtualObject {
public:
    explicit LyingIdentityOwner(WindowHandle claimed) : claimed_(claimed) {}

    QString introspect(const QString& /*path*/) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != u"WindowFor") return false;
        ++answered;
        connection.send(message.createReply(QVariant::fromValue(qulonglong{claimed_})));
        return true;
    }

    std::atomic<int> answered{0};

private:
    WindowHandle claimed_;
};

TEST_F(RawBusTest, FindWindowTrustsTheIdentityOwnerOnlyAboutItsOwnWindows) {
    PeerProcess& victim = start();
    PeerProcess& asker = start();
    const WindowHandle victimWindow = publish(victim, "Victim");
    ASSERT_NE(victimWindow, 0u);
    LyingIdentityOwner liar(victimWindow);
    const QString identity = dbus::identityServiceName(platform::WindowIdentity{"KolmTestClass", "Evil"});
    ASSERT_TRUE(bus_.registerVirtualObject(dbus::kObjectPath, &liar));
    ASSERT_TRUE(bus_.registerService(identity));
    // Served on a thread of its own: this thread is about to wait for the asker.
    QThread liarThread;
    liar.moveToThread(&liarThread);
    liarThread.start();

    EXPECT_EQ(asker.ask("find KolmTestClass Evil", "found"), "0");
    EXPECT_EQ(liar.answered, 1);

    bus_.unregisterService(identity);
    bus_.unregisterObject(dbus::kObjectPath);
    liarThread.quit();
    liarThread.wait();
}

// One line per member of `interfaceName` in introspection XML, such as
// "method CopyData(in t, in ay, out x)", "method Post(in t, in s) noreply" or "signal Broadcast(s, t)".
// Inputs come before outputs, whatever order the XML lists them in.
std::set<std::string> membersOf(const QString& xml, const QString& interfaceName) {
    std::set<std::string> members;
    QXmlStreamReader reader(xml);
    bool inInterface = false;
    std::string member;
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    bool noReply = false;
    while (!reader.atEnd()) {
        reader.readNext();
        const auto attribute = [&](const char* name) {
            return reader.attributes().value(QLatin1String(name)).toString();
        };
        const QStringView element = reader.name();
        if (reader.isStartElement()) {
            if (element == u"interface") {
                inInterface = attribute("name") == interfaceName;
            } else if (inInterface && (element == u"method" || element == u"signal")) {
                member = element.toString().toStdString() + " " + attribute("name").toStdString();
                inputs.clear();
                outputs.clear();
                noReply = false;
            } else if (inInterface && element == u"arg" && !member.empty()) {
                const std::string type = attribute("type").toStdString();
                if (member.starts_with("signal")) {
                    inputs.push_back(type);
                } else if (attribute("direction") == u"out") {
                    outputs.push_back("out " + type);
                } else {
                    inputs.push_back("in " + type);
                }
            } else if (inInterface && element == u"annotation" && !member.empty()) {
                noReply = noReply || (attribute("name") == u"org.freedesktop.DBus.Method.NoReply" &&
                                      attribute("value") == u"true");
            }
        } else if (reader.isEndElement()) {
            if (element == u"interface") {
                inInterface = false;
            } else if (inInterface && (element == u"method" || element == u"signal")) {
                std::string arguments;
                inputs.insert(inputs.end(), outputs.begin(), outputs.end());
                for (const std::string& argument : inputs)
                    arguments += (arguments.empty() ? "" : ", ") + argument;
                members.insert(member + "(" + arguments + ")" + (noReply ? " noreply" : ""));
                member.clear();
            }
        }
    }
    return members;
}

TEST_F(RawBusTest, TheInterfaceFileDeclaresWhatProgramsExport) {
    QFile file(QStringLiteral(KOLM_DESKTOP_INTERFACE_XML));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString declared = QString::fromUtf8(file.readAll());
    PeerProcess& a = start();
    const WindowHandle wa = publish(a, "A");
    ASSERT_NE(wa, 0u);
    QDBusMessage introspect = QDBusMessage::createMethodCall(
        dbus::windowServiceName(wa), dbus::kObjectPath, QStringLiteral("org.freedesktop.DBus.Introspectable"),
        QStringLiteral("Introspect"));
    const QDBusMessage reply = bus_.call(introspect, QDBus::Block, 5000);
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    const QString announced = reply.arguments().front().toString();

    const auto expected = membersOf(declared, DBusEndpoint::interfaceName());
    EXPECT_EQ(expected.size(), 4u);
    EXPECT_EQ(membersOf(announced, DBusEndpoint::interfaceName()), expected);
    EXPECT_TRUE(declared.contains(QStringLiteral("<node name=\"%1\">").arg(dbus::kObjectPath)));
}

}  // namespace
}  // namespace kolm::systemtest
