// The notification plug-in over a library that exists only in the test.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fake/fake_event_loop.h"
#include "fake/fake_library_loader.h"
#include "plugins/notify_plugin.h"
#include "plugins/plugin_host.h"

namespace kolm::middleware {
namespace {

using platform::fake::FakeLibraryLoader;

// What the plug-in's entry points were told. Plain C entry points carry no object, so the test's
// one plug-in is reached through this function; each test starts it afresh.
struct PluginSide {
    // The report function the plug-in received through NotifyReportCallbackFunction; unloading
    // sets it back to null.
    NotifyPlugin::ReportCallback* callback = nullptr;
    void* context = nullptr;
    // Counts every NotifyReportCallbackFunction call, so a load followed by an unload gives 2.
    int callbackSets = 0;
    // One formatted line per action, plug-state or version call, so tests compare the exact text
    // and order.
    std::vector<std::string> calls;
};
// One per process; SetUp and the table loop reset it before each use.
PluginSide& Side() {
    static PluginSide side;
    return side;
}

void SetCallback(NotifyPlugin::ReportCallback* callback, void* context) {
    Side().callback = callback;
    Side().context = context;
    ++Side().callbackSets;
}
// A null text is recorded as none and any other text in double quotes, so the two stay distinct.
void Action(int code, int value, const char* text) {
    Side().calls.push_back("action " + std::to_string(code) + " " + std::to_string(value) + " " +
                           (text != nullptr ? std::string("\"") + text + "\"" : "none"));
}
void PlugState(int state) { Side().calls.push_back("plug " + std::to_string(state)); }
void McuVersion(int version) { Side().calls.push_back("mcu " + std::to_string(version)); }

// Builds an entry map with only the chosen entry points, to find out which ones loading requires.
FakeLibraryLoader::EntryPoints Library(bool setCallback, bool action, bool plugState, bool mcuVersion) {
    FakeLibraryLoader::EntryPoints entries;
    if (setCallback) entries["NotifyReportCallbackFunction"] = FakeLibraryLoader::entry(&SetCallback);
    if (action) entries["NotifyAction"] = FakeLibraryLoader::entry(&Action);
    if (plugState) entries["NotifyDevicePlugState"] = FakeLibraryLoader::entry(&PlugState);
    if (mcuVersion) entries["NotifyMCUVersion"] = FakeLibraryLoader::entry(&McuVersion);
    return entries;
}

class NotifyPluginTest : public ::testing::Test {
protected:
    void SetUp() override { Side() = {}; }

