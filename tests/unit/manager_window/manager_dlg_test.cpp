/*
 * Drives the manager's main dialog, CManagerDlg, through fakes. FakeHost and FakeData answer its
 * questions and count its calls, RecordingPage stands in for every page the factory builds, and a
 * BusPeer plays the middleware on an in-process bus. Each test builds the dialog with create,
 * usually attaches the middleware, then rings change codes, clicks widgets or calls methods
 * directly. It then checks what the pages, the host and the middleware saw. Posted work runs only
 * when the virtual time runs, so every helper runs pending work before it returns.
 */
#include "frame/window/manager_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "../qt_test_application.h"
#include "frame/window/page_table.h"
#include "link_test_support.h"

// fontconfig keeps the font patterns it matched in caches it never frees.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace kolm::manager {
namespace {

using namespace std::chrono_literals;
using platform::fake::FakeEventLoop;
using platform::fake::InProcessBus;
using platform::fake::VirtualTime;
using shared::ChangeCode;
using testing::BusPeer;

// Widgets may only be made once a QApplication exists, so the fixture constructor calls this
// before any dialog is built.
QApplication& Application() { return kolm::testing::TestApplication(); }

// Every action the dialog asks of the host is recorded, so tests can count playback stops, device
// refreshes, sheets run, addresses opened and help shown.
class FakeHost final : public MainWindowHost {
public:
    // QMap::value gives an empty string for a key missing from texts.
    QString uiString(const QString& key) const override { return texts.value(key); }
    SkinFolders skinFolders() const override { return {"/nonexistent/Skin/", "/nonexistent/Skin/"}; }
    std::filesystem::path installFolder() const override { return "/opt/kolm"; }
    QString helpFolder() const override { return help; }
    bool settingsOnly() const override { return settingsOnlyMode; }
    void stopPlayback() override { ++playbackStops; }
    void refreshPlaybackDevice() override { ++playbackRefreshes; }
    bool openAddress(const QString& address) override {
        addresses.push_back(address);
        return true;
    }
    // Returns sheetResult, so a test can make the settings sheet ask for the main window by
    // setting it to kOpenMainWindow.
    int runSettingsSheet(SheetStart start) override {
        sheets.push_back(start);
        return sheetResult;
    }
    void showHelp(const QString& file, const QString& title) override { helps.push_back({file, title}); }
    void settingsReloaded() override { ++sheetReloads; }

    // IDS_TITLE feeds the title checked at creation, IDS_DEPOSIT is the balance caption and
    // IDS_PHONE_SHORTCUT_DEFINITION is the help title the help button passes.
    QMap<QString, QString> texts = {{"IDS_TITLE", "Kolm Manager"}, {"IDS_DEPOSIT", "Credit:"},
                                    {"IDS_VOICEMAIL", "Voicemail"}, {"IDS_PHONE_SHORTCUT_DEFINITION", "Keys"}};
    // Ends in a slash, and the help test expects the page file name appended straight to it.
    // Clearing it makes the dialog pass an empty path instead.
    QString help = "/opt/kolm/Help/ENU/";
    bool settingsOnlyMode = false;
    int sheetResult = 1;
    int playbackStops = 0;
    int playbackRefreshes = 0;
    int sheetReloads = 0;
    std::vector<QString> addresses;
    std::vector<SheetStart> sheets;
    std::vector<std::pair<QString, QString>> helps;
};

// writeDefaultVmFolder sets vmFolder and returns true, so after an attach the folder reads as
// present. An empty ringTone reads as having no call-out ring tone.
class FakeData final : public MainWindowData {
public:
    bool hasVmFolder() override { return vmFolder; }
    bool writeDefaultVmFolder() override { return vmFolder = true; }
    bool hasCallOutRingTone() override { return !ringTone.empty(); }
    bool writeCallOutRingTone(const std::filesystem::path& file) override {
        ringTone = file;
        return true;
    }
    QString currentUser() override { return user; }
    // The third value, 1234, is what the creation test reads back as answeringMachinePassword.
    StartSettings startSettings() override { return {1, 0, 1234, 1}; }
    double balance() override { return balanceValue; }
    QString currency() override { return currencyText; }
    int connectStatus() override { return status; }

