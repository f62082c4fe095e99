#include "switchboard.h"

#include "shared/message_codes.h"
#include "window_messages.h"

namespace kolm::middleware {

Switchboard::Switchboard(MiddlewareContext& context, MainWindow& window, HandsetStack& handset, Tray& tray,
                         TrayDialogs& dialogs)
    : context_(context),
      window_(window),
      managerActions_(handset, context.settings, context.trace),
      managerLink_(context.bus, context.settings, context.system, managerActions_, managerActions_, context.trace),
      tray_({tray, dialogs, managerLink_, skype_, handset.driver()}, context.loop, context.settings, handset.config(),
            window, [this] { dispatch_.activate(); }),
      dispatch_(context.loop, handset,
                {keys_, skype_, tray_, *this, audio_, phone_, answeringMachine_, plugin_},
                {context.settings, window.computerName(), window.modelFlag()}) {}

void Switchboard::prepare() {
    window_.setCreationHook(CreationStep::AddTrayIcon, [this] { tray_.addIcon(); });
    window_.setDestroyHook(DestroyStep::CloseNoticeDialog, [this] { tray_.closeNoticeDialog(); });
    window_.setDestroyHook(DestroyStep::CloseManager, [this] { managerLink_.OpenManager(false); });
    window_.setDestroyHook(DestroyStep::RemoveTrayIcon, [this] { tray_.removeIcon(); });
}

void Switchboard::install() {
    dispatch_.setWindowFacts(window_.computerName(), window_.modelFlag());
    const auto& ids = window_.registered();
    managerLink_.start({window_.handle(), ids.managerAttach, ids.managerChanging, window_.modelFlag()});
    window_.setMessageHandler([this](const platform::Message& message) { return handle(message); });
    window_.setActivateHandler([this](platform::WParam wParam) { dispatch_.handle({wm::kActivate, wParam, 0, 0}); });
}

std::int64_t Switchboard::handle(const platform::Message& message) {
    const auto& ids = window_.registered();
    if (message.id == ids.managerDiscover) {
        managerLink_.onDiscover(message);
    } else if (message.id == ids.managerChanging) {
        managerLink_.onChanging(message);
    } else {
        dispatch_.handle(message);
    }
    return 0;
}

void Switchboard::notifyManager(int code) {
    if (const auto known = shared::ChangeCodeFromWParam(static_cast<platform::WParam>(code))) {
        managerLink_.NotifyManager(*known);
    }
}

}  // namespace kolm::middleware
