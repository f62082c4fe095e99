// The user's side of the own greeting on the telephone set-up page, for the system test: the page
// on the real loop and sound server records from the handset's microphone (the sound device named
// "Orvane USB VOIP Device") until the file <installation folder>/stop appears, then stops; the beep
// is appended a second later.
//   greeting_driver <installation folder>
// Prints "recording" once the microphone records and "done" when the greeting is complete; ends 0,
// or 1 when the recording never started or never ended.
#include <QApplication>
#include <chrono>
#include <filesystem>
#include <iostream>

#include "frame/skin/skin_button.h"
#include "linux/pulse_sound_server.h"
#include "linux/qt_event_loop.h"
#include "pages/page_services.h"
#include "settings/setting_page.h"

#include "driver_stand_ins.h"

namespace {

using namespace kolm::manager;
using kolm::manager::systemtest::DriverHost;
using kolm::manager::systemtest::NoPageDialogs;
namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr std::uint32_t kPollTimer = 101;
constexpr std::uint32_t kDoneTimer = 102;
constexpr std::uint32_t kGiveUpTimer = 103;

class NoSettingsDialogs final : public SettingsDialogs {
public:
    void warning(QWidget*, const QString&, const QString&) override {}
    void notice(QWidget*, const QString&) override {}
    bool askYesNo(QWidget*, const QString&, const QString&) override { return false; }
    std::optional<QString> browseForFolder(QWidget*, const QString&) override { return std::nullopt; }
    std::optional<QString> openFile(QWidget*, const QString&) override { return std::nullopt; }
    std::optional<int> askPassword(QWidget*, int) override { return std::nullopt; }
};

class SilentNotifier final : public MiddlewareNotifier {
public:
    void NotifyMiddleware(kolm::shared::ChangeCode, kolm::platform::LParam) override {}
};

QStringList Names(const std::vector<std::string>& names) {
    QStringList list;
    for (const std::string& name : names) list.push_back(QString::fromStdString(name));
    return list;
}

// The page's machine on the real loop and sound server.
class PulseTelephoneSystem final : public TelephoneSetupSystem {
public:
    PulseTelephoneSystem(kolm::platform::EventLoop& loop, kolm::platform::linux_backend::PulseSoundServer& sound)
        : loop_(loop), sound_(sound) {}
    kolm::platform::EventLoop& loop() override { return loop_; }
    kolm::platform::AudioStreams& streams() override { return sound_.streams(); }
    void setMessageHandler(MessageHandler next) override { handler = std::move(next); }
    QStringList playbackDevices() override { return Names(sound_.devices().outputDevices()); }
    QStringList recordingDevices() override { return Names(sound_.devices().inputDevices()); }
    PlaybackDevice playbackDevice() override { return {}; }
    void setPlaybackDevice(const QString&, int) override {}
    bool setMiddlewareAutostart(bool) override { return true; }
    MessageHandler handler;

private:
    kolm::platform::EventLoop& loop_;
    kolm::platform::linux_backend::PulseSoundServer& sound_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: greeting_driver <installation folder>\n";
        return 2;
    }
    const fs::path install = argv[1];
    kolm::platform::linux_backend::QtEventLoop loop;
    kolm::platform::linux_backend::PulseConnection::Options options;
    if (const char* server = std::getenv("PULSE_SERVER")) options.server = server;
    kolm::platform::linux_backend::PulseSoundServer sound(options);
    PulseTelephoneSystem system(loop, sound);

    DriverHost host(install);
    ProfileStore store(install);
    SilentNotifier notifier;
    NoPageDialogs pageDialogs;
    ContactDirectory contacts;
    PageServices pages{host, store, notifier, pageDialogs, contacts, false};
    NoSettingsDialogs dialogs;
    SettingsServices settings{pages, dialogs, {true, false, true}, &system};
    CSettingPage page(settings);
    page.OnSetActive();

    bool recordingSeen = false;
    bool stopped = false;
    int attempts = 0;
    loop.setWindowProc([&](const kolm::platform::Message& message) -> std::int64_t {
        if (system.handler && system.handler(message)) return 0;
        if (message.id != kolm::platform::msg::kTimer) return 0;
        switch (message.wParam) {
        case kPollTimer:
            if (!recordingSeen && page.recorder()->recording()) {
                recordingSeen = true;
                std::cout << "recording" << std::endl;
            } else if (!recordingSeen && !page.recorder()->busy() && ++attempts < 20) {
                // The sound server's devices come up in the background: try again.
                std::cerr << "recording devices: " << system.recordingDevices().join(", ").toStdString() << "\n";
                page.recordButton()->click();
            } else if (recordingSeen && !stopped && fs::exists(install / "stop")) {
                stopped = true;
                page.stopButton()->click();
                loop.setTimer(kDoneTimer, milliseconds(1500));
            }
            break;
        case kDoneTimer:
            std::cout << "done" << std::endl;
            loop.quit(0);
            break;
        default: loop.quit(1);
        }
        return 0;
    });
    loop.setTimer(kPollTimer, milliseconds(100));
    loop.setTimer(kGiveUpTimer, milliseconds(30000));
    return loop.run();
}
