// Restart requests and keep-awake locks against a stand-in for systemd-logind on the private
// session bus that dbus-run-session gives this test; the machine's system bus is never touched.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QThread>
#include <mutex>
#include <vector>

#include "linux/linux_system_services.h"

namespace kolm::platform::linux_backend {
namespace {

// The well-known name and object path of logind; the fake registers both on its own session-bus
// connection, so a call sent to them over that bus reaches FakeLogind.
const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");

// Answers every call to logind's object, accepting or refusing as told, and keeps what arrived.
// It lives on a thread of its own: the caller blocks its thread until the answer comes.
class FakeLogind final : public QDBusVirtualObject {
public:
    // One received call, copied out of the message so a test can check interface, member, D-Bus
    // type signature and arguments after the reply has gone.
    struct Call {
        QString interface;
        QString member;
        QString signature;
        QVariantList arguments;
    };

    explicit FakeLogind(bool accept) : accept_(accept) {}

    // The call is recorded before anything else, so refused calls are counted too;
    // RefusedRequestIsFalse relies on that. Returning true marks the message as answered by this
    // object.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        {
            std::lock_guard lock(mutex_);
            calls_.push_back({message.interface(), message.member(), message.signature(), message.arguments()});
        }
        if (!accept_) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                                     QStringLiteral("Not today")));
            return true;
        }
        if (message.member() == QStringLiteral("Inhibit")) {
            // The lock is the write end of a pipe: the read end sees the end of the file once every
            // copy of the write end, the caller's included, is closed.
            int ends[2];
            // O_CLOEXEC keeps the ends out of any process started meanwhile, where a copy of the
            // write end would keep the read end from ever seeing the end of the file.
            if (::pipe2(ends, O_CLOEXEC) != 0) return false;
            {
                std::lock_guard lock(mutex_);
                // Kept so a test can watch the lock; the destructor closes these.
                lockReadEnds_.push_back(ends[0]);
            }
            // QDBusUnixFileDescriptor holds its own duplicate of the write end, so closing ends[1]
            // right after leaves the caller's copy as the only one holding the lock open.
            connection.send(message.createReply(QVariantList{QVariant::fromValue(QDBusUnixFileDescriptor(ends[1]))}));
            ::close(ends[1]);
            return true;
        }
        // Every other member, Reboot among them, is accepted with an empty reply.
        connection.send(message.createReply());
        return true;
    }

    ~FakeLogind() override {
        for (const int end : lockReadEnds_) ::close(end);
    }

    // The read ends of the locks handed out, in order.
    std::vector<int> lockReadEnds() const {
        std::lock_guard lock(mutex_);
        return lockReadEnds_;
    }
    // No introspection data is offered; calls are dispatched to handleMessage regardless.
    QString introspect(const QString&) const override { return {}; }

    std::vector<Call> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    const bool accept_;
    // Mutable so the const accessors can lock; calls_ and lockReadEnds_ are filled on the fake's
    // thread and read on the test's thread.
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    std::vector<int> lockReadEnds_;
};

// Whether the lock behind `readEnd` was let go (all write ends closed), waiting up to `patience`.
bool LockReleased(int readEnd, int patienceMs) {
    // The fake never writes into the pipe, so the read end becomes readable only at end of file;
    // while the lock is held, poll waits out the whole patience, e.g. 100 ms.
    pollfd poll{readEnd, POLLIN, 0};
    if (::poll(&poll, 1, patienceMs) <= 0) return false;
    char byte = 0;
    // A read of zero bytes is the end of the file, meaning every write end is closed.
    return ::read(readEnd, &byte, 1) == 0;
}

class LogindRebootTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A named connection of the caller's own, separate from the fake's, so calls travel over
        // the bus to the fake.
        caller_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("kolm-caller"));
        ASSERT_TRUE(caller_.isConnected()) << "needs a session bus (run under dbus-run-session)";
    }

    void TearDown() override {
        // logind_ is set only by startLogind; the object and name are withdrawn before the fake's
        // thread stops.
        if (logind_) {
            service_.unregisterObject(kLogindPath);
            service_.unregisterService(kLogindService);
            thread_.quit();
            thread_.wait();
        }
        // Both named connections are dropped, because connectToBus with a name still registered
        // returns the old connection instead of a fresh one.
        QDBusConnection::disconnectFromBus(QStringLiteral("kolm-fake-logind"));
        QDBusConnection::disconnectFromBus(QStringLiteral("kolm-caller"));
    }

    void startLogind(bool accept) {
        logind_ = std::make_unique<FakeLogind>(accept);
        // The thread runs before the fake moves onto it, so handleMessage runs there and not on
        // the test's thread.
        thread_.start();
        logind_->moveToThread(&thread_);
        service_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("kolm-fake-logind"));
        ASSERT_TRUE(service_.registerVirtualObject(kLogindPath, logind_.get()));
        // The name is claimed after the object is registered, so anyone finding the name finds the
        // object too.
        ASSERT_TRUE(service_.registerService(kLogindService));
    }

    // QDBusConnection needs a name to be built; these start unconnected until SetUp and
    // startLogind replace them.
    QDBusConnection caller_{QString()};
    QDBusConnection service_{QString()};
    QThread thread_;
    std::unique_ptr<FakeLogind> logind_;
};

TEST_F(LogindRebootTest, AcceptedRequestIsAnInteractiveRebootCall) {
    startLogind(true);
    LinuxSystemServices services(caller_);
    EXPECT_TRUE(services.requestReboot());

    const std::vector<FakeLogind::Call> calls = logind_->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].interface, QStringLiteral("org.freedesktop.login1.Manager"));
    EXPECT_EQ(calls[0].member, QStringLiteral("Reboot"));
    EXPECT_EQ(calls[0].signature, QStringLiteral("b"));
    // One boolean argument, true: logind's Reboot takes a single flag for an interactive request.
    EXPECT_EQ(calls[0].arguments, QVariantList{QVariant(true)});
}

TEST_F(LogindRebootTest, RefusedRequestIsFalse) {
    startLogind(false);
    LinuxSystemServices services(caller_);
    EXPECT_FALSE(services.requestReboot());
    // A refused request is made exactly once, with no retry.
    EXPECT_EQ(logind_->calls().size(), 1u);
}

TEST_F(LogindRebootTest, KeepAwakeHoldsOneSleepIdleInhibitorUntilReleased) {
    startLogind(true);
    {
        LinuxSystemServices services(caller_);
        ASSERT_TRUE(services.holdKeepAwake("Phone ready"));
        // A second hold while one is held returns true without another Inhibit, as the single call
        // below shows.
        EXPECT_TRUE(services.holdKeepAwake("again")) << "held already: no second lock";

        const std::vector<FakeLogind::Call> calls = logind_->calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].member, QStringLiteral("Inhibit"));
        EXPECT_EQ(calls[0].signature, QStringLiteral("ssss"));
        // Inhibit's four strings in logind's order: what to inhibit, who, why and the mode.
        EXPECT_EQ(calls[0].arguments, (QVariantList{QStringLiteral("sleep:idle"), QStringLiteral("Kolm handset"),
                                                    QStringLiteral("Phone ready"), QStringLiteral("block")}));
        const std::vector<int> locks = logind_->lockReadEnds();
        ASSERT_EQ(locks.size(), 1u);
        EXPECT_FALSE(LockReleased(locks[0], 100)) << "the lock is held";
        services.releaseKeepAwake();
        EXPECT_TRUE(LockReleased(locks[0], 5000));

        // A second lock after the release; leaving the scope destroys the services, which must
        // close it.
        ASSERT_TRUE(services.holdKeepAwake("Phone ready"));
    }
    const std::vector<int> locks = logind_->lockReadEnds();
    ASSERT_EQ(locks.size(), 2u);
    EXPECT_TRUE(LockReleased(locks[1], 5000)) << "ending the services lets go";
}

TEST_F(LogindRebootTest, RefusedOrUnreachableKeepAwakeIsFalse) {
    // Before startLogind no one owns logind's name, so the call cannot be delivered.
    EXPECT_FALSE(LinuxSystemServices(caller_).holdKeepAwake("nobody there"));
    startLogind(false);
    EXPECT_FALSE(LinuxSystemServices(caller_).holdKeepAwake("refused"));
}

TEST_F(LogindRebootTest, UnreachableLogindIsFalse) {
    EXPECT_FALSE(LinuxSystemServices(caller_).requestReboot());
    // A connection under a name never connected cannot reach any bus.
    EXPECT_FALSE(LinuxSystemServices(QDBusConnection(QStringLiteral("kolm-never-connected"))).requestReboot());
}

}  // namespace
}  // namespace kolm::platform::linux_backend

int main(int argc, char** argv) {
    // QtDBus delivers calls and replies through the application's event machinery.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
