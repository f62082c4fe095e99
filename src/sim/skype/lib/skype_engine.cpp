/*
 * Simulates the Skype side of the desktop API by keeping the account, friends, calls, voicemails
 * and chat messages in `world_` and emitting the text lines a client would see. Script-facing
 * methods such as `login`, `ringIncoming` and `farEnd` return an empty string on success or a
 * problem text, while client-facing helpers answer with `reply` and `fail`. Every line goes
 * through `output_`, tagged as a reply or a notification. Call status changes go through
 * `changeStatus`, which stamps answer and end times, marks missed calls, turns mute off and
 * announces history changes. Calls, voicemails, chat messages and conferences all draw their ids
 * from the same `nextObjectId` counter.
 */
#include "sim/skype/skype_engine.h"

#include <algorithm>

#include "sim/skype/api_text.h"

namespace kolm::sim::skype {

namespace {
// Upper bound on handle length, checked by IsValidHandle; a 257-character name is refused.
constexpr std::size_t kMaxHandleLength = 256;
// Upper bound shared by display names and chat bodies.
constexpr std::size_t kMaxTextLength = 4096;

// Accepts an optional leading '+' followed by at least one digit and nothing else: "+4930" and
// "112" pass, while "+", "" and "12a" fail.
bool IsPstnNumber(std::string_view target) {
    if (target.empty()) return false;
    const std::size_t start = target.front() == '+' ? 1 : 0;
    // A lone "+" leaves no digits to check, and all_of over an empty range would otherwise return
    // true.
    if (start == target.size()) return false;
    return std::all_of(target.begin() + static_cast<std::ptrdiff_t>(start), target.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// Skype names: letters, digits and . , - _ ; a PSTN number is checked apart.
bool IsValidHandle(std::string_view handle) {
    // Empty or over-long handles are refused before the character scan.
    if (handle.empty() || handle.size() > kMaxHandleLength) return false;
    return std::all_of(handle.begin(), handle.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
               c == ',' || c == '-' || c == '_' || c == '+' || c == ':';
    });
}

// Friends in either state make an outgoing call fail with reason 3 in progressOutgoing.
bool IsOfflineWord(std::string_view word) { return word == "OFFLINE" || word == "UNKNOWN"; }
}  // namespace

// The clock is injected so that timestamps on calls, voicemails and messages come from the
// caller's time source; the handle is stored before any login.
SkypeEngine::SkypeEngine(std::function<std::int64_t()> unixClock, EngineOutput output, std::string handle)
    : unixClock_(std::move(unixClock)), output_(std::move(output)) {
    world_.account.handle = std::move(handle);
}

// Prepends `replyTag_` so the client can match the reply to its tagged command.
void SkypeEngine::reply(const std::string& line) { output_(OutputKind::Reply, replyTag_ + line); }

// Formats as "ERROR <code> <text>", for example "ERROR 42 Invalid DTMF code"; with empty text it
// sends just "ERROR 42", with no trailing space.
void SkypeEngine::fail(ApiError error) {
    reply("ERROR " + std::to_string(error.code) + (error.text.empty() ? "" : " ") + std::string(error.text));
}

void SkypeEngine::notify(const std::string& line) { output_(OutputKind::Notification, line); }

// Raw script text goes out untagged, as a notification.
void SkypeEngine::sendRaw(const std::string& line) { notify(line); }

// Sends connection state, handle and user status in that order, all taken from the account as it
// stands.
void SkypeEngine::greetClient() {
    const Account& account = world_.account;
    notify("CONNSTATUS " + account.connStatus);
    notify("CURRENTUSERHANDLE " + account.handle);
    notify("USERSTATUS " + account.userStatus);
}

std::string SkypeEngine::login(const std::string& handle) {
    // IsValidHandle also accepts digits and '+', so a pure telephone number is refused separately
    // here.
    if (!IsValidHandle(handle) || IsPstnNumber(handle)) return "not a Skype name: " + handle;
    Account& account = world_.account;
    // A second login is refused rather than switching accounts; logout must come first.
    if (account.loggedIn) return "already logged in as " + account.handle;
    account.handle = handle;
    account.loggedIn = true;
    account.userStatus = "ONLINE";
    account.connStatus = "ONLINE";
    // Success is an empty string. No notification is sent here; the client learns the state from
    // the greeting.
    return {};
}

std::string SkypeEngine::logout() {
    Account& account = world_.account;
    if (!account.loggedIn) return "nobody is logged in";
    // Live calls are finished first, so their FINISHED and CALLHISTORYCHANGED lines go out before
    // the LOGGEDOUT notices.
    for (Call& call : world_.calls) {
        if (IsLiveStatus(call.status)) changeStatus(call, "FINISHED");
    }
    account.loggedIn = false;
    account.userStatus = "LOGGEDOUT";
    account.connStatus = "OFFLINE";
    notify("USERSTATUS LOGGEDOUT");
    notify("CONNSTATUS LOGGEDOUT");
    return {};
}

std::string SkypeEngine::addFriend(Friend added) {
    // Returns a problem text, or empty on success; the signed-in user's own handle is refused in
    // any letter case.
    if (!IsValidHandle(added.handle)) return "not a Skype name: " + added.handle;
    if (EqualsNoCase(added.handle, world_.account.handle)) return "the signed-in user is nobody's friend";
    if (added.displayName.size() > kMaxTextLength) return "the display name is too long";
    // An empty full name defaults to the display name, checked before the record is stored.
    if (added.fullName.empty()) added.fullName = added.displayName;
    // A friend already known is replaced wholesale, and the client is told the new display name
    // and online status instead of a buddy status.
    if (Friend* known = world_.findFriend(added.handle)) {
        *known = std::move(added);
        notify("USER " + known->handle + " DISPLAYNAME " + known->displayName);
        notify("USER " + known->handle + " ONLINESTATUS " + known->onlineStatus);
        return {};
    }
    world_.friends.push_back(std::move(added));
    const Friend& stored = world_.friends.back();
    // A new friend is announced only by its buddy status, taken from the added record.
    notify("USER " + stored.handle + " BUDDYSTATUS " + std::to_string(stored.buddyStatus));
    return {};
}

std::string SkypeEngine::removeFriend(std::string_view handle) {
    // The match ignores letter case, so "Bob" removes "bob"; the notice then uses the stored
    // spelling.
    const auto it = std::find_if(world_.friends.begin(), world_.friends.end(),
                                 [&](const Friend& f) { return EqualsNoCase(f.handle, handle); });
    if (it == world_.friends.end()) return "no friend " + std::string(handle);
    const std::string removed = it->handle;
    world_.friends.erase(it);
    // The notice always carries buddy status 1, whatever the removed friend's buddy status was.
    notify("USER " + removed + " BUDDYSTATUS 1");
    return {};
}

std::string SkypeEngine::setOnlineStatus(std::string_view handle, std::string_view word) {
    // The word is upper-cased first, so "away" and "AWAY" are equivalent; error texts quote the
    // word as given.
    const std::string status = Upper(word);
    Account& account = world_.account;
    // The signed-in user's own handle sets the user status and is checked against the user-status
    // words; any other handle must name a friend and an online-status word.
    if (EqualsNoCase(handle, account.handle)) {
        if (!IsUserStatusWord(status)) return "not a user status: " + std::string(word);
        account.userStatus = status;
        notify("USERSTATUS " + status);
        return {};
    }
    if (!IsOnlineStatusWord(status)) return "not an online status: " + std::string(word);
    Friend* buddy = world_.findFriend(handle);
    if (buddy == nullptr) return "no friend " + std::string(handle);
    buddy->onlineStatus = status;
    notify("USER " + buddy->handle + " ONLINESTATUS " + status);
    return {};
}

// Falls back to the handle itself when the partner is not a friend or has an empty display name.
std::string SkypeEngine::displayNameOf(std::string_view handle) {
    const Friend* buddy = world_.findFriend(handle);
    return buddy != nullptr && !buddy->displayName.empty() ? buddy->displayName : std::string(handle);
}

// Builds a call with the next shared object id and the current clock time, stores it and returns
// the stored element; the status is left for the caller to set.
Call& SkypeEngine::newCall(CallDirection direction, std::string_view partner, bool pstn) {
    Call call;
    call.id = world_.nextObjectId++;
    call.direction = direction;
    call.pstn = pstn;
    call.partnerHandle = std::string(partner);
    call.partnerDisplayName = displayNameOf(partner);
    call.timestamp = unixClock_();
    // A call the user takes part in is not "missed"; only a missed call waits to be seen.
    call.seen = true;
    world_.calls.push_back(std::move(call));
    return world_.calls.back();
}

// Returns the new call id, or id 0 with a problem text.
Outcome SkypeEngine::ringIncoming(std::string_view from, bool pstn) {
    if (!loggedIn()) return {0, "nobody is logged in"};
    // With `pstn` the caller must be a telephone number; otherwise it must be a valid Skype name
    // that is not a number.
    if (pstn ? !IsPstnNumber(from) : (!IsValidHandle(from) || IsPstnNumber(from))) {
        return {0, std::string(pstn ? "not a telephone number: " : "not a Skype name: ") + std::string(from)};
    }
    if (EqualsNoCase(from, world_.account.handle)) return {0, "the signed-in user cannot call itself"};
    Call& call = newCall(CallDirection::Incoming, from, pstn);
    // Incoming calls start unseen, unlike newCall's default, so a call never answered counts as
    // unseen.
    call.seen = false;
    // The client hears CONF_ID 0 before the RINGING status for the new call.
    notify("CALL " + std::to_string(call.id) + " CONF_ID 0");
    changeStatus(call, "RINGING");
    return {call.id, {}};
}

Outcome SkypeEngine::placeCall(std::string_view target) {
    const Outcome created = createOutgoingCall(target);
    // Progress happens only when creation yielded a call that findCall can locate; a refused
    // request returns its error untouched.
    if (Call* call = world_.findCall(created.id)) progressOutgoing(*call);
    return created;
}

// The ROUTING notice is sent directly because createOutgoingCall already set that status; going
// through changeStatus would change nothing.
void SkypeEngine::progressOutgoing(Call& call) {
    notify("CALL " + std::to_string(call.id) + " STATUS ROUTING");
    const Friend* buddy = world_.findFriend(call.partnerHandle);
    int failure = 0;
    // Reason 1 applies to telephone numbers when the account has no SkypeOut; reason 3 applies to
    // a friend who is OFFLINE or UNKNOWN. A partner who is not a friend always rings.
    if (call.pstn && !world_.account.skypeOut) failure = 1;
    if (!call.pstn && buddy != nullptr && IsOfflineWord(buddy->onlineStatus)) failure = 3;
    if (failure == 0) {
        changeStatus(call, "RINGING");
        return;
    }
    call.failureReason = failure;
    // FAILUREREASON is sent before STATUS FAILED.
    notify("CALL " + std::to_string(call.id) + " FAILUREREASON " + std::to_string(failure));
    changeStatus(call, "FAILED");
}

Outcome SkypeEngine::createOutgoingCall(std::string_view target) {
    // Unlike the other Outcome errors, these problem texts are complete API error lines such as
    // "ERROR 34 invalid user handle".
    if (!loggedIn()) return {0, "ERROR 66 Not connected"};
    std::string partner(target);
    // A one- or two-character code is a friend's speed dial.
    if (!partner.empty() && partner.size() <= 2) {
        const auto it = std::find_if(world_.friends.begin(), world_.friends.end(),
                                     [&](const Friend& f) { return f.speedDial == partner; });
        // A code with no matching speed dial is kept as typed and then validated as a handle or
        // number; "7" with no friend on dial 7 becomes a call to the number 7.
        if (it != world_.friends.end()) partner = it->handle;
    }
    const bool pstn = IsPstnNumber(partner);
    if (partner.empty() || (!pstn && !IsValidHandle(partner))) return {0, "ERROR 34 invalid user handle"};
    if (EqualsNoCase(partner, world_.account.handle)) return {0, "ERROR 94 cannot call yourself"};
    if (const Friend* buddy = world_.findFriend(partner); buddy != nullptr && buddy->blocked) {
        return {0, "ERROR 39 user blocked"};
    }
    // Only one outgoing call may be in set-up at a time: any outgoing call in ROUTING, RINGING or
    // EARLYMEDIA refuses a new one.
    const bool settingUp = std::any_of(world_.calls.begin(), world_.calls.end(), [](const Call& c) {
        return c.direction == CallDirection::Outgoing &&
               (c.status == "ROUTING" || c.status == "RINGING" || c.status == "EARLYMEDIA");
    });
    if (settingUp) return {0, "ERROR 96 Internal error"};
    // A second live call to the same partner, in either direction and in any letter case, is also
    // refused.
    const bool alreadyTalking = std::any_of(world_.calls.begin(), world_.calls.end(), [&](const Call& c) {
        return IsLiveStatus(c.status) && EqualsNoCase(c.partnerHandle, partner);
    });
    if (alreadyTalking) return {0, "ERROR 101 Internal error"};

    Call& call = newCall(CallDirection::Outgoing, partner, pstn);
    const int id = call.id;
    call.status = "ROUTING";
    return {id, {}};
}

std::string SkypeEngine::farEnd(FarEndAction action, std::optional<int> callId) {
    // Decides which calls each far-end action can apply to. Hangup and Fail take any live call,
    // Busy takes only outgoing calls still setting up, and GiveUp takes only ringing incoming
    // calls.
    const auto fits = [action](const Call& call) {
        const bool ringing = call.status == "RINGING" || call.status == "ROUTING" || call.status == "EARLYMEDIA";
        switch (action) {
            case FarEndAction::Answer:
                return ringing;
            case FarEndAction::GiveUp:
                return call.direction == CallDirection::Incoming && call.status == "RINGING";
            case FarEndAction::Busy:
                return call.direction == CallDirection::Outgoing && ringing;
            case FarEndAction::Hold:
                return call.status == "INPROGRESS";
            case FarEndAction::Resume:
                return call.status == "REMOTEHOLD";
            case FarEndAction::Hangup:
            case FarEndAction::Fail:
                return IsLiveStatus(call.status);
        }
        return false;
    };
    Call* call = nullptr;
    // An explicit id must name an existing call that fits; otherwise the newest fitting call is
    // used.
    if (callId) {
        call = world_.findCall(*callId);
        if (call == nullptr) return "no call " + std::to_string(*callId);
        if (!fits(*call)) return "call " + std::to_string(*callId) + " is " + call->status;
    } else {
        call = newestCall(fits);
        if (call == nullptr) return "no call that fits";
    }
    // Computed before any change. Any call neither in progress nor held counts as still ringing,
    // which selects the Hangup outcome below.
    const bool ringing = call->status != "INPROGRESS" && !IsHoldStatus(call->status);
    switch (action) {
        case FarEndAction::Answer:
            changeStatus(*call, "INPROGRESS");
            break;
        case FarEndAction::GiveUp:
            changeStatus(*call, "MISSED");
            break;
        case FarEndAction::Busy:
            changeStatus(*call, "BUSY");
            break;
        case FarEndAction::Hold:
            changeStatus(*call, "REMOTEHOLD");
            break;
        case FarEndAction::Resume:
            changeStatus(*call, "INPROGRESS");
            break;
        case FarEndAction::Hangup:
            if (!ringing) {
                changeStatus(*call, "FINISHED");
            } else {
                // Hanging up before an answer makes an incoming call MISSED and an outgoing one
                // REFUSED, while an answered or held call becomes FINISHED.
                changeStatus(*call, call->direction == CallDirection::Incoming ? "MISSED" : "REFUSED");
            }
            break;
        case FarEndAction::Fail:
            // The far-end failure always uses reason 1, announced before the FAILED status.
            call->failureReason = 1;
            notify("CALL " + std::to_string(call->id) + " FAILUREREASON 1");
            changeStatus(*call, "FAILED");
            break;
    }
    return {};
}

// Searches from the back of the call list, so the most recently created fitting call wins.
Call* SkypeEngine::newestCall(const std::function<bool(const Call&)>& fits) {
    for (auto it = world_.calls.rbegin(); it != world_.calls.rend(); ++it) {
        if (fits(*it)) return &*it;
    }
    return nullptr;
}

std::string SkypeEngine::shownStatus(const Call& call) const {
    // Clients that never asked for protocol 2 know a single hold status.
    if (world_.account.protocol < 2 && IsHoldStatus(call.status)) return "ONHOLD";
    return call.status;
}

void SkypeEngine::changeStatus(Call& call, std::string status) {
    // Liveness is taken before the status is overwritten, so the end handling below runs only on
    // the live-to-ended change.
    const bool wasLive = IsLiveStatus(call.status);
    call.status = std::move(status);
    const int id = call.id;
    // The answer time is stamped only the first time, so resuming from hold keeps the original
    // answer time.
    if (call.status == "INPROGRESS" && call.answeredAt == 0) call.answeredAt = unixClock_();
    notify("CALL " + std::to_string(id) + " STATUS " + shownStatus(call));
    if (wasLive && !IsLiveStatus(call.status)) {
        call.endedAt = unixClock_();
        // Ending as MISSED makes the call unseen again, even if it had been marked seen.
        if (call.status == "MISSED") call.seen = false;
        muteOffWithoutCalls();
        // The finished call is part of the history now.
        notify("CALLHISTORYCHANGED");
    }
}

void SkypeEngine::muteOffWithoutCalls() {
    const bool talking = std::any_of(world_.calls.begin(), world_.calls.end(),
                                     [](const Call& c) { return c.status == "INPROGRESS"; });
    // Held calls do not count as talking, so mute is turned off once no call is INPROGRESS; this
    // happens only if it was on.
    if (talking || !world_.account.mute) return;
    world_.account.mute = false;
    notify("MUTE OFF");
}

// Returns the status a local client action would lead to, or an empty string when the action does
// not apply to the call's current status.
std::string SkypeEngine::localTransition(const Call& call, LocalAction action) {
    const bool ringing = call.status == "RINGING" || call.status == "ROUTING" || call.status == "EARLYMEDIA";
    switch (action) {
        case LocalAction::Answer:
            return call.direction == CallDirection::Incoming && call.status == "RINGING" ? "INPROGRESS" : "";
        case LocalAction::Hold:
            return call.status == "INPROGRESS" ? "LOCALHOLD" : "";
        case LocalAction::Resume:
            // Resume accepts both the protocol-2 LOCALHOLD and the older ONHOLD spelling.
            return call.status == "LOCALHOLD" || call.status == "ONHOLD" ? "INPROGRESS" : "";
        case LocalAction::Hangup:
            if (!IsLiveStatus(call.status)) return "";
            if (!ringing) return "FINISHED";
            // Hanging up a still-ringing call locally gives REFUSED for incoming calls and
            // CANCELLED for outgoing ones.
            return call.direction == CallDirection::Incoming ? "REFUSED" : "CANCELLED";
    }
    return "";
}

std::optional<SkypeEngine::ApiError> SkypeEngine::sendDtmf(Call& call, std::string_view tone) {
    // The tone is checked before the call, so a bad tone on an ended call reports 42 rather than
    // 41.
    if (tone.size() != 1 || std::string_view("0123456789#*").find(tone.front()) == std::string_view::npos) {
        return ApiError{42, "Invalid DTMF code"};
    }
    if (!IsLiveStatus(call.status)) return ApiError{41, "Call not active"};
    // Accepted tones are appended to the call's DTMF history; nothing is notified here.
    call.dtmf += tone.front();
    return std::nullopt;
}

std::optional<SkypeEngine::ApiError> SkypeEngine::joinConference(
    Call& joining, int masterId, const std::function<std::string(int confId)>& replyLine) {
    Call* master = world_.findCall(masterId);
    const auto inCall = [](const Call& c) { return c.status == "INPROGRESS" || IsHoldStatus(c.status); };
    // Both calls must be distinct and either in progress or held.
    if (master == nullptr || master == &joining || !inCall(*master) || !inCall(joining)) {
        return ApiError{72, "Cannot create conference"};
    }
    // An existing conference id on the master is reused; otherwise a fresh one comes from the
    // shared counter. For example, with nextObjectId at 7 both calls get conference 7.
    const int confId = master->confId != 0 ? master->confId : world_.nextObjectId++;
    master->confId = confId;
    joining.confId = confId;
    // Only live calls are counted, and every call with this conference id gets the same count,
    // ended members included.
    const auto members = std::count_if(world_.calls.begin(), world_.calls.end(),
                                       [&](const Call& c) { return c.confId == confId && IsLiveStatus(c.status); });
    for (Call& member : world_.calls) {
        if (member.confId == confId) member.confParticipants = static_cast<int>(members);
    }
    // The caller's reply text is built from the conference id and sent before the CONF_ID notices.
    reply(replyLine(confId));
    // Skype tells both calls' conference id, the joining call's again after the reply.
    notify("CALL " + std::to_string(joining.id) + " CONF_ID " + std::to_string(confId));
    notify("CALL " + std::to_string(master->id) + " CONF_ID " + std::to_string(confId));
    // Joining takes the held calls back into the conversation.
    if (IsHoldStatus(master->status)) changeStatus(*master, "INPROGRESS");
    if (IsHoldStatus(joining.status)) changeStatus(joining, "INPROGRESS");
    return std::nullopt;
}

Outcome SkypeEngine::receiveVoicemail(std::string_view from, int seconds) {
    if (!loggedIn()) return {0, "nobody is logged in"};
    if (!IsValidHandle(from)) return {0, "not a Skype name or number: " + std::string(from)};
    // Accepts 0 to 86400 seconds, that is, up to one day.
    if (seconds < 0 || seconds > 24 * 3600) return {0, "not a duration: " + std::to_string(seconds)};
    Voicemail voicemail;
    voicemail.id = world_.nextObjectId++;
    voicemail.partnerHandle = std::string(from);
    voicemail.partnerDisplayName = displayNameOf(from);
    voicemail.timestamp = unixClock_();
    voicemail.duration = seconds;
    // The voicemail is stored, then its properties are announced one per line in a fixed order,
    // ending with its status.
    world_.voicemails.push_back(voicemail);
    const std::string prefix = "VOICEMAIL " + std::to_string(voicemail.id) + " ";
    notify(prefix + "TYPE " + voicemail.type);
    notify(prefix + "PARTNER_HANDLE " + voicemail.partnerHandle);
    notify(prefix + "PARTNER_DISPNAME " + voicemail.partnerDisplayName);
    notify(prefix + "TIMESTAMP " + std::to_string(voicemail.timestamp));
    notify(prefix + "DURATION " + std::to_string(voicemail.duration));
    notify(prefix + "STATUS " + voicemail.status);
    return {voicemail.id, {}};
}

std::string SkypeEngine::setBalance(std::int64_t hundredths, std::string_view currency) {
    // The currency must be 1 to 8 characters and is stored upper-cased; the balance is stored and
    // announced as the integer given.
    if (currency.empty() || currency.size() > 8) return "not a currency: " + std::string(currency);
    Account& account = world_.account;
    account.balance = hundredths;
    account.currency = Upper(currency);
    notify("PROFILE PSTN_BALANCE_CURRENCY " + account.currency);
    notify("PROFILE PSTN_BALANCE " + std::to_string(account.balance));
    return {};
}

Outcome SkypeEngine::receiveChatMessage(std::string_view from, std::string_view body) {
    if (!loggedIn()) return {0, "nobody is logged in"};
    if (!IsValidHandle(from)) return {0, "not a Skype name: " + std::string(from)};
    // An empty body or one longer than kMaxTextLength is refused with the same text.
    if (body.empty() || body.size() > kMaxTextLength) return {0, "a chat message needs a text"};
    ChatMessage message;
    message.id = world_.nextObjectId++;
    message.fromHandle = std::string(from);
    message.fromDisplayName = displayNameOf(from);
    // The chat name joins sender and user, so a message from alice to bob belongs to
    // "#alice/$bob".
    message.chatName = "#" + message.fromHandle + "/$" + world_.account.handle;
    message.body = std::string(body);
    message.timestamp = unixClock_();
    world_.chatMessages.push_back(message);
    // Only the RECEIVED status is announced; the client must query the other message properties.
    notify("CHATMESSAGE " + std::to_string(message.id) + " STATUS RECEIVED");
    return {message.id, {}};
}

}  // namespace kolm::sim::skype
