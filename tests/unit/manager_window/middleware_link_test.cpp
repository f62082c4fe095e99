/*
 * Tests MiddlewareLink on its own, with no dialog. The fixture publishes the manager window,
 * routes every message its loop receives into link_.handle, starts the link and lets a BusPeer
 * play the middleware. RecordingNotices keeps, in order, what the link reports upward: attaches
 * and ManagerNotice values. The tests cover discovery, which attach messages are taken, which
 * change codes become notices in main and settings-only mode, posting to the middleware and the
 * goodbye. The last test covers WriteAttachDefaults against a fake settings store.
 */
#include "frame/window/middleware_link.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "link_test_support.h"

namespace kolm::manager {
namespace {

using platform::Message;
using platform::WindowHandle;
using platform::fake::FakeEventLoop;
using platform::fake::InProcessBus;
using platform::fake::VirtualTime;
using shared::ChangeCode;
using testing::BusPeer;

class RecordingNotices final : public MiddlewareNotices {
public:
    void middlewareAttached() override { ++attaches; }
    void notice(ManagerNotice n) override { notices.push_back(n); }
    int attaches = 0;
    std::vector<ManagerNotice> notices;
};

class MiddlewareLinkTest : public ::testing::Test {
protected:
    // Declaration order puts bus_ and notices_ before link_, so the link is built on a connected
    // bus. settingsOnly chooses which code table the link applies.
    explicit MiddlewareLinkTest(bool settingsOnly = false)
        : loop_(time_), bus_(hub_.connect()), link_(*bus_, notices_, settingsOnly), middleware_(time_, hub_, "mw") {
        window_ = bus_->publishWindow(loop_, {"#32770", "manager"}, true);
        loop_.setWindowProc([this](const Message& m) {
            link_.handle(m);
            return 0;
        });
        // start runs only after the window procedure is in place, so every reply to its discover
        // reaches link_.handle.
        link_.start(window_);
        time_.runPending();
    }

    // named travels in wParam; the link accepts it only as a window of the sending program.
    void attach(BusPeer& from, WindowHandle named) {
        from.bus->post(window_, from.attach, named, 0);
        time_.runPending();
    }
    void ring(BusPeer& from, ChangeCode code) {
        from.ring(window_, code);
        time_.runPending();
    }
    // Calls the link directly, not through the bus, then runs what it posted.
    void notify(ChangeCode code, platform::LParam value = 0) {
        link_.NotifyMiddleware(code, value);
        time_.runPending();
    }

    VirtualTime time_;
    InProcessBus hub_;
    FakeEventLoop loop_;
    std::unique_ptr<platform::DesktopBus> bus_;
    RecordingNotices notices_;
    MiddlewareLink link_;
    BusPeer middleware_;
    WindowHandle window_ = 0;
};

TEST_F(MiddlewareLinkTest, StartAnnouncesTheMainWindowAsTheManager) {
    const auto discovers = middleware_.receivedOf(middleware_.discover);
    ASSERT_EQ(discovers.size(), 1u);
    EXPECT_EQ(discovers[0].wParam, window_);
    EXPECT_EQ(discovers[0].lParam, shared::kManagerClientKind);
}

TEST_F(MiddlewareLinkTest, AttachIsTakenOnlyForAWindowOfItsSender) {
    BusPeer stranger(time_, hub_, "stranger");
    attach(stranger, middleware_.window);  // names another program's window
    attach(stranger, 0xDEAD);              // names no window at all
    attach(stranger, 0);
    // None of the three sets a middleware window or calls middlewareAttached.
    EXPECT_EQ(link_.middlewareWindow(), 0u);
    EXPECT_EQ(notices_.attaches, 0);

    attach(middleware_, middleware_.window);
    EXPECT_EQ(link_.middlewareWindow(), middleware_.window);
    EXPECT_EQ(notices_.attaches, 1);
}

TEST_F(MiddlewareLinkTest, NotifyPostsToTheMiddlewareOnceKnownAndRediscoversWhenItIsGone) {
    notify(ChangeCode::kMakeCall);  // not attached yet: the code is lost, a discover goes out
    EXPECT_TRUE(middleware_.codesReceived().empty());
    // Two discovers: the one start sent and the one sent by the lost notify.
    EXPECT_EQ(middleware_.receivedOf(middleware_.discover).size(), 2u);

    attach(middleware_, middleware_.window);
    notify(ChangeCode::kAnswerCall, 42);
    const auto rings = middleware_.receivedOf(middleware_.changing);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0].wParam, static_cast<platform::WParam>(ChangeCode::kAnswerCall));
    EXPECT_EQ(rings[0].lParam, 42);

