// Skype's window automation across processes: the simulator's window tree served by
// skype_windows_host on a private session bus, reached through its Skype API window handle by the
// D-Bus client backend, and driven by the middleware's SkypeWindows. Every wait is bounded.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <memory>
#include <string>
#include <vector>

#include "fake/fake_event_loop.h"
#include "linux/dbus_desktop_bus.h"
#include "linux/dbus_names.h"
#include "linux/dbus_skype_automation.h"
#include "peer_process.h"
#include "skype/skype_windows.h"

namespace kolm::systemtest {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using platform::linux_backend::DBusDesktopBus;
using platform::linux_backend::DBusSkypeAutomation;

// Keeps each command the middleware sends as plain text. bringSkypeToFront always reports failure.
class CommandRecorder final : public middleware::SkypeCommands {
public:
    void sendSkypeCommand(std::string_view text, bool) override { commands.emplace_back(text); }
    bool bringSkypeToFront() override { return false; }
    std::vector<std::string> commands;
};

class SkypeWindowsSystemTest : public ::testing::Test {
protected:
    // Starts the host, reads the line it prints beginning with "window " and parses the decimal
    // handle after those seven characters, so "window 1234" gives 1234. The client backend is then
    // bound to that handle. A failed assertion here ends the test before its body runs.
    void SetUp() override {
        host_ = std::make_unique<PeerProcess>(KOLM_SKYPE_WINDOWS_HOST, std::vector<std::string>{});
        ASSERT_TRUE(host_->running());
        const auto window = host_->waitFor("window ");
        ASSERT_TRUE(window.has_value());
        apiWindow_ = std::stoull(window->substr(7));
        ASSERT_TRUE(bus_.connected());
        ASSERT_TRUE(automation_.bindProgram(apiWindow_));
    }
    // Closing the host's input makes it end. The close is skipped when the host has already exited
    // (as in AProgramThatExitedHasNoWindowsLeft), and waitForExit reaps it in either case.
    void TearDown() override {
        if (host_->running()) host_->closeInput();
        host_->waitForExit();
    }

    // When the host gives no answer, "(no answer)" is returned, so the HasSubstr checks fail
    // against that text instead of on an empty optional.
    std::string hostRecord() { return host_->ask("record", "record").value_or("(no answer)"); }

    // A raw call to the host's automation object, for what the client backend never sends.
    QDBusMessage rawCall(const char* method, const QList<QVariant>& arguments) {
        // The service name is derived from the API window handle, so the call reaches only the
        // host that owns that handle. The blocking call waits at most 5000 ms, and any failure
        // comes back as an ErrorMessage.
        QDBusMessage call = QDBusMessage::createMethodCall(
            platform::linux_backend::dbus::windowServiceName(apiWindow_),
            platform::linux_backend::dbus::kSkypeAutomationPath,
            platform::linux_backend::dbus::kSkypeAutomationInterface, QLatin1String(method));
        call.setArguments(arguments);
        return bus_.connection().call(call, QDBus::Block, 5000);
    }

    std::unique_ptr<PeerProcess> host_;
    platform::WindowHandle apiWindow_ = 0;
    DBusDesktopBus bus_;
    // bus_ is declared before automation_, so it is constructed first and automation_ receives a
    // connection that already exists.
    DBusSkypeAutomation automation_{bus_.connection()};
};

TEST_F(SkypeWindowsSystemTest, TheClientSeesSkypesWindowsThroughTheApiWindow) {
    const auto windows = automation_.topLevelWindows();
    // The simulator serves exactly one top-level window, its main form.
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows.front().className, "tSkMainForm.UnicodeClass");
    const auto main = windows.front().window;
    EXPECT_TRUE(automation_.isWindow(main));
    EXPECT_TRUE(automation_.isVisible(main));

    // The host records this child's class as TSkype3ButtonView, so finding it by the lowercase
    // name shows that the lookup ignores case.
    const auto bar = automation_.findChild(main, "tskype3buttonview");  // any case
    ASSERT_NE(bar, 0u);
    EXPECT_EQ(automation_.windowRect(bar), (platform::ScreenRect{420, 660, 580, 690}));
    // The rectangle's first two values are the bar's top-left corner. Client point (5,6) becomes
    // (420+5, 660+6) = (425,666), and the hit test at that point gives the same bar back.
    EXPECT_EQ(automation_.clientToScreen(bar, {5, 6}), (platform::ScreenPoint{425, 666}));
    EXPECT_EQ(automation_.windowAt({425, 666}), bar);
    EXPECT_EQ(automation_.screenSize(), (platform::ScreenSize{1280, 800}));
    // A 10 by 3 area gives 30 values, one per pixel.
    const auto pixels = automation_.readPixels(bar, {0, 0, 10, 3});
    ASSERT_TRUE(pixels.has_value());
    EXPECT_EQ(pixels->size(), 30u);

