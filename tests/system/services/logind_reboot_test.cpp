// Restart requests against a stand-in for systemd-logind on the private session bus that
// dbus-run-session gives this test; the machine's system bus is never touched.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QThread>
#include <mutex>
#include <vector>

#include "linux/linux_system_services.h"

namespace kolm::platform::linux_backend {
namespace {

const QString kLogindService = QStringLiteral("org.freedesktop.login1");
const QString kLogindPath = QStringLiteral("/org/freedesktop/login1");

// Answers every call to logind's object, accepting or refusing as told, and keeps what arrived.
// It lives on a thread of its own: the caller blocks its thread until the answer comes.
class FakeLogind final : public QDBusVirtualObject {
public:
    struct Call {
        QString interface;
        QString member;
        QString signature;
        QVariantList arguments;
    };

    explicit FakeLogind(bool accept) : accept_(accept) {}

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        {
            std::lock_guard lock(mutex_);
            calls_.push_back({message.interface(), message.member(), message.signature(), message.arguments()});
        }
        // Accepting gives an empty reply; refusing gives AccessDenied.
        connection.send(accept_ ? message.createReply()
                                : message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                                           QStringLiteral("Not today")));
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

    // Returns a copy taken under the lock, read from the test's thread.
    std::vector<Call> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    const bool accept_;
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
};

class LogindRebootTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The caller has a named connection of its own, separate from the connection that owns the
        // logind name.
        caller_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("kolm-caller"));
        ASSERT_TRUE(caller_.isConnected()) << "needs a session bus (run under dbus-run-session)";
    }

    // The unregister and thread steps run only when startLogind ran. Both named connections are
    // always dropped, so the next test can reuse the names.
    void TearDown() override {
        if (logind_) {
            service_.unregisterObject(kLogindPath);
            service_.unregisterService(kLogindService);
            thread_.quit();
            thread_.wait();
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("kolm-fake-logind"));
        QDBusConnection::disconnectFromBus(QStringLiteral("kolm-caller"));
    }

    void startLogind(bool accept) {
        logind_ = std::make_unique<FakeLogind>(accept);
        thread_.start();
        // The object runs on its own thread, so it can answer while the test's thread is blocked
        // in requestReboot.
        logind_->moveToThread(&thread_);
        service_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("kolm-fake-logind"));
        ASSERT_TRUE(service_.registerVirtualObject(kLogindPath, logind_.get()));
        ASSERT_TRUE(service_.registerService(kLogindService));
    }

    QDBusConnection caller_{QString()};
    QDBusConnection service_{QString()};
    QThread thread_;
    std::unique_ptr<FakeLogind> logind_;
};

// Exactly one call, Manager.Reboot, with signature "b" and the argument true, the interactive
// form.
TEST_F(LogindRebootTest, AcceptedRequestIsAnInteractiveRebootCall) {
    startLogind(true);
    LinuxSystemServices services(caller_);
    EXPECT_TRUE(services.requestReboot());

    const std::vector<FakeLogind::Call> calls = logind_->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].interface, QStringLiteral("org.freedesktop.login1.Manager"));
    EXPECT_EQ(calls[0].member, QStringLiteral("Reboot"));
    EXPECT_EQ(calls[0].signature, QStringLiteral("b"));
    EXPECT_EQ(calls[0].arguments, QVariantList{QVariant(true)});
}

TEST_F(LogindRebootTest, RefusedRequestIsFalse) {
    startLogind(false);
    LinuxSystemServices services(caller_);
    EXPECT_FALSE(services.requestReboot());
    // A refusal still counts exactly one call, so the request is not retried.
    EXPECT_EQ(logind_->calls().size(), 1u);
}

TEST_F(LogindRebootTest, UnreachableLogindIsFalse) {
    // With no logind started, the call reaches no owner and the request is false.
    EXPECT_FALSE(LinuxSystemServices(caller_).requestReboot());
    // A connection never made to any bus also gives false.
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