    // The middleware ends: its window vanishes with its connection.
    auto restarted = std::make_unique<BusPeer>(time_, hub_, "mw2");
    // With the known window gone, the notify sends a fresh discover, which the newly joined peer
    // receives. The old peer keeps only its single earlier ring.
    middleware_.bus->withdrawWindow(middleware_.window);
    notify(ChangeCode::kMuteChanged);
    EXPECT_EQ(restarted->receivedOf(restarted->discover).size(), 1u);
    EXPECT_EQ(middleware_.codesReceived().size(), 1u);
}

TEST_F(MiddlewareLinkTest, CodeTableForMainAndSettingsOnlyWindows) {
    using N = ManagerNotice;
    const struct {
        ChangeCode code;
        std::optional<N> main;
        std::optional<N> settingsOnly;
    } cases[] = {
        {ChangeCode::kSettingsChanged, N::SettingsReloaded, N::SettingsReloaded},
        {ChangeCode::kClientClosing, N::CloseRequested, N::CloseRequested},
        {ChangeCode::kContactsChanged, N::ContactsChanged, std::nullopt},
        {ChangeCode::kRecordedMessagesChanged, N::RecordedMessagesChanged, std::nullopt},
        {ChangeCode::kCallHistoryChanged, N::CallHistoryChanged, std::nullopt},
        {ChangeCode::kClearCallHistory, N::CallHistoryChanged, std::nullopt},
        {ChangeCode::kBalanceChanged, N::BalanceChanged, std::nullopt},
        {ChangeCode::kConnectStatusChanged, N::ConnectStatusChanged, std::nullopt},
        {ChangeCode::kMuteChanged, N::MuteChanged, std::nullopt},
        {ChangeCode::kCallActiveChanged, N::CallActiveChanged, std::nullopt},
    };
    for (const auto& c : cases) {
        // Clear call history maps to the same notice as call history changed. In settings-only
        // mode only the settings and close codes give a notice.
        EXPECT_EQ(NoticeForCode(c.code, false), c.main) << static_cast<int>(c.code);
        EXPECT_EQ(NoticeForCode(c.code, true), c.settingsOnly) << static_cast<int>(c.code);
    }
    // Every other code means nothing to the manager.
    int acted = 0;
    // Walks every value in the code range and skips those ChangeCodeFromWParam rejects. Exactly
    // the ten table rows must give a notice in main mode.
    for (int value = shared::kFirstChangeCode; value <= shared::kLastChangeCode; ++value) {
        const auto code = shared::ChangeCodeFromWParam(static_cast<std::uint64_t>(value));
        if (code && NoticeForCode(*code, false)) ++acted;
    }
    EXPECT_EQ(acted, static_cast<int>(std::size(cases)));
}

TEST_F(MiddlewareLinkTest, RingsReachTheWindowOnlyFromTheAttachedMiddleware) {
    BusPeer stranger(time_, hub_, "stranger");
    ring(middleware_, ChangeCode::kBalanceChanged);  // before the attach
    attach(middleware_, middleware_.window);
    ring(stranger, ChangeCode::kClientClosing);
    ring(middleware_, ChangeCode::kCallHistoryChanged);
    middleware_.bus->post(window_, middleware_.changing, 1853, 0);  // no such code
    ring(middleware_, ChangeCode::kOpenSkypeSearch);                // a request, not a notice
    ring(middleware_, ChangeCode::kMuteChanged);
    // Only the attached middleware's two notices remain. The early ring, the stranger's close, the
    // unknown code and the request are all dropped.
    EXPECT_EQ(notices_.notices, (std::vector<ManagerNotice>{ManagerNotice::CallHistoryChanged,
                                                             ManagerNotice::MuteChanged}));
    // The stranger's close did not detach the middleware.
    EXPECT_EQ(link_.middlewareWindow(), middleware_.window);
}

TEST_F(MiddlewareLinkTest, CloseRequestForgetsTheMiddleware) {
    attach(middleware_, middleware_.window);
    ring(middleware_, ChangeCode::kClientClosing);
    EXPECT_EQ(notices_.notices, std::vector<ManagerNotice>{ManagerNotice::CloseRequested});
    EXPECT_EQ(link_.middlewareWindow(), 0u);
    // After the close request the link has no middleware, so this notify rings nothing.
    notify(ChangeCode::kSettingsChanged);
    EXPECT_TRUE(middleware_.codesReceived().empty());
}

TEST_F(MiddlewareLinkTest, GoodbyeTellsOnlyAKnownMiddlewareAndNeverBroadcasts) {
    link_.sayGoodbye();  // not attached: nothing at all
    time_.runPending();
    EXPECT_TRUE(middleware_.codesReceived().empty());
    // Without an attach, sayGoodbye sends no discover either; only the one from start remains.
    EXPECT_EQ(middleware_.receivedOf(middleware_.discover).size(), 1u);

    attach(middleware_, middleware_.window);
    link_.sayGoodbye();
    time_.runPending();
    const auto rings = middleware_.receivedOf(middleware_.changing);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0].wParam, static_cast<platform::WParam>(ChangeCode::kClientClosing));
    EXPECT_EQ(rings[0].lParam, static_cast<platform::LParam>(window_));
    // Saying goodbye also forgets the middleware window.
    EXPECT_EQ(link_.middlewareWindow(), 0u);
}