    bool vmFolder = true;
    std::filesystem::path ringTone = "/opt/kolm/Tone/Call out/DEFAULT.WAV";
    QString user = "alice";
    double balanceValue = 0.0;
    QString currencyText;
    // Read as the status icon index only at creation and on kConnectStatusChanged. In the balance
    // test, changing it to 5 leaves the icon at 1 until that code arrives.
    int status = 1;
};

// A page that counts what the window asks of it.
class RecordingPage final : public ManagerPage {
public:
    explicit RecordingPage(QWidget* parent) : ManagerPage(parent) {}
    // Counts the call and also shows the widget, as a real page would.
    void showPage() override {
        ++shows;
        show();
    }
    void reload() override { ++reloads; }
    void pageNotice(PageNotice notice) override { notices.push_back(notice); }
    int shows = 0;
    int reloads = 0;
    std::vector<PageNotice> notices;
};

class ManagerDlgTest : public ::testing::Test {
protected:
    // Members start in declaration order, so time_, hub_ and loop_ exist before bus_ connects and
    // before middleware_ joins the same hub.
    ManagerDlgTest() : loop_(time_), bus_(hub_.connect()), middleware_(time_, hub_, "middleware") {
        Application();
        // The manager's window is published before any dialog exists, and create hands this one
        // handle to every dialog it builds.
        window_ = bus_->publishWindow(loop_, {"#32770", "ORVANE ZEMBRA"}, true);
    }

    // The factory records each page it builds by kind, so a second create overwrites entries
    // rather than removing them. soundNotices goes into the Context so a test can see which
    // messages the dialog offers to it.
    void create(std::function<bool(const platform::Message&)> soundNotices = {}) {
        PageFactory factory = [this](PageKind kind, QWidget* parent) {
            auto page = std::make_unique<RecordingPage>(parent);
            pages_[kind] = page.get();
            return page;
        };
        // Without this reset, make_unique would build the new dialog while the old one still holds
        // loop_.
        dlg_.reset();  // one window per loop
        dlg_ = std::make_unique<CManagerDlg>(
            CManagerDlg::Context{loop_, *bus_, window_, host_, data_, factory, {}, std::move(soundNotices)});
        // Runs what construction posted, such as the discover the middleware is checked for.
        time_.runPending();
    }
    void attach() {
        // Sends the middleware's own window as wParam, the only form the link accepts from that
        // program.
        middleware_.bus->post(window_, middleware_.attach, middleware_.window, 0);
        time_.runPending();
    }
    void ring(ChangeCode code) {
        middleware_.ring(window_, code);
        time_.runPending();
    }
    // A snapshot of each page's reload count, so one comparison covers all pages.
    std::map<PageKind, int> reloads() const {
        std::map<PageKind, int> counts;
        for (const auto& [kind, page] : pages_) counts[kind] = page->reloads;
        return counts;
    }

