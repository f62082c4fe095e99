#pragma once

#include <QDialog>
#include <QIcon>
#include <QString>
#include <array>
#include <functional>
#include <map>
#include <memory>

#include "frame/skin/skin_button.h"
#include "frame/window/main_menu_bar.h"
#include "frame/window/main_window_host.h"
#include "frame/window/manager_page.h"
#include "frame/window/middleware_link.h"
#include "frame/window/restartable_one_shot.h"
#include "platform/desktop_bus.h"
#include "platform/event_loop.h"
#include "platform/usb_devices.h"
#include "shared/trace.h"

class QLabel;

namespace kolm::manager {

// The pages of this build: an empty page with its caption for each.
PageFactory UnbuiltPages(const MainWindowHost& host);

// The manager's only top-level window: the main menu, the page area and the balance strip. It
// speaks for the manager on the desktop bus (its loop's window is the manager's published window)
// and routes the middleware's notices to the pages that show the changed data.
class CManagerDlg final : public QDialog, private MiddlewareNotices {
public:
    static constexpr QSize kSize{560, 462};
    static constexpr int kTopUpId = 3012;
    static constexpr int kNewEventId = 3117;
    static constexpr int kHelpId = 3109;
    static constexpr std::uint32_t kPhonebookTimer = 1;
    static constexpr platform::Milliseconds kPhonebookDelay{500};
    static constexpr std::string_view kTopUpAddress =
        "https://secure.skype.com/store/member/login.html?message=login_required";

    struct Context {
        platform::EventLoop& loop;
        platform::DesktopBus& bus;
        platform::WindowHandle window;  // published on the bus for `loop`
        MainWindowHost& host;
        MainWindowData& data;
        PageFactory pages;  // UnbuiltPages(host) when empty
        shared::Trace trace = {};
        // The shared wave player's share of the window's messages: true for those it took.
        std::function<bool(const platform::Message&)> soundNotices = {};
    };

    // Builds the window and announces it to the middleware.
    explicit CManagerDlg(Context context);
    ~CManagerDlg() override;
    CManagerDlg(const CManagerDlg&) = delete;
    CManagerDlg& operator=(const CManagerDlg&) = delete;

    // Runs the window modally; in settings-only mode runs the settings sheet instead and gives 1,
    // unless the user asks the sheet for the main window. Either way the middleware hears the
    // goodbye (1826) when it ends.
    int run();
    // The settings-only mode's sheet: true when the user asked it for the main window, which is
    // then built (the caller runs it); false when the sheet ended the program (goodbye said).
    bool runSettingsSheetAlone();
    bool settingsOnly() const { return settingsOnly_; }

    // Brings the manager to the front, as a later start or the middleware asks: the main window,
    // or in settings-only mode the settings sheet alone (the empty dialog stays hidden), and an
    // open modal box above it.
    void raiseWindow();

    // Shows the page of `kind` (reloading its data) and hides the others. Nothing happens when it is
    // shown already; a playing message stops either way.
    void switchToPage(PageKind kind);
    ManagerPage* page(PageKind kind) const;
    ManagerPage* visiblePage() const;

    void SetVoicemailButtonState(bool unheard);
    void NotifyMiddleware(shared::ChangeCode code, platform::LParam value = 0) { link_.NotifyMiddleware(code, value); }

    void refreshBalance();
    void refreshStatusIcon();
    void onDeviceInterface(const platform::DeviceInterfaceEvent& event);

    // For tests and the pages: the window's parts.
    MiddlewareLink& link() { return link_; }
    CMainMenuBar* menuBar() const { return menuBar_; }
    QLabel* depositLabel() const { return depositLabel_; }
    QLabel* balanceLabel() const { return balanceLabel_; }
    CSkinButton* stripButton(int id) const;
    int statusIconIndex() const { return statusIconIndex_; }
    const StartSettings& startSettings() const { return startSettings_; }
    const QString& userName() const { return userName_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Every end of the modal run (Esc, a close, OK) says goodbye to the middleware first.
    void done(int result) override;

private:
    void middlewareAttached() override;
    void notice(ManagerNotice notice) override;

    std::int64_t windowProc(const platform::Message& message);
    // The main window's look, strip and pages (not in settings-only mode).
    void buildMainForm();
    void buildStrip();
    void buildPages();
    void showHelp();
    void closeEveryWindow();
    void tellCallBars(PageNotice notice);
    QRect menuFrame() const;
    QRect pageFrame() const;

    platform::EventLoop& loop_;
    platform::DesktopBus& bus_;
    // Started with SETTINGPAGE and still showing only the sheet.
    bool settingsOnly_ = false;
    const platform::WindowHandle window_;
    MainWindowHost& host_;
    MainWindowData& data_;
    PageFactory pageFactory_;
    std::function<bool(const platform::Message&)> soundNotices_;
    MiddlewareLink link_;
    RestartableOneShot phonebookReload_;
    shared::Trace trace_;

    QString userName_;
    StartSettings startSettings_;
    int statusIconIndex_ = 1;
    std::array<QIcon, 10> statusIcons_;

    CMainMenuBar* menuBar_ = nullptr;
    QLabel* depositLabel_ = nullptr;
    QLabel* balanceLabel_ = nullptr;
    std::map<int, CSkinButton*> stripButtons_;
    std::map<PageKind, std::unique_ptr<ManagerPage>> pages_;
};

}  // namespace kolm::manager
