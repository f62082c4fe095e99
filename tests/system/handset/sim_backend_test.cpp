// The middleware's simulator backends (HID interface, USB lookup, device monitor) against a stand-in
// for the virtual handset's bus interface, net.kolm.VirtualHid1, on the private session bus that
// dbus-run-session gives this test.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QThread>
#include <array>
#include <future>
#include <mutex>
#include <span>
#include <vector>

#include "linux/backend_choice.h"
#include "linux/sim/sim_device_monitor.h"
#include "linux/sim/sim_handset_link.h"
#include "linux/sim/sim_hid_backend.h"
#include "linux/sim/sim_usb_lookup.h"

namespace kolm::platform::linux_backend {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Bounds every wait for the bus; never reached unless something is broken.
constexpr Milliseconds kBound{5000};

// Names shared with the backends, converted for QtDBus.
const QString kService = QLatin1String(sim_handset::kService);
const QString kPath = QLatin1String(sim_handset::kObjectPath);
const QString kInterface = QLatin1String(sim_handset::kInterface);

// A read without a time-out on a thread of its own, as the middleware's reader makes it, bounded
// here by cancelling it after kBound; Timeout when it had to be cancelled.
HidReadResult ReadWithoutTimeout(HidDevice& device, std::span<std::uint8_t> buffer) {
    // If the read is still blocked after kBound, cancelRead ends it. get() then waits for that
    // thread, so it never outlives `buffer`; the cancelled result is discarded in favour of
    // Timeout.
    auto read = std::async(std::launch::async, [&] { return device.read(buffer, kHidNoTimeout); });
    if (read.wait_for(kBound) == std::future_status::ready) return read.get();
    device.cancelRead();
    read.get();
    return {HidReadStatus::Timeout, 0};
}

QByteArray ToBytes(const Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Serves net.kolm.VirtualHid1 as the test sets it up and keeps the reports written to it. Lives
// on a thread of its own: the backends block their thread until it answers.
class FakeVirtualHandset final : public QDBusVirtualObject {
public:
    // The defaults describe a plugged handset with 5-byte reports, no sound devices, and writes
    // that are accepted. Each test changes only the fields it needs.
    struct Setup {
        ushort vendorId = 0x1209;
        ushort productId = 0x4B4D;
        QString product = QStringLiteral("Kolm USB Phone");
        uint inputReportLength = 5;
        uint outputReportLength = 5;
        bool plugged = true;
        QString playback;
        QString recording;
        bool acceptWrites = true;
        bool malformedDescribe = false;  // the lengths come as text
    };

    // The whole Setup is replaced under the mutex, because handleMessage reads it on the handset
    // thread.
    void setup(const Setup& setup) {
        std::lock_guard lock(mutex_);
        setup_ = setup;
    }

    // Returns a copy, so the caller never reads the vector while the handset thread appends to it.
    std::vector<QByteArray> writes() const {
        std::lock_guard lock(mutex_);
        return writes_;
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        std::lock_guard lock(mutex_);
        QDBusMessage reply = message.createReply();
        if (message.member() == QLatin1String("Describe")) {
            // The Describe reply order is vendor id, product id, name, input length, output
            // length, an empty byte array, then plugged. With malformedDescribe set, the lengths
            // are sent as strings instead of unsigned ints.
            reply << QVariant::fromValue(setup_.vendorId) << QVariant::fromValue(setup_.productId) << setup_.product;
            if (setup_.malformedDescribe) {
                reply << QStringLiteral("5") << QStringLiteral("5");
            } else {
                reply << setup_.inputReportLength << setup_.outputReportLength;
            }
            reply << QByteArray() << setup_.plugged;
        } else if (message.member() == QLatin1String("AudioDevices")) {
            reply << setup_.playback << setup_.recording;
        } else if (message.member() == QLatin1String("Write") && message.arguments().size() == 1) {
            // Every one-argument Write is recorded, even when acceptWrites is false, so a refused
            // write still appears in writes().
            writes_.push_back(message.arguments().front().toByteArray());
            reply << setup_.acceptWrites;
        } else {
            // Any other member, including a Write with the wrong number of arguments, gets
            // UnknownMethod. The method returns true so the connection treats the message as
            // handled.
            reply = message.createErrorReply(QDBusError::UnknownMethod, message.member());
        }
        connection.send(reply);
        return true;
    }
    QString introspect(const QString&) const override { return {}; }

private:
    mutable std::mutex mutex_;
    Setup setup_;
    std::vector<QByteArray> writes_;
};

class SimBackendTest : public ::testing::Test {
protected:
    // The handset lives on its own thread and serves through a separately named connection. That
    // way, replies do not depend on the test thread, which blocks inside backend calls. The
    // service name is registered later by runHandset, so tests can first see the backends while
    // the handset program is absent.
    void SetUp() override {
        handsetThread_.start();
        handset_.moveToThread(&handsetThread_);
        service_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("kolm-fake-handset"));
        ASSERT_TRUE(service_.isConnected()) << "needs a session bus (run under dbus-run-session)";
        ASSERT_TRUE(service_.registerVirtualObject(kPath, &handset_));
    }

    // The named connection is dropped last, so the next test's SetUp gets a fresh connection under
    // the same name.
    void TearDown() override {
        service_.unregisterObject(kPath);
        service_.unregisterService(kService);
        handsetThread_.quit();
        handsetThread_.wait();
        QDBusConnection::disconnectFromBus(QStringLiteral("kolm-fake-handset"));
    }

    void runHandset() { ASSERT_TRUE(service_.registerService(kService)); }

    // The signal's sender is the connection it is sent from; the impostor test uses this to send
    // from a different sender.
    void emitSignal(QDBusConnection& from, const char* name, const QVariant& argument) {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QLatin1String(name));
        signal << argument;
        ASSERT_TRUE(from.send(signal));
    }
    void sendInput(const Bytes& report) { emitSignal(service_, "InputReport", ToBytes(report)); }
    void sendPlug(bool plugged) { emitSignal(service_, "PlugChanged", plugged); }