    VirtualTime time_;
    InProcessBus hub_;
    FakeEventLoop loop_;
    std::unique_ptr<platform::DesktopBus> bus_;
    BusPeer middleware_;
    platform::WindowHandle window_ = 0;
    FakeHost host_;
    FakeData data_;
    std::map<PageKind, RecordingPage*> pages_;
    std::unique_ptr<CManagerDlg> dlg_;
};

TEST_F(ManagerDlgTest, CreationBuildsTheFixedWindowAndAnnouncesIt) {
    data_.status = 3;
    create();
    EXPECT_EQ(dlg_->size(), CManagerDlg::kSize);
    // The title is IDS_TITLE, a separator and the current user from FakeData.
    EXPECT_EQ(dlg_->windowTitle(), "Kolm Manager ------  alice");
    EXPECT_EQ(dlg_->startSettings().answeringMachinePassword, 1234);
    EXPECT_EQ(dlg_->statusIconIndex(), 3);
    EXPECT_EQ(dlg_->visiblePage(), pages_.at(PageKind::Phonebook));
    EXPECT_TRUE(dlg_->menuBar()->button(PageKind::Phonebook).selectedFlag());
    EXPECT_EQ(pages_.at(PageKind::Phonebook)->shows, 0);  // created visible, not reloaded
    const auto discovers = middleware_.receivedOf(middleware_.discover);
    ASSERT_EQ(discovers.size(), 1u);
    // The discover's wParam carries the manager's own window handle.
    EXPECT_EQ(discovers[0].wParam, window_);
}

TEST_F(ManagerDlgTest, SettingsOnlyRunsTheSheetAndBuildsNoPages) {
    host_.settingsOnlyMode = true;
    create();
    // In settings-only mode run returns the sheet's result, here 1, and the sheet starts on its
    // first page.
    EXPECT_EQ(dlg_->run(), 1);
    EXPECT_EQ(host_.sheets, std::vector<MainWindowHost::SheetStart>{MainWindowHost::SheetStart::FirstPage});
    EXPECT_TRUE(pages_.empty());
    EXPECT_EQ(dlg_->menuBar(), nullptr);
    EXPECT_EQ(middleware_.receivedOf(middleware_.discover).size(), 1u);
}

TEST_F(ManagerDlgTest, TheSettingsOnlySheetCanAskForTheMainWindowWhichIsThenBuiltAndStaysAttached) {
    host_.settingsOnlyMode = true;
    host_.sheetResult = MainWindowHost::kOpenMainWindow;
    create();
    attach();
    // Cleared after the attach, so the last check sees only what switching to the main window
    // sends.
    middleware_.received.clear();
    EXPECT_TRUE(dlg_->runSettingsSheetAlone());
    EXPECT_FALSE(dlg_->settingsOnly());
    ASSERT_NE(dlg_->menuBar(), nullptr);
    EXPECT_FALSE(pages_.empty());
    EXPECT_EQ(dlg_->size(), CManagerDlg::kSize);
    EXPECT_FALSE(dlg_->link().settingsOnly());  // the pages' notices are taken now
    time_.runPending();
    // No goodbye: the manager stays, now as its main window.
    EXPECT_TRUE(middleware_.receivedOf(middleware_.changing).empty());
}

TEST_F(ManagerDlgTest, SwitchingShowsOneReloadedPageAndMovesTheSelection) {
    create();
    for (const PageKind kind : {PageKind::CallHistory, PageKind::Dial, PageKind::Voicemail,
                                PageKind::RecordedMessages, PageKind::Settings, PageKind::Phonebook}) {
        const int showsBefore = pages_.at(kind)->shows;
        // A real click on the menu button, so the button's own signal path is used and not
        // switchToPage.
        QTest::mouseClick(&dlg_->menuBar()->button(kind), Qt::LeftButton);
        EXPECT_EQ(pages_.at(kind)->shows, showsBefore + 1) << PageEntryOf(kind).pageId;
        EXPECT_EQ(dlg_->visiblePage(), pages_.at(kind)) << PageEntryOf(kind).pageId;
        for (const PageKind other : kPageKinds) {
            EXPECT_EQ(dlg_->menuBar()->button(other).selectedFlag(), other == kind) << PageEntryOf(other).buttonId;
        }
    }
    // Six clicks give six stops, one before each switch.
    EXPECT_EQ(host_.playbackStops, 6);
}

TEST_F(ManagerDlgTest, PickingTheShownPageStopsPlaybackButReloadsNothing) {
    create();
    dlg_->switchToPage(PageKind::Voicemail);
    // A second switch to the shown page does not show it again, yet each call still stops
    // playback.
    dlg_->switchToPage(PageKind::Voicemail);
    EXPECT_EQ(pages_.at(PageKind::Voicemail)->shows, 1);
    EXPECT_EQ(host_.playbackStops, 2);
    EXPECT_TRUE(dlg_->menuBar()->button(PageKind::Voicemail).selectedFlag());
}

TEST_F(ManagerDlgTest, TheWindowHandsItsMessagesToTheSoundFirst) {
    std::vector<platform::MessageId> heard;
    create([&heard](const platform::Message& message) {
        heard.push_back(message.id);
        // Returns true only for the first id. The checks only require that both ids reached the
        // callback, whatever it returned.
        return message.id == 2838;
    });
    loop_.post({.id = 2838});
    loop_.post({.id = 2840});
    time_.runPending();
    EXPECT_NE(std::find(heard.begin(), heard.end(), 2838u), heard.end());
    EXPECT_NE(std::find(heard.begin(), heard.end(), 2840u), heard.end());
}

TEST_F(ManagerDlgTest, BalanceTextResizesItsLabelAndShiftsTheButtonsBesideIt) {
    const struct {
        const char* currency;
        double balance;
        const char* text;
    } cases[] = {{"USD", 3.5, "USD 3.50"}, {"", 3.5, "EUR 3.50"}, {"EUR", 123456.789, "EUR 123456.79"},
                 {"", 0.0, "EUR 0.00"}};
    create();
    for (const auto& c : cases) {
        QLabel* label = dlg_->balanceLabel();
        const int widthBefore = label->width();
        const int topUpBefore = dlg_->stripButton(CManagerDlg::kTopUpId)->x();
        const int newEventBefore = dlg_->stripButton(CManagerDlg::kNewEventId)->x();
        const int helpBefore = dlg_->stripButton(CManagerDlg::kHelpId)->x();
        data_.currencyText = c.currency;
        data_.balanceValue = c.balance;
        // Re-reads balance and currency from FakeData on a direct call, without any ring.
        dlg_->refreshBalance();
        EXPECT_EQ(label->text(), c.text);
        // The label is sized to exactly its text's width in its own font.
        EXPECT_EQ(label->width(), QFontMetrics(label->font()).horizontalAdvance(c.text)) << c.text;
        // delta is how much the label grew. For example, a label 10 pixels wider moves top-up and
        // new-event 10 pixels right, while help keeps its place.
        const int delta = label->width() - widthBefore;
        EXPECT_EQ(dlg_->stripButton(CManagerDlg::kTopUpId)->x(), topUpBefore + delta) << c.text;
        EXPECT_EQ(dlg_->stripButton(CManagerDlg::kNewEventId)->x(), newEventBefore + delta) << c.text;
        EXPECT_EQ(dlg_->stripButton(CManagerDlg::kHelpId)->x(), helpBefore) << c.text;
    }
}

TEST_F(ManagerDlgTest, EachMiddlewareNoticeReachesItsPage) {
    using N = PageNotice;
    const struct {
        ChangeCode code;
        std::map<PageKind, int> reloads;
        std::map<PageKind, std::vector<PageNotice>> notices;
    } cases[] = {
        {ChangeCode::kSettingsChanged, {}, {{PageKind::Settings, {N::SettingsReloaded}}}},
        {ChangeCode::kRecordedMessagesChanged, {{PageKind::Voicemail, 1}}, {}},
        {ChangeCode::kCallHistoryChanged, {{PageKind::CallHistory, 1}}, {}},
        {ChangeCode::kClearCallHistory, {{PageKind::CallHistory, 1}}, {}},
        {ChangeCode::kMuteChanged,
         {},
         {{PageKind::Phonebook, {N::MuteChanged}}, {PageKind::CallHistory, {N::MuteChanged}},
          {PageKind::Dial, {N::MuteChanged}}}},
        {ChangeCode::kCallActiveChanged,
         {},
         {{PageKind::Phonebook, {N::CallActiveChanged}}, {PageKind::CallHistory, {N::CallActiveChanged}},
          {PageKind::Dial, {N::CallActiveChanged}}}},
        {ChangeCode::kCallRecordingSaved, {}, {}},  // the manager does nothing with it
    };
    for (const auto& c : cases) {
        // Each case gets a fresh dialog and fresh pages so no counts carry over. pages_ is cleared
        // first because create only overwrites entries.
        pages_.clear();
        create();
        attach();
        ring(c.code);
        for (const PageKind kind : kPageKinds) {
            // A page the case does not name must see no reload and no notice.
            const auto expectedReloads = c.reloads.contains(kind) ? c.reloads.at(kind) : 0;
            const auto expectedNotices = c.notices.contains(kind) ? c.notices.at(kind) : std::vector<PageNotice>{};
            EXPECT_EQ(pages_.at(kind)->reloads, expectedReloads) << static_cast<int>(c.code);
            EXPECT_EQ(pages_.at(kind)->notices, expectedNotices) << static_cast<int>(c.code);
        }
    }
}

TEST_F(ManagerDlgTest, BalanceAndStatusNoticesRereadTheirSettings) {
    create();
    attach();
    data_.currencyText = "GBP";
    data_.balanceValue = 12.0;
    data_.status = 5;
    ring(ChangeCode::kBalanceChanged);
    EXPECT_EQ(dlg_->balanceLabel()->text(), "GBP 12.00");
    // The balance ring re-reads balance and currency but not the status, which keeps the 1 read at
    // creation.
    EXPECT_EQ(dlg_->statusIconIndex(), 1);
    ring(ChangeCode::kConnectStatusChanged);
    EXPECT_EQ(dlg_->statusIconIndex(), 5);
}

TEST_F(ManagerDlgTest, ContactBurstReloadsThePhonebookOnceHalfASecondAfterTheLast) {
    create();
    attach();
    // Three rings 200 ms apart, then 299 ms more, is 499 ms after the last ring, and nothing has
    // reloaded yet. At exactly 500 ms the phonebook reloads once, and two more seconds bring no
    // second reload.
    for (int i = 0; i < 3; ++i) {
        ring(ChangeCode::kContactsChanged);
        time_.advance(200ms);
    }
    EXPECT_EQ(pages_.at(PageKind::Phonebook)->reloads, 0);
    time_.advance(299ms);
    EXPECT_EQ(pages_.at(PageKind::Phonebook)->reloads, 0);
    time_.advance(1ms);
    EXPECT_EQ(pages_.at(PageKind::Phonebook)->reloads, 1);
    time_.advance(2s);
    // No other page reloads on a contact change.
    EXPECT_EQ(reloads(), (std::map<PageKind, int>{{PageKind::Phonebook, 1}, {PageKind::CallHistory, 0},
                                                   {PageKind::Dial, 0}, {PageKind::Voicemail, 0},
                                                   {PageKind::RecordedMessages, 0}, {PageKind::Settings, 0}}));
}

TEST_F(ManagerDlgTest, AttachWritesTheMissingDefaultsAndRingsForThem) {
    data_.vmFolder = false;
    data_.ringTone.clear();
    create();
    attach();
    EXPECT_TRUE(data_.vmFolder);
    // The default tone path is the install folder, /opt/kolm, joined with Tone/Call
    // out/DEFAULT.WAV.
    EXPECT_EQ(data_.ringTone, std::filesystem::path("/opt/kolm/Tone/Call out/DEFAULT.WAV"));
    // One ring per default written, in this order: settings changed for the folder, then ring
    // tones changed for the tone.
    EXPECT_EQ(middleware_.codesReceived(), (std::vector<int>{static_cast<int>(ChangeCode::kSettingsChanged),
                                                              static_cast<int>(ChangeCode::kRingTonesChanged)}));
}

TEST_F(ManagerDlgTest, CloseRequestClosesTheWindowWithoutRingingBack) {
    create();
    dlg_->show();
    attach();
    // The close request makes the link forget the middleware, so the goodbye a close would send
    // has nowhere to go and nothing is rung.
    ring(ChangeCode::kClientClosing);
    EXPECT_FALSE(dlg_->isVisible());
    EXPECT_EQ(dlg_->link().middlewareWindow(), 0u);
    EXPECT_TRUE(middleware_.codesReceived().empty());
}

TEST_F(ManagerDlgTest, ClosingByTheUserSaysGoodbyeToTheMiddleware) {
    create();
    dlg_->show();
    attach();
    dlg_->close();
    time_.runPending();
    const auto rings = middleware_.receivedOf(middleware_.changing);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0].wParam, static_cast<platform::WParam>(ChangeCode::kClientClosing));
    // The goodbye carries kClientClosing with the manager's own window as lParam.
    EXPECT_EQ(rings[0].lParam, static_cast<platform::LParam>(window_));
}

