/*
 * Shows, updates and removes the tray icon, builds its right-click menu and carries out the menu's
 * commands. addIcon hands the tray the three icon files and three callbacks that capture this: one
 * builds the menu, one runs a command, one calls the activate function. The shown_ flag makes
 * removeIcon, setIcon and setTooltip do nothing before addIcon, after removeIcon, or when the
 * settings hide the icon. The menu is rebuilt on each request from the driver's current
 * properties, the window's flags and whether the manager program exists. The toggle commands
 * change a driver property, store the new state in the settings file and notify the manager.
 */
#include "tray_controller.h"

#include <filesystem>
#include <system_error>

#include "shared/message_codes.h"
#include "shared/settings_keys.h"

namespace kolm::middleware {

namespace ini = shared::ini;

TrayController::TrayController(Parts parts, platform::EventLoop& loop, SettingsFile& settings,
                               const DeviceConfig& config, const MainWindow& window,
                               std::function<void()> activate, Trace trace)
    : parts_(parts),
      loop_(loop),
      settings_(settings),
      config_(config),
      window_(window),
      activate_(std::move(activate)),
      trace_(trace) {}

void TrayController::addIcon() {
    if (config_.hideTrayIcon) {
        trace_.line("tray: hidden by the settings");
        return;
    }
    const auto& folder = settings_.installFolder();
    // The order is connect, disconnect, voicemail; IconFilePath gives an empty path for an unset
    // or non-plain name, so that slot gets an empty string.
    parts_.tray.setIconFiles({IconFilePath(folder, config_.connectIcon).string(),
                              IconFilePath(folder, config_.disconnectIcon).string(),
                              IconFilePath(folder, config_.voicemailIcon).string()});
    parts_.tray.setHandlers({[this] { return menuItems(); }, [this](TrayCommand command) { runCommand(command); },
                             [this] {
                                 if (activate_) activate_();
                             }});
    // The icon always starts as disconnected, and shownKind_ is set to match so the first setIcon
    // trace compares against the right icon.
    parts_.tray.show(TrayIconKind::Disconnected, tooltipText());
    shownKind_ = TrayIconKind::Disconnected;
    shown_ = true;
    if (trace_.enabled()) {
        std::string menu;
        // Labels are joined with " | ", so three items read "A | B | C", with no separator before
        // the first.
        for (const TrayMenuItem& item : menuItems()) menu += (menu.empty() ? "" : " | ") + item.label;
        trace_.line("tray: disconnected icon, tooltip \"" + TrayTooltip(tooltipText()) + "\", menu: " + menu);
    }
}

void TrayController::removeIcon() {
    // This guard makes a second call, or a call when the icon was never added, do nothing.
    if (!shown_) return;
    parts_.tray.remove();
    shown_ = false;
}

void TrayController::setIcon(TrayIconKind kind) {
    if (!shown_) return;
    parts_.tray.setIcon(kind);
    // The status is refreshed often; the trace names the icon only when it changes.
    if (kind != shownKind_ && trace_.enabled()) {
        static constexpr const char* kNames[] = {"connected", "disconnected", "voicemail"};
        trace_.line(std::string("tray: ") + kNames[static_cast<int>(kind)] + " icon");
    }
    shownKind_ = kind;
}

std::string TrayController::tooltipText() const {
    // The window is read at call time, so its tooltip is only used when the settings name no
    // product.
    return config_.product.empty() ? window_.tooltip() : config_.product;
}

void TrayController::setTooltip(const std::string& tooltip) {
    if (shown_) parts_.tray.setTooltip(tooltip);
}

std::vector<TrayMenuItem> TrayController::menuItems() {
    std::error_code error;
    TrayMenuState state;
    state.echoCancellation = parts_.driver.GetEchoCancellation();
    state.micArray = parts_.driver.GetMicArray();
    state.modelFlag = window_.modelFlag();
    state.skypeConnection = config_.skypeConnection;
    // The error_code overload of exists reports a failed check as false instead of throwing, so
    // the menu then treats the manager program as missing.
    state.managerProgramExists = std::filesystem::exists(parts_.manager.managerProgram(), error);
    state.language = window_.flags().language;
    return BuildTrayMenu(state);
}

void TrayController::runCommand(TrayCommand command) {
    switch (command) {
    case TrayCommand::EchoCancellation:
        // The driver's value is tested before use; when it gives none, nothing is toggled, written
        // or sent.
        if (const auto on = parts_.driver.GetEchoCancellation()) {
            parts_.driver.SetEchoCancellation(!*on);
            // The stored value is the new state: when echo cancellation was on it is turned off
            // and "0" is written.
            settings_.writeString(ini::section::kAec, ini::key::kEnableState, *on ? "0" : "1");
            parts_.manager.NotifyManager(shared::ChangeCode::kEchoCancellationChanged);
        }
        return;
    case TrayCommand::MicArray:
        if (const auto on = parts_.driver.GetMicArray()) {
            parts_.driver.SetMicArray(!*on);
            settings_.writeString(ini::section::kMicArray, ini::key::kEnableState, *on ? "0" : "1");
            parts_.manager.NotifyManager(shared::ChangeCode::kMicArrayChanged);
        }
        return;
    case TrayCommand::SettingsOrAbout: {
        std::error_code error;
        // Existence is checked at click time, so installing or removing the manager program
        // changes what this item opens without a restart.
        if (std::filesystem::exists(parts_.manager.managerProgram(), error)) {
            parts_.manager.OpenManager(/*show=*/true);
        } else {
            parts_.dialogs.showAbout(window_.flags().language, tooltipText());
        }
        return;
    }
    case TrayCommand::Exit:
        // Skype goes back to its own default devices before the handset's program leaves.
        parts_.skype.sendCommand("SET AUDIO_IN");
        parts_.skype.sendCommand("SET AUDIO_OUT");
        // The ringer is only reset when the handset could have taken it over as default audio or
        // as ringer.
        if (config_.beDefaultAudio || config_.setRingerToDevice) parts_.skype.sendCommand("SET RINGER");
        parts_.manager.OpenManager(/*show=*/false);
        // Closing is posted to the event loop, so it runs after this handler returns rather than
        // inside the tray callback.
        loop_.post(platform::msg::kClose);
        return;
    }
}

void TrayController::showNoticeDialog() { parts_.dialogs.showNotice(window_.flags().language); }

void TrayController::closeNoticeDialog() { parts_.dialogs.closeNotice(); }

}  // namespace kolm::middleware
