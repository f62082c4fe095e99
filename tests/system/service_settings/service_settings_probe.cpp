// Works the service settings pages offscreen against the running middleware, as a user of the
// settings sheet would, on the real session bus (the test's private one):
//   service_settings_probe --home DIR --language FILE voicemail RINGS
//       the standard page: PC voicemail after RINGS rings, then Apply
//   service_settings_probe --home DIR --language FILE password DIGITS
//       the telephone-line page: the password box (the real one) takes DIGITS twice, the password
//       is put in force, then Apply
// The pages ring the middleware through the manager's own link. Prints what it did; exit status 0
// when the page applied and its notices went out to an attached middleware.
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <chrono>
#include <functional>
#include <filesystem>
#include <iostream>
#include <string>

#include "data/profile_store.h"
#include "frame/app/language_table.h"
#include "frame/skin/filtered_edit.h"
#include "frame/window/middleware_link.h"
#include "linux/dbus_desktop_bus.h"
#include "linux/qt_event_loop.h"
#include "pages/contact_directory.h"
#include "settings/modal_settings_dialogs.h"
#include "settings/ring_count_edit.h"
#include "settings/service_set4p_page.h"
#include "settings/service_tel6p_page.h"
#include "settings/set_password_dlg.h"
#include "settings/skin_check_box.h"

namespace {

using namespace kolm::manager;
using Clock = std::chrono::steady_clock;

// Serves the pages their texts from the language file and their skin from home/Skin/. The host's
// other actions do nothing or report no success.
class ProbeHost final : public MainWindowHost {
public:
    ProbeHost(std::filesystem::path home, const std::filesystem::path& language) : home_(std::move(home)) {
        texts_.store(ReadLanguageFile(language), false);
    }
    QString uiString(const QString& key) const override { return texts_.text(key); }
    SkinFolders skinFolders() const override {
        // The trailing slash is added here; the same folder is given twice.
        const QString skin = QString::fromStdString((home_ / "Skin").string()) + "/";
        return {skin, skin};
    }
    std::filesystem::path installFolder() const override { return home_; }
    QString helpFolder() const override { return {}; }
    bool settingsOnly() const override { return false; }
    void stopPlayback() override {}
    void refreshPlaybackDevice() override {}
    bool openAddress(const QString&) override { return false; }
    int runSettingsSheet(SheetStart) override { return 0; }
    void showHelp(const QString&, const QString&) override {}

private:
    std::filesystem::path home_;
    LanguageTable texts_;
};

// No page box may open in this run but the password box: any other is a failure, told on stderr.
class ProbePageDialogs final : public PageDialogs {
public:
    bool confirm(QWidget*, const QString&, const QString& text) override { return refuse(text); }
    std::optional<QString> askText(QWidget*, const TextRequest& request) override {
        refuse(request.title);
        return std::nullopt;
    }
    std::optional<int> chooseHeldCall(QWidget*, const std::vector<HeldCallRow>&) override { return std::nullopt; }
    void showHelp(QWidget*, const QString& file, const QString&, int) override { refuse(file); }
    void question(QWidget*, const QString&, const QString& text) override { refuse(text); }
    std::optional<QString> askMessageName(QWidget*, const QString&, const QStringList&, const QString&) override {
        return std::nullopt;
    }
    bool refused = false;

private:
    // Returns false, so a confirmation box counts as answered no.
    bool refuse(const QString& what) {
        std::cerr << "probe: unexpected box: " << what.toStdString() << "\n";
        refused = true;
        return false;
    }
};

// The settings pages' boxes: the real password box, every message a failure.
class ProbeSettingsDialogs final : public SettingsDialogs {
public:
    explicit ProbeSettingsDialogs(const MainWindowHost& host) : real_(host) {}
    void warning(QWidget*, const QString&, const QString& text) override { fail(text); }
    void notice(QWidget*, const QString& text) override { fail(text); }
    bool askYesNo(QWidget*, const QString&, const QString& text) override { return fail(text); }
    std::optional<QString> browseForFolder(QWidget*, const QString&) override { return std::nullopt; }
    std::optional<QString> openFile(QWidget*, const QString&) override { return std::nullopt; }
    std::optional<int> askPassword(QWidget* parent, int current) override { return real_.askPassword(parent, current); }
    bool failed = false;

private:
    bool fail(const QString& text) {
        std::cerr << "probe: the page says: " << text.toStdString() << "\n";
        failed = true;
        return false;
    }
    ModalSettingsDialogs real_;
};

// Records only that the middleware attached; every other notice is ignored.
class ProbeNotices final : public MiddlewareNotices {
public:
    void middlewareAttached() override { attached = true; }
    void notice(ManagerNotice) override {}
    bool attached = false;
};

// Prints each change code, then forwards it unchanged to the link.
class LinkNotifier final : public MiddlewareNotifier {
public:
    explicit LinkNotifier(MiddlewareLink& link) : link_(link) {}
    void NotifyMiddleware(kolm::shared::ChangeCode code, kolm::platform::LParam value) override {
        std::cout << "probe: notice " << static_cast<int>(code) << std::endl;
        link_.NotifyMiddleware(code, value);
    }

private:
    MiddlewareLink& link_;
};

// Pumps events for at most 50 ms a round. done is checked before the clock, so a condition already
// true returns true even with a zero limit. Returns false once the limit has passed.
bool RunUntil(const std::function<bool()>& done, Clock::duration limit) {
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// Types `digits` into the password box once it is open, twice, and presses its OK.
void AnswerThePasswordBox(const QString& digits) {
    QTimer::singleShot(100, [digits] {
        auto* dialog = dynamic_cast<CSetPasswordDlg*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            AnswerThePasswordBox(digits);
            return;
        }
        // The same digits go into both edits, so they match, and then the box is accepted.
        dialog->newPasswordEdit()->setText(digits);
        dialog->confirmPasswordEdit()->setText(digits);
        dialog->accept();
    });
}

// Controls are found by object name; for example id 42 gives "control42".
QString Control(int id) { return QStringLiteral("control%1").arg(id); }

// What a user's keys do: a key press and release for each character (Space clicks an option box).
void Press(QWidget* widget, int key, const QString& text) {
    // sendEvent delivers at once, so each key has taken effect before the next one is sent.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

void Type(QLineEdit* edit, const QString& text) {
    // Selecting everything first makes the typed text replace what the edit held.
    edit->selectAll();
    for (const QChar c : text) Press(edit, c.unicode(), QString(c));
}

bool SetVoicemail(SettingsServices& services, int rings) {
    CServiceSet4PPage page(services);
    // Loads the page's state before its controls are read.
    page.OnSetActive();
    auto* voicemail = page.findChild<CSkinCheckBox*>(Control(CServiceSet4PPage::kPcVoicemailId));
    auto* ringEdit = page.findChild<CRingCountEdit*>(Control(CServiceSet4PPage::kRingUpDownId));
    if (voicemail == nullptr || ringEdit == nullptr) return false;
    // Space toggles the option box, so an option that was already on is turned off.
    Press(voicemail, Qt::Key_Space, QStringLiteral(" "));
    Type(ringEdit->edit(), QString::number(rings));
    // Prints the count as the edit took it, which may differ from the RINGS given.
    std::cout << "probe: PC voicemail after " << ringEdit->rings() << " rings" << std::endl;
    // OnApply runs only when the page reports a change, because && short-circuits.
    return page.isModified() && page.OnApply();
}

bool SetPassword(SettingsServices& services, const QString& digits) {
    CServiceTel6PPage page(services);
    page.OnSetActive();
    auto* inForce = page.findChild<CSkinCheckBox*>(Control(CServiceTel6PPage::kPasswordOnId));
    auto* setButton = page.findChild<QAbstractButton*>(Control(CServiceTel6PPage::kSetPasswordId));
    if (inForce == nullptr || setButton == nullptr) return false;
    // Unlike the voicemail option, this box is pressed only when it is off, so it ends up on
    // either way.
    if (inForce->GetCheck() == 0) Press(inForce, Qt::Key_Space, QStringLiteral(" "));
    AnswerThePasswordBox(digits);
    setButton->click();
    return page.isModified() && page.OnApply();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    std::filesystem::path home;
    std::filesystem::path language;
    QStringList words;
    // "--home" and "--language" take the next argument; every other word is collected. A flag at
    // the end without a value is collected as a word.
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--home" && i + 1 < argc) {
            home = argv[++i];
        } else if (word == "--language" && i + 1 < argc) {
            language = argv[++i];
        } else {
            words.push_back(QString::fromLocal8Bit(argv[i]));
        }
    }
    // Exactly two words and a home folder are required; usage errors exit with 2.
    if (home.empty() || words.size() != 2) {
        std::cerr << "usage: service_settings_probe --home DIR --language FILE (voicemail RINGS | password DIGITS)\n";
        return 2;
    }

