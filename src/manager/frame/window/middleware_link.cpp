#include "middleware_link.h"

namespace kolm::manager {

using shared::ChangeCode;

std::optional<ManagerNotice> NoticeForCode(ChangeCode code, bool settingsOnly) {
    switch (code) {
    case ChangeCode::kSettingsChanged: return ManagerNotice::SettingsReloaded;
    case ChangeCode::kClientClosing: return ManagerNotice::CloseRequested;
    default: break;
    }
    // The settings-only window shows none of the pages these codes refresh.
    if (settingsOnly) return std::nullopt;
    switch (code) {
    case ChangeCode::kContactsChanged: return ManagerNotice::ContactsChanged;
    case ChangeCode::kRecordedMessagesChanged: return ManagerNotice::RecordedMessagesChanged;
    case ChangeCode::kCallHistoryChanged:
    case ChangeCode::kClearCallHistory: return ManagerNotice::CallHistoryChanged;
    case ChangeCode::kBalanceChanged: return ManagerNotice::BalanceChanged;
    case ChangeCode::kConnectStatusChanged: return ManagerNotice::ConnectStatusChanged;
    case ChangeCode::kMuteChanged: return ManagerNotice::MuteChanged;
    case ChangeCode::kCallActiveChanged: return ManagerNotice::CallActiveChanged;
    default: return std::nullopt;
    }
}

MiddlewareLink::MiddlewareLink(platform::DesktopBus& bus, MiddlewareNotices& notices, bool settingsOnly)
    : bus_(bus),
      notices_(notices),
      settingsOnly_(settingsOnly),
      discoverId_(bus.registerMessage(shared::message::kDiscover)),
      attachId_(bus.registerMessage(shared::message::kAttach)),
      changingId_(bus.registerMessage(shared::message::kChanging)) {}

void MiddlewareLink::start(platform::WindowHandle ownWindow) {
    ownWindow_ = ownWindow;
    broadcastDiscover();
}

bool MiddlewareLink::handle(const platform::Message& message) {
    if (message.id == 0) return false;
    if (message.id == attachId_) {
        onAttach(message);
    } else if (message.id == changingId_) {
        onChanging(message);
    } else if (message.id == kForwardToMiddleware) {
        // Only the manager's own parts may ring the middleware through this window.
        if (message.sender != 0) return true;
        if (const auto code = shared::ChangeCodeFromWParam(message.wParam)) NotifyMiddleware(*code, message.lParam);
    } else {
        // The link's own discover broadcast comes back to this window too; it means nothing here.
        return message.id == discoverId_;
    }
    return true;
}

void MiddlewareLink::NotifyMiddleware(ChangeCode code, platform::LParam value) {
    if (middleware_ != 0 && bus_.isWindow(middleware_)) {
        bus_.post(middleware_, changingId_, static_cast<platform::WParam>(code), value);
        return;
    }
    broadcastDiscover();
}

void MiddlewareLink::sayGoodbye() {
    if (middleware_ == 0 || ownWindow_ == 0 || !bus_.isWindow(middleware_)) return;
    bus_.post(middleware_, changingId_, static_cast<platform::WParam>(ChangeCode::kClientClosing),
              static_cast<platform::LParam>(ownWindow_));
    middleware_ = 0;
}

bool MiddlewareLink::sentByMiddleware(platform::PeerId sender) {
    return sender != 0 && middleware_ != 0 && bus_.sentBy(sender, middleware_);
}

void MiddlewareLink::broadcastDiscover() {
    if (ownWindow_ == 0) return;
    // The main window announces itself as the manager, so that the middleware can ask it to come
    // forward instead of starting a second manager.
    bus_.broadcast(discoverId_, ownWindow_, shared::kManagerClientKind, kBroadcastTimeout);
}

void MiddlewareLink::onAttach(const platform::Message& message) {
    const auto window = static_cast<platform::WindowHandle>(message.wParam);
    // A window handle is trusted only when its owner sent it.
    if (window == 0 || !bus_.sentBy(message.sender, window)) return;
    middleware_ = window;
    notices_.middlewareAttached();
}

void MiddlewareLink::onChanging(const platform::Message& message) {
    // Only the attached middleware rings the manager; anyone else could close it at will.
    if (middleware_ == 0 || !bus_.sentBy(message.sender, middleware_)) return;
    const auto code = shared::ChangeCodeFromWParam(message.wParam);
    if (!code) return;
    const auto notice = NoticeForCode(*code, settingsOnly_);
    if (!notice) return;
    if (*notice == ManagerNotice::CloseRequested) middleware_ = 0;
    notices_.notice(*notice);
}

std::filesystem::path DefaultCallOutRingTone(const std::filesystem::path& installFolder) {
    return installFolder / "Tone" / "Call out" / "DEFAULT.WAV";
}

void WriteAttachDefaults(AttachSettings& settings, const std::filesystem::path& installFolder,
                         MiddlewareLink& link) {
    if (!settings.hasVmFolder() && settings.writeDefaultVmFolder()) {
        link.NotifyMiddleware(ChangeCode::kSettingsChanged);
    }
    if (!settings.hasCallOutRingTone() && settings.writeCallOutRingTone(DefaultCallOutRingTone(installFolder))) {
        link.NotifyMiddleware(ChangeCode::kRingTonesChanged);
    }
}

}  // namespace kolm::manager