TEST_F(ManagerDlgTest, RaiseRequestIsHonouredOnlyFromTheAttachedMiddleware) {
    create();
    BusPeer stranger(time_, hub_, "stranger");
    stranger.bus->post(window_, shared::kRaiseManagerWindow, 0, 0);
    middleware_.bus->post(window_, shared::kRaiseManagerWindow, 0, 0);  // not attached yet
    time_.runPending();
    // Neither a stranger nor the middleware before its attach can raise the window.
    EXPECT_FALSE(dlg_->isVisible());

    attach();
    stranger.bus->post(window_, shared::kRaiseManagerWindow, 0, 0);
    time_.runPending();
    EXPECT_FALSE(dlg_->isVisible());
    middleware_.bus->post(window_, shared::kRaiseManagerWindow, 0, 0);
    time_.runPending();
    // Lets Qt finish the show and activation before isActiveWindow is checked.
    QApplication::processEvents();
    EXPECT_TRUE(dlg_->isVisible());
    EXPECT_TRUE(dlg_->isActiveWindow());
}

TEST_F(ManagerDlgTest, RaisingTheSettingsOnlyManagerShowsNoEmptyWindow) {
    host_.settingsOnlyMode = true;
    create();
    attach();
    middleware_.bus->post(window_, shared::kRaiseManagerWindow, 0, 0);
    time_.runPending();
    dlg_->raiseWindow();  // a later start asks the same
    // A settings-only dialog has no pages, so neither the bus request nor raiseWindow shows it.
    EXPECT_FALSE(dlg_->isVisible());
}

