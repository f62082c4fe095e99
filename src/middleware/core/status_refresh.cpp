/*
 * Works out the phone's status from the handset, the Skype session, the answering machine and the
 * settings, then pushes it to the tray and the handset. refreshStatus recomputes all of it, and
 * onManagerRequest reacts only to a change of the power policy.
 */
#include "status_refresh.h"

#include "device/display_items.h"
#include "shared/settings_keys.h"

namespace kolm::middleware {

namespace ini = shared::ini;

StatusRefresh::StatusRefresh(TrayController& tray, HandsetPort& handset, SettingsFile& settings,
                             const MainWindow& window, const SkypeSession& skype,
                             const CallRecordingPort& answeringMachine, SystemActionsPort& system)
    : tray_(tray),
      handset_(handset),
      settings_(settings),
      window_(window),
      skype_(skype),
      answeringMachine_(answeringMachine),
      system_(system) {}

void StatusRefresh::refreshStatus() {
    // Either condition makes the phone unusable: the keep-awake is released (with the vendor's
    // model only), the disconnected icon shows and the line-dial item is set to 0.
    if (!handset_.isOpen() || skype_.userOffline()) {
        if (window_.modelFlag()) system_.usePowerScheme(false);
        tray_.setIcon(TrayIconKind::Disconnected);
        tray_.setTooltip(tray_.tooltipText());
        handset_.sendMcuItem(item::kLineDialMode, 0);
        return;
    }
    if (window_.modelFlag()) system_.usePowerScheme(true);
    // Asked once, so the icon and the tooltip cannot disagree.
    const bool newMessages = answeringMachine_.newMessagesExist();
    tray_.setIcon(newMessages ? TrayIconKind::Voicemail : TrayIconKind::Connected);
    // Only the vendor's model names the waiting messages in the tooltip.
    tray_.setTooltip(newMessages && window_.modelFlag()
                         ? std::string(LoadUiString(UiString::VoicemailMessages, window_.flags().language))
                         : tray_.tooltipText());
    // A missing DEFAULTPSTN reads as 1 and sends 0; a stored 0 sends 1.
    const bool defaultPstn = settings_.readInt(ini::section::kVm, ini::key::kDefaultPstn, 1) != 0;
    handset_.sendMcuItem(item::kLineDialMode, defaultPstn ? 0 : 1);
}

void StatusRefresh::onManagerRequest(shared::ChangeCode code, platform::LParam) {
    if (code != shared::ChangeCode::kPowerSchemeChanged) return;
    // Only a policy of exactly 1 allows the hold; a missing key reads as 0. Unlike refreshStatus,
    // this path does not check the model flag.
    const bool allowed = settings_.readInt(ini::section::kPowerScheme, ini::key::kPolicy, 0) == 1;
    system_.usePowerScheme(allowed && handset_.isOpen() && !skype_.userOffline());
}

}  // namespace kolm::middleware
