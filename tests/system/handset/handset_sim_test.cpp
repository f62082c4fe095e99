// handset-sim on a private session bus: the test is the host (a QtDBus client of
// net.kolm.VirtualHid1) and the user (lines on the simulator's standard input).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QThread>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "peer_process.h"

namespace kolm::systemtest {
namespace {

using namespace std::chrono_literals;

// Bus name, object path and interface the simulator serves; the host side both calls and
// subscribes through this one interface.
const QString kService = QStringLiteral("net.kolm.HandsetSim");
const QString kPath = QStringLiteral("/net/kolm/HandsetSim");
const QString kInterface = QStringLiteral("net.kolm.VirtualHid1");
// Bounds every wait in the test: event-loop polling, blocking bus calls, and waits on the
// simulator's output or exit.
constexpr auto kBound = 5000ms;

// Returns the running QCoreApplication or creates one on first use, since QtDBus needs an
// application to deliver signals. argc and argv are static because QCoreApplication requires them
// to stay valid for its whole life, and the instance is never deleted.
QCoreApplication& Application() {
    if (QCoreApplication* existing = QCoreApplication::instance()) return *existing;
    static int argc = 1;
    static char name[] = "system_handset_sim_test";
    static char* argv[] = {name, nullptr};
    static auto* application = new QCoreApplication(argc, argv);
    return *application;
}

// Runs the test's event loop until `done` or the bound; whether `done` came true.
bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = kBound) {
    // Pumps events for up to 10 ms per turn, then sleeps 2 ms, so queued bus signals reach
    // HostSide's slots between checks. `done` is checked before the deadline, so a condition that
    // is already true succeeds even with a zero bound.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// Each int is truncated to one char, so Bytes({0, 0x40, 0x9F}) is the three bytes 00 40 9F.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray bytes;
    for (int value : values) bytes.append(static_cast<char>(value));
    return bytes;
}

}  // namespace

// Collects the simulator's signals.
class HostSide : public QObject {
    Q_OBJECT

public:
    // Subscribes to both simulator signals, filtered by service, path and interface. The slots
    // only append to the public vectors below, so tests see new entries only after RunUntil has
    // pumped the event loop.
    HostSide() : bus_(QDBusConnection::sessionBus()) {
        bus_.connect(kService, kPath, kInterface, QStringLiteral("InputReport"), this,
                     SLOT(onInputReport(QByteArray)));
        bus_.connect(kService, kPath, kInterface, QStringLiteral("PlugChanged"), this, SLOT(onPlugChanged(bool)));
    }

    // Blocks for at most kBound milliseconds; a failure or time-out comes back as an error
    // message, which callers detect through type().
    QDBusMessage call(const QString& method, const QList<QVariant>& arguments = {}) {
        QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
        message.setArguments(arguments);
        return bus_.call(message, QDBus::Block, static_cast<int>(kBound.count()));
    }
    bool write(const QByteArray& report) {
        const QDBusMessage reply = call(QStringLiteral("Write"), {report});
        // True only for a real reply whose first argument is true; an error reply, or a reply with
        // no arguments (an invalid QVariant), gives false.
        return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
    }
    // Asks the bus daemon whether kService has an owner; a failed query yields false.
    bool serviceUp() const { return bus_.interface()->isServiceRegistered(kService).value(); }

    // Both vectors keep signals in order of arrival; tests clear or inspect them between steps.
    std::vector<QByteArray> inputReports;
    std::vector<bool> plugChanges;

public slots:
    void onInputReport(const QByteArray& report) { inputReports.push_back(report); }
    void onPlugChanged(bool plugged) { plugChanges.push_back(plugged); }

private:
    QDBusConnection bus_;
};

namespace {

class HandsetSimTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Ensures the application exists before any bus traffic is processed.
        Application();
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "needs the private session bus";
    }

    // Starts handset-sim headless, reading its script from the test; waits until it is on the bus.
    std::unique_ptr<PeerProcess> startSimulator(std::vector<std::string> arguments) {
        // --headless always comes first, ahead of the caller's arguments.
        arguments.insert(arguments.begin(), "--headless");
        auto simulator = std::make_unique<PeerProcess>(KOLM_HANDSET_SIM, arguments);
        EXPECT_TRUE(simulator->running());
        // The simulator is returned even if it never took the name, so the test goes on and
        // reports its own failures too.
        EXPECT_TRUE(RunUntil([&] { return host_.serviceUp(); })) << "handset-sim did not take its bus name";
        return simulator;
    }

    // The host writes a text the way the middleware does: pairs, terminator, checksum.
    void hostSendsText(int item, const std::string& text) {
        // Example: item 23 gives code 0x97, and "AB" sums to 65+66=131. That makes three writes:
        // 41 42 as a pair, then 00 00 as the terminator, then 0x83 as the checksum.
        const int code = 0x80 | item;
        int sum = 0;
        for (unsigned char c : text) sum += c;
        std::size_t i = 0;
        // Only whole pairs are sent here, so for odd-length text the last character is left for
        // the next report.
        for (; i + 1 < text.size(); i += 2) {
            ASSERT_TRUE(host_.write(Bytes({0, 0x40, code, static_cast<unsigned char>(text[i]),
                                           static_cast<unsigned char>(text[i + 1])})));
        }
        // With odd-length text the leftover character shares the terminator report with a 0; with
        // even-length text that report holds two zeros after the code.
        ASSERT_TRUE(host_.write(Bytes({0, 0x40, code, i < text.size() ? static_cast<unsigned char>(text[i]) : 0, 0})));
        // The checksum is the byte sum modulo 256.
        ASSERT_TRUE(host_.write(Bytes({0, 0x40, code, sum & 0xFF, 0})));
    }

    HostSide host_;
};