    // The virtual handset opened through the backend.
    std::unique_ptr<HidDevice> openHandset(SimHidBackend& backend) {
        // EXPECT rather than ASSERT because the function returns a value; callers assert on the
        // nullptr themselves.
        HidOpenResult opened = backend.open(SimHidBackend::kPath);
        EXPECT_NE(opened.device, nullptr) << opened.failure.detail;
        return std::move(opened.device);
    }

    FakeVirtualHandset handset_;
    QThread handsetThread_;
    // Starts as an unconnected placeholder and is replaced in SetUp.
    QDBusConnection service_{QString()};
    SimHandsetLink link_;
};

TEST_F(SimBackendTest, ListsTheHandsetOnlyWhileItsProgramRunsAndSaysItIsPlugged) {
    SimHidBackend backend(link_);
    // Before runHandset nobody owns the name, so nothing is listed, and the open failure's detail
    // names handset-sim.
    EXPECT_TRUE(backend.enumerate().empty());
    const HidOpenResult absent = backend.open(SimHidBackend::kPath);
    EXPECT_EQ(absent.device, nullptr);
    EXPECT_EQ(absent.failure.error, HidOpenError::NotFound);
    EXPECT_NE(absent.failure.detail.find("handset-sim"), std::string::npos) << absent.failure.detail;

    runHandset();
    const std::vector<HidDeviceInfo> listed = backend.enumerate();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].path, SimHidBackend::kPath);
    EXPECT_EQ(listed[0].vendorId, 0x1209);
    EXPECT_EQ(listed[0].productId, 0x4B4D);
    EXPECT_EQ(listed[0].product, "Kolm USB Phone");
    // Only SimHidBackend::kPath opens; any other path yields no device.
    EXPECT_EQ(backend.open("/dev/hidraw0").device, nullptr);

    FakeVirtualHandset::Setup unplugged;
    unplugged.plugged = false;
    handset_.setup(unplugged);
    // The program still owns its name, but an unplugged Describe is enough to drop the listing.
    EXPECT_TRUE(backend.enumerate().empty());
}

TEST_F(SimBackendTest, RefusesADescriptionOutOfBounds) {
    runHandset();
    SimHidBackend backend(link_);
    struct Case {
        const char* name;
        FakeVirtualHandset::Setup setup;
    };
    // Each case changes one field from the working defaults. Lengths of 0 and 65 are refused while
    // 5 is accepted, and each case must make both enumerate and open fail.
    std::vector<Case> cases(4);
    cases[0] = {"input length 0", {}};
    cases[0].setup.inputReportLength = 0;
    cases[1] = {"output length 65", {}};
    cases[1].setup.outputReportLength = 65;
    cases[2] = {"product of 300 characters", {}};
    cases[2].setup.product = QString(300, QLatin1Char('x'));
    cases[3] = {"lengths as text", {}};
    cases[3].setup.malformedDescribe = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        handset_.setup(c.setup);
        EXPECT_TRUE(backend.enumerate().empty());
        EXPECT_EQ(backend.open(SimHidBackend::kPath).device, nullptr);
    }
}

