#pragma once

#include <functional>

#include "main_dispatch.h"
#include "main_window.h"
#include "skype/skype_model_ports.h"
#include "tray_controller.h"

namespace kolm::middleware {

// The phone's status as the tray and the handset show it: disconnected while no handset is open or
// Skype's user is offline, else connected (or the voicemail icon while new messages wait), and the
// handset's line-dial item from the settings. The rest of the phone's key-handling state arrives
// with the key handler; until then the handset browses nothing.
class StatusRefresh final : public SkypePhoneStatePort, public SkypeTrayPort {
public:
    struct Sources {
        std::function<bool()> userOffline;
        std::function<bool()> newMessagesExist;
    };

    StatusRefresh(TrayController& tray, HandsetPort& handset, SettingsFile& settings, const MainWindow& window,
                  Sources sources);

    void refreshStatus() override;
    void refreshTray() override { refreshStatus(); }

    bool browseIdle() const override { return true; }
    void setBrowseIdle() override {}
    void resetBrowsePositions() override {}
    void leaveConferenceState() override {}
    void resetDialState() override {}

private:
    TrayController& tray_;
    HandsetPort& handset_;
    SettingsFile& settings_;
    const MainWindow& window_;
    Sources sources_;
};

}  // namespace kolm::middleware
