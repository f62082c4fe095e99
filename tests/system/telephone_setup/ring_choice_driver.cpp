// The user's side of the telephone set-up page, for the system test: on the manager's link to the
// real middleware (a private session bus), the page is opened, a WAV file of the user's is added in
// the ring-list dialog and chosen, and Apply saves it and rings the middleware.
//   ring_choice_driver <installation folder> <WAV file to add>
// Prints "applied <RINGTONE/DIALING>" once the notice went out; ends 0 a second later, or 1 when
// the middleware never attached.
#include <QApplication>
#include <QTableWidget>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <thread>

#include "frame/window/middleware_link.h"
#include "linux/dbus_desktop_bus.h"
#include "linux/qt_event_loop.h"
#include "pages/page_services.h"
#include "settings/ring_list_dlg.h"
#include "settings/setting_page.h"

#include "driver_stand_ins.h"

namespace {

using namespace kolm::manager;
using kolm::manager::systemtest::DriverHost;
using kolm::manager::systemtest::NoPageDialogs;
namespace fs = std::filesystem;

constexpr std::uint32_t kGiveUpTimer = 1;
constexpr std::uint32_t kEndTimer = 2;

// The user picks `file` in the open dialog; every other box is a failure of the scenario.
class UserDialogs final : public SettingsDialogs {
public:
    explicit UserDialogs(QString file) : file_(std::move(file)) {}
    void warning(QWidget*, const QString&, const QString& text) override { complain(text); }
    void notice(QWidget*, const QString& text) override { complain(text); }
    bool askYesNo(QWidget*, const QString&, const QString&) override { return false; }
    std::optional<QString> browseForFolder(QWidget*, const QString&) override { return std::nullopt; }
    std::optional<QString> openFile(QWidget*, const QString&) override { return file_; }
    std::optional<int> askPassword(QWidget*, int) override { return std::nullopt; }
    bool complained = false;

private:
    void complain(const QString& text) {
        std::cerr << "unexpected box: " << text.toStdString() << "\n";
        complained = true;
    }
    QString file_;
};

class LinkNotifier final : public MiddlewareNotifier {
public:
    explicit LinkNotifier(MiddlewareLink*& link) : link_(link) {}
    void NotifyMiddleware(kolm::shared::ChangeCode code, kolm::platform::LParam value) override {
        if (link_ != nullptr) link_->NotifyMiddleware(code, value);
    }

private:
    MiddlewareLink*& link_;
};

class Scenario final : public MiddlewareNotices {
public:
    Scenario(SettingsServices& settings, kolm::platform::EventLoop& loop) : settings_(settings), loop_(loop) {}

    void middlewareAttached() override {
        if (done_) return;
        done_ = true;
        CSettingPage page(settings_);
        page.OnSetActive();
        page.setRingListRunner([](CRingListDlg& dialog) {
            dialog.OnAdd();
            const int added = dialog.list().size() - 1;
            dialog.listView()->setCurrentCell(added, 1);
            dialog.OnRowClicked(added, 1);
            dialog.accept();
            return dialog.result();
        });
        page.OnEditRingList();
        // The copy into the ring folder runs on its own; a user takes longer than it to press Apply.
        const fs::path copied = RingToneFile(page.ringFolder(), page.rings(), page.selectedRing());
        for (int i = 0; i < 100 && !fs::exists(copied); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        page.OnApply();
        std::cout << "applied " << settings_.pages.store.GetRingTone(1).value_or("").toStdString() << std::endl;
        loop_.setTimer(kEndTimer, std::chrono::milliseconds(1000));
    }
    void notice(ManagerNotice) override {}
    bool done() const { return done_; }

private:
    SettingsServices& settings_;
    kolm::platform::EventLoop& loop_;
    bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::cerr << "usage: ring_choice_driver <installation folder> <WAV file to add>\n";
        return 2;
    }
    namespace backend = kolm::platform::linux_backend;
    backend::QtEventLoop loop;
    backend::DBusDesktopBus bus;
    const kolm::platform::WindowHandle window = bus.publishWindow(loop, {"#32770", "ORVANE ZEMBRA"}, false);

    DriverHost host(argv[1]);
    ProfileStore store(argv[1]);
    MiddlewareLink* linkForNotices = nullptr;
    LinkNotifier notifier(linkForNotices);
    NoPageDialogs pageDialogs;
    ContactDirectory contacts;
    PageServices pages{host, store, notifier, pageDialogs, contacts, false};
    UserDialogs dialogs(QString::fromLocal8Bit(argv[2]));
    SettingsServices settings{pages, dialogs, {false, false, true}, nullptr};
    Scenario scenario(settings, loop);
    MiddlewareLink link(bus, scenario, false);
    linkForNotices = &link;

    loop.setWindowProc([&](const kolm::platform::Message& message) -> std::int64_t {
        if (message.id == kolm::platform::msg::kTimer) {
            const bool gaveUp = message.wParam == kGiveUpTimer;
            loop.quit(gaveUp || dialogs.complained ? 1 : 0);
            return 0;
        }
        return link.handle(message) ? 0 : 0;
    });
    loop.setTimer(kGiveUpTimer, std::chrono::milliseconds(20000));
    link.start(window);
    const int result = loop.run();
    link.sayGoodbye();
    bus.withdrawWindow(window);
    return result;
}
