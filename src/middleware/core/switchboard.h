#pragma once

#include <memory>

#include "handset_stack.h"
#include "later_parts.h"
#include "main_dispatch.h"
#include "main_window.h"
#include "manager_link.h"
#include "tray_controller.h"

namespace kolm::middleware {

// Everything the hidden window does after its creation: the dispatch of handset events, timers and
// device changes, and the manager link. The parts of the program that do not exist yet are the
// dispatch's NotBuilt stand-ins.
class Switchboard final : private ManagerLinkPart {
public:
    // Made before the window is created, so that it can fill the window's creation steps.
    Switchboard(MiddlewareContext& context, MainWindow& window, HandsetStack& handset, Tray& tray,
                TrayDialogs& dialogs);
    Switchboard(const Switchboard&) = delete;
    Switchboard& operator=(const Switchboard&) = delete;

    // Fills the window's creation and stop steps.
    void prepare();
    // Once the window exists: takes its messages from now on.
    void install();

    MainDispatch& dispatch() { return dispatch_; }
    ManagerLink& managerLink() { return managerLink_; }
    TrayController& tray() { return tray_; }

private:
    std::int64_t handle(const platform::Message& message);
    void openManager(bool show) override { managerLink_.OpenManager(show); }
    void notifyManager(int code) override;

    MiddlewareContext& context_;
    MainWindow& window_;
    NotBuiltKeyHandler keys_;
    NotBuiltSkypeLink skype_;
    NotBuiltAudio audio_;
    NotBuiltPhone phone_;
    NotBuiltAnsweringMachine answeringMachine_;
    NotBuiltPlugin plugin_;
    HandsetManagerActions managerActions_;
    ManagerLink managerLink_;
    TrayController tray_;
    MainDispatch dispatch_;
};

}  // namespace kolm::middleware
