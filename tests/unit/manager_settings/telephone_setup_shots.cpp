// Grabs the telephone set-up page (with and without voicemail, the own greeting shown) and the
// ring-list dialog to PNG files, with the installed skin, rings and a language file:
//   telephone_setup_shots <assets image folder> <language file> <work folder> <output prefix>
#include <QApplication>
#include <QDialog>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "fake/fake_audio_devices.h"
#include "fake/fake_audio_streams.h"
#include "fake/fake_event_loop.h"
#include "frame/app/language_table.h"
#include "pages/page_services.h"
#include "settings/modal_settings_dialogs.h"
#include "settings/ring_list_dlg.h"
#include "settings/setting_page.h"

namespace {

using namespace kolm::manager;
namespace fs = std::filesystem;

// The same host as in settings_shots, except that the text table is filled with true as the second
// argument.
class ShotHost final : public MainWindowHost {
public:
    ShotHost(const QString& image, fs::path install, const fs::path& language)
        : image_(image), install_(std::move(install)) {
        texts_.store(ReadLanguageFile(language), true);
    }
    QString uiString(const QString& key) const override { return texts_.text(key); }
    SkinFolders skinFolders() const override { return {image_ + "/Skin/", image_ + "/Skin/"}; }
    fs::path installFolder() const override { return install_; }
    QString helpFolder() const override { return image_ + "/Help/ENU/"; }
    bool settingsOnly() const override { return false; }
    void stopPlayback() override {}
    void refreshPlaybackDevice() override {}
    bool openAddress(const QString&) override { return true; }
    int runSettingsSheet(SheetStart) override { return 1; }
    void showHelp(const QString&, const QString&) override {}

private:
    QString image_;
    fs::path install_;
    LanguageTable texts_;
};

// Swallows every middleware notification, so the page's changes reach nobody.
class SilentNotifier final : public MiddlewareNotifier {
public:
    void NotifyMiddleware(kolm::shared::ChangeCode, kolm::platform::LParam) override {}
};

// Every prompt declines or is cancelled, so nothing the page might ask stops the shots.
class NoDialogs final : public PageDialogs {
public:
    bool confirm(QWidget*, const QString&, const QString&) override { return false; }
    std::optional<QString> askText(QWidget*, const TextRequest&) override { return std::nullopt; }
    std::optional<int> chooseHeldCall(QWidget*, const std::vector<HeldCallRow>&) override { return std::nullopt; }
    void showHelp(QWidget*, const QString&, const QString&, int) override {}
    void question(QWidget*, const QString&, const QString&) override {}
    std::optional<QString> askMessageName(QWidget*, const QString&, const QStringList&, const QString&) override {
        return std::nullopt;
    }
};

// Reports fixed device lists and a fixed playback device with id 1, matching the one set on the
// page services and the PLAYDEV entry written below. The message handler is dropped, so no message
// ever reaches the page.
class ShotSystem final : public TelephoneSetupSystem {
public:
    // The fake devices carry the same output names the system reports, so streams opened on the
    // fake devices find them.
    ShotSystem() { devices_.setOutputDevices({"Built-in Audio Analog Stereo", "Orvane USB VOIP Device"}); }
    kolm::platform::EventLoop& loop() override { return loop_; }
    kolm::platform::AudioStreams& streams() override { return streams_; }
    void setMessageHandler(MessageHandler) override {}
    QStringList playbackDevices() override { return {"Built-in Audio Analog Stereo", "Orvane USB VOIP Device"}; }
    QStringList recordingDevices() override { return {"Orvane USB VOIP Device"}; }
    PlaybackDevice playbackDevice() override { return {"Orvane USB VOIP Device", 1}; }
    void setPlaybackDevice(const QString&, int) override {}
    bool setMiddlewareAutostart(bool) override { return true; }

private:
    kolm::platform::fake::VirtualTime time_;
    kolm::platform::fake::FakeEventLoop loop_{time_};
    kolm::platform::fake::FakeAudioDevices devices_;
    kolm::platform::fake::FakeAudioStreams streams_{time_, devices_};
};

// An installation of the shots' own: the shipped rings copied from the image, three added rings, the
// resources linked.
void MakeInstall(const fs::path& image, const fs::path& install) {
    // The whole installation is deleted and built again on each run, so nothing of an earlier run
    // is left. The shipped rings are copied from the image with their subfolders.
    fs::remove_all(install);
    fs::create_directories(install / "Tone");
    fs::copy(image / "Tone", install / "Tone", fs::copy_options::recursive);
    // The link gets an absolute target so that it resolves from inside the installation folder.
    fs::create_directory_symlink(fs::absolute(image / "Res"), install / "Res");
    const fs::path added = install / "Tone" / "Call out" / "temp";
    fs::create_directories(added);
    // Names with spaces, brackets and non-ASCII letters, to show how the ring list draws them;
    // u8path reads each name as UTF-8.
    const char* const names[] = {"My favourite song (live version).wav", "door bell.wav", "鈴聲.wav"};
    int i = 0;
    std::string ini = "[CALLOUT]\nCOUNTADD=3\n";
    for (const char* name : names) {
        // Each added ring is a copy of Chimes.WAV from the copied rings; the copy throws if the
        // image lacks that file.
        fs::copy_file(install / "Tone" / "Call out" / "Chimes.WAV", added / fs::u8path(name));
        // Entries are numbered ADDFILE0 to ADDFILE2, matching COUNTADD=3 above.
        ini += "ADDFILE" + std::to_string(i++) + "=" + name + "\n";
    }
    // The selected ring is one of the added ones, marked by ISADDED.
    ini += "ITEMXS=door bell.wav\nISADDED=1\n";
    std::ofstream(install / "KolmAVOP.ini") << ini;
    // These are the entries the page reads when it is activated: greeting type, playback device,
    // middleware autostart and power policy.
    std::ofstream(install / "KolmSkype.ini") << "[VM]\nGREETINGTYPE=1\nPLAYDEV=Orvane USB VOIP Device\n"
                                                "[APSETTINGS]\nAUTOSTARTAP=1\n[POWERSCHEME]\nPOLICY=1\n";
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 5) {
        std::cerr << "usage: telephone_setup_shots <assets image folder> <language file> <work folder> <output prefix>\n";
        return 2;
    }
    const fs::path image = argv[1];
    // The installation lives in an "install" folder under the work folder, which MakeInstall
    // removes and builds again.
    const fs::path install = fs::path(argv[3]) / "install";
    MakeInstall(image, install);
    const QString prefix = QString::fromLocal8Bit(argv[4]);

