// Grabs the service settings pages, the password box and the quick panels to PNG files, with the
// installed skin and a language file, each in a plain dialog of the settings sheet's page size:
//   services_shots <assets image folder> <language file> <work folder> <output prefix>
#include <QApplication>
#include <QDialog>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "frame/app/language_table.h"
#include "pages/contact_directory.h"
#include "settings/quick_panels.h"
#include "settings/service_set4p_page.h"
#include "settings/service_set_page.h"
#include "settings/service_tel6p_page.h"
#include "settings/set_password_dlg.h"
#include "settings/skin_check_box.h"
#include "settings_test_support.h"

namespace {

using namespace kolm::manager;

// This host serves texts from a language file and skin and help folders from the assets image
// folder. Its other callbacks do nothing or report success, since the shots need no playback,
// browsing or settings sheet.
class ShotHost final : public MainWindowHost {
public:
    ShotHost(const QString& image, const std::filesystem::path& language) : image_(image) {
        texts_.store(ReadLanguageFile(language), true);
    }
    QString uiString(const QString& key) const override { return texts_.text(key); }
    // The same skin folder is given for both entries of SkinFolders.
    SkinFolders skinFolders() const override { return {image_ + "/Skin/", image_ + "/Skin/"}; }
    std::filesystem::path installFolder() const override { return image_.toStdString(); }
    QString helpFolder() const override { return image_ + "/Help/ENU/"; }
    bool settingsOnly() const override { return false; }
    void stopPlayback() override {}
    void refreshPlaybackDevice() override {}
    bool openAddress(const QString&) override { return true; }
    int runSettingsSheet(SheetStart) override { return 1; }
    void showHelp(const QString&, const QString&) override {}

private:
    QString image_;
    LanguageTable texts_;
};

// Writes the settings file with nine contacts, two of them blocked, and with SkypeOut and
// voicemail present. `skype` is inserted before the `[VM]` header, so its keys fall under
// SKYPEINFO, and `vm` goes after the fixed VM keys.
void WriteSettings(const std::filesystem::path& work, const std::string& vm, const std::string& skype = {}) {
    const std::string folder = (work / "VM").string();
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // page reads it.
    std::ofstream(work / "KolmSkype.ini")
        << "[CURRENTUSER]\nLOGINNAME=echo123\n"
           "[FRIENDHANDLES]\necho123_COUNT=9\necho123_KEY0=alice.smith\necho123_KEY1=bob.jones\n"
           "echo123_KEY2=tw.wang.xiaoming\necho123_KEY3=carol.white\necho123_KEY4=david.longname.example\n"
           "echo123_KEY5=eve\necho123_KEY6=frank\necho123_KEY7=grace\necho123_KEY8=heidi\n"
           "[ALLOWCALLOUT]\necho123_bob.jones=0\necho123_eve=0\n"
           "[SKYPEINFO]\nHASSKYPEOUT=1\nHASVOICEMAIL=1\necho123_CALLFORWARDNAME=+886223456789\n"
        << skype << "[VM]\nRING2VM=4\nRING2AM=6\nRING2CALLOUT=5\nVMFOLDER=" << folder
        << "\nCALLNUM=+49301234567\n"
        << vm;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The count is checked after QApplication has removed the Qt options it recognises from argc
    // and argv.
    if (argc != 5) {
        std::cerr << "usage: services_shots <assets image folder> <language file> <work folder> <output prefix>\n";
        return 2;
    }
    const std::filesystem::path work = argv[3];
    // The stored VMFOLDER points here, so the folder must exist for pages that check it.
    std::filesystem::create_directories(work / "VM");
    const QString prefix = QString::fromLocal8Bit(argv[4]);
    ShotHost host(QString::fromLocal8Bit(argv[1]), argv[2]);
    ProfileStore store(work);
    kolm::manager::testing::RecordingNotifier notifier;
    kolm::manager::testing::ScriptedDialogs pageDialogs;
    kolm::manager::testing::ScriptedSettingsDialogs settingsDialogs;
    ContactDirectory contacts;
    PageServices pages{host, store, notifier, pageDialogs, contacts, true};
    SettingsServices services{pages, settingsDialogs, {true, true, true}};

    // ok turns false on any failed PNG write, and the process then exits with 1.
    bool ok = true;
    // The widget is placed into a margin-free dialog, sized, shown and given one event pass to lay
    // out and paint, then grabbed. Detaching it afterwards keeps the dialog's destruction from
    // deleting a widget its owner still holds.
    const auto save = [&](QWidget& content, const char* name, QSize size) {
        QDialog frame;
        auto* layout = new QVBoxLayout(&frame);
        layout->setContentsMargins(0, 0, 0, 0);
        content.setParent(&frame);
        layout->addWidget(&content);
        // An invalid size such as QSize(320, -1) keeps its width and takes the height from the
        // content's size hint.
        frame.resize(size.isValid() ? size : QSize(size.width(), content.sizeHint().height()));
        frame.show();
        QApplication::processEvents();
        const QString file = prefix + QString::fromLatin1(name) + ".png";
        if (!frame.grab().save(file)) {
            std::cerr << "cannot write " << file.toStdString() << "\n";
            ok = false;
        }
        content.setParent(nullptr);
    };
    const QSize pageSize(480, 470);
    struct PageShot {
        const char* name;
        std::string vm;
        std::string skype;
        std::function<std::unique_ptr<CSettingsPropertyPage>()> make;
    };
    const PageShot shots[] = {
        {"set4p_pc", "VOICEMAIL=1\n", {}, [&] { return std::make_unique<CServiceSet4PPage>(services); }},
        {"set4p_skype", "VOICEMAIL=0\n", "echo123_CALLFORWARDENABLE=1\nVOICEMAILENABLE=1\n",
         [&] { return std::make_unique<CServiceSet4PPage>(services); }},
        {"set_on", "VOICEMAIL=1\n", {}, [&] { return std::make_unique<CServiceSetPage>(services); }},
        {"set_off", "VOICEMAIL=0\nCALLOUT=0\n", {}, [&] { return std::make_unique<CServiceSetPage>(services); }},
        {"tel6p", "VOICEMAIL=1\nENABLEAM=1\nAMPRODUCT=63959\n", {},
         [&] { return std::make_unique<CServiceTel6PPage>(services); }},
    };
    // The settings are rewritten before each page is built, so the page's OnSetActive loads that
    // shot's state.
    for (const PageShot& shot : shots) {
        WriteSettings(work, shot.vm, shot.skype);
        const auto page = shot.make();
        page->OnSetActive();
        // The page is freed at the end of the iteration, after save has detached it from the
        // dialog.
        save(*page, shot.name, pageSize);
    }

    // The password box is opened on 7 and grabbed on its own, without the frame.
    CSetPasswordDlg password(host, 7, {});
    password.show();
    QApplication::processEvents();
    // `&& ok` keeps any earlier failure.
    ok = password.grab().save(prefix + "set_password.png") && ok;

    // The quick panels read the rewritten file on Load; Refresh then updates their controls before
    // the grab.
    WriteSettings(work, "VOICEMAIL=1\n", "VOICEMAILENABLE=0\n");
    CQuickServicePanel service(services);
    service.Load();
    service.Refresh();
    save(service, "quick_service", QSize(320, -1));
    // No Skype text is passed here, so forwarding and Skype voicemail stay unset for the divert
    // panel.
    WriteSettings(work, "VOICEMAIL=0\nCALLOUT=1\nENABLEAM=1\nAMPRODUCT=63959\n");
    CQuickDivertPanel divert(services);
    divert.Load();
    divert.Refresh();
    save(divert, "quick_divert", QSize(320, -1));
    return ok ? 0 : 1;
}