TEST_F(SimBackendTest, ReadsTheHandsetsInputReportsAndDropsOnesOfTheWrongLengthOrSender) {
    runHandset();
    SimHidBackend backend(link_);
    auto device = openHandset(backend);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->inputReportLength(), 5u);
    EXPECT_EQ(device->outputReportLength(), 5u);

    // A second connection gives the signal a different sender from the handset's.
    QDBusConnection impostor =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("kolm-impostor"));
    emitSignal(impostor, "InputReport", ToBytes({0, 0x40, 0x81, 9, 9}));
    sendInput({0, 0x40, 0x81});        // too short for this handset
    sendInput({0, 0x40, 0x81, 1, 2});  // the one that counts

    std::array<std::uint8_t, 65> buffer{};
    // The read returns only the third report; the impostor's and the short one were dropped before
    // it.
    const HidReadResult result = ReadWithoutTimeout(*device, buffer);
    ASSERT_EQ(result.status, HidReadStatus::Data);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(result.size)),
              (Bytes{0, 0x40, 0x81, 1, 2}));
    // Two reports were dropped, but refusedReports counts only one of them.
    EXPECT_EQ(static_cast<SimHidDevice&>(*device).refusedReports(), 1u);

    // A cancel made while no read is waiting still ends the next read with Cancelled.
    device->cancelRead();
    EXPECT_EQ(device->read(buffer, kBound).status, HidReadStatus::Cancelled);
    // A read waiting without a time-out ends when another thread cancels it.
    auto waiting = std::async(std::launch::async, [&] { return device->read(buffer, kHidNoTimeout).status; });
    // This cancel may run before or after the read starts waiting; as the lines above show, either
    // order ends in Cancelled.
    device->cancelRead();
    ASSERT_EQ(waiting.wait_for(kBound), std::future_status::ready);
    EXPECT_EQ(waiting.get(), HidReadStatus::Cancelled);
    QDBusConnection::disconnectFromBus(QStringLiteral("kolm-impostor"));
}

TEST_F(SimBackendTest, WritesGoToTheHandsetWithTheirAnswer) {
    runHandset();
    SimHidBackend backend(link_);
    auto device = openHandset(backend);
    ASSERT_NE(device, nullptr);

    EXPECT_EQ(device->write(Bytes{0, 0x40, 0x9F, 0, 0}, kBound), HidWriteStatus::Done);
    // The wrong length fails before reaching the handset, so writes() does not record it.
    EXPECT_EQ(device->write(Bytes{0, 0x40}, kBound), HidWriteStatus::Error);  // not the output length
    FakeVirtualHandset::Setup refusing;
    refusing.acceptWrites = false;
    handset_.setup(refusing);
    // The handset receives and records this write but answers false, which becomes Error.
    EXPECT_EQ(device->write(Bytes{0, 1, 2, 3, 4}, kBound), HidWriteStatus::Error);

    const std::vector<QByteArray> writes = handset_.writes();
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0], ToBytes({0, 0x40, 0x9F, 0, 0}));
    EXPECT_EQ(writes[1], ToBytes({0, 1, 2, 3, 4}));
}

TEST_F(SimBackendTest, AnUnplugOrTheHandsetProgramEndingDisconnectsTheOpenDevice) {
    runHandset();
    SimHidBackend backend(link_);
    auto unpluggedDevice = openHandset(backend);
    ASSERT_NE(unpluggedDevice, nullptr);
    std::array<std::uint8_t, 65> buffer{};

    sendPlug(false);
    // The PlugChanged(false) signal makes a waiting read end as Disconnected, and later writes
    // fail the same way.
    EXPECT_EQ(ReadWithoutTimeout(*unpluggedDevice, buffer).status, HidReadStatus::Disconnected);
    EXPECT_EQ(unpluggedDevice->write(Bytes{0, 0, 0, 0, 0}, kBound), HidWriteStatus::Disconnected);

    auto orphanedDevice = openHandset(backend);
    ASSERT_NE(orphanedDevice, nullptr);
    ASSERT_TRUE(service_.unregisterService(kService));
    // Losing the bus name also disconnects an open device.
    EXPECT_EQ(ReadWithoutTimeout(*orphanedDevice, buffer).status, HidReadStatus::Disconnected);
}

