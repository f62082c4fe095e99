#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop_bus.h"
#include "platform/event_loop.h"
#include "platform/system_services.h"
#include "handset_stack.h"
#include "parts/answering_machine.h"
#include "parts/manager_link.h"
#include "parts/phone.h"
#include "skype/skype_session.h"
#include "settings_file.h"
#include "shared/message_codes.h"
#include "trace.h"

namespace kolm::middleware {

// What the middleware does when the manager rings with a change notice. The codes are grouped by
// the part of the program that owns the action.
class ManagerRequests {
public:
    virtual ~ManagerRequests() = default;
    // VM settings were written: reload them and push the answering-machine settings to the handset.
    virtual void reloadSettings() = 0;
    // LCMSETTING/LCMBrightness changed.
    virtual void displayBrightnessChanged() = 0;
    // MAGICVOICE changed.
    virtual void voiceEffectChanged() = 0;
    // AEC/ENABLESTATE (kEchoCancellationChanged) or MICARRAY/ENABLESTATE (kMicArrayChanged) changed.
    virtual void driverPropertyChanged(shared::ChangeCode code) = 0;
    // A request that ends up as a command to Skype (calls, contacts, Skype's windows, profile).
    virtual void skypeRequest(shared::ChangeCode code, platform::LParam argument) = 0;
    // A request for the phone's own state: answering machine, line dial, ringer test, hold, power.
    virtual void phoneRequest(shared::ChangeCode code, platform::LParam argument) = 0;
};

// What the manager link needs of the rest of the program when it opens the manager.
struct ManagerLaunchFacts {
    bool driverPlayRecord = false;  // the handset driver's file play/record interface is there
    bool mcuType129 = false;
    bool mcuType130 = false;
    std::uint16_t mcuVersion = 0;
    bool micArrayReadable = false;
    bool echoCancellationReadable = false;
};

class ManagerHost {
public:
    virtual ~ManagerHost() = default;
    virtual ManagerLaunchFacts launchFacts() = 0;
    // Refreshes the call history the manager shows (asks Skype for its calls).
    virtual void startCallHistoryQuery() = 0;
};

// Which window the manager starts with: the tray's (with the model flag, the settings sheet) or its
// main window, asked for from the desktop menu.
enum class ManagerForm { Tray, MainWindow };

// The feature tags the manager is started with, in the order it expects them. The main window is
// asked for by leaving out the settings sheet's tag; every other tag stays.
std::string ManagerTags(const ManagerLaunchFacts& facts, bool modelFlag, ManagerForm form = ManagerForm::Tray);

// One argument of a command line, quoted so that SplitCommandLine gives it back unchanged.
std::string QuoteArgument(std::string_view argument);

// The middleware's side of the manager link: the windows that discovered the middleware, the
// notices rung to them and the requests they ring with.
class ManagerLink final : public ManagerLinkPort {
public:
    // The middleware's window and its ids of the registered messages, known once the window exists.
    struct Endpoint {
        platform::WindowHandle window = 0;
        platform::MessageId attach = 0;
        platform::MessageId changing = 0;
        bool modelFlag = false;
    };

    // More clients than this are refused: a real session has the manager and a few of its windows.
    static constexpr std::size_t kMaxClients = 64;
    static constexpr std::string_view kManagerProgramName = "KolmVMail";

    ManagerLink(platform::EventLoop& loop, platform::DesktopBus& bus, SettingsFile& settings,
                platform::SystemServices& system, ManagerRequests& requests, ManagerHost& host, Trace trace);

    // At the window's creation: forgets every client.
    void start(const Endpoint& endpoint);

    void onDiscover(const platform::Message& message);
    // Taken only from a program that owns one of the clients: a window that discovered the
    // middleware and has not left.
    void onChanging(const platform::Message& message);
    // The goodbye re-check; false for other timers.
    bool onTimer(std::uint32_t id);

    // Rings every client, the newest first; clients that are gone are forgotten on the way.
    void NotifyManager(shared::ChangeCode code, platform::LParam argument = 0);
    // show false asks every client to close; show true asks a running manager's window to come to
    // the front (kRaiseManagerWindow) or starts the manager. False when the manager program is
    // missing or could not be started.
    bool OpenManager(bool show, ManagerForm form = ManagerForm::Tray);

    // ManagerLinkPort: a notice waits for the settings writes before it.
    void openManager(bool show) override { OpenManager(show); }
    void openManagerMainWindow() override { OpenManager(/*show=*/true, ManagerForm::MainWindow); }
    void notifyManager(shared::ChangeCode code) override;
    // Rings the clients at once: the settings' road, once its writes are in the file.
    ManagerLinkPort& ringer() { return ringer_; }

    std::filesystem::path managerProgram() const;
    const std::vector<platform::WindowHandle>& clients() const { return clients_; }
    platform::WindowHandle managerWindow() const { return managerWindow_; }

private:
    class Ringer final : public ManagerLinkPort {
    public:
        explicit Ringer(ManagerLink& link) : link_(link) {}
        void openManager(bool show) override { link_.OpenManager(show); }
        void openManagerMainWindow() override { link_.openManagerMainWindow(); }
        void notifyManager(shared::ChangeCode code) override { link_.NotifyManager(code); }

    private:
        ManagerLink& link_;
    };

    void removeClient(platform::WindowHandle window);
    bool sentByClient(platform::PeerId sender);
    bool clientIsGone(platform::WindowHandle window);
    // A goodbye naming a client whose sender could not be checked: looked at again for a while.
    void recheckGoodbye(platform::WindowHandle window);
    bool startManager(const ManagerLaunchFacts& facts, ManagerForm form);

    platform::EventLoop& loop_;
    platform::DesktopBus& bus_;
    SettingsFile& settings_;
    platform::SystemServices& system_;
    ManagerRequests& requests_;
    ManagerHost& host_;
    Trace trace_;
    Endpoint endpoint_;
    std::vector<platform::WindowHandle> clients_;  // in the order they discovered the middleware
    // Goodbyes waiting for their window to go, and how many looks are left for them.
    std::vector<platform::WindowHandle> pendingGoodbyes_;
    int goodbyeLooksLeft_ = 0;
    platform::WindowHandle managerWindow_ = 0;
    Ringer ringer_{*this};
};

// The manager's requests and launch facts: the handset serves its own, Skype carries out what it
// can, the phone takes the rest (dialling, contact actions, ring tones, its own state).
class HandsetManagerActions final : public ManagerRequests, public ManagerHost {
public:
    // Skype may still be under construction: it is named by its own class, since a reference to a
    // base is only formed once an object exists.
    HandsetManagerActions(HandsetStack& handset, SettingsFile& settings, SkypeSession& skype, PhonePort& phone,
                          AnsweringMachinePort& answeringMachine, Trace trace);

    void reloadSettings() override;
    void displayBrightnessChanged() override;
    void voiceEffectChanged() override;
    void driverPropertyChanged(shared::ChangeCode code) override;
    void skypeRequest(shared::ChangeCode code, platform::LParam argument) override;
    void phoneRequest(shared::ChangeCode code, platform::LParam argument) override;

    // The controller's type and version are not known here yet: they count as no controller.
    ManagerLaunchFacts launchFacts() override;
    void startCallHistoryQuery() override;

private:
    HandsetStack& handset_;
    SettingsFile& settings_;
    SkypeSession& skype_;
    PhonePort& phone_;
    AnsweringMachinePort& answeringMachine_;
    Trace trace_;
    VoiceModes voiceModes_;
};

}  // namespace kolm::middleware
