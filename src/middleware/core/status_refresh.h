#pragma once


#include "main_window.h"
#include "parts/answering_machine.h"
#include "parts/handset.h"
#include "parts/phone.h"
#include "parts/system_actions.h"
#include "skype/skype_session.h"
#include "tray_controller.h"

namespace kolm::middleware {

// The phone's status as the tray and the handset show it. Disconnected while no handset is open or
// Skype's user is offline, else connected (or the voicemail icon while new messages wait), and the
// handset's line-dial item from the settings; with the vendor's model, the computer is kept awake
// while the phone is usable.
class StatusRefresh final {
public:
    // References are kept; the tray and Skype may still be under construction (which is why they are
    // named by their own classes here: a reference to a base is only formed once an object exists).
    StatusRefresh(TrayController& tray, HandsetPort& handset, SettingsFile& settings, const MainWindow& window,
                  const SkypeSession& skype, const CallRecordingPort& answeringMachine, SystemActionsPort& system);

    void refreshStatus();
    // The manager changed the power policy: the keep-awake follows it at once.
    void onManagerRequest(shared::ChangeCode code, platform::LParam argument);

private:
    TrayController& tray_;
    HandsetPort& handset_;
    SettingsFile& settings_;
    const MainWindow& window_;
    const SkypeSession& skype_;
    const CallRecordingPort& answeringMachine_;
    SystemActionsPort& system_;
};

}  // namespace kolm::middleware