    ShotHost host(QString::fromStdString(image.string()), install, argv[2]);
    ProfileStore store(install);
    SilentNotifier notifier;
    NoDialogs dialogs;
    ContactDirectory contacts;
    PageServices pages{host, store, notifier, dialogs, contacts, false};
    // The sound services report the same fixed playback device as the system below.
    pages.sound.device = [] { return PlaybackDevice{"Orvane USB VOIP Device", 1}; };
    ModalSettingsDialogs settingsDialogs(host);
    ShotSystem system;

    // Unlike settings_shots, a failed save does not stop the run: every shot is tried, and the
    // exit code is 1 if any failed.
    bool saved = true;
    const auto save = [&](QWidget& widget, const char* name) {
        const QString file = prefix + QString::fromLatin1(name) + ".png";
        if (!widget.grab().save(file)) {
            std::cerr << "cannot save " << file.toStdString() << "\n";
            saved = false;
        }
    };
    for (const bool voicemail : {true, false}) {
        // The start is voicemail on or off, always without gateway.
        SettingsServices settings{pages, settingsDialogs, {voicemail, false, true}, &system};
        // The sheet is not built here: a plain dialog of the sheet's page size holds the page.
        QDialog holder;
        auto* layout = new QVBoxLayout(&holder);
        // Zero margins let the page fill the dialog, so the grab shows only the page.
        layout->setContentsMargins(0, 0, 0, 0);
        // The page is a child of the holder and goes with it at the end of each pass.
        auto* page = new CSettingPage(settings, &holder);
        layout->addWidget(page);
        // No sheet activates the page here, so it is activated by hand, which loads the settings
        // into its controls before the grab.
        page->OnSetActive();
        holder.resize(420, 470);
        holder.show();
        // Pending events run before the grab so that the resized dialog is laid out and painted.
        QApplication::processEvents();
        save(holder, voicemail ? "setting-page" : "setting-page-novoicemail");
        if (voicemail) {
            // The ring list is built from the page's current ring folder, rings and selection, so
            // it shows the three added rings with the selected one; it is grabbed only in the
            // voicemail pass.
            CRingListDlg rings(settings, page->ringFolder(), page->rings(), page->selectedRing(), &holder);
            rings.show();
            QApplication::processEvents();
            save(rings, "ring-list");
        }
    }
    return saved ? 0 : 1;
}