TEST_F(SimBackendTest, TheUsbLookupShowsTheHandsetWithItsSoundDevices) {
    SimUsbLookup usb(link_);
    // Without the handset program, the lookup lists nothing.
    EXPECT_TRUE(usb.listUsbDevices().empty());

    runHandset();
    FakeVirtualHandset::Setup withSound;
    withSound.playback = QStringLiteral("kolm_handset_sink");
    withSound.recording = QStringLiteral("kolm_handset_source");
    handset_.setup(withSound);

    const std::vector<UsbAudioDevice> listed = usb.listUsbDevices();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].idText, "VID_1209&PID_4B4D");
    const auto names = usb.findAudioDeviceNames("vid_1209&pid_4b4d");
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(names->playback, "kolm_handset_sink");
    EXPECT_EQ(names->recording, "kolm_handset_source");
    EXPECT_EQ(usb.findAudioDeviceNames("VID_1209&PID_4B4E"), std::nullopt);

    // Empty sound-device names give nullopt even though the handset is listed.
    handset_.setup({});  // no sound devices
    EXPECT_EQ(usb.findAudioDeviceNames("VID_1209&PID_4B4D"), std::nullopt);
}

TEST_F(SimBackendTest, TheMonitorTurnsPlugChangesIntoAudioAndHidEventsOnTheLoopThread) {
    SimDeviceMonitor monitor(link_);
    std::vector<std::pair<DeviceInterfaceClass, bool>> events;
    // Starts true and is ANDed on each event, so one call from another thread makes it false.
    bool onLoopThread = true;
    ASSERT_TRUE(monitor.start([&](const DeviceInterfaceEvent& event) {
        onLoopThread = onLoopThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        events.emplace_back(event.interfaceClass, event.arrived);
    }));

    // Pumps the test thread's event loop, which is where the monitor delivers its callbacks.
    const auto waitForEvents = [&](std::size_t count) {
        const QDeadlineTimer deadline(static_cast<qint64>(kBound.count()));
        while (events.size() < count && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        return events.size() >= count;
    };
    // Each change gives an Audio event and then a Hid event. The program ending gives a second
    // pair of departures, even though the handset was already unplugged.
    runHandset();  // a handset program that starts plugged in
    ASSERT_TRUE(waitForEvents(2));
    sendPlug(false);
    ASSERT_TRUE(waitForEvents(4));
    ASSERT_TRUE(service_.unregisterService(kService));
    ASSERT_TRUE(waitForEvents(6));

    const std::vector<std::pair<DeviceInterfaceClass, bool>> expected = {
        {DeviceInterfaceClass::Audio, true},  {DeviceInterfaceClass::Hid, true},
        {DeviceInterfaceClass::Audio, false}, {DeviceInterfaceClass::Hid, false},
        {DeviceInterfaceClass::Audio, false}, {DeviceInterfaceClass::Hid, false},
    };
    EXPECT_EQ(events, expected);
    EXPECT_TRUE(onLoopThread);
    monitor.stop();
}

TEST_F(SimBackendTest, BackendsAreChosenByName) {
    runHandset();
    // The simulated name is the only choice that creates a simLink. The real name or an empty name
    // gives real backends, and an unknown name gives nullopt.
    auto simulated = ChooseHandsetBackends(kSimulatedHandsetBackend);
    ASSERT_TRUE(simulated.has_value());
    ASSERT_NE(simulated->simLink, nullptr);
    EXPECT_EQ(simulated->hid->enumerate().size(), 1u);
    EXPECT_EQ(simulated->usb->listUsbDevices().size(), 1u);

    for (const std::string_view real : {kRealHandsetBackend, std::string_view()}) {
        auto backends = ChooseHandsetBackends(real);
        ASSERT_TRUE(backends.has_value());
        EXPECT_EQ(backends->simLink, nullptr);
        EXPECT_NE(backends->hid, nullptr);
        EXPECT_NE(backends->usb, nullptr);
        EXPECT_NE(backends->monitor, nullptr);
    }
    EXPECT_FALSE(ChooseHandsetBackends("libusb").has_value());
}

}  // namespace
}  // namespace kolm::platform::linux_backend

int main(int argc, char** argv) {
    // QtDBus delivers calls, replies and signals through the application's event machinery.
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