    FakeLibraryLoader loader;
    std::vector<NotifyPlugin::Report> reports;
    // The plug-in's sink appends each report it accepts to reports, so tests can read them back in
    // order.
    NotifyPlugin plugin{&loader, [this](const NotifyPlugin::Report& report) { reports.push_back(report); }};
};

// NotifyReportCallbackFunction, NotifyAction and NotifyDevicePlugState are required; the second
// row shows that NotifyMCUVersion may be missing and the plug-in still loads and is active.
TEST_F(NotifyPluginTest, AllThreeRequiredEntryPointsOrNothing) {
    struct Case {
        bool setCallback, action, plugState, mcuVersion;
        bool loaded;
    };
    const Case cases[] = {
        {true, true, true, true, true},   {true, true, true, false, true},  {false, true, true, true, false},
        {true, false, true, true, false}, {true, true, false, true, false}, {false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.setCallback << c.action << c.plugState << c.mcuVersion);
        Side() = {};
        FakeLibraryLoader libraries;
        libraries.install("DadeVor.dll", Library(c.setCallback, c.action, c.plugState, c.mcuVersion));
        NotifyPlugin notify(&libraries, [](const NotifyPlugin::Report&) {});
        notify.LoadNotifyPlugin();
        EXPECT_EQ(notify.loaded(), c.loaded);
        EXPECT_EQ(notify.active(), c.loaded);
        EXPECT_EQ(libraries.loadedCount(), c.loaded ? 1 : 0);
        // The callback is handed over exactly when loading succeeds.
        EXPECT_EQ(Side().callback != nullptr, c.loaded);
        // Nothing reaches a plug-in that is off.
        notify.forward(0x85, 0, "Alice");
        notify.devicePlugState(true);
        // A loaded plug-in gets the two calls above, an action and a plug state; one that failed
        // to load gets neither.
        EXPECT_EQ(Side().calls.size(), c.loaded ? 2u : 0u);
    }
}

// With nothing installed, the library is still requested once and the plug-in stays off.
TEST_F(NotifyPluginTest, WithoutTheLibraryItIsOff) {
    plugin.LoadNotifyPlugin();
    EXPECT_FALSE(plugin.active());
    EXPECT_EQ(loader.requested(), std::vector<std::string>{"DadeVor.dll"});
}

// Codes go through in decimal form: 0x83 becomes 131 and 0x8F becomes 143, kDigitCode is 144, the
// digit '7' arrives as value 55 (its character code) and an empty text as none.
TEST_F(NotifyPluginTest, DisplayOutputGoesToNotifyAction) {
    loader.install("DadeVor.dll", Library(true, true, true, true));
    plugin.LoadNotifyPlugin();
    plugin.forward(0x83, 0, "Alice");
    plugin.forward(0x8F, 2, {});
    plugin.forward(NotifyPlugin::kDigitCode, '7', {});
    EXPECT_EQ(Side().calls, (std::vector<std::string>{"action 131 0 \"Alice\"", "action 143 2 none", "action 144 55 none"}));
}

// The callback returns 1 when it accepts a report and 0 when it refuses one; each of the four
// values must lie between 0 and 255, so 256 and -1 are refused and never reach the sink.
TEST_F(NotifyPluginTest, ReportsOfBytesReachTheSinkAndOthersAreRefused) {
    loader.install("DadeVor.dll", Library(true, true, true, false));
    plugin.LoadNotifyPlugin();
    ASSERT_NE(Side().callback, nullptr);
    struct Case {
        int a, b, c, d;
        int result;
    };
    const Case cases[] = {{0x20, 0x05, 0x01, 0x02, 1}, {255, 0, 0, 255, 1}, {256, 0, 0, 0, 0}, {0, -1, 0, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(Side().callback(Side().context, c.a, c.b, c.c, c.d), c.result);
    EXPECT_EQ(reports, (std::vector<NotifyPlugin::Report>{{0x20, 0x05, 0x01, 0x02}, {255, 0, 0, 255}}));
}

// Unloading calls NotifyReportCallbackFunction a second time, with null, before it releases the
// library.
TEST_F(NotifyPluginTest, UnloadingTakesTheCallbackBackFirst) {
    loader.install("DadeVor.dll", Library(true, true, true, true));
    plugin.LoadNotifyPlugin();
    plugin.UnloadNotifyPlugin();
    EXPECT_EQ(Side().callbackSets, 2);
    EXPECT_EQ(Side().callback, nullptr);
    EXPECT_EQ(loader.loadedCount(), 0);
}

// Before start() a present handset reaches nothing. After start() it sends plug 1 followed by the
// version, 0x0102 = 258, and its removal sends plug 0; stop() releases the library.
TEST_F(NotifyPluginTest, TheHostTellsOfTheHandsetComingAndGoing) {
    loader.install("DadeVor.dll", Library(true, true, true, true));
    platform::fake::VirtualTime time;
    platform::fake::FakeEventLoop window(time);
    const DeviceConfig config;
    PluginHost host(&loader, window, config);
    host.devicePresent(0x0102);
    EXPECT_TRUE(Side().calls.empty());
    host.start();
    host.devicePresent(0x0102);
    host.deviceGone();
    EXPECT_EQ(Side().calls, (std::vector<std::string>{"plug 1", "mcu 258", "plug 0"}));
    host.stop();
    EXPECT_EQ(loader.loadedCount(), 0);
}

}  // namespace
}  // namespace kolm::middleware
