// Grabs the settings sheet of each product variant and the main window on its settings page to PNG
// files, with the installed skin and pictures and a language file:
//   settings_shots <assets image folder> <language file> <work folder> <output prefix>
#include <QApplication>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "fake/fake_audio_devices.h"
#include "fake/fake_event_loop.h"
#include "fake/in_process_bus.h"
#include "frame/app/language_table.h"
#include "frame/window/manager_dlg.h"
#include "pages/page_set.h"
#include "settings/custom_property_sheet.h"
#include "settings/dial_mode_page.h"
#include "settings/handset_speaker_volume.h"
#include "settings/settings_set.h"
#include "settings/sheet_pages.h"
#include "settings/skin_check_box.h"

namespace {

using namespace kolm::manager;

// An installation folder of the shots' own: the pictures of the image, the skin, the wizard.
class ShotHost final : public MainWindowHost {
public:
    // Keeps the image folder for the skin and help paths and the work folder as the installation,
    // and fills the text table from the language file once, at construction.
    ShotHost(const QString& image, const std::filesystem::path& install, const std::filesystem::path& language)
        : image_(image), install_(install) {
        texts_.store(ReadLanguageFile(language), false);
    }
    // Every caption, button and page text on the sheets and the main window is looked up here, so
    // the shots carry the language file's wording.
    QString uiString(const QString& key) const override { return texts_.text(key); }
    // Both skin folders point at the image's Skin folder, so the sheets and the main window draw
    // with the installed pictures.
    SkinFolders skinFolders() const override { return {image_ + "/Skin/", image_ + "/Skin/"}; }
    std::filesystem::path installFolder() const override { return install_; }
    QString helpFolder() const override { return image_ + "/Help/ENU/"; }
    bool settingsOnly() const override { return false; }
    // The remaining members do nothing and report success, so nothing the shown widgets ask for
    // opens another window or plays sound.
    void stopPlayback() override {}
    void refreshPlaybackDevice() override {}
    bool openAddress(const QString&) override { return true; }
    int runSettingsSheet(SheetStart) override { return 1; }
    void showHelp(const QString&, const QString&) override {}

private:
    QString image_;
    std::filesystem::path install_;
    LanguageTable texts_;
};

// Fixed answers for the main window: each folder and ring-tone check succeeds, and the user,
// balance, currency and status are constant so every run draws the same values.
class ShotData final : public MainWindowData {
public:
    bool hasVmFolder() override { return true; }
    bool writeDefaultVmFolder() override { return true; }
    bool hasCallOutRingTone() override { return true; }
    bool writeCallOutRingTone(const std::filesystem::path&) override { return true; }
    QString currentUser() override { return "echo123"; }
    StartSettings startSettings() override { return {}; }
    double balance() override { return 12.5; }
    QString currency() override { return "EUR"; }
    int connectStatus() override { return 2; }
};

// Shows the widget and processes the pending events before grabbing, so layout and painting are
// done when the widget is rendered to the picture. On a failed write it reports the file and
// returns false; each caller then ends the program with 1.
bool Save(QWidget& widget, const QString& file) {
    widget.show();
    QApplication::processEvents();
    if (widget.grab().save(file)) return true;
    std::cerr << "cannot write " << file.toStdString() << "\n";
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // The count is checked after QApplication is built, because QApplication removes the Qt
    // options it recognises from argc and argv, leaving just the four paths.
    if (argc != 5) {
        std::cerr << "usage: settings_shots <assets image folder> <language file> <work folder> <output prefix>\n";
        return 2;
    }
    const QString image = QString::fromLocal8Bit(argv[1]);
    const std::filesystem::path work = argv[3];
    const QString prefix = QString::fromLocal8Bit(argv[4]);
    // The work folder serves as the installation folder. Removing the old Res link first lets a
    // rerun link it again, and the error_code overload turns a missing link into no error.
    std::filesystem::create_directories(work);
    std::error_code error;
    std::filesystem::remove(work / "Res", error);
    std::filesystem::create_directory_symlink(std::filesystem::absolute(argv[1]) / "Res", work / "Res");
    // A file by the wizard's name in the installation folder makes the sheet offer its wizard
    // button; sheet_test shows that the button appears only for a regular file of that name.
    std::ofstream(work / "ZIVIrezav.exe") << "#!/bin/sh\n";
    // Both lines with the telephone line as the default; a firmware version for the information page.
    std::ofstream(work / "KolmSkype.ini") << "[CONNECT]\nMODE=1\n[VM]\nDEFAULTPSTN=1\n[MCUINFO]\nVERSION=4660\n";

    // The store and the host both read from the work folder, so the sheets load the KolmSkype.ini
    // written just above.
    ShotHost host(image, work, argv[2]);
    ProfileStore store(work);
    MainWindowNotifier notifier;
    PageSet pages(host, store, notifier, {false, false});

    // The sheet of each variant at its dial-mode page, and once at its information page.
    for (const bool hasVoicemail : {true, false}) {
        for (const bool gateway : {true, false}) {
            // No volume control is passed here, unlike the main-window shots below.
            SettingsSet settings(pages.services(), {hasVoicemail, gateway, true}, nullptr);
            // The page indexes come from the start alone; per the table in sheet_test, voicemail
            // without gateway puts the dial-mode page at 2 and the information page at 3.
            const SheetPageIndex index = SheetPageIndexOf(settings.services().start);
            const QString name = QStringLiteral("sheet-vm%1-gw%2").arg(int(hasVoicemail)).arg(int(gateway));
            CCustomPropertySheet sheet(host);
            AddSheetPages(sheet, settings.services());
            // The initial page has to be set before Save shows the sheet, so that it opens on the
            // dial-mode page.
            sheet.setInitialPage(index.dialingMode);
            if (!Save(sheet, prefix + name + ".png")) return 1;
            // Only the voicemail-without-gateway sheet is also grabbed at its information page.
            if (hasVoicemail && !gateway) {
                sheet.setCurrentPage(index.information);
                if (!Save(sheet, prefix + name + "-information.png")) return 1;
            }
        }
    }
    // The settings sheet alone, as the tray opens it, after a click on "Skype only".
    {
        // Without voicemail or gateway the sheet's pages are just the common three, with dial mode
        // at index 1.
        SettingsSet settings(pages.services(), {false, false, true}, nullptr);
        const int dialingMode = SheetPageIndexOf(settings.services().start).dialingMode;
        CCustomPropertySheet sheet(host);
        AddSheetPages(sheet, settings.services());
        // Adds the button that leads to the main window, titled from the language file; here it is
        // only drawn, never clicked.
        sheet.offerMainWindow(host.uiString("IDS_OPEN_MANAGER"));
        sheet.setInitialPage(dialingMode);
        // The sheet is shown before the click, so the dial-mode page is already active. The click
        // is made by calling the page's handler directly with the phone-mode id; the cast relies
        // on the page at that index being the dial-mode page, which sheet_test checks.
        sheet.show();
        static_cast<CDialModePage*>(sheet.page(dialingMode))->OnOptionClicked(CDialModePage::kPhoneModeId);
        if (!Save(sheet, prefix + "sheet-alone-clicked.png")) return 1;
    }

    // The main window on its settings page, with the handset's speaker at half volume.
    kolm::platform::fake::VirtualTime time;
    // The main window runs on a fake loop in virtual time and an in-process bus, with a window
    // published under a fixed class and title.
    kolm::platform::fake::FakeEventLoop loop(time);
    kolm::platform::fake::InProcessBus hub;
    auto bus = hub.connect();
    const auto window = bus->publishWindow(loop, {"#32770", "shots"}, false);
    kolm::platform::fake::FakeAudioDevices sound;
    // One of the two outputs carries the handset's device name, so the volume control finds it.
    sound.setOutputDevices({"Desk speakers", std::string(HandsetSpeakerVolume::kHandsetDevice)});
    sound.device(kolm::platform::AudioDirection::kPlayback, HandsetSpeakerVolume::kHandsetDevice)->volume = {32768,
                                                                                                            32768};
    HandsetSpeakerVolume volume(sound, sound, loop);
    ShotData data;
    // Two main-window shots: without gateway and then with it.
    for (const bool gateway : {false, true}) {
        // This time the settings get the handset volume control, so the settings page can show the
        // speaker level.
        SettingsSet settings(pages.services(), {true, gateway, true}, &volume);
        CManagerDlg dialog({loop, *bus, window, host, data, settings.factory(pages.factory())});
        // The notifier points at the dialog only while it exists and is cleared before the dialog
        // is destroyed at the end of the pass, so it never holds a pointer to a gone window.
        notifier.setWindow(&dialog);
        dialog.show();
        // The page is switched after show, so the grab captures the settings page rather than the
        // window's first page.
        dialog.switchToPage(PageKind::Settings);
        if (!Save(dialog, prefix + QStringLiteral("main-settings-gw%1.png").arg(int(gateway)))) return 1;
        notifier.setWindow(nullptr);
    }
    return 0;
}
