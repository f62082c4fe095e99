#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/desktop_bus.h"
#include "platform/event_loop.h"
#include "platform/system_services.h"
#include "settings_file.h"
#include "trace.h"
#include "ui_language.h"

namespace kolm::middleware {

// What the hidden window needs of the program around it.
struct MiddlewareContext {
    platform::EventLoop& loop;
    platform::DesktopBus& bus;
    platform::SystemServices& system;
    SettingsFile& settings;
    Trace trace;
};

// How this run was started.
struct StartFlags {
    bool noSkype = false;
    bool shortcut = false;
    bool runStart = false;
    UiLanguage language = UiLanguage::English;
};

// Places in the window's creation where the parts of the program plug in, in the order they run.
// A place nobody has filled is skipped (the desktop's icon handles, for one, need no step here).
enum class CreationStep {
    ClearPendingItems,
    LoadDeviceConfig,
    LoadAnsweringMachineSettings,
    LoadVoiceModesAndLineMenu,
    DeriveLedMasks,
    AddTrayIcon,
    RequestDeviceNotifications,
    OpenHandset,
    StartBuzzer,
    StartPlugins,
    StartSkypeDiscovery,
    StartSkypeLaunchTimer,
    Count
};

// The same for the window's destruction, in the order they run.
enum class DestroyStep {
    StopSkypeLink,
    CloseNoticeDialog,
    RestorePowerScheme,
    CloseManager,
    StopDriverPlayer,
    EndLineMenu,
    DestroyFileIcons,
    CloseSoundDevice,
    RemoveTrayIcon,
    TellHandsetProgramEnds,
    StopBuzzer,
    CloseHandset,
    RemoveDeviceNotifications,
    StopPlugins,
    Count
};

std::string_view StepName(CreationStep step);
std::string_view StepName(DestroyStep step);

// The middleware's hidden main window: the one place where every event of the program is handled,
// on the loop's thread.
class MainWindow {
public:
    MainWindow(MiddlewareContext& context, StartFlags flags);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    ~MainWindow();

    void setCreationHook(CreationStep step, std::function<void()> hook);
    void setDestroyHook(DestroyStep step, std::function<void()> hook);
    // Bringing up the running instance (wParam 0) or opening the manager after a shortcut start
    // (wParam 1).
    void setActivateHandler(std::function<void(platform::WParam)> handler);
    // Every message the window does not handle itself (creation, close, destroy, activation): the
    // main dispatch. Its result answers a send.
    void setMessageHandler(std::function<std::int64_t(const platform::Message&)> handler);

    // Publishes the window under its class and title and runs its creation. False when another
    // instance already owns that identity (nothing was created then).
    bool create();

    std::int64_t windowProc(const platform::Message& message);

    platform::WindowHandle handle() const { return handle_; }
    bool destroyed() const { return destroyed_; }
    bool modelFlag() const { return modelFlag_; }
    const StartFlags& flags() const { return flags_; }
    const std::string& computerName() const { return computerName_; }
    const std::string& tooltip() const { return tooltip_; }

    struct RegisteredMessages {
        platform::MessageId skypeAttach = 0;
        platform::MessageId skypeDiscover = 0;
        platform::MessageId managerDiscover = 0;
        platform::MessageId managerAttach = 0;
        platform::MessageId managerChanging = 0;
    };
    const RegisteredMessages& registered() const { return registered_; }

private:
    void onCreate();
    void onDestroy();
    void runHook(CreationStep step);
    void runHook(DestroyStep step);
    void registerMessages();

    MiddlewareContext& context_;
    StartFlags flags_;
    platform::WindowHandle handle_ = 0;
    bool destroyed_ = false;
    bool modelFlag_ = true;
    std::string computerName_;
    std::string tooltip_;
    RegisteredMessages registered_;
    std::array<std::function<void()>, static_cast<std::size_t>(CreationStep::Count)> creationHooks_;
    std::array<std::function<void()>, static_cast<std::size_t>(DestroyStep::Count)> destroyHooks_;
    std::function<void(platform::WParam)> activateHandler_;
    std::function<std::int64_t(const platform::Message&)> messageHandler_;
};

}  // namespace kolm::middleware
