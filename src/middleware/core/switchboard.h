#pragma once

#include <filesystem>
#include <memory>

#include "handset_stack.h"
#include "later_parts.h"
#include "main_dispatch.h"
#include "main_window.h"
#include "manager_link.h"
#include "platform/skype_automation.h"
#include "skype/skype_session.h"
#include "skype_handset_adapter.h"
#include "status_refresh.h"
#include "tray_controller.h"

namespace kolm::middleware {

// What the switchboard reaches besides the window and the handset.
struct SwitchboardPlatform {
    Tray& tray;
    TrayDialogs& dialogs;
    platform::SkypeAutomation& skypeWindows;
    // Where Skype keeps its per-user profiles.
    std::filesystem::path skypeProfileBase;
};

// Everything the hidden window does after its creation: the dispatch of handset events, timers and
// device changes, the Skype link, the tray and the manager link. The parts of the program that do
// not exist yet are their NotBuilt stand-ins.
class Switchboard final : private ManagerLinkPart, private SkypeLinkPart {
public:
    // Made before the window is created, so that it can fill the window's creation steps.
    Switchboard(MiddlewareContext& context, MainWindow& window, HandsetStack& handset, SwitchboardPlatform platform);
    Switchboard(const Switchboard&) = delete;
    Switchboard& operator=(const Switchboard&) = delete;

    // Fills the window's creation and stop steps.
    void prepare();
    // Once the window exists: takes its messages from now on.
    void install();

    MainDispatch& dispatch() { return dispatch_; }
    ManagerLink& managerLink() { return managerLink_; }
    TrayController& tray() { return tray_; }
    // Nothing before the window's creation reached Skype's step.
    SkypeSession* skype() { return skype_.get(); }

private:
    std::int64_t handle(const platform::Message& message);
    void startSkypeLink();

    // ManagerLinkPart.
    void openManager(bool show) override { managerLink_.OpenManager(show); }
    void notifyManager(int code) override;

    // SkypeLinkPart: the session once it exists, else a Skype that is not there.
    bool attached() const override { return skype_ && skype_->attached(); }
    bool userOffline() const override { return !skype_ || skype_->userOffline(); }
    void sendCommand(std::string_view command) override {
        if (skype_) skype_->sendCommand(command);
    }
    void broadcastDiscover() override {
        if (skype_) skype_->broadcastDiscover();
    }
    void startSkype() override {
        if (skype_) skype_->startSkype();
    }
    std::uint8_t connectionState() const override { return skype_ ? skype_->connectionState() : 2; }
    std::string userHandle() const override { return skype_ ? skype_->userHandle() : std::string(); }
    std::string statusName(int index) const override { return std::string(UserStatusWord(index)); }

    MiddlewareContext& context_;
    MainWindow& window_;
    HandsetStack& handset_;
    SwitchboardPlatform platform_;
    NotBuiltKeyHandler keys_;
    NotBuiltAudio audio_;
    NotBuiltPhone phone_;
    NotBuiltAnsweringMachine answeringMachine_;
    NotBuiltPlugin plugin_;
    NotBuiltSkypeAnsweringMachine skypeAnsweringMachine_;
    NotBuiltSkypeVoicemailPlayback voicemailPlayback_;
    NotBuiltSkypeMediaPlayer mediaPlayer_;
    NotBuiltSkypeSound sound_;
    SkypeHandsetAdapter skypeHandset_;
    HandsetManagerActions managerActions_;
    ManagerLink managerLink_;
    TrayController tray_;
    StatusRefresh status_;
    MainDispatch dispatch_;
    std::unique_ptr<SkypeSession> skype_;
};

}  // namespace kolm::middleware