    namespace backend = kolm::platform::linux_backend;
    backend::QtEventLoop loop;
    backend::DBusDesktopBus bus;
    const kolm::platform::WindowHandle window = bus.publishWindow(loop, {"#32770", "service settings probe"}, false);
    ProbeNotices notices;
    MiddlewareLink link(bus, notices, false);
    // Every message to the published window goes to the link, and the window proc returns 0.
    loop.setWindowProc([&link](const kolm::platform::Message& message) -> std::int64_t {
        link.handle(message);
        return 0;
    });
    // The link starts only after the window proc is set, so its first messages are not lost.
    link.start(window);
    // Waits up to 10 s for the middleware; a run without one exits with 1.
    if (!RunUntil([&notices] { return notices.attached; }, std::chrono::seconds(10))) {
        std::cerr << "probe: no middleware attached\n";
        return 1;
    }
    std::cout << "probe: the middleware attached" << std::endl;

    // The page services are built only after the middleware has attached.
    ProbeHost host(home, language);
    ProfileStore store(home);
    LinkNotifier notifier(link);
    ProbePageDialogs pageDialogs;
    ContactDirectory contacts;
    PageServices pages{host, store, notifier, pageDialogs, contacts, true};
    ProbeSettingsDialogs settingsDialogs(host);
    SettingsServices services{pages, settingsDialogs, {true, true, true}};

    bool applied = false;
    if (words[0] == "voicemail") {
        applied = SetVoicemail(services, words[1].toInt());
    } else if (words[0] == "password") {
        applied = SetPassword(services, words[1]);
    } else {
        std::cerr << "probe: unknown action " << words[0].toStdString() << "\n";
        return 2;
    }
    // Let the posted notices leave before the window goes.
    RunUntil([] { return false; }, std::chrono::milliseconds(300));
    bus.withdrawWindow(window);
    // Success needs the page applied, and neither an unexpected box nor a page message.
    const bool ok = applied && !settingsDialogs.failed && !pageDialogs.refused;
    std::cout << "probe: " << words[0].toStdString() << (ok ? " applied" : " failed") << std::endl;
    return ok ? 0 : 1;
}
