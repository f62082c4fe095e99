/*
 * Builds every part of the middleware as members of one Switchboard and wires them to each other
 * and to the hidden main window. The initialiser list binds references, some to members not yet
 * constructed, and the constructor body finishes the wiring that needs live parts. prepare()
 * registers callbacks the window runs at its creation and destroy steps. install(), run once the
 * window exists, starts the manager link and sends every window message to handle(), which offers
 * it to the parts in a fixed order before the main dispatch. The destructor commits pending
 * settings.
 */
#include "program/switchboard.h"

#include "shared/message_codes.h"
#include "core/window_messages.h"

namespace kolm::middleware {

// Members that are bound before they are constructed (the tray, Skype) are only kept as references
// until the window's creation uses them.
Switchboard::Switchboard(MiddlewareContext& context, MainWindow& window, SwitchboardPlatform platform)
    : context_(context),
      window_(window),
      platform_(std::move(platform)),
      handset_(context.loop, platform_.handset, context.settings, context.trace),
      answeringMachine_(context.loop, context.settings, handset_, handset_.driver(),
                        [this] { return handset_.output().mcuDescriptor(); }),
      audio_(context.loop, platform_.audio, {wm::kMixerLineChange, wm::kSoundStream},
             {context.settings, handset_.config(),
              [this] { return handset_.device().productKind() == HandsetDevice::kProductKindHeadphoneSet; }, skype_}),
      answeringSound_(audio_, context.settings.installFolder()),
      plugins_(platform_.libraries, context.loop, handset_.config()),
      voiceEffects_(context.settings, handset_.driver()),
      systemActions_(context.loop, context.system, context.settings,
                     {platform_.programFile, context.settings.installFolder()}, context.trace),
      status_(tray_, handset_, context.settings, window, skype_, answeringMachine_, systemActions_),
      phone_({context.loop, handset_, context.settings, window, skype_, answeringMachine_, audio_, audio_, plugins_.mediaPlayer(),
              managerLink_, status_}),
      managerActions_(handset_, context.settings, skype_, phone_, answeringMachine_, context.trace),
      managerLink_(context.loop, context.bus, context.settings, context.system, managerActions_, managerActions_, context.trace),
      skype_(context.loop, context.bus, platform_.skypeWindows, context.settings.batch(),
             SkypeSessionParts{handset_, phone_, answeringMachine_, audio_, plugins_.mediaPlayer(), audio_, audio_, systemActions_},
             platform_.skypeProfileBase),
      tray_({platform_.tray, platform_.dialogs, managerLink_, skype_, handset_.driver()}, context.loop, context.settings,
            handset_.config(), window, [this] { dispatch_.activate(); }, context.trace),
      dispatch_(context.loop, handset_, {phone_, skype_, tray_, managerLink_, audio_, phone_, answeringMachine_, plugins_},
                {context.settings, window.computerName(), window.modelFlag()}) {
    // The wiring below calls into members, so it sits in the body, where every member is
    // constructed.
    phone_.connect();
    handset_.output().setNotificationPlugin(&plugins_.notifyPlugin());
    // The audio part toggles voice effects only through this callback into voiceEffects_.
    audio_.setVoiceEffectToggle([this](VoiceEffect effect) { voiceEffects_.toggle(effect); });
    // The model flag and the address-bar clearing are lambdas evaluated at each call, so they read
    // the window's value at that time.
    answeringMachine_.connect(
        {skype_.model(), skype_, managerLink_, phone_, answeringSound_, [this] { return window_.modelFlag(); },
         [this] { skype_.windows().clearAddressBar(); }});
    handset_.connect({phone_, audio_, answeringMachine_, plugins_, systemActions_, skype_});
    skype_.link().setTrace(context.trace);
    // From here on, settings notices ring the manager; the destructor removes this sink before its
    // final commit.
    context.settings.setNoticeSink(&managerLink_.ringer());
}

Switchboard::~Switchboard() {
    // What is still pending reaches the file; nobody is rung any more.
    context_.settings.setNoticeSink(nullptr);
    // Runs while every part still exists, since members are destroyed only after this body.
    context_.settings.commit();
}

// Only registers callbacks. The CreationStep ones run when the window is created and the
// DestroyStep ones when it is destroyed, each in the window's own step order.
void Switchboard::prepare() {
    handset_.install(window_);
    window_.setCreationHook(CreationStep::ClearPendingItems, [this] { phone_.clearPendingItems(); });
    window_.setCreationHook(CreationStep::LoadAnsweringMachineSettings, [this] { answeringMachine_.loadSettings(); });
    window_.setCreationHook(CreationStep::LoadVoiceModesAndLineMenu, [this] { answeringMachine_.prepareLineMenu(); });
    window_.setCreationHook(CreationStep::AddTrayIcon, [this] { tray_.addIcon(); });
    window_.setCreationHook(CreationStep::RequestDeviceNotifications, [this] {
        // The device monitor is optional in the backend set. Without one, no device-interface
        // events reach the dispatch, and the matching destroy step does nothing.
        if (platform::DeviceMonitor* monitor = platform_.handset.monitor) {
            monitor->start([this](const platform::DeviceInterfaceEvent& event) { dispatch_.onDeviceInterface(event); });
        }
    });
    window_.setCreationHook(CreationStep::StartPlugins, [this] { plugins_.start(); });
    // Runs as a creation step, so the window's handle and registered message ids are already
    // available to startSkypeLink().
    window_.setCreationHook(CreationStep::StartSkypeDiscovery, [this] { startSkypeLink(); });
    window_.setCreationHook(CreationStep::StartSkypeLaunchTimer, [this] { dispatch_.startSkypeLaunchTimer(); });
    window_.setDestroyHook(DestroyStep::StopSkypeLink, [this] { skype_.stop(); });
    window_.setDestroyHook(DestroyStep::CloseNoticeDialog, [this] { tray_.closeNoticeDialog(); });
    window_.setDestroyHook(DestroyStep::RestorePowerScheme, [this] { systemActions_.restorePowerScheme(); });
    window_.setDestroyHook(DestroyStep::CloseManager, [this] { managerLink_.OpenManager(false); });
    window_.setDestroyHook(DestroyStep::StopDriverPlayer, [this] { answeringMachine_.stopDriverPlayer(); });
    window_.setDestroyHook(DestroyStep::EndLineMenu, [this] { answeringMachine_.endLineMenu(); });
    window_.setDestroyHook(DestroyStep::CloseSoundDevice, [this] { audio_.closeSoundDevice(); });
    window_.setDestroyHook(DestroyStep::RemoveTrayIcon, [this] { tray_.removeIcon(); });
    window_.setDestroyHook(DestroyStep::RemoveDeviceNotifications, [this] {
        if (platform::DeviceMonitor* monitor = platform_.handset.monitor) monitor->stop();
    });
    window_.setDestroyHook(DestroyStep::StopPlugins, [this] { plugins_.stop(); });
}

// Called only after create() succeeded, because it hands the manager link the window's handle and
// registered ids. From then on, every message goes to handle().
void Switchboard::install() {
    dispatch_.setWindowFacts(window_.computerName(), window_.modelFlag());
    const auto& ids = window_.registered();
    managerLink_.start({window_.handle(), ids.managerAttach, ids.managerChanging, window_.modelFlag()});
    window_.setMessageHandler([this](const platform::Message& message) { return handle(message); });
    // An activation carries only wParam; it is rebuilt as a kActivate message with zero lParam for
    // the dispatch.
    window_.setActivateHandler([this](platform::WParam wParam) { dispatch_.handle({wm::kActivate, wParam, 0, 0}); });
}

// Reads the device configuration at the time of this creation step. The link is enabled only when
// the configuration switch is on and NOSKYPE is absent; NOSKYPE also sets the second flag.
// Example: skypeConnection true and noSkype false give {true, false, dontPopupSkypeWnd}, so
// discovery starts.
void Switchboard::startSkypeLink() {
    const DeviceConfig& config = handset_.config();
    const bool noSkype = window_.flags().noSkype;
    SkypeSessionOptions options;
    options.link = {config.skypeConnection && !noSkype, noSkype, config.dontPopupSkypeWnd};
    options.notifications = {window_.modelFlag(), config.incomingCallStopMediaPlayer, config.mcuStringLen};
    options.softwareRinger = config.rightAsRinger;
    const auto& ids = window_.registered();
    skype_.start(window_.handle(), ids.skypeDiscover, ids.skypeAttach, options);
    // With the link switch off, nothing is broadcast and the dispatch's discovery is not started.
    if (options.link.linkEnabled) {
        context_.trace.line("looking for Skype");
        skype_.broadcastDiscover();
        dispatch_.startSkypeDiscovery();
    }
}

// Each message takes at most one branch. A timer is offered in turn to the settings, system
// actions, manager link, phone and answering machine, and the first that claims its id ends the
// search. Anything still unclaimed goes to skype_.handle() and then the dispatch. The result is
// always 0.
std::int64_t Switchboard::handle(const platform::Message& message) {
    const auto& ids = window_.registered();
    // The timer id is narrowed from wParam to 32 bits for every part's check.
    if (message.id == platform::msg::kTimer && context_.settings.onTimer(static_cast<std::uint32_t>(message.wParam))) {
        // The settings' commit.
    } else if (message.id == platform::msg::kTimer &&
               systemActions_.onTimer(static_cast<std::uint32_t>(message.wParam))) {
        // Skype's restart.
    } else if (message.id == platform::msg::kTimer &&
               managerLink_.onTimer(static_cast<std::uint32_t>(message.wParam))) {
        // A manager's goodbye looked at again.
    } else if (message.id == platform::msg::kTimer && phone_.onTimer(static_cast<std::uint32_t>(message.wParam))) {
        // The phone's pauses, the held symbol and the dial guard.
    } else if (message.id == platform::msg::kTimer &&
               answeringMachine_.onTimer(static_cast<std::uint32_t>(message.wParam))) {
        // The ring timer, the driver's tick, the line menu and the call-out dialling.
    } else if (message.id == ids.managerDiscover) {
        managerLink_.onDiscover(message);
    } else if (message.id == ids.managerChanging) {
        managerLink_.onChanging(message);
    } else if (message.id == ids.skypeAttach) {
        // Only a status the session returns is traced and passed to the dispatch; otherwise the
        // message ends here.
        if (const auto status = skype_.onAttachMessage(message)) {
            context_.trace.line("Skype answered the attach request: " +
                                std::to_string(static_cast<std::int64_t>(*status)));
            dispatch_.onSkypeAttachStatus(*status);
        }
    } else if (message.id == wm::kSoundStream) {
        audio_.onStreamNotice(message);
    } else if (message.id == wm::kScan2x2Special) {
        audio_.speakerMuteOff();
    } else if (skype_.handle(message)) {
        // A notification from Skype, or the queries after an attach.
    } else {
        // The dispatch shows the mute a mixer change brings; a restarted sound server gets the
        // handset's levels again first.
        if (message.id == wm::kMixerLineChange) audio_.onMixerChange(message);
        // A timer the dispatch leaves unclaimed is offered to Skype's session last; its result is
        // not used.
        if (!dispatch_.handle(message) && message.id == platform::msg::kTimer) {
            skype_.onTimer(static_cast<std::uint32_t>(message.wParam));
        }
    }
    return 0;
}

}  // namespace kolm::middleware
