// Drives the manager's real parts on the desktop's real services (session bus, sound server), for
// the system tests' scripts:
//   manager_sound_driver play-voicemail <program folder> <playback device>
//     The main window (offscreen) with its pages attaches to the running middleware; the voicemail
//     page plays its first message on the device to its end, which marks it heard. Prints what it
//     saw, one line at a time ("listed", "playing", "heard"), and exits 0 once done.
//   manager_sound_driver record <source> <seconds> <file>
//     The manager's wave recorder records the source into a WAV file (8000 Hz, 16 bits, mono).
#include <QApplication>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>

#include "audio/shared_wave_player.h"
#include "audio/wave_output_file.h"
#include "audio/wave_recorder.h"
#include "data/profile_store.h"
#include "frame/window/manager_dlg.h"
#include "linux/dbus_desktop_bus.h"
#include "linux/pulse_sound_server.h"
#include "linux/qt_event_loop.h"
#include "pages/page_set.h"
#include "pages/voicemail_page.h"
#include "program/app_window_host.h"

namespace {

using namespace kolm::manager;
namespace backend = kolm::platform::linux_backend;
using Clock = std::chrono::steady_clock;

class DriverHost final : public MainWindowHost {
public:
    explicit DriverHost(std::filesystem::path folder) : folder_(std::move(folder)) {}
    QString uiString(const QString& key) const override { return key; }
    SkinFolders skinFolders() const override { return {"/nonexistent/Skin/", "/nonexistent/Skin/"}; }
    std::filesystem::path installFolder() const override { return folder_; }
    QString helpFolder() const override { return {}; }
    bool settingsOnly() const override { return false; }
    void stopPlayback() override {}
    void refreshPlaybackDevice() override {}
    bool openAddress(const QString&) override { return false; }
    int runSettingsSheet(SheetStart) override { return 0; }
    void showHelp(const QString&, const QString&) override {}

private:
    std::filesystem::path folder_;
};

int PlayVoicemail(const std::filesystem::path& folder, const std::string& device) {
    backend::QtEventLoop loop;
    backend::DBusDesktopBus bus;
    backend::PulseSoundServer sound;
    const kolm::platform::WindowHandle window = bus.publishWindow(loop, {"#32770", "ORVANE ZEMBRA"}, false);
    ProfileStore store(folder);
    SharedWavePlayer player(loop, sound.streams());
    DriverHost host(folder);
    ProfileWindowData data(store, folder);
    MainWindowNotifier notifier;
    PageSet pages(host, store, notifier, {false, false});
    pages.services().sound.player = &player;
    pages.services().sound.device = [&device] { return PlaybackDevice{QString::fromStdString(device), 0}; };
    CManagerDlg dialog({loop, bus, window, host, data, pages.factory(), {},
                        [&player](const kolm::platform::Message& message) { return player.onNotice(message); }});
    notifier.setWindow(&dialog);

    enum class Step { kAttaching, kPlaying, kEnding } step = Step::kAttaching;
    int result = 1;
    std::string message;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
    Clock::time_point endAt;
    QTimer steps;
    QObject::connect(&steps, &QTimer::timeout, [&] {
        auto* page = static_cast<CVoiceMailPage*>(dialog.page(PageKind::Voicemail));
        if (Clock::now() > deadline) {
            std::cout << "gave up while " << (step == Step::kAttaching ? "attaching" : "playing") << std::endl;
            dialog.reject();
            return;
        }
        if (step == Step::kAttaching) {
            // The page is used once the middleware attached: its notices reach it from then on.
            if (dialog.link().middlewareWindow() == 0) return;
            dialog.switchToPage(PageKind::Voicemail);
            for (const VoicemailRow& row : page->model()->rows()) {
                std::cout << "listed " << row.file.fileName() << " heard=" << row.heard << std::endl;
            }
            if (page->model()->rowCount() == 0) {
                dialog.reject();
                return;
            }
            page->list()->selectRow(0);
            page->play();
            message = page->playingMessage();
            std::cout << "playing " << (message.empty() ? "nothing" : message) << std::endl;
            if (message.empty()) {
                dialog.reject();
                return;
            }
            step = Step::kPlaying;
        } else if (step == Step::kPlaying) {
            if (!page->playingMessage().empty()) return;
            const VoicemailRow& row = page->model()->rows().front();
            std::cout << "heard " << row.file.fileName() << " heard=" << row.heard << std::endl;
            result = row.heard ? 0 : 1;
            // The middleware's answer to the notice comes before the goodbye.
            step = Step::kEnding;
            endAt = Clock::now() + std::chrono::milliseconds(500);
        } else if (Clock::now() > endAt) {
            dialog.reject();
        }
    });
    steps.start(50);
    dialog.run();
    bus.withdrawWindow(window);
    return result;
}

int Record(const std::string& source, int seconds, const std::filesystem::path& file) {
    backend::QtEventLoop loop;
    backend::PulseSoundServer sound;
    constexpr kolm::platform::MessageId kStreamNotice = 0x600;
    WaveRecorder recorder({loop, sound.streams(), kStreamNotice, 1});
    loop.setWindowProc([&recorder](const kolm::platform::Message& message) {
        recorder.onNotice(message);
        return 0;
    });
    // The connection to the sound server comes up in the background.
    bool attached = false;
    for (int attempt = 0; attempt < 60 && !attached; ++attempt) {
        attached = recorder.Attach(std::make_unique<WaveOutputFile>(file, 8000, 16, 1), source);
        if (!attached) QThread::msleep(50);
    }
    if (!attached) {
        std::cout << "cannot record " << source << std::endl;
        return 1;
    }
    recorder.Resume();
    std::cout << "recording " << source << std::endl;
    QTimer::singleShot(seconds * 1000, [&] {
        recorder.Stop();
        loop.quit(0);
    });
    loop.run();
    std::cout << "recorded " << file.string() << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "play-voicemail" && argc == 4) return PlayVoicemail(argv[2], argv[3]);
    if (command == "record" && argc == 5) return Record(argv[2], std::stoi(argv[3]), argv[4]);
    std::cerr << "usage: manager_sound_driver play-voicemail <program folder> <playback device>\n"
                 "       manager_sound_driver record <source> <seconds> <file>\n";
    return 2;
}
