/*
 * Owns Skype's link, window finder, settings mirror, ring-sound reader, ringer and notification
 * handler, and routes the window's messages among them. Construction builds everything with the
 * link switched off. start() then pushes the device configuration into each part before the link
 * begins discovery. A successful attach resets the model, finds Skype's windows and posts
 * kSkypeAttached, so the initial queries run later from the event loop. Manager requests become
 * Skype commands, mostly built from values in the mirrored settings.
 */
#include "skype/skype_session.h"

#include "device/key_actions.h"
#include "shared/settings_keys.h"

namespace kolm::middleware {

namespace ini = shared::ini;

namespace {

// A conference window that is open already only gets a moment before the next request.
constexpr platform::Milliseconds kConferencePause{500};

// The queries that fill the model after an attach, in the order Skype is asked.
constexpr std::string_view kInitialQueries[] = {
    "PROTOCOL 10",
    "GET CURRENTUSERHANDLE",
    "GET CONNSTATUS",
    "GET USERSTATUS",
    "GET PRIVILEGE SKYPEOUT",
    "GET PRIVILEGE VOICEMAIL",
    "GET PROFILE PSTN_BALANCE_CURRENCY",
    "GET PROFILE PSTN_BALANCE",
    "GET PROFILE CALL_APPLY_CF",
    "GET PROFILE CALL_SEND_TO_VM",
    // Skype names the property CALL_FORWARD_RULES, and its answer is what the model reads.
    "GET PROFILE CALL_FORWARD_RULES",
    "SEARCH FRIENDS",
    "SEARCH VOICEMAILS",
    "GET MUTE",
};

}  // namespace

// The lambdas given to `windows_` read the model's protocol and the phone's idle state each time
// they are called, not once here. The ringer and handler start with default options and are
// reconfigured in start().
SkypeSession::SkypeSession(platform::EventLoop& loop, platform::DesktopBus& bus,
                           platform::SkypeAutomation& automation, SettingsMirror& settings,
                           SkypeSessionParts parts, std::filesystem::path skypeProfileBase)
    : loop_(loop),
      parts_(parts),
      windows_(loop, automation, link_,
               {[this] { return model_.protocol; }, [this] { return parts_.phone.browseIdle(); }}),
      // Nothing is discovered or sent before start() brings the configuration.
      link_(loop, bus, windows_, SkypeLinkOptions{.linkEnabled = false}),
      mirror_(settings),
      ringSounds_(std::move(skypeProfileBase)),
      ringer_(parts.sound, parts.handset, options_.softwareRinger),
      handler_(model_, loop, mirror_,
               {link_, windows_, parts.handset, parts.phone, parts.answeringMachine, parts.voicemailPlayback,
                parts.mediaPlayer, parts.sound, ringer_, ringSounds_},
               options_.notifications) {}

void SkypeSession::start(platform::WindowHandle ownWindow, platform::MessageId discoverId,
                         platform::MessageId attachId, SkypeSessionOptions options) {
    // Every part is configured before `link_.start`, so the first discovery and send already use
    // the new options.
    options_ = options;
    link_.configure(options_.link);
    handler_.configure(options_.notifications);
    ringer_.configure(options_.softwareRinger);
    link_.start(ownWindow, discoverId, attachId);
}

void SkypeSession::stop() {
    // The mirror is committed after the link stops, so the written settings include every
    // notification handled up to then.
    link_.stop();
    mirror_.commit();
}

std::optional<SkypeAttachStatus> SkypeSession::onAttachMessage(const platform::Message& message) {
    const auto status = link_.onAttachMessage(message);
    // Only Success empties the model and searches the windows again. Every other status goes back
    // to the caller untouched.
    if (status == SkypeAttachStatus::Success) {
        handler_.resetSkypeState();
        windows_.locateSkypeWindows();
        // Posting defers the queries until this message has returned; handle() runs them when
        // kSkypeAttached arrives.
        loop_.post(wm::kSkypeAttached);
    }
    return status;
}

bool SkypeSession::handle(const platform::Message& message) {
    switch (message.id) {
    case wm::kSkypeNotification:
        // The message counts as handled even when no notification text was waiting.
        if (auto text = link_.takeNotification()) handler_.handleSkypeNotification(*text);
        return true;
    case wm::kSkypeAttached:
        runInitialQueries();
        return true;
    default:
        return false;
    }
}

bool SkypeSession::onTimer(std::uint32_t id) { return handler_.onTimer(id); }

void SkypeSession::runInitialQueries() {
    parts_.audio.pushAudioDevicesToSkype();
    parts_.phone.sendRingTones();
    // Sent in array order, so the protocol is set before the first GET.
    for (std::string_view query : kInitialQueries) link_.sendSkypeCommand(query);
    parts_.phone.refreshStatus();
    // The USB LED is lit only while the handset is open and the user is not offline.
    parts_.handset.setLed(action::kLedUsbOn, parts_.handset.isOpen() && !userOffline());
    // The flash-device settings are read again by the system actions, which arrive later.
}

bool SkypeSession::onManagerRequest(shared::ChangeCode code, platform::LParam argument) {
    using shared::ChangeCode;
    switch (code) {
    case ChangeCode::kFinishAllCalls:
        for (const auto& call : model_.calls()) {
            // Ended calls are skipped. Each other call is marked ended in the model right away,
            // without waiting for Skype's status notification.
            if (call->ended) continue;
            link_.sendSkypeCommand("SET CALL " + call->id + " STATUS FINISHED");
            model_.changeCall(*call, [](CallRecord& c) { c.ended = true; });
        }
        return true;
    case ChangeCode::kOpenSkypeSearch: openSkypeWindow("OPEN SEARCH"); return true;
    case ChangeCode::kOpenSkypeAddFriend: openSkypeWindow("OPEN ADDAFRIEND"); return true;
    case ChangeCode::kOpenSkypeBlockedUsers: openSkypeWindow("OPEN BLOCKEDUSERS"); return true;
    case ChangeCode::kOpenSkypeConference:
        link_.bringSkypeToFront();
        // An already open conference window gets only a pause, not another OPEN request.
        if (windows_.conferenceWindowOpen()) {
            loop_.wait(kConferencePause);
        } else {
            link_.sendSkypeCommand("OPEN CONFERENCE");
        }
        return true;
    case ChangeCode::kAnswerCall:
        // `argument` carries the call id; zero means no call and sends nothing.
        if (argument != 0) link_.sendSkypeCommand("SET CALL " + std::to_string(argument) + " STATUS INPROGRESS");
        return true;
    case ChangeCode::kConnectStatusChanged:
        // The mirrored status text is sent as it stands; an empty value sends "SET USERSTATUS "
        // with nothing after it.
        link_.sendSkypeCommand("SET USERSTATUS " + mirror_.readText(ini::section::kSkypeInfo, ini::key::kConnectStatus, ""));
        return true;
    case ChangeCode::kMuteChanged:
        link_.sendSkypeCommand(mirror_.readInt(ini::section::kSkypeInfo, ini::key::kMute, 0) != 0 ? "SET MUTE ON"
                                                                                                 : "SET MUTE OFF");
        return true;
    case ChangeCode::kClearCallHistory: link_.sendSkypeCommand("CLEAR CALLHISTORY ALL"); return true;
    case ChangeCode::kCallForwardChanged: applyCallForwarding(); return true;
    case ChangeCode::kVoicemailEnableChanged:
        link_.sendSkypeCommand(mirror_.readInt(ini::section::kSkypeInfo, ini::key::kVoicemailEnable, 0) != 0
                                   ? "SET PROFILE CALL_SEND_TO_VM TRUE"
                                   : "SET PROFILE CALL_SEND_TO_VM FALSE");
        return true;
    case ChangeCode::kOpenSkypeCallHistory:
        windows_.locateSkypeWindows();
        windows_.showHistory();
        return true;
    case ChangeCode::kOpenSkypeOwnStatus:
        link_.bringSkypeToFront();
        windows_.openOwnStatus();
        return true;
    default:
        return false;
    }
}

void SkypeSession::openSkypeWindow(std::string_view command) {
    link_.bringSkypeToFront();
    link_.sendSkypeCommand(command);
}

void SkypeSession::applyCallForwarding() {
    // Without a user handle, the per-user keys for forwarding cannot be formed.
    if (model_.userHandle.empty()) return;
    const bool enabled = mirror_.readInt(ini::section::kSkypeInfo,
                                         ini::UserKey(model_.userHandle, ini::word::kCallForwardEnable), 0) != 0;
    const std::string target =
        mirror_.readText(ini::section::kSkypeInfo, ini::UserKey(model_.userHandle, ini::word::kCallForwardName), "");
    // Only settings that differ from the model are sent. For example, an enable value of 1 while
    // the model holds false sends "SET PROFILE CALL_APPLY_CF TRUE".
    if (enabled != model_.callForwardEnabled) {
        link_.sendSkypeCommand(enabled ? "SET PROFILE CALL_APPLY_CF TRUE" : "SET PROFILE CALL_APPLY_CF FALSE");
    }
    if (target != model_.callForwardTarget) {
        // An empty target clears the rules. Otherwise a single rule "0,60,<target>" is written,
        // whose third field is what ForwardTarget reads back. For example, target "+4912345" sends
        // "SET PROFILE CALL_FORWARD_RULES 0,60,+4912345".
        link_.sendSkypeCommand(target.empty() ? std::string("SET PROFILE CALL_FORWARD_RULES")
                                              : "SET PROFILE CALL_FORWARD_RULES 0,60," + target);
    }
}

bool SkypeSession::attached() const { return link_.attached(); }

bool SkypeSession::userOffline() const { return model_.userStatus == UserStatusCode::kOffline; }

void SkypeSession::startSkype() { parts_.system.startSkype(); }

// The user status is reported as its enum's numeric value.
std::uint8_t SkypeSession::connectionState() const { return static_cast<std::uint8_t>(model_.userStatus); }

}  // namespace kolm::middleware