    EXPECT_EQ(automation_.findChild(main, "NoSuchClass"), 0u);
    // 0xDEAD is a handle the host never issued, so there is no rectangle and the post fails.
    EXPECT_FALSE(automation_.windowRect(0xDEAD).has_value());
    EXPECT_FALSE(automation_.postMessage(0xDEAD, platform::automation_msg::kKeyDown, 8, 1));

    // A handle nobody owns binds no program.
    EXPECT_FALSE(automation_.bindProgram(apiWindow_ ^ 1));
    EXPECT_TRUE(automation_.topLevelWindows().empty());
}

TEST_F(SkypeWindowsSystemTest, TheMiddlewareTypesDialsAndClearsAFailedCall) {
    platform::fake::VirtualTime time;
    platform::fake::FakeEventLoop loop(time);
    CommandRecorder commands;
    middleware::SkypeWindows windows(loop, automation_, commands,
                                     middleware::SkypeWindowsState{[] { return 8; }, [] { return true; }});
    windows.setSkypeApiWindow(apiWindow_);
    ASSERT_TRUE(windows.mainWindowExists());

    // The cursor is parked at (7,9) first, so the check after typing shows that typing into the
    // address bar leaves the pointer where it was.
    automation_.setCursorPosition({7, 9});
    // Each typed character returns the whole address text so far: '1' and then '#' give "1#".
    EXPECT_EQ(windows.typeIntoAddressBar('1'), "1");
    EXPECT_EQ(windows.typeIntoAddressBar('#'), "1#");
    EXPECT_EQ(automation_.cursorPosition(), (platform::ScreenPoint{7, 9}));
    windows.pressKey(platform::vk::kEnter);
    // Enter makes the host start a call, and the host prints the dialled number.
    EXPECT_EQ(host_->waitFor("call "), "call 1#");

    windows.clearFailedCall();
    const std::string record = hostRecord();
    // The record lists the host's input history in order, joined by '|'. These two substrings pin
    // down the order of the key presses and of the click at 134,15 on the button bar that comes
    // before "cleared".
    EXPECT_THAT(record, HasSubstr("input keydown 16|input keydown 51|input keyup 51|input keyup 16"));
    EXPECT_THAT(record, HasSubstr("click TSkype3ButtonView 134,15|cleared"));
    EXPECT_EQ(windows.addressText(), "");

    // The host is first switched to tab 1, and its answer names the current tab. The click at
    // 10,20 on the page control is then seen switching back to tab 0.
    ASSERT_EQ(host_->ask("tab 1", "tab"), "1");
    windows.showCallTab();
    EXPECT_THAT(hostRecord(), HasSubstr("click TTntPageControl.UnicodeClass 10,20|tab 0"));
}

TEST_F(SkypeWindowsSystemTest, TheServiceRefusesArgumentsOutOfRange) {
    struct Case {
        const char* method;
        QList<QVariant> arguments;
    };
    // Each case breaks one argument check. The cases are an out-of-range coordinate, key codes 0
    // and 300, 5000 characters of text, an 800 by 600 pixel read, an unknown handle, and a string
    // where a handle belongs.
    const std::vector<Case> cases{
        {"MoveMouse", {70000, 5}},
        {"Key", {QVariant::fromValue(uint{0}), true}},
        {"Key", {QVariant::fromValue(uint{300}), true}},
        {"SetWindowText", {QVariant::fromValue(qulonglong{automation_.topLevelWindows().front().window}),
                           QString(5000, QLatin1Char('x'))}},
        {"ReadPixels", {QVariant::fromValue(qulonglong{automation_.topLevelWindows().front().window}), 0, 0, 800, 600}},
        {"WindowRect", {QVariant::fromValue(qulonglong{0xDEAD})}},
        {"WindowRect", {QString("not a window")}},
    };
    for (const Case& c : cases) {
        // Tags any failure with the method name, since Key and WindowRect each appear twice.
        SCOPED_TRACE(c.method);
        EXPECT_EQ(rawCall(c.method, c.arguments).type(), QDBusMessage::ErrorMessage);
    }
    // The service still answers afterwards, so none of the refused calls ended the host.
    EXPECT_EQ(automation_.topLevelWindows().size(), 1u);  // still serving
}

TEST_F(SkypeWindowsSystemTest, AProgramThatExitedHasNoWindowsLeft) {
    const auto main = automation_.topLevelWindows().front().window;
    host_->closeInput();
    // Exit code 0 shows the host ended normally on closed input.
    ASSERT_EQ(host_->waitForExit(), 0);
    // With the service gone, every query gives an empty answer: no window, an empty list, no
    // cursor position and a value-initialised screen size.
    EXPECT_FALSE(automation_.isWindow(main));
    EXPECT_TRUE(automation_.topLevelWindows().empty());
    EXPECT_FALSE(automation_.cursorPosition().has_value());
    EXPECT_EQ(automation_.screenSize(), platform::ScreenSize{});
}

}  // namespace
}  // namespace kolm::systemtest

// Qt's D-Bus classes need a QCoreApplication, so one exists before any fixture opens its bus
// connection.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
