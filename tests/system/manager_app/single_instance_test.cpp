// The manager's single instance on a private session bus. Two connections of this process stand
// for two starts of the program; every wait is bounded.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QString>
#include <memory>

#include "frame/app/dbus_single_instance.h"

namespace kolm::manager {
namespace {

// Each test builds DBusSingleInstance objects on separately named connections, uses claim() to
// find who holds the name, and checks activateOwner() and the raise handler from the other side.
// Both connections live on this one thread, so a call from second reaches first only while
// waitUntil pumps events.
constexpr int kWaitMs = 5000;

class SingleInstanceTest : public ::testing::Test {
protected:
    static QDBusConnection connect(const QString& name) {
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
    }
    void TearDown() override {
        // Qt hands back an existing connection for a name already in use, so closing these lets
        // the next test's connect() start fresh.
        for (const char* name : {"first", "second", "third"}) QDBusConnection::disconnectFromBus(QString::fromLatin1(name));
    }
    // Runs the event loop until `done` holds or the wait is over.
    template <typename Predicate>
    static bool waitUntil(Predicate done) {
        const QDeadlineTimer deadline(kWaitMs);
        while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // Checked once more after the loop, so a condition met on the last pass still counts.
        return done();
    }
};

TEST_F(SingleInstanceTest, SecondStartRaisesTheFirstWindow) {
    auto first = std::make_unique<DBusSingleInstance>(connect(QStringLiteral("first")));
    ASSERT_EQ(first->claim(), SingleInstance::Claim::Owner);
    int raised = 0;
    first->setRaiseHandler([&raised] { ++raised; });

    DBusSingleInstance second(connect(QStringLiteral("second")));
    ASSERT_EQ(second.claim(), SingleInstance::Claim::HeldByAnother);
    EXPECT_TRUE(second.activateOwner());
    // The raise is delivered only while this loop runs; one activation must raise exactly once.
    EXPECT_TRUE(waitUntil([&] { return raised == 1; }));
}

TEST_F(SingleInstanceTest, NameIsFreeAgainOnceTheFirstEnds) {
    auto first = std::make_unique<DBusSingleInstance>(connect(QStringLiteral("first")));
    ASSERT_EQ(first->claim(), SingleInstance::Claim::Owner);
    // Ending the owner must release the name even though its "first" connection stays open until
    // TearDown.
    first.reset();

    DBusSingleInstance second(connect(QStringLiteral("second")));
    // With no owner left, activation fails instead of reaching a stale instance.
    EXPECT_FALSE(second.activateOwner());
    EXPECT_EQ(second.claim(), SingleInstance::Claim::Owner);
    DBusSingleInstance third(connect(QStringLiteral("third")));
    EXPECT_EQ(third.claim(), SingleInstance::Claim::HeldByAnother);
}

TEST_F(SingleInstanceTest, OwnerWithoutRaiseHookStillAnswers) {
    DBusSingleInstance first(connect(QStringLiteral("first")));
    ASSERT_EQ(first.claim(), SingleInstance::Claim::Owner);
    DBusSingleInstance second(connect(QStringLiteral("second")));
    // An owner with no raise handler set still answers activation.
    EXPECT_TRUE(second.activateOwner());
}

TEST_F(SingleInstanceTest, NoBusMeansUnavailable) {
    DBusSingleInstance nowhere(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/kolm-bus"), QStringLiteral("nowhere")));
    EXPECT_EQ(nowhere.claim(), SingleInstance::Claim::Unavailable);
    EXPECT_FALSE(nowhere.activateOwner());
    // "nowhere" is not among TearDown's names, so it is closed here.
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
}

}  // namespace
}  // namespace kolm::manager

int main(int argc, char** argv) {
    // Must exist before any test, since waitUntil calls processEvents.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
