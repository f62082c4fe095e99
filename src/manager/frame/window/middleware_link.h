#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/desktop_bus.h"
#include "shared/message_codes.h"

namespace kolm::manager {

// What a change notice from the middleware asks the manager's main window to do.
enum class ManagerNotice {
    SettingsReloaded,         // refresh an open dial-mode settings page
    CloseRequested,           // the middleware closes the manager
    ContactsChanged,          // reload the phonebook (debounced)
    RecordedMessagesChanged,  // reload the voicemail page
    CallHistoryChanged,       // reload the call history page
    BalanceChanged,           // refresh the balance text
    ConnectStatusChanged,     // refresh the status icon
    MuteChanged,              // tell the call-control bars
    CallActiveChanged,        // tell the call-control bars
};

// The notice a received code stands for; nothing for codes the manager does not act on, and for
// the page codes while the manager runs as its settings-only window.
std::optional<ManagerNotice> NoticeForCode(shared::ChangeCode code, bool settingsOnly);

// Posted to the manager's own window by any part of the manager: wParam = code, lParam = value,
// forwarded to the middleware.
inline constexpr platform::MessageId kForwardToMiddleware = 0x501;

// The main window's side of the link.
class MiddlewareNotices {
public:
    virtual ~MiddlewareNotices() = default;
    // The middleware attached (for the first time or again).
    virtual void middlewareAttached() = 0;
    virtual void notice(ManagerNotice notice) = 0;
};

// The manager's side of the link to the middleware: finds it with a discover broadcast (as the
// manager's window, kind kManagerClientKind), takes its attach, rings it with change codes and hands the codes it rings with to the main window.
class MiddlewareLink {
public:
    static constexpr platform::Milliseconds kBroadcastTimeout{200};

    // Registers the three link messages on `bus`.
    MiddlewareLink(platform::DesktopBus& bus, MiddlewareNotices& notices, bool settingsOnly);

    // Starts the link for the manager's published main window: broadcasts the discover.
    void start(platform::WindowHandle ownWindow);

    // Handles a message of the main window; false when it is none of the link's.
    bool handle(const platform::Message& message);

    // Rings the middleware with a code, or asks it to attach when it is not known (the code is lost:
    // notices are doorbells, and the page that rang will ring again on its next change).
    void NotifyMiddleware(shared::ChangeCode code, platform::LParam value = 0);

    // The manager goes away: tells a known middleware to forget its window (never a broadcast).
    void sayGoodbye();

    // Whether a message came from the program of the attached middleware.
    bool sentByMiddleware(platform::PeerId sender);

    platform::WindowHandle middlewareWindow() const { return middleware_; }
    bool settingsOnly() const { return settingsOnly_; }
    // The settings-only window became the main window: the pages' notices are taken from now on.
    void showPages() { settingsOnly_ = false; }

private:
    void broadcastDiscover();
    void onAttach(const platform::Message& message);
    void onChanging(const platform::Message& message);

    platform::DesktopBus& bus_;
    MiddlewareNotices& notices_;
    bool settingsOnly_;
    platform::MessageId discoverId_ = 0;
    platform::MessageId attachId_ = 0;
    platform::MessageId changingId_ = 0;
    platform::WindowHandle ownWindow_ = 0;
    platform::WindowHandle middleware_ = 0;
};

// The settings the attach fills in when they are empty.
class AttachSettings {
public:
    virtual ~AttachSettings() = default;
    virtual bool hasVmFolder() = 0;
    // Writes the default voice folder into VM/VMFOLDER.
    virtual bool writeDefaultVmFolder() = 0;
    virtual bool hasCallOutRingTone() = 0;
    virtual bool writeCallOutRingTone(const std::filesystem::path& file) = 0;
};

// The call-out ring tone a fresh installation starts with.
std::filesystem::path DefaultCallOutRingTone(const std::filesystem::path& installFolder);

// On every attach: gives an empty voice folder and an empty call-out ring tone their defaults and
// rings the middleware to pick each up.
void WriteAttachDefaults(AttachSettings& settings, const std::filesystem::path& installFolder,
                         MiddlewareLink& link);

}  // namespace kolm::manager
