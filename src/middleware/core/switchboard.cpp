/*
 * Builds and wires the hidden window's parts. The constructor links the members through references
 * and lambdas, prepare fills the window's creation and destroy steps before the window exists, and
 * install then routes the window's messages into handle(). The Skype session does not exist until
 * the creation step calls startSkypeLink, so every path that reaches skype_ tests it first.
 * Messages go first to the manager link, then to Skype, and last to the main dispatch.
 */
#include "switchboard.h"

#include "shared/message_codes.h"
#include "window_messages.h"

namespace kolm::middleware {

// Members are built in their declaration order (skypeHandset_, managerActions_, managerLink_,
// tray_, status_, dispatch_). tray_'s activate lambda therefore reaches dispatch_ only when it is
// called, because dispatch_ is built after tray_. status_ gets lambdas instead of the session
// because skype_ is still null here.
Switchboard::Switchboard(MiddlewareContext& context, MainWindow& window, HandsetStack& handset,
                         SwitchboardPlatform platform)
    : context_(context),
      window_(window),
      handset_(handset),
      platform_(std::move(platform)),
      skypeHandset_(handset.device(), handset.output()),
      managerActions_(handset, context.settings, context.trace),
      managerLink_(context.bus, context.settings, context.system, managerActions_, managerActions_, context.trace),
      tray_({platform_.tray, platform_.dialogs, managerLink_, *this, handset.driver()}, context.loop, context.settings,
            handset.config(), window, [this] { dispatch_.activate(); }, context.trace),
      status_(tray_, handset, context.settings, window,
              {[this] { return userOffline(); }, [this] { return skypeAnsweringMachine_.newMessagesExist(); }}),
      dispatch_(context.loop, handset, {keys_, *this, tray_, *this, audio_, phone_, answeringMachine_, plugin_},
                {context.settings, window.computerName(), window.modelFlag()}) {
    // The handset may use Skype only while it is attached and the user is online, and it asks for
    // a status refresh through status_.
    handset.setSkypeHooks([this] { return attached() && !userOffline(); }, [this] { status_.refreshStatus(); });
    // While no session exists, manager requests meant for Skype answer false.
    managerActions_.setSkypeRequests([this](shared::ChangeCode code, platform::LParam argument) {
        return skype_ && skype_->onManagerRequest(code, argument);
    });
}

void Switchboard::prepare() {
    // At creation the tray icon comes first, then Skype discovery.
    window_.setCreationHook(CreationStep::AddTrayIcon, [this] { tray_.addIcon(); });
    window_.setCreationHook(CreationStep::StartSkypeDiscovery, [this] { startSkypeLink(); });
    // On destroy the Skype link stops first, then the notice dialog and the manager close, and the
    // tray icon goes last.
    window_.setDestroyHook(DestroyStep::StopSkypeLink, [this] {
        if (skype_) skype_->stop();
    });
    window_.setDestroyHook(DestroyStep::CloseNoticeDialog, [this] { tray_.closeNoticeDialog(); });
    window_.setDestroyHook(DestroyStep::CloseManager, [this] { managerLink_.OpenManager(false); });
    window_.setDestroyHook(DestroyStep::RemoveTrayIcon, [this] { tray_.removeIcon(); });
}

void Switchboard::install() {
    dispatch_.setWindowFacts(window_.computerName(), window_.modelFlag());
    const auto& ids = window_.registered();
    // The manager link can only start now, because it needs the window's handle and its registered
    // message ids.
    managerLink_.start({window_.handle(), ids.managerAttach, ids.managerChanging, window_.modelFlag()});
    window_.setMessageHandler([this](const platform::Message& message) { return handle(message); });
    window_.setActivateHandler([this](platform::WParam wParam) { dispatch_.handle({wm::kActivate, wParam, 0, 0}); });
}

void Switchboard::startSkypeLink() {
    const DeviceConfig& config = handset_.config();
    const bool noSkype = window_.flags().noSkype;
    SkypeSessionOptions options;
    // The link is enabled only when the configuration asks for it and the noSkype flag is off;
    // noSkype is also passed on separately.
    options.link = {config.skypeConnection && !noSkype, noSkype, config.dontPopupSkypeWnd};
    options.notifications = {window_.modelFlag(), config.incomingCallStopMediaPlayer, config.mcuStringLen};
    options.softwareRinger = config.rightAsRinger;
    options.skypeProfileBase = platform_.skypeProfileBase;
    SettingsFile& settings = context_.settings;
    // The path lambda captures the settings by reference and asks for the path anew on each call.
    // status_ fills two of the session's parts.
    skype_ = std::make_unique<SkypeSession>(
        context_.loop, context_.bus, platform_.skypeWindows, [&settings] { return settings.path(); },
        SkypeSessionParts{skypeHandset_, status_, skypeAnsweringMachine_, voicemailPlayback_, mediaPlayer_, sound_,
                          status_, *this, audio_},
        options);
    const auto& ids = window_.registered();
    skype_->start(window_.handle(), ids.skypeDiscover, ids.skypeAttach);
    // With the link disabled the session is still started, but nothing is broadcast and the
    // dispatch does not start discovery.
    if (options.link.linkEnabled) {
        context_.trace.line("looking for Skype");
        skype_->broadcastDiscover();
        dispatch_.startSkypeDiscovery();
    }
}

// Every message returns 0. A timer message goes to the Skype session only after both the session
// and the dispatch have declined it.
std::int64_t Switchboard::handle(const platform::Message& message) {
    const auto& ids = window_.registered();
    if (message.id == ids.managerDiscover) {
        managerLink_.onDiscover(message);
    } else if (message.id == ids.managerChanging) {
        managerLink_.onChanging(message);
    } else if (message.id == ids.skypeAttach) {
        // An attach answer that arrives before the session exists is ignored.
        if (!skype_) return 0;
        // An empty result means the message brought no status to report.
        if (const auto status = skype_->onAttachMessage(message)) {
            context_.trace.line("Skype answered the attach request: " +
                                std::to_string(static_cast<std::int64_t>(*status)));
            dispatch_.onSkypeAttachStatus(*status);
        }
    } else if (skype_ && skype_->handle(message)) {
        // A notification from Skype, or the queries after an attach.
    } else if (!dispatch_.handle(message) && message.id == platform::msg::kTimer && skype_) {
        skype_->onTimer(static_cast<std::uint32_t>(message.wParam));
    }
    return 0;
}

void Switchboard::notifyManager(int code) {
    // Codes with no matching ChangeCode are dropped without a trace line.
    if (const auto known = shared::ChangeCodeFromWParam(static_cast<platform::WParam>(code))) {
        managerLink_.NotifyManager(*known);
    }
}

}  // namespace kolm::middleware
