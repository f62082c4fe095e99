#pragma once

#include <memory>

#include "handset_stack.h"
#include "later_parts.h"
#include "main_dispatch.h"
#include "main_window.h"
#include "manager_link.h"

namespace kolm::middleware {

// Everything the hidden window does after its creation: the dispatch of handset events, timers and
// device changes, and the manager link. The parts of the program that do not exist yet are the
// dispatch's NotBuilt stand-ins.
class Switchboard final : private ManagerLinkPart {
public:
    Switchboard(MiddlewareContext& context, MainWindow& window, HandsetStack& handset);
    Switchboard(const Switchboard&) = delete;
    Switchboard& operator=(const Switchboard&) = delete;

    // Takes the window's messages from now on and fills its stop steps.
    void install();

    MainDispatch& dispatch() { return dispatch_; }
    ManagerLink& managerLink() { return managerLink_; }

private:
    std::int64_t handle(const platform::Message& message);
    void openManager(bool show) override { managerLink_.OpenManager(show); }
    void notifyManager(int code) override;

    MiddlewareContext& context_;
    MainWindow& window_;
    NotBuiltKeyHandler keys_;
    NotBuiltSkypeLink skype_;
    NotBuiltTray tray_;
    NotBuiltAudio audio_;
    NotBuiltPhone phone_;
    NotBuiltAnsweringMachine answeringMachine_;
    NotBuiltPlugin plugin_;
    HandsetManagerActions managerActions_;
    ManagerLink managerLink_;
    MainDispatch dispatch_;
};

}  // namespace kolm::middleware