TEST_F(MiddlewareLinkTest, OwnPartsForwardThroughTheWindowStrangersCannot) {
    attach(middleware_, middleware_.window);
    // A post on the manager's own loop forwards the code with its lParam. The same message from a
    // stranger through the bus is ignored.
    loop_.post(kForwardToMiddleware, static_cast<platform::WParam>(ChangeCode::kRingerTest), 1);
    loop_.post(kForwardToMiddleware, 9999, 0);  // not a code: dropped
    BusPeer stranger(time_, hub_, "stranger");
    stranger.bus->post(window_, kForwardToMiddleware, static_cast<platform::WParam>(ChangeCode::kFinishAllCalls), 0);
    time_.runPending();
    const auto rings = middleware_.receivedOf(middleware_.changing);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0].wParam, static_cast<platform::WParam>(ChangeCode::kRingerTest));
    EXPECT_EQ(rings[0].lParam, 1);
}

class SettingsOnlyLinkTest : public MiddlewareLinkTest {
protected:
    // The same fixture, with true handed to the link as settingsOnly.
    SettingsOnlyLinkTest() : MiddlewareLinkTest(true) {}
};

TEST_F(SettingsOnlyLinkTest, PageNoticesAreDroppedSettingsAndCloseStillArrive) {
    attach(middleware_, middleware_.window);
    for (const ChangeCode code : {ChangeCode::kContactsChanged, ChangeCode::kSettingsChanged,
                                  ChangeCode::kCallActiveChanged, ChangeCode::kClientClosing}) {
        ring(middleware_, code);
    }
    EXPECT_EQ(notices_.notices, (std::vector<ManagerNotice>{ManagerNotice::SettingsReloaded,
                                                             ManagerNotice::CloseRequested}));
}

// --- Attach defaults ------------------------------------------------------------------------------

class FakeAttachSettings final : public AttachSettings {
public:
    bool hasVmFolder() override { return vmFolder; }
    // Counts folder writes and keeps the ring tone path. writable sets what every write returns,
    // so a failing store can be simulated.
    bool writeDefaultVmFolder() override {
        ++vmFolderWrites;
        return writable;
    }
    bool hasCallOutRingTone() override { return ringTone; }
    bool writeCallOutRingTone(const std::filesystem::path& file) override {
        ringToneWritten = file;
        return writable;
    }
    bool vmFolder = false;
    bool ringTone = false;
    bool writable = true;
    int vmFolderWrites = 0;
    std::filesystem::path ringToneWritten;
};

TEST_F(MiddlewareLinkTest, AttachDefaultsFillOnlyEmptySettingsAndRingForEach) {
    attach(middleware_, middleware_.window);
    const std::filesystem::path install = "/opt/kolm";
    const auto settingsCode = static_cast<int>(ChangeCode::kSettingsChanged);
    const auto ringCode = static_cast<int>(ChangeCode::kRingTonesChanged);
    const struct {
        const char* name;
        bool vmFolder, ringTone, writable;
        int vmFolderWrites;
        bool ringToneWritten;
        std::vector<int> codes;
    } cases[] = {
        {"both empty", false, false, true, 1, true, {settingsCode, ringCode}},
        {"folder set", true, false, true, 0, true, {ringCode}},
        {"ring tone set", false, true, true, 1, false, {settingsCode}},
        {"both set", true, true, true, 0, false, {}},
        {"write fails", false, false, false, 1, true, {}},
    };
    for (const auto& c : cases) {
        // A fresh store per case, and received is cleared so rings from earlier cases are not
        // counted.
        FakeAttachSettings settings;
        settings.vmFolder = c.vmFolder;
        settings.ringTone = c.ringTone;
        settings.writable = c.writable;
        middleware_.received.clear();
        // A setting is written only when missing, and its ring follows only if the write succeeds.
        // The tone written is install/Tone/Call out/DEFAULT.WAV.
        WriteAttachDefaults(settings, install, link_);
        time_.runPending();
        EXPECT_EQ(settings.vmFolderWrites, c.vmFolderWrites) << c.name;
        EXPECT_EQ(settings.ringToneWritten,
                  c.ringToneWritten ? install / "Tone" / "Call out" / "DEFAULT.WAV" : std::filesystem::path())
            << c.name;
        EXPECT_EQ(middleware_.codesReceived(), c.codes) << c.name;
    }
}

}  // namespace
}  // namespace kolm::manager