TEST_F(ManagerDlgTest, EveryEndSaysGoodbyeToTheMiddlewareOnce) {
    struct Case {
        const char* how;
        bool settingsOnly;
        std::function<void(CManagerDlg&, FakeEventLoop&)> end;
    };
    const Case cases[] = {
        {"Esc", false, [](CManagerDlg& dlg, FakeEventLoop&) { QTest::keyClick(&dlg, Qt::Key_Escape); }},
        {"close", false, [](CManagerDlg& dlg, FakeEventLoop&) { dlg.close(); }},
        {"OK", false, [](CManagerDlg& dlg, FakeEventLoop&) { dlg.accept(); }},
        {"stop signal", false, [](CManagerDlg&, FakeEventLoop& loop) { loop.post(platform::msg::kClose); }},
        {"end of the settings sheet", true, [](CManagerDlg& dlg, FakeEventLoop&) { dlg.run(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        host_.settingsOnlyMode = c.settingsOnly;
        create();
        // A settings-only dialog is never shown; its end is run returning after the sheet.
        if (!c.settingsOnly) dlg_->show();
        attach();
        // Cleared after the attach, so only rings caused by the ending are counted.
        middleware_.received.clear();
        c.end(*dlg_, loop_);
        time_.runPending();
        QApplication::processEvents();
        dlg_->close();  // a later close finds the goodbye said
        time_.runPending();
        EXPECT_FALSE(dlg_->isVisible());
        const auto rings = middleware_.receivedOf(middleware_.changing);
        // Exactly one goodbye whichever way the dialog ended, even with the extra close.
        ASSERT_EQ(rings.size(), 1u);
        EXPECT_EQ(rings[0].wParam, static_cast<platform::WParam>(ChangeCode::kClientClosing));
        EXPECT_EQ(rings[0].lParam, static_cast<platform::LParam>(window_));
    }
}

TEST_F(ManagerDlgTest, StripButtonsActAndHelpNeedsAHelpFolder) {
    create();
    attach();
    QTest::mouseClick(dlg_->stripButton(CManagerDlg::kNewEventId), Qt::LeftButton);
    QTest::mouseClick(dlg_->stripButton(CManagerDlg::kTopUpId), Qt::LeftButton);
    QTest::mouseClick(dlg_->stripButton(CManagerDlg::kHelpId), Qt::LeftButton);
    // With no help folder, showHelp is still called with the same title but an empty file path.
    host_.help.clear();
    QTest::mouseClick(dlg_->stripButton(CManagerDlg::kHelpId), Qt::LeftButton);
    time_.runPending();
    // Only the new-event button rings the middleware. Top-up opens kTopUpAddress through the host,
    // and help goes to showHelp.
    EXPECT_EQ(middleware_.codesReceived(), std::vector<int>{static_cast<int>(ChangeCode::kOpenSkypeOwnStatus)});
    EXPECT_EQ(host_.addresses, std::vector<QString>{QString::fromLatin1(CManagerDlg::kTopUpAddress.data())});
    const std::vector<std::pair<QString, QString>> helps = {
        {"/opt/kolm/Help/ENU/PhoneShortcutDefinition.html", "Keys"}, {"", "Keys"}};
    EXPECT_EQ(host_.helps, helps);
}

TEST_F(ManagerDlgTest, OnlyAudioDeviceChangesRefreshThePlaybackDevice) {
    create();
    using platform::DeviceInterfaceClass;
    dlg_->onDeviceInterface({DeviceInterfaceClass::Audio, true});
    dlg_->onDeviceInterface({DeviceInterfaceClass::Audio, false});
    dlg_->onDeviceInterface({DeviceInterfaceClass::Hid, true});
    // Audio arrivals and removals both refresh the device; the Hid event refreshes nothing.
    EXPECT_EQ(host_.playbackRefreshes, 2);
    // The settings page looks for the handset's mixer again.
    EXPECT_EQ(pages_.at(PageKind::Settings)->notices,
              (std::vector<PageNotice>{PageNotice::AudioDevicesChanged, PageNotice::AudioDevicesChanged}));
}

TEST_F(ManagerDlgTest, TheSettingsReloadAlsoReachesASheetTheHostOpened) {
    for (const bool settingsOnly : {false, true}) {
        // The fixture lives across both passes, so sheetReloads and pages_ are reset each time. In
        // both modes the settings ring must reach the host's settingsReloaded once.
        host_.settingsOnlyMode = settingsOnly;
        host_.sheetReloads = 0;
        pages_.clear();
        create();
        attach();
        ring(ChangeCode::kSettingsChanged);
        EXPECT_EQ(host_.sheetReloads, 1) << settingsOnly;
    }
}

}  // namespace
}  // namespace kolm::manager
