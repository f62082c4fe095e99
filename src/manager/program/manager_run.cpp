#include "manager_run.h"

#include <QTranslator>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "audio/shared_wave_player.h"
#include "data/profile_store.h"
#include "frame/app/manager_app.h"
#include "frame/app/manager_backends.h"
#include "frame/app/qt_translations.h"
#include "frame/window/manager_dlg.h"
#include "linux/dbus_desktop_bus.h"
#include "linux/linux_system_services.h"
#include "linux/qt_event_loop.h"
#include "linux/termination_signals.h"
#include "linux/udev_device_monitor.h"
#include "pages/help_dlg.h"
#include "pages/page_set.h"
#include "program/app_telephone_setup.h"
#include "program/app_window_host.h"
#include "settings/handset_speaker_volume.h"
#include "settings/settings_set.h"

namespace kolm::manager {

int RunManager(const std::vector<std::string>& arguments, const std::function<void(CManagerDlg&)>& started) {
    ManagerBackends backends(arguments, std::cerr);
    CManagerApp app(backends.services(), backends.context());
    if (app.InitInstance() != CManagerApp::StartResult::Run) return 0;
    // Qt's own buttons and menus in the language of the UI texts.
    QTranslator qtTexts;
    if (!InstallQtTranslation(static_cast<LanguageIndex>(app.languageIndex()), qtTexts) &&
        app.languageIndex() != kEnglish) {
        app.trace().line("Qt's translations are not installed: its buttons stay English");
    }

    namespace backend = platform::linux_backend;
    backend::QtEventLoop loop;
    backend::DBusDesktopBus bus;
    backend::LinuxSystemServices system;
    // The main window's face on the bus; the single instance is the application's business.
    const platform::WindowHandle window = bus.publishWindow(loop, {"#32770", "ORVANE ZEMBRA"}, false);

    ProfileStore store(app.installFolder());
    store.setWriteFailedHandler([&app](const std::filesystem::path& file) { app.ReportUnwritableFile(file); });
    // The one player of the manager, shared by the pages; its sound notices come through the window.
    SharedWavePlayer player(loop, backends.audioStreams());
    AppWindowHost host(app, system);
    host.setPlayer(&player);
    ProfileWindowData data(store, app.installFolder());
    MainWindowNotifier notifier;
    PageSet pages(host, store, notifier,
                  {app.gateway(), IsTraditionalChineseLocale(QString::fromStdString(backends.context().locale))});
    PageSound& sound = pages.services().sound;
    sound.player = &player;
    sound.device = [&app] { return PlaybackDevice{app.playbackDeviceName(), app.playbackDeviceId()}; };
    sound.voicemailLook = [&notifier](bool unheard) { notifier.SetVoicemailButtonState(unheard); };
    // The settings page and sheet; the handset's speaker volume through the sound server's mixer.
    HandsetSpeakerVolume speakerVolume(backends.audioMixer(), backends.audioDevices(), loop);
    // The telephone set-up page's devices, recorder and autostart entry.
    AppTelephoneSetup telephone(loop, backends.audioStreams(), backends.services().audio, app, system);
    SettingsSet settings(pages.services(), {app.hasVoicemail() != 0, app.gateway(), !app.replacesProductName()},
                         &speakerVolume, nullptr, &telephone);
    CManagerDlg dialog({loop, bus, window, host, data, settings.factory(pages.factory()), app.trace(),
                        [&player, &settings, &telephone](const platform::Message& message) {
                            return player.onNotice(message) || settings.onNotice(message) ||
                                   telephone.onMessage(message);
                        }});
    notifier.setWindow(&dialog);
    host.setWindow(&dialog);
    host.setHelpWindow([&host, &dialog](const QString& file, const QString& title) {
        CHelpDlg help(host, &dialog);
        help.setHelp(title, CHelpDlg::kShortcutSizeMode, file);
        help.exec();
    });
    // The settings sheet: at start in settings-only mode (then it also offers the main window) and
    // from the window's about command (at its information page).
    host.setSettingsSheet([&settings, &dialog](MainWindowHost::SheetStart start) {
        return settings.runSheet(start, &dialog, dialog.settingsOnly());
    });
    host.setSettingsReloaded([&settings] { settings.settingsReloaded(); });
    host.setDevicesChanged([&settings] { settings.devicesChanged(); });
    app.setRaiseMainWindow([&dialog] { dialog.raiseWindow(); });

    backend::UdevDeviceMonitor devices;
    devices.start([&dialog](const platform::DeviceInterfaceEvent& event) { dialog.onDeviceInterface(event); });
    backend::TerminationSignals termination(loop, platform::msg::kClose);

    if (started) started(dialog);
    dialog.run();
    devices.stop();
    bus.withdrawWindow(window);
    app.ExitInstance();
    return 0;
}

}  // namespace kolm::manager
