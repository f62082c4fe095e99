/*
 * Builds the manager's main window on the real backends and wires its parts together. Members are
 * constructed in declaration order, so the event loop and the bus exist before the window is
 * published, and the store, player, host and pages exist before the dialog that takes references
 * to them. The constructor body then connects what the constructors cannot: write failures to the
 * application, the shared player to the host and the sound page, the dialog as the window of the
 * notifier and host, the help and settings-sheet callbacks, and the device watcher. The destructor
 * undoes the bus and device parts before the members go.
 */
#include "program/manager_program.h"

#include <QString>
#include <filesystem>

#include "pages/help_dlg.h"
#include "pages/info_sheet.h"
#include "platform/types.h"

namespace kolm::manager {

namespace {
PageSet::Options PageOptions(const CManagerApp& app, const ManagerBackends& backends) {
    // The traditional-Chinese flag comes from the backends' locale text.
    return {app.gateway(), IsTraditionalChineseLocale(QString::fromStdString(backends.context().locale))};
}
}  // namespace

ManagerProgram::ManagerProgram(CManagerApp& app, ManagerBackends& backends)
    : window_(bus_.publishWindow(loop_, {"#32770", "ORVANE ZEMBRA"}, false)),
      store_(app.installFolder()),
      player_(loop_, backends.audioStreams()),
      host_(app, system_),
      data_(store_, app.installFolder()),
      pages_(host_, store_, notifier_, PageOptions(app, backends)),
      dialog_({loop_, bus_, window_, host_, data_, pages_.factory(), app.trace(),
               [this](const platform::Message& message) { return player_.onNotice(message); }}),
      termination_(loop_, platform::msg::kClose) {
    store_.setWriteFailedHandler([&app](const std::filesystem::path& file) { app.ReportUnwritableFile(file); });
    host_.setPlayer(&player_);
    PageSound& sound = pages_.services().sound;
    sound.player = &player_;
    // The device is read from the application at each call, so a re-resolved device is picked up
    // without rewiring.
    sound.device = [&app] { return PlaybackDevice{app.playbackDeviceName(), app.playbackDeviceId()}; };
    sound.voicemailLook = [this](bool unheard) { notifier_.SetVoicemailButtonState(unheard); };
    notifier_.setWindow(&dialog_);
    host_.setWindow(&dialog_);
    host_.setHelpWindow([this](const QString& file, const QString& title) {
        CHelpDlg help(host_, &dialog_);
        help.setHelp(title, CHelpDlg::kShortcutSizeMode, file);
        help.exec();
    });
    // Until the settings sheet is built, the information page stands in for it (and, started as the
    // sheet alone from the tray, offers the main window).
    host_.setSettingsSheet([this](MainWindowHost::SheetStart) {
        CInfoSheet sheet(host_, store_, dialog_.settingsOnly(), &dialog_);
        return sheet.exec();
    });
    app.setRaiseMainWindow([this] { dialog_.raiseWindow(); });
    // Device watching starts last, once the dialog that receives its events exists.
    devices_.start([this](const platform::DeviceInterfaceEvent& event) { dialog_.onDeviceInterface(event); });
}

ManagerProgram::~ManagerProgram() {
    // Device events stop first, then the window is withdrawn while the bus member still exists.
    devices_.stop();
    bus_.withdrawWindow(window_);
}

}  // namespace kolm::manager