TEST_F(HandsetSimTest, ServesTheHostAndTheScriptTogether) {
    auto simulator = startSimulator({"--model", "mcu129"});

    const QDBusMessage described = host_.call(QStringLiteral("Describe"));
    ASSERT_EQ(described.type(), QDBusMessage::ReplyMessage) << described.errorMessage().toStdString();
    const QList<QVariant> description = described.arguments();
    ASSERT_EQ(description.size(), 7);
    EXPECT_EQ(description[0].toUInt(), 0x1209u);
    EXPECT_EQ(description[1].toUInt(), 0x4B4Du);
    EXPECT_EQ(description[2].toString(), QStringLiteral("Orvane Pavrin USB Phone"));
    EXPECT_EQ(description[3].toUInt(), 5u);
    EXPECT_EQ(description[4].toUInt(), 5u);
    EXPECT_FALSE(description[5].toByteArray().isEmpty());
    EXPECT_TRUE(description[6].toBool());
    const QDBusMessage audio = host_.call(QStringLiteral("AudioDevices"));
    EXPECT_EQ(audio.arguments(), (QList<QVariant>{QString(), QString()}));

    // The controller query is answered with type and version.
    ASSERT_TRUE(host_.write(Bytes({0, 0x40, 0x9F, 0, 0})));
    // The answer comes back as an InputReport signal, not in the Write reply.
    ASSERT_TRUE(RunUntil([&] { return !host_.inputReports.empty(); }));
    // 129 is 0x81, which matches the hex line the simulator logs for the same report.
    EXPECT_EQ(host_.inputReports.front(), Bytes({0, 0x40, 129, 0x80, 0x05}));
    EXPECT_TRUE(simulator->waitFor("IN  00 40 81 80 05", kBound));
    // A report of the wrong length is refused.
    EXPECT_FALSE(host_.write(Bytes({0, 0x40, 0x9F, 0})));

    // The script waits for a text that the host writes meanwhile.
    simulator->send("expect-display 23 AB");
    // The expectation is sent first, so the simulator is already waiting while the host writes the
    // text.
    hostSendsText(23, "AB");
    EXPECT_TRUE(simulator->waitFor("OK expect-display 23 AB", kBound));

    // A key from the script reaches the host.
    host_.inputReports.clear();
    simulator->send("press call");
    ASSERT_TRUE(RunUntil([&] { return !host_.inputReports.empty(); }));
    EXPECT_EQ(host_.inputReports.front(), Bytes({0, 0x40, 0x01, 0, 0}));

    // After an unplug, one PlugChanged(false) arrives, Describe reports unplugged, and writes are
    // refused.
    simulator->send("unplug");
    ASSERT_TRUE(RunUntil([&] { return !host_.plugChanges.empty(); }));
    EXPECT_EQ(host_.plugChanges, std::vector<bool>{false});
    EXPECT_FALSE(host_.call(QStringLiteral("Describe")).arguments().value(6).toBool());
    EXPECT_FALSE(host_.write(Bytes({0, 0x40, 0x9F, 0, 0})));

    simulator->send("quit");
    EXPECT_EQ(simulator->waitForExit(kBound), 0);
}

TEST_F(HandsetSimTest, EndsWithAStatusThatSaysWhatWentWrong) {
    struct Case {
        const char* line;
        int exitStatus;
    };
    // Unmet expectations end with status 1 and script lines the simulator cannot carry out end
    // with status 2.
    const Case cases[] = {
        {"expect-display 25 1", 1},  // nobody writes item 25
        {"expect-led 0x01 0x01", 1},
        {"press 40", 2},             // not on a 4x5 keypad
        {"request 0xC1", 2},         // keypads have no controller
        {"frobnicate", 2},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh simulator. --expect-wait bounds how long an expectation waits
        // before failing, so that case ends within kBound.
        auto simulator = startSimulator({"--model", "scan4x5", "--expect-wait", "300"});
        simulator->send(c.line);
        EXPECT_EQ(simulator->waitForExit(kBound), c.exitStatus) << c.line;
        // Waiting for the name to be released matters: otherwise the next startSimulator could see
        // the old process's name and pass at once.
        ASSERT_TRUE(RunUntil([&] { return !host_.serviceUp(); })) << "the bus name stays taken after " << c.line;
    }
}

TEST_F(HandsetSimTest, ASecondSimulatorOnTheSameBusRefusesToStart) {
    auto first = startSimulator({});
    // Only the first simulator may own kService; the second exits with status 3.
    PeerProcess second(KOLM_HANDSET_SIM, {"--headless"});
    EXPECT_EQ(second.waitForExit(kBound), 3);
    first->send("quit");
    EXPECT_EQ(first->waitForExit(kBound), 0);
}

}  // namespace
}  // namespace kolm::systemtest

#include "handset_sim_test.moc"
