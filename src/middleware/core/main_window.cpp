/*
 * Runs the hidden window's life from publication to the end of the loop. create publishes the
 * window exclusively on the desktop bus, installs windowProc on the loop and sends the creation
 * message. onCreate then walks the creation steps in a fixed order, calling whatever hook a part
 * registered for each step, with a few settings reads in between. A close becomes a single
 * destroy, and onDestroy walks the destruction steps, resets Skype's mute, commits the settings,
 * withdraws the window and quits the loop. Activation goes to the activate handler and every other
 * message to the message handler, both set from outside.
 */
#include "main_window.h"

#include <string>

#include "platform/system_services.h"
#include "shared/message_codes.h"
#include "shared/settings_keys.h"
#include "window_messages.h"

namespace kolm::middleware {

namespace ini = shared::ini;

namespace {
// The computer name is shown on the handset; a longer one would not fit any buffer down the line.
constexpr std::size_t kMaxComputerName = 259;

// Maps a step to its slot in the hook arrays, e.g. CreationStep::StartBuzzer gives 8; this relies
// on the enumerators being numbered from zero with Count last, since Count also sizes the arrays.
template <typename Step>
std::size_t Index(Step step) {
    return static_cast<std::size_t>(step);
}
}  // namespace

// Gives a readable name for traces; Count and any value outside the enumerators fall through to
// "?".
std::string_view StepName(CreationStep step) {
    switch (step) {
    case CreationStep::ClearPendingItems: return "clear pending items";
    case CreationStep::LoadDeviceConfig: return "load device configuration";
    case CreationStep::LoadAnsweringMachineSettings: return "load answering-machine settings";
    case CreationStep::LoadVoiceModesAndLineMenu: return "load voice modes and line menu";
    case CreationStep::DeriveLedMasks: return "derive LED masks";
    case CreationStep::AddTrayIcon: return "add tray icon";
    case CreationStep::RequestDeviceNotifications: return "request device notifications";
    case CreationStep::OpenHandset: return "open handset";
    case CreationStep::StartBuzzer: return "start buzzer";
    case CreationStep::StartPlugins: return "start plug-ins";
    case CreationStep::StartSkypeDiscovery: return "start Skype discovery";
    case CreationStep::StartSkypeLaunchTimer: return "start Skype launch timer";
    case CreationStep::Count: break;
    }
    return "?";
}

std::string_view StepName(DestroyStep step) {
    switch (step) {
    case DestroyStep::StopSkypeLink: return "stop Skype link";
    case DestroyStep::CloseNoticeDialog: return "close notice dialog";
    case DestroyStep::RestorePowerScheme: return "restore power scheme";
    case DestroyStep::CloseManager: return "close manager";
    case DestroyStep::StopDriverPlayer: return "stop driver player";
    case DestroyStep::EndLineMenu: return "end line menu";
    case DestroyStep::DestroyFileIcons: return "destroy file icons";
    case DestroyStep::CloseSoundDevice: return "close sound device";
    case DestroyStep::RemoveTrayIcon: return "remove tray icon";
    case DestroyStep::TellHandsetProgramEnds: return "tell handset the program ends";
    case DestroyStep::StopBuzzer: return "stop buzzer";
    case DestroyStep::CloseHandset: return "close handset";
    case DestroyStep::RemoveDeviceNotifications: return "remove device notifications";
    case DestroyStep::StopPlugins: return "stop plug-ins";
    case DestroyStep::Count: break;
    }
    return "?";
}

MainWindow::MainWindow(MiddlewareContext& context, StartFlags flags)
    : context_(context), flags_(flags), tooltip_(kDefaultTooltip) {}

// Withdraws only a window that was published and not already withdrawn by onDestroy, so the
// withdrawal happens at most once.
MainWindow::~MainWindow() {
    if (handle_ != 0 && !destroyed_) context_.bus.withdrawWindow(handle_);
}

// A later call for the same step replaces the earlier hook; an empty function makes runHook skip
// the step.
void MainWindow::setCreationHook(CreationStep step, std::function<void()> hook) {
    creationHooks_[Index(step)] = std::move(hook);
}

void MainWindow::setDestroyHook(DestroyStep step, std::function<void()> hook) {
    destroyHooks_[Index(step)] = std::move(hook);
}

void MainWindow::setActivateHandler(std::function<void(platform::WParam)> handler) {
    activateHandler_ = std::move(handler);
}

void MainWindow::setMessageHandler(std::function<std::int64_t(const platform::Message&)> handler) {
    messageHandler_ = std::move(handler);
}

// With exclusive publication a zero handle means another instance holds the class and title;
// nothing else is set up then.
bool MainWindow::create() {
    const platform::WindowIdentity identity{std::string(kWindowClassName), std::string(kWindowTitle)};
    handle_ = context_.bus.publishWindow(context_.loop, identity, /*exclusive=*/true);
    if (handle_ == 0) return false;
    // The one private message other programs may post: a second start asking us to come forward.
    context_.bus.admitFromOtherPrograms(handle_, wm::kActivate);
    // The procedure is installed before the creation message is sent, so that message reaches
    // onCreate through windowProc.
    context_.loop.setWindowProc([this](const platform::Message& message) { return windowProc(message); });
    context_.trace.line("window " + std::to_string(handle_) + " created");
    context_.loop.send(platform::msg::kCreate);
    return true;
}

std::int64_t MainWindow::windowProc(const platform::Message& message) {
    switch (message.id) {
    case platform::msg::kCreate:
        onCreate();
        return 0;
    case platform::msg::kClose:
        // The destroyed_ guard keeps a close that arrives during or after destruction from
        // starting it a second time.
        if (!destroyed_) context_.loop.send(platform::msg::kDestroy);
        return 0;
    case platform::msg::kDestroy:
        onDestroy();
        return 0;
    // wParam kSecondStart and kShortcut get their own trace lines and any other value is traced as
    // the manager's request; the handler receives the raw wParam either way.
    case wm::kActivate:
        context_.trace.line(message.wParam == wm::activate::kSecondStart ? "activate requested by a second start"
                            : message.wParam == wm::activate::kShortcut ? "started from a shortcut"
                                                                        : "the manager's main window requested");
        if (activateHandler_) activateHandler_(message.wParam);
        return 0;
    default:
        // Without a message handler every other message is answered with 0.
        return messageHandler_ ? messageHandler_(message) : 0;
    }
}

void MainWindow::runHook(CreationStep step) {
    if (const auto& hook = creationHooks_[Index(step)]) hook();
}

void MainWindow::runHook(DestroyStep step) {
    if (const auto& hook = destroyHooks_[Index(step)]) hook();
}

// The identifiers stay zero in registered_ until onCreate reaches this call, which comes after the
// tray-icon step and before the device-notification and handset steps.
void MainWindow::registerMessages() {
    auto& bus = context_.bus;
    registered_.skypeAttach = bus.registerMessage(kSkypeAttachMessage);
    registered_.skypeDiscover = bus.registerMessage(kSkypeDiscoverMessage);
    registered_.managerDiscover = bus.registerMessage(shared::message::kDiscover);
    registered_.managerAttach = bus.registerMessage(shared::message::kAttach);
    registered_.managerChanging = bus.registerMessage(shared::message::kChanging);
}

void MainWindow::onCreate() {
    runHook(CreationStep::ClearPendingItems);
    // The desktop's file attributes (hidden settings files) have no counterpart here: the settings
    // file is kept owner-only by the settings layer instead.
    computerName_ = context_.system.computerName().substr(0, kMaxComputerName);
    tooltip_ = std::string(kDefaultTooltip);

    runHook(CreationStep::LoadDeviceConfig);
    // The current flag (true on a new window) is the default, so a missing key keeps it; any
    // nonzero value counts as set.
    modelFlag_ = context_.settings.readInt(ini::section::kCustomer, ini::key::kOrvaneModel, modelFlag_ ? 1 : 0) != 0;

    runHook(CreationStep::LoadAnsweringMachineSettings);
    // For example, with the model flag set, a run start, and kAutoStartAp read as 0, a close is
    // posted rather than sent: the remaining creation steps still run, and destruction follows
    // once the loop delivers the post. A missing key defaults to 1 and keeps the program running.
    if (modelFlag_ && flags_.runStart &&
        context_.settings.readInt(ini::section::kApSettings, ini::key::kAutoStartAp, 1) == 0) {
        context_.trace.line("autostart is off: closing");
        context_.loop.post(platform::msg::kClose);
    }
    runHook(CreationStep::LoadVoiceModesAndLineMenu);
    runHook(CreationStep::DeriveLedMasks);
    runHook(CreationStep::AddTrayIcon);
    registerMessages();
    runHook(CreationStep::RequestDeviceNotifications);
    runHook(CreationStep::OpenHandset);
    runHook(CreationStep::StartBuzzer);
    runHook(CreationStep::StartPlugins);
    runHook(CreationStep::StartSkypeDiscovery);
    // The launch timer is armed only when the model flag is set, Skype is not disabled and the run
    // came from a shortcut.
    if (modelFlag_ && !flags_.noSkype && flags_.shortcut) runHook(CreationStep::StartSkypeLaunchTimer);
    context_.trace.line("running");
}

void MainWindow::onDestroy() {
    // Set first, so that a close arriving during the steps sends no second destroy and the
    // destructor skips its withdrawal.
    destroyed_ = true;
    context_.trace.line("stopping");
    // Skype's notices stop here, and what they changed is in the settings file before the stop
    // writes its own values.
    runHook(DestroyStep::StopSkypeLink);
    runHook(DestroyStep::CloseNoticeDialog);
    // The power scheme is restored only when the model flag is set.
    if (modelFlag_) runHook(DestroyStep::RestorePowerScheme);
    // Skype's mute does not outlive the program that mirrored it.
    context_.settings.writeString(ini::section::kSkypeInfo, ini::key::kMute, "0");
    runHook(DestroyStep::CloseManager);
    runHook(DestroyStep::StopDriverPlayer);
    runHook(DestroyStep::EndLineMenu);
    runHook(DestroyStep::DestroyFileIcons);
    runHook(DestroyStep::CloseSoundDevice);
    runHook(DestroyStep::RemoveTrayIcon);
    runHook(DestroyStep::TellHandsetProgramEnds);
    runHook(DestroyStep::StopBuzzer);
    runHook(DestroyStep::CloseHandset);
    runHook(DestroyStep::RemoveDeviceNotifications);
    runHook(DestroyStep::StopPlugins);
    // The commit comes after every hook, so values written by the destruction steps and the mute
    // reset reach the file together before the window is withdrawn and the loop quits with 0.
    context_.settings.commit();
    context_.bus.withdrawWindow(handle_);
    context_.trace.line("stopped");
    context_.loop.quit(0);
}

}  // namespace kolm::middleware
