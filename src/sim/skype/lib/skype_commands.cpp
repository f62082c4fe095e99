// The desktop API's command grammar: what each command answers and which errors it gives.
#include <algorithm>

#include "sim/skype/api_text.h"
#include "sim/skype/skype_engine.h"

namespace kolm::sim::skype {

namespace {
// Limits a reply tag to 64 characters, counting its leading '#'; a longer tag is removed from the
// line but is not echoed.
constexpr std::size_t kMaxTagLength = 64;
// A SET whose value part is longer than this is rejected as a general syntax error before its WHAT
// is looked at.
constexpr std::size_t kMaxValueLength = 4096;
// Ring-tone ids are Skype's sound-event numbers; only the known ones are accepted.
constexpr std::int64_t kMaxRingtoneId = 9999;
constexpr std::string_view kSkypeVersion = "3.8.0.139";

// Boolean properties are spelled TRUE/FALSE and switch-like ones ON/OFF, so replies use these two
// helpers to keep both spellings consistent.
std::string Flag(bool on) { return on ? "TRUE" : "FALSE"; }
std::string OnOff(bool on) { return on ? "ON" : "OFF"; }

// Case-insensitive, so "true" and "False" are accepted; any other word, including an empty one,
// yields nullopt so callers can report their own error code.
std::optional<bool> ParseFlag(std::string_view value) {
    if (EqualsNoCase(value, "TRUE")) return true;
    if (EqualsNoCase(value, "FALSE")) return false;
    return std::nullopt;
}

// ASCII letters and digits only, tested by explicit ranges so the result does not depend on the
// locale; an empty view passes.
bool IsAlphanumeric(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

// "start,end,target" rules separated by single blanks; empty means no rules.
bool IsForwardRules(std::string_view rules) {
    WordReader reader(rules);
    while (!reader.atEnd()) {
        const std::string_view rule = reader.next();
        // Example: "0,60,bob" gives first=1 and second=4; the check below needs a non-empty target
        // after the second comma, so "0,60," and "0,60" are refused.
        const std::size_t first = rule.find(',');
        const std::size_t second = first == std::string_view::npos ? first : rule.find(',', first + 1);
        if (second == std::string_view::npos || second + 1 >= rule.size()) return false;
        // Both times must be whole numbers from 0 to 86400; the target after the second comma is
        // only required to be non-empty, so it may itself contain commas.
        if (!ParseInteger(rule.substr(0, first), 0, 86400) ||
            !ParseInteger(rule.substr(first + 1, second - first - 1), 0, 86400)) {
            return false;
        }
    }
    return true;
}

// The caller passes an upper-cased key, so the named keys and letters only need matching in
// capitals.
bool IsButtonKey(std::string_view key) {
    static constexpr std::string_view kNamed[] = {"UP", "DOWN", "YES", "NO", "SKYPE", "PAGEUP", "PAGEDOWN"};
    // A one-character key may be a digit, a capital letter, '#', '*' or '+'; longer keys must be
    // one of the named buttons exactly.
    if (key.size() == 1) {
        const char c = key.front();
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '#' || c == '*' || c == '+';
    }
    return std::find(std::begin(kNamed), std::end(kNamed), key) != std::end(kNamed);
}

// Object ids run from 1 to 2,000,000,000, which fits in int, so the narrowing cast cannot
// overflow; zero and negatives yield nullopt.
std::optional<int> ParseId(std::string_view word) {
    const auto id = ParseInteger(word, 1, 2'000'000'000);
    return id ? std::optional<int>(static_cast<int>(*id)) : std::nullopt;
}
}  // namespace

// Entry point for one client line: it peels an optional "#tag" prefix, runs the command, and lets
// reply() prefix every answer with that tag.
void SkypeEngine::handleCommand(std::string_view line) {
    // Cleared first so a tag left from an earlier command can never prefix this command's replies.
    replyTag_.clear();
    if (!line.empty() && line.front() == '#') {
        WordReader words(line);
        const std::string_view tag = words.next();
        // Example: "#a1 PING" stores "#a1 " and answers "#a1 PONG"; "#" alone or "#a-b" fails this
        // test, so no tag is echoed, yet the word is still stripped below.
        if (tag.size() >= 2 && tag.size() <= kMaxTagLength && IsAlphanumeric(tag.substr(1))) {
            replyTag_ = std::string(tag) + " ";
        }
        line = words.remainder();
    }
    dispatch(line);
    // Cleared again after dispatch so output produced outside this command does not carry its tag.
    replyTag_.clear();
}

// Routes on the first word and passes the unparsed remainder to a per-verb handler; each branch
// returns right after its one reply or fail.
void SkypeEngine::dispatch(std::string_view command) {
    WordReader words(command);
    const std::string verb = words.nextKeyword();
    const std::string_view rest = words.remainder();
    // Rebuilds the command as verb plus remainder for OPEN, which answers by echoing the whole
    // command.
    const std::string echo = rest.empty() ? verb : verb + " " + std::string(rest);
    if (verb.empty()) return fail({1, "General syntax error"});
    if (verb == "GET") return handleGet(rest);
    if (verb == "SET") return handleSet(rest);
    if (verb == "SEARCH") return handleSearch(rest);
    if (verb == "CALL") return handleCallCommand(rest);
    if (verb == "ALTER") return handleAlter(rest);
    if (verb == "CLEAR") return handleClear(rest);
    if (verb == "OPEN") return handleOpen(echo, rest);
    if (verb == "BTN_PRESSED" || verb == "BTN_RELEASED") return handleButton(verb, rest);
    if (verb == "PING") return reply("PONG");
    if (verb == "NAME") return reply("OK");
    if (verb == "FOCUS" || verb == "MINIMIZE" || verb == "RESETIDLETIMER") return reply(verb);
    // The requested version is clamped to kHighestProtocol rather than refused, and the stored
    // value decides later reply wording, such as MESSAGES versus CHATMESSAGES in SEARCH.
    if (verb == "PROTOCOL") {
        const auto wanted = ParseInteger(rest, 1, 9999);
        if (!wanted) return fail({27, "Invalid version number"});
        world_.account.protocol = static_cast<int>(std::min<std::int64_t>(*wanted, kHighestProtocol));
        return reply("PROTOCOL " + std::to_string(world_.account.protocol));
    }
    // HOOK only checks and echoes its ON/OFF argument; no state is stored.
    if (verb == "HOOK") {
        const std::string value = Upper(rest);
        if (value != "ON" && value != "OFF") return fail({52, "invalid parameter"});
        return reply("HOOK " + value);
    }
    // Any verb not matched above, including lowercase spellings that nextKeyword does not turn
    // into these words, ends here.
    fail({2, "Unknown command"});
}

// GET ------------------------------------------------------------------------------------------

void SkypeEngine::handleGet(std::string_view rest) {
    // GET WHAT [args]: account-wide values are answered inline, while object queries go to helpers
    // that take the words after WHAT.
    WordReader words(rest);
    const std::string what = words.nextKeyword();
    const Account& account = world_.account;
    if (what == "CURRENTUSERHANDLE") return reply("CURRENTUSERHANDLE " + account.handle);
    if (what == "USERSTATUS") return reply("USERSTATUS " + account.userStatus);
    if (what == "CONNSTATUS") return reply("CONNSTATUS " + account.connStatus);
    if (what == "MUTE") return reply("MUTE " + OnOff(account.mute));
    if (what == "SKYPEVERSION") return reply("SKYPEVERSION " + std::string(kSkypeVersion));
    if (what == "WINDOWSTATE") return reply("WINDOWSTATE " + account.windowState);
    // The reply carries an empty focused-contacts value after the trailing blank.
    if (what == "CONTACTS_FOCUSED") return reply("CONTACTS FOCUSED ");
    // Exactly one privilege word is allowed; trailing words give the same error as an unknown
    // name.
    if (what == "PRIVILEGE") {
        const std::string_view privilege = words.next();
        const std::string name = Upper(privilege);
        const bool known = name == "SKYPEOUT" || name == "SKYPEIN" || name == "VOICEMAIL";
        if (!known || !words.atEnd()) return fail({40, "Unknown privilege"});
        const bool granted = name == "SKYPEOUT" ? account.skypeOut : name == "SKYPEIN" ? account.skypeIn
                                                                                        : account.voicemail;
        // The privilege is echoed as the client typed it, while the lookup above used its
        // upper-cased form.
        return reply("PRIVILEGE " + std::string(privilege) + " " + Flag(granted));
    }
    if (what == "PROFILE") return getProfile(words.remainder());
    if (what == "AUDIO_IN" || what == "AUDIO_OUT" || what == "RINGER") return getDevice(what);
    if (what == "RINGTONE") return getRingtone(words.remainder());
    if (what == "USER") return getUser(words.remainder());
    if (what == "CALL") return getCall(words.remainder());
    if (what == "VOICEMAIL") return getVoicemail(words.remainder());
    if (what == "CHATMESSAGE" || what == "MESSAGE") return getChatMessage(what, words.remainder());
    fail({7, "GET: invalid WHAT"});
}

void SkypeEngine::getProfile(std::string_view property) {
    const Account& account = world_.account;
    // The whole remainder is upper-cased as one name, so any extra word after the property makes
    // it unknown and fails with error 7.
    const std::string name = Upper(property);
    std::optional<std::string> value;
    if (name == "PSTN_BALANCE") value = std::to_string(account.balance);
    if (name == "PSTN_BALANCE_CURRENCY") value = account.currency;
    if (name == "CALL_APPLY_CF") value = Flag(account.applyCallForward);
    if (name == "CALL_FORWARD_RULES") value = account.callForwardRules;
    if (name == "CALL_SEND_TO_VM") value = Flag(account.sendToVoicemail);
    if (name == "CALL_NOANSWER_TIMEOUT") value = std::to_string(account.noAnswerTimeout);
    if (name == "FULLNAME") value = account.fullName;
    if (!value) return fail({7, "GET: invalid WHAT"});
    // The reply names the property in upper case whatever case the client used.
    reply("PROFILE " + name + " " + *value);
}

void SkypeEngine::getDevice(std::string_view object) {
    const Account& account = world_.account;
    // Callers only pass AUDIO_IN, AUDIO_OUT or RINGER, so any other object falls through to the
    // ringer setting.
    const std::string& device = object == "AUDIO_IN" ? account.audioIn : object == "AUDIO_OUT" ? account.audioOut
                                                                                               : account.ringer;
    reply(std::string(object) + " " + device);
}

void SkypeEngine::getRingtone(std::string_view rest) {
    WordReader words(rest);
    // The id must lie in 1..kMaxRingtoneId and also be a key of account.ringtones; both failures
    // share error 115.
    const auto id = ParseInteger(words.next(), 1, kMaxRingtoneId);
    const Account& account = world_.account;
    if (!id || account.ringtones.count(static_cast<int>(*id)) == 0) return fail({115, "Invalid ringtone"});
    const int ringtone = static_cast<int>(*id);
    const std::string prefix = "RINGTONE " + std::to_string(ringtone) + " ";
    // With no further word the stored ringtone value is returned; with STATUS the on/off flag is
    // returned instead.
    if (words.atEnd()) return reply(prefix + account.ringtones.at(ringtone));
    // Relies on ringtoneOn holding every id that ringtones holds, since at() throws for a missing
    // key.
    if (words.nextKeyword() == "STATUS" && words.atEnd()) return reply(prefix + OnOff(account.ringtoneOn.at(ringtone)));
    fail({115, "Invalid ringtone"});
}

void SkypeEngine::getUser(std::string_view rest) {
    WordReader words(rest);
    const std::string_view handle = words.next();
    if (handle.empty()) return fail({8, "Invalid user handle"});
    // A property word is required and nothing may follow it.
    const std::string property = words.nextKeyword();
    if (property.empty() || !words.atEnd()) return fail({10, "Invalid PROP"});

    Friend shown;  // what Skype knows about anyone it is asked about
    shown.handle = std::string(handle);
    shown.onlineStatus = "UNKNOWN";
    shown.buddyStatus = 0;
    const Account& account = world_.account;
    // Friends are answered from their stored record; the account's own handle, compared
    // case-insensitively, is answered from the account; anyone else gets the default record with
    // status UNKNOWN.
    if (const Friend* buddy = world_.findFriend(handle)) {
        shown = *buddy;
    } else if (EqualsNoCase(handle, account.handle)) {
        shown.handle = account.handle;
        shown.fullName = account.fullName;
        // The account reports its chosen status only while logged in, otherwise OFFLINE.
        shown.onlineStatus = account.loggedIn ? account.userStatus : "OFFLINE";
    }
    std::optional<std::string> value;
    if (property == "HANDLE") value = shown.handle;
    if (property == "FULLNAME") value = shown.fullName;
    if (property == "DISPLAYNAME") value = shown.displayName;
    if (property == "ONLINESTATUS") value = shown.onlineStatus;
    if (property == "SPEEDDIAL") value = shown.speedDial;
    if (property == "ISBLOCKED") value = Flag(shown.blocked);
    // Authorised is derived, not stored: TRUE only for buddy status 3, so a pending friend with
    // status 2 reads FALSE.
    if (property == "ISAUTHORIZED") value = Flag(shown.buddyStatus == 3);
    if (property == "BUDDYSTATUS") value = std::to_string(shown.buddyStatus);
    if (property == "PHONE_HOME") value = shown.phoneHome;
    if (property == "PHONE_OFFICE") value = shown.phoneOffice;
    if (property == "PHONE_MOBILE") value = shown.phoneMobile;
    // Every user is reported as having call equipment.
    if (property == "HASCALLEQUIPMENT") value = "TRUE";
    if (!value) return fail({10, "Invalid PROP"});
    // The handle comes from the record found, so for the own account the stored spelling replaces
    // the typed one.
    reply("USER " + shown.handle + " " + property + " " + *value);
}

// Resolves a call id word and reports the caller-chosen error itself, so callers only test for
// nullptr and return; GET and SET pass different error pairs.
Call* SkypeEngine::callFor(std::string_view idWord, ApiError invalid, ApiError unknown) {
    const auto id = ParseId(idWord);
    if (!id) {
        fail(invalid);
        return nullptr;
    }
    Call* call = world_.findCall(*id);
    if (call == nullptr) fail(unknown);
    return call;
}

void SkypeEngine::getCall(std::string_view rest) {
    WordReader words(rest);
    Call* call = callFor(words.next(), {11, "Invalid call id"}, {12, "Unknown call"});
    if (call == nullptr) return;
    const std::string property = words.nextKeyword();
    std::optional<std::string> value;
    if (property == "TIMESTAMP") value = std::to_string(call->timestamp);
    if (property == "PARTNER_HANDLE") value = call->partnerHandle;
    if (property == "PARTNER_DISPNAME") value = call->partnerDisplayName;
    if (property == "TYPE") value = CallTypeWord(*call);
    // The status shown comes from shownStatus, not straight from call->status.
    if (property == "STATUS") value = shownStatus(*call);
    if (property == "CONF_ID") value = std::to_string(call->confId);
    if (property == "CONF_PARTICIPANTS_COUNT") value = std::to_string(call->confParticipants);
    if (property == "SEEN") value = Flag(call->seen);
    if (property == "FAILUREREASON") value = std::to_string(call->failureReason);
    if (property == "SUBJECT") value = "";
    if (property == "PSTN_NUMBER") value = call->pstn ? call->partnerHandle : "";
    // Counted from answer time to end time, or to now while the call is running; example:
    // answeredAt 1000, endedAt 0, clock 1090 gives 90, and a call never answered gives 0.
    if (property == "DURATION") {
        const std::int64_t end = call->endedAt != 0 ? call->endedAt : unixClock_();
        value = std::to_string(call->answeredAt == 0 ? 0 : end - call->answeredAt);
    }
    // An unknown property and trailing words after a known one share error 13.
    if (!value || !words.atEnd()) return fail({13, "Invalid PROP"});
    reply("CALL " + std::to_string(call->id) + " " + property + " " + *value);
}

void SkypeEngine::getVoicemail(std::string_view rest) {
    WordReader words(rest);
    const auto id = ParseId(words.next());
    // A malformed id and an id with no voicemail both give error 512.
    const Voicemail* voicemail = id ? world_.findVoicemail(*id) : nullptr;
    if (voicemail == nullptr) return fail({512, "Invalid voicemail id"});
    const std::string property = words.nextKeyword();
    std::optional<std::string> value;
    if (property == "TYPE") value = voicemail->type;
    if (property == "PARTNER_HANDLE") value = voicemail->partnerHandle;
    if (property == "PARTNER_DISPNAME") value = voicemail->partnerDisplayName;
    if (property == "STATUS") value = voicemail->status;
    if (property == "TIMESTAMP") value = std::to_string(voicemail->timestamp);
    if (property == "DURATION") value = std::to_string(voicemail->duration);
    if (property == "ALLOWED_DURATION") value = std::to_string(voicemail->allowedDuration);
    if (property == "SUBJECT") value = "";
    // SUBJECT and FAILUREREASON are fixed values rather than stored fields.
    if (property == "FAILUREREASON") value = "UNKNOWN";
    if (!value || !words.atEnd()) return fail({7, "GET: invalid WHAT"});
    reply("VOICEMAIL " + std::to_string(voicemail->id) + " " + property + " " + *value);
}

void SkypeEngine::getChatMessage(std::string_view object, std::string_view rest) {
    WordReader words(rest);
    const auto id = ParseId(words.next());
    if (!id) return fail({14, "Invalid message id"});
    const ChatMessage* message = world_.findChatMessage(*id);
    if (message == nullptr) return fail({15, "Unknown message"});
    const std::string property = words.nextKeyword();
    std::optional<std::string> value;
    if (property == "BODY") value = message->body;
    if (property == "STATUS") value = message->status;
    // FROM_* and PARTNER_* are aliases returning the same sender fields.
    if (property == "FROM_HANDLE" || property == "PARTNER_HANDLE") value = message->fromHandle;
    if (property == "FROM_DISPNAME" || property == "PARTNER_DISPNAME") value = message->fromDisplayName;
    if (property == "TIMESTAMP") value = std::to_string(message->timestamp);
    if (property == "TYPE") value = "SAID";
    if (property == "CHATNAME") value = message->chatName;
    if (!value || !words.atEnd()) return fail({16, "Invalid PROP"});
    // The reply repeats the object word the client used, CHATMESSAGE or MESSAGE.
    reply(std::string(object) + " " + std::to_string(message->id) + " " + property + " " + *value);
}

// SET ------------------------------------------------------------------------------------------

void SkypeEngine::handleSet(std::string_view rest) {
    // SET WHAT value: the value-length limit is checked once here for every WHAT before any
    // handler runs.
    WordReader words(rest);
    const std::string what = words.nextKeyword();
    if (words.remainder().size() > kMaxValueLength) return fail({1, "General syntax error"});
    if (what == "USERSTATUS") return setUserStatus(words.remainder());
    if (what == "MUTE") return setMute(words.remainder());
    if (what == "PROFILE") return setProfile(words.remainder());
    if (what == "AUDIO_IN" || what == "AUDIO_OUT" || what == "RINGER") return setDevice(what, words.remainder());
    if (what == "RINGTONE") return setRingtone(words.remainder());
    if (what == "WINDOWSTATE") return setWindowState(words.remainder());
    if (what == "USER") return setUser(words.remainder());
    if (what == "CALL") return setCall(words.remainder());
    if (what == "CHATMESSAGE" || what == "MESSAGE") return setChatMessage(what, words.remainder());
    fail({18, "SET: invalid WHAT"});
}

// Answers and also notifies, so other listeners learn of the status change.
void SkypeEngine::setUserStatus(std::string_view value) {
    const std::string status = Upper(value);
    if (!IsUserStatusWord(status)) return fail({28, "Unknown userstatus"});
    world_.account.userStatus = status;
    reply("USERSTATUS " + status);
    notify("USERSTATUS " + status);
}

void SkypeEngine::setMute(std::string_view value) {
    const std::string wanted = Upper(value);
    if (wanted != "ON" && wanted != "OFF") return fail({33, "invalid parameter"});
    // Without a call in progress there is nothing to mute.
    const bool talking = std::any_of(world_.calls.begin(), world_.calls.end(),
                                     [](const Call& c) { return c.status == "INPROGRESS"; });
    // Example: "SET MUTE ON" with no call in progress stores and answers MUTE OFF.
    const bool mute = wanted == "ON" && talking;
    // A notification is sent only when the stored flag actually changes; the reply is always sent.
    const bool changed = mute != world_.account.mute;
    world_.account.mute = mute;
    reply("MUTE " + OnOff(mute));
    if (changed) notify("MUTE " + OnOff(mute));
}

// Each branch validates its value, stores it, and fills shown with the text to echo and changed
// with whether a notification is due.
void SkypeEngine::setProfile(std::string_view rest) {
    WordReader words(rest);
    const std::string name = words.nextKeyword();
    const std::string_view value = words.remainder();
    Account& account = world_.account;
    std::string shown;
    bool changed = false;
    if (name == "CALL_APPLY_CF" || name == "CALL_SEND_TO_VM") {
        const auto on = ParseFlag(value);
        if (!on) return fail({552, "SET PROFILE : invalid property profile given"});
        // Refused whenever the account lacks the voicemail privilege, even when the value is
        // FALSE.
        if (name == "CALL_SEND_TO_VM" && !account.voicemail) {
            return fail({553, "SET PROFILE CALL_SEND_TO_VM : no voicemail privledge, can't forward to voicemail."});
        }
        // Binds to whichever of the two stored flags the name selects, so one block updates
        // either.
        bool& stored = name == "CALL_APPLY_CF" ? account.applyCallForward : account.sendToVoicemail;
        changed = stored != *on;
        stored = *on;
        shown = Flag(*on);
    } else if (name == "CALL_FORWARD_RULES") {
        // An empty rule list passes the check and clears the rules.
        if (!IsForwardRules(value)) return fail({552, "SET PROFILE : invalid property profile given"});
        changed = account.callForwardRules != value;
        account.callForwardRules = shown = std::string(value);
    } else if (name == "CALL_NOANSWER_TIMEOUT") {
        // The no-answer timeout must be a whole number of seconds from 0 to 3600.
        const auto seconds = ParseInteger(value, 0, 3600);
        if (!seconds) return fail({552, "SET PROFILE : invalid property profile given"});
        changed = account.noAnswerTimeout != *seconds;
        account.noAnswerTimeout = static_cast<int>(*seconds);
        shown = std::to_string(*seconds);
    } else if (name == "FULLNAME") {
        // Any text is accepted as the full name, including an empty one.
        changed = account.fullName != value;
        account.fullName = shown = std::string(value);
    } else {
        return fail({552, "SET PROFILE : invalid property profile given"});
    }
    reply("PROFILE " + name + " " + shown);
    if (changed) notify("PROFILE " + name + " " + shown);
}

// The device name is stored as given, empty included, with no check and no notification.
void SkypeEngine::setDevice(std::string_view object, std::string_view value) {
    Account& account = world_.account;
    std::string& device = object == "AUDIO_IN" ? account.audioIn : object == "AUDIO_OUT" ? account.audioOut
                                                                                         : account.ringer;
    device = std::string(value);
    reply(std::string(object) + " " + device);
}

void SkypeEngine::setRingtone(std::string_view rest) {
    WordReader words(rest);
    const auto id = ParseInteger(words.next(), 1, kMaxRingtoneId);
    Account& account = world_.account;
    if (!id || account.ringtones.count(static_cast<int>(*id)) == 0) return fail({115, "Invalid ringtone"});
    const int ringtone = static_cast<int>(*id);
    const std::string prefix = "RINGTONE " + std::to_string(ringtone) + " ";
    const std::string_view value = words.remainder();
    // A value is required; a lone id is refused.
    if (value.empty()) return fail({115, "Invalid ringtone"});
    WordReader statusWords(value);
    // A value whose first word is STATUS is always taken as the on/off form, so such text cannot
    // become a ringtone value.
    if (statusWords.nextKeyword() == "STATUS") {
        const std::string state = Upper(statusWords.remainder());
        if (state != "ON" && state != "OFF") return fail({115, "Invalid ringtone"});
        account.ringtoneOn[ringtone] = state == "ON";
        return reply(prefix + state);
    }
    // Any other value is stored whole as the ringtone for that id.
    account.ringtones[ringtone] = std::string(value);
    reply(prefix + account.ringtones[ringtone]);
}

// Only the four window states listed are accepted, in any case, and are stored upper-cased.
void SkypeEngine::setWindowState(std::string_view value) {
    const std::string state = Upper(value);
    if (state != "NORMAL" && state != "MINIMIZED" && state != "MAXIMIZED" && state != "HIDDEN") {
        return fail({33, "invalid parameter"});
    }
    world_.account.windowState = state;
    reply("WINDOWSTATE " + state);
    notify("WINDOWSTATE " + state);
}

void SkypeEngine::setUser(std::string_view rest) {
    WordReader words(rest);
    const std::string_view handle = words.next();
    const std::string property = words.nextKeyword();
    const std::string_view value = words.remainder();
    // An empty handle fails before the property is looked at.
    if (handle.empty()) return fail({26, "Invalid user handle"});
    Friend* buddy = world_.findFriend(handle);
    if (property == "SPEEDDIAL") {
        // Needs an existing friend and at most two characters; an empty value clears the speed
        // dial.
        if (buddy == nullptr || value.size() > 2) return fail({515, "Assigning speeddial property failed"});
        buddy->speedDial = std::string(value);
        reply("USER " + buddy->handle + " SPEEDDIAL " + buddy->speedDial);
        return notify("USER " + buddy->handle + " SPEEDDIAL " + buddy->speedDial);
    }
    if (property == "ISBLOCKED") {
        // The value is checked before the friend lookup, so a bad value gives 516 even for an
        // unknown handle.
        const auto blocked = ParseFlag(value);
        if (!blocked) return fail({516, "Invalid value given to ISAUTHORIZED/ISBLOCKED"});
        if (buddy == nullptr) return fail({517, "Changing ISAUTHORIZED/ISBLOCKED failed"});
        buddy->blocked = *blocked;
        reply("USER " + buddy->handle + " ISBLOCKED " + Flag(*blocked));
        return notify("USER " + buddy->handle + " ISBLOCKED " + Flag(*blocked));
    }
    if (property == "BUDDYSTATUS") {
        WordReader statusWords(value);
        const std::string_view status = statusWords.next();
        // Only the first word of the value counts: 1 removes a friend, 2 asks to add one.
        if (status != "1" && status != "2") return fail({518, "Invalid status given for BUDDYSTATUS"});
        if (status == "1") {
            if (buddy == nullptr) return fail({519, "Updating BUDDYSTATUS failed"});
            // The handle is copied before removeFriend, so the reply text does not depend on the
            // record being removed.
            const std::string removed = buddy->handle;
            reply("USER " + removed + " BUDDYSTATUS 1");
            removeFriend(removed);
            return;
        }
        // Asking to add someone who is already a friend changes nothing and reports their current
        // status.
        if (buddy != nullptr) return reply("USER " + buddy->handle + " BUDDYSTATUS " + std::to_string(buddy->buddyStatus));
        // A new contact starts as pending, status 2, shown OFFLINE, and is only added after the
        // reply is sent.
        Friend pending;
        pending.handle = std::string(handle);
        pending.buddyStatus = 2;
        pending.onlineStatus = "OFFLINE";
        reply("USER " + pending.handle + " BUDDYSTATUS 2");
        addFriend(std::move(pending));
        return;
    }
    if (property == "DISPLAYNAME") {
        // A display name can only be set on an existing friend.
        if (buddy == nullptr) return fail({26, "Invalid user handle"});
        buddy->displayName = std::string(value);
        reply("USER " + buddy->handle + " DISPLAYNAME " + buddy->displayName);
        return notify("USER " + buddy->handle + " DISPLAYNAME " + buddy->displayName);
    }
    fail({10, "Invalid PROP"});
}

void SkypeEngine::setCall(std::string_view rest) {
    WordReader words(rest);
    Call* call = callFor(words.next(), {19, "Invalid call id"}, {20, "Unknown call"});
    if (call == nullptr) return;
    const std::string id = std::to_string(call->id);
    const std::string property = words.nextKeyword();
    const std::string_view value = words.remainder();
    // localTransition returns the status the call should move to, or an empty string when the
    // action is not allowed from its current state.
    if (property == "STATUS") {
        const std::string wanted = Upper(value);
        std::string status;
        std::string replied;
        // INPROGRESS answers a ringing call or, failing that, resumes a held one; only if both are
        // refused is error 23 given.
        if (wanted == "INPROGRESS") {
            status = localTransition(*call, LocalAction::Answer);
            if (status.empty()) status = localTransition(*call, LocalAction::Resume);
            if (status.empty()) return fail({23, "Cannot resume this call at the moment"});
            replied = status;
        } else if (wanted == "ONHOLD") {
            status = localTransition(*call, LocalAction::Hold);
            if (status.empty()) return fail({22, "Cannot hold this call at the moment"});
            replied = call->status;  // Skype answers with the status before the hold
        } else if (wanted == "FINISHED") {
            status = localTransition(*call, LocalAction::Hangup);
            if (status.empty()) return fail({24, "Cannot hangup inactive call"});
            replied = status;
        } else {
            return fail({21, "Unknown/disallowed call prop"});
        }
        reply("CALL " + id + " STATUS " + replied);
        // The reply is sent before changeStatus applies the new status.
        return changeStatus(*call, status);
    }
    if (property == "SEEN") {
        // SEEN can only be set to TRUE; an empty value counts as TRUE.
        if (!value.empty() && !EqualsNoCase(value, "TRUE")) return fail({21, "Unknown/disallowed call prop"});
        call->seen = true;
        return reply("CALL " + id + " SEEN TRUE");
    }
    if (property == "DTMF") {
        if (const auto error = sendDtmf(*call, value)) return fail(*error);
        // The reply echoes the command with the SET prefix, unlike the other call properties.
        return reply("SET CALL " + id + " DTMF " + std::string(value));
    }
    if (property == "JOIN_CONFERENCE") {
        const auto master = ParseId(value);
        if (!master) return fail({72, "Cannot create conference"});
        // The lambda supplies the reply line for a given conference id; any error is reported here
        // instead.
        const auto error = joinConference(*call, *master, [&](int confId) {
            return "CALL " + id + " CONF_ID " + std::to_string(confId);
        });
        if (error) fail(*error);
        return;
    }
    fail({21, "Unknown/disallowed call prop"});
}

// Only marking as SEEN is supported; the message moves to READ and the same line goes to the reply
// and to listeners.
void SkypeEngine::setChatMessage(std::string_view object, std::string_view rest) {
    WordReader words(rest);
    const auto id = ParseId(words.next());
    if (!id) return fail({30, "Invalid message id"});
    ChatMessage* message = world_.findChatMessage(*id);
    if (message == nullptr) return fail({31, "Unknown message id"});
    // A message already READ is refused, so marking it twice gives error 32.
    if (words.nextKeyword() != "SEEN" || message->status == "READ") return fail({32, "Invalid WHAT"});
    message->status = "READ";
    const std::string line = std::string(object) + " " + std::to_string(message->id) + " STATUS READ";
    reply(line);
    notify(line);
}

// SEARCH, CALL, ALTER, CLEAR, OPEN, BTN_* ---------------------------------------------------------

void SkypeEngine::handleSearch(std::string_view rest) {
    // SEARCH WHAT [target]: each branch collects ids into the shared list and answers with a list
    // keyword followed by JoinList of the ids.
    WordReader words(rest);
    const std::string what = words.nextKeyword();
    const std::string_view target = words.remainder();
    std::vector<std::string> ids;
    // The call searches walk world_.calls in reverse order and share the CALLS reply; only the
    // filter differs.
    const auto listCalls = [&](const std::function<bool(const Call&)>& wanted) {
        for (auto it = world_.calls.rbegin(); it != world_.calls.rend(); ++it) {
            if (wanted(*it)) ids.push_back(std::to_string(it->id));
        }
        reply("CALLS " + JoinList(ids));
    };
    if (what == "FRIENDS") {
        // FRIENDS lists every friend and refuses any target.
        if (!target.empty()) return fail({67, "Target not allowed with SEARCH FRIENDS"});
        for (const Friend& buddy : world_.friends) ids.push_back(buddy.handle);
        return reply("USERS " + JoinList(ids));
    }
    if (what == "USERS") {
        if (target.empty()) return fail({4, "Empty target not allowed"});
        // Substring match ignoring case on handle or full name; example: target "an" matches a
        // friend whose full name contains "Anna".
        const std::string wanted = Upper(target);
        for (const Friend& buddy : world_.friends) {
            if (Upper(buddy.handle).find(wanted) != std::string::npos ||
                Upper(buddy.fullName).find(wanted) != std::string::npos) {
                ids.push_back(buddy.handle);
            }
        }
        return reply("USERS " + JoinList(ids));
    }
    if (what == "CALLS") {
        // At most one handle word; an empty target lists all calls.
        if (target.find(' ') != std::string_view::npos) return fail({5, "Search CALLS: invalid target"});
        return listCalls([&](const Call& c) { return target.empty() || EqualsNoCase(c.partnerHandle, target); });
    }
    if (what == "ACTIVECALLS") {
        if (!target.empty()) return fail({29, "SEARCH what: target not allowed"});
        return listCalls([](const Call& c) { return IsLiveStatus(c.status); });
    }
    if (what == "MISSEDCALLS") {
        if (!target.empty()) return fail({6, "SEARCH MISSEDCALLS: target not allowed"});
        return listCalls([](const Call& c) { return c.status == "MISSED" && !c.seen; });
    }
    if (what == "VOICEMAILS" || what == "MISSEDVOICEMAILS") {
        if (!target.empty()) return fail({29, "SEARCH what: target not allowed"});
        for (const Voicemail& voicemail : world_.voicemails) {
            if (what == "VOICEMAILS" || voicemail.status == "UNPLAYED") ids.push_back(std::to_string(voicemail.id));
        }
        return reply("VOICEMAILS " + JoinList(ids));
    }
    if (what == "CHATMESSAGES" || what == "MISSEDCHATMESSAGES") {
        for (const ChatMessage& message : world_.chatMessages) {
            const bool fits = what == "CHATMESSAGES" ? target.empty() || EqualsNoCase(message.fromHandle, target)
                                                     : message.status == "RECEIVED";
            if (fits) ids.push_back(std::to_string(message.id));
        }
        // Clients below protocol 3 get the older MESSAGES keyword.
        return reply((world_.account.protocol < 3 ? "MESSAGES " : "CHATMESSAGES ") + JoinList(ids));
    }
    fail({3, "SEARCH: unknown WHAT"});
}

void SkypeEngine::handleCallCommand(std::string_view rest) {
    // Several targets make a conference: each is called, then joined to the first.
    std::vector<std::string> targets;
    // Splits on commas and trims blanks; example: "alice, bob ,carol" gives three targets, and a
    // trailing comma in "alice," leaves one.
    std::string_view list = rest;
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        std::string_view target = list.substr(0, comma);
        while (!target.empty() && target.front() == ' ') target.remove_prefix(1);
        while (!target.empty() && target.back() == ' ') target.remove_suffix(1);
        targets.emplace_back(target);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    if (targets.empty()) return fail({34, "invalid user handle"});
    // Up to five targets; duplicates are found by sorting a copy, so the call order of targets is
    // kept.
    if (targets.size() > 5) return fail({73, "too many participants"});
    if (targets.size() > 1) {
        std::vector<std::string> sorted = targets;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return fail({34, "invalid user handle"});
    }
    // The first target gets a normal outgoing call; if it cannot be created its error text is sent
    // as the reply and nothing else happens.
    const Outcome first = createOutgoingCall(targets.front());
    if (!first.ok()) return reply(first.error);
    reply("CALL " + std::to_string(first.id) + " STATUS ROUTING");
    progressOutgoing(*world_.findCall(first.id));
    if (targets.size() == 1) return;
    // With several targets a fresh conference id is taken from the shared object counter and set
    // on the first call.
    const int confId = world_.nextObjectId++;
    world_.findCall(first.id)->confId = confId;
    // Each further target gets its own outgoing call in ROUTING with the same conference id; only
    // the first call is named in a reply.
    for (std::size_t i = 1; i < targets.size(); ++i) {
        Call& member = newCall(CallDirection::Outgoing, targets[i], false);
        member.status = "ROUTING";
        member.confId = confId;
        progressOutgoing(member);
    }
}

void SkypeEngine::handleAlter(std::string_view rest) {
    WordReader words(rest);
    const std::string object = words.nextKeyword();
    // The echo is rebuilt from the parsed object word and the remainder, so replies use that
    // normalised form.
    const std::string command = "ALTER " + object + (words.atEnd() ? "" : " " + std::string(words.remainder()));
    if (object.empty()) return fail({526, "ALTER: no object type given"});
    if (object == "CALL") return alterCall(words.remainder(), command);
    if (object == "VOICEMAIL") return alterVoicemail(words.remainder(), command);
    fail({527, "ALTER: unknown object type given"});
}

void SkypeEngine::alterCall(std::string_view rest, std::string_view command) {
    WordReader words(rest);
    const std::string_view idWord = words.next();
    // A missing id gives 555; a malformed or unknown id gives 556.
    if (idWord.empty()) return fail({555, "CALL: No proper call ID given"});
    const auto id = ParseId(idWord);
    Call* call = id ? world_.findCall(*id) : nullptr;
    if (call == nullptr) return fail({556, "CALL: Invalid call ID given"});
    const std::string action = words.nextKeyword();
    const std::string_view argument = words.remainder();
    if (action.empty()) return fail({557, "CALL: No action given"});
    std::string status;
    // Each action maps to a local transition; the resulting status, empty if refused, is applied
    // only after the checks below.
    if (action == "ANSWER") status = localTransition(*call, LocalAction::Answer);
    else if (action == "HOLD") status = localTransition(*call, LocalAction::Hold);
    else if (action == "RESUME") status = localTransition(*call, LocalAction::Resume);
    else if (action == "HANGUP" || action == "END") status = localTransition(*call, LocalAction::Hangup);
    else if (action == "DTMF") {
        if (argument.empty()) return fail({558, "CALL: Missing or invalid arguments"});
        // Any DTMF error is reported as the generic 559 rather than its own code.
        if (sendDtmf(*call, argument)) return fail({559, "CALL: Action failed"});
        return reply(std::string(command));
    } else if (action == "JOIN_CONFERENCE") {
        const auto master = ParseId(argument);
        if (!master) return fail({558, "CALL: Missing or invalid arguments"});
        // A join failure becomes 559; on success the command echo supplied by the lambda is the
        // reply.
        if (joinConference(*call, *master, [&](int) { return std::string(command); })) {
            fail({559, "CALL: Action failed"});
        }
        return;
    } else {
        return fail({560, "CALL: Unknown action"});
    }
    // END needs one of three reasons, checked after the transition is computed but before the
    // status is changed; HANGUP takes none.
    if (action == "END") {
        const std::string how = Upper(argument);
        if (how != "HANGUP" && how != "REDIRECT_TO_VOICEMAIL" && how != "FORWARD_CALL") {
            return fail({558, "CALL: Missing or invalid arguments"});
        }
    }
    // A refused transition gives 559; otherwise the echo is sent before the status change.
    if (status.empty()) return fail({559, "CALL: Action failed"});
    reply(std::string(command));
    changeStatus(*call, status);
}

// ALTER VOICEMAIL id action: every known action echoes the command first, then any status changes
// are sent as notifications.
void SkypeEngine::alterVoicemail(std::string_view rest, std::string_view command) {
    WordReader words(rest);
    const auto id = ParseId(words.next());
    Voicemail* voicemail = id ? world_.findVoicemail(*id) : nullptr;
    if (voicemail == nullptr) return fail({512, "Invalid voicemail id"});
    const std::string action = words.nextKeyword();
    const std::string prefix = "VOICEMAIL " + std::to_string(voicemail->id) + " STATUS ";
    // Each status change both stores the status and notifies listeners.
    const auto setStatus = [&](Voicemail& target, const std::string& status) {
        target.status = status;
        notify("VOICEMAIL " + std::to_string(target.id) + " STATUS " + status);
    };
    // Any other voicemail still PLAYING is marked PLAYED before this one starts.
    if (action == "STARTPLAYBACK" || action == "STARTPLAYBACKINCALL") {
        reply(std::string(command));
        // One voicemail plays at a time.
        for (Voicemail& other : world_.voicemails) {
            if (&other != voicemail && other.status == "PLAYING") setStatus(other, "PLAYED");
        }
        return setStatus(*voicemail, "PLAYING");
    }
    // Stopping a voicemail that is not playing is still answered, with no status change.
    if (action == "STOPPLAYBACK") {
        reply(std::string(command));
        if (voicemail->status == "PLAYING") setStatus(*voicemail, "PLAYED");
        return;
    }
    if (action == "SETUNPLAYED") {
        reply(std::string(command));
        return setStatus(*voicemail, "UNPLAYED");
    }
    if (action == "DELETE") {
        reply(std::string(command));
        setStatus(*voicemail, "DELETING");
        // The id is copied because the erase removes the element voicemail points to; listeners
        // see DELETING before it is gone.
        const int deleted = voicemail->id;
        std::erase_if(world_.voicemails, [deleted](const Voicemail& v) { return v.id == deleted; });
        return;
    }
    // These actions are only echoed; no state changes.
    if (action == "DOWNLOAD" || action == "UPLOAD" || action == "STARTRECORDING" || action == "STOPRECORDING") {
        return reply(std::string(command));
    }
    fail({532, "VOICEMAIL: Unknown action"});
}

void SkypeEngine::handleClear(std::string_view rest) {
    WordReader words(rest);
    const std::string what = words.nextKeyword();
    if (what.empty()) return fail({520, "CLEAR needs a target"});
    if (what == "CALLHISTORY") {
        // CLEAR CALLHISTORY kind [handle]: kind is required, and an optional handle, where ALL
        // means anyone, may follow.
        const std::string kind = words.nextKeyword();
        const std::string_view handle = words.next();
        if (kind != "ALL" && kind != "MISSED" && kind != "INCOMING" && kind != "OUTGOING") {
            return fail({524, "CLEAR CALLHISTORY: missing target argument"});
        }
        // More than one handle word gives 525.
        if (!words.atEnd()) return fail({525, "CLEAR CALLHISTORY: invalid handle argument"});
        const bool anyone = handle.empty() || EqualsNoCase(handle, "ALL");
        std::erase_if(world_.calls, [&](const Call& call) {
            // Calls still live are never removed, whatever the kind; example: MISSED bob removes
            // only bob's ended calls with status MISSED.
            if (IsLiveStatus(call.status)) return false;
            if (!anyone && !EqualsNoCase(call.partnerHandle, handle)) return false;
            if (kind == "MISSED") return call.status == "MISSED";
            if (kind == "INCOMING") return call.direction == CallDirection::Incoming;
            if (kind == "OUTGOING") return call.direction == CallDirection::Outgoing;
            return true;
        });
        // The echo repeats the handle as typed, omitting it when none was given.
        reply("CLEAR CALLHISTORY " + kind + (handle.empty() ? "" : " " + std::string(handle)));
        return notify("CALLHISTORYCHANGED");
    }
    // Each voicemail gets a DELETING notification before the list is emptied.
    if (what == "VOICEMAILHISTORY") {
        reply("CLEAR VOICEMAILHISTORY");
        for (const Voicemail& voicemail : world_.voicemails) {
            notify("VOICEMAIL " + std::to_string(voicemail.id) + " STATUS DELETING");
        }
        world_.voicemails.clear();
        return;
    }
    if (what == "CHATHISTORY") {
        reply("CLEAR CHATHISTORY");
        world_.chatMessages.clear();
        return notify("IMHISTORYCHANGED");
    }
    fail({521, "Invalid/unknown CLEAR target"});
}

// The command parameter holds the full OPEN line built by dispatch; valid requests are answered by
// echoing it.
void SkypeEngine::handleOpen(std::string_view command, std::string_view rest) {
    WordReader words(rest);
    const std::string what = words.nextKeyword();
    const std::string_view argument = words.remainder();
    static constexpr std::string_view kPlain[] = {"SEARCH",      "CONFERENCE", "BLOCKEDUSERS", "CALLHISTORY",
                                                  "CONTACTS",    "DIALPAD",    "PROFILE",      "ADDAFRIEND",
                                                  "OPTIONS",     "SENDCONTACTS", "FILETRANSFER", "AUTHORIZATION",
                                                  "VIDEOTEST",   "LIVETAB",    "GETTINGSTARTED"};
    // These windows open without an object; only SEARCH and CONFERENCE refuse an argument, the
    // rest ignore it.
    const bool plain = std::find(std::begin(kPlain), std::end(kPlain), what) != std::end(kPlain);
    if (plain) {
        if ((what == "SEARCH" || what == "CONFERENCE") && !argument.empty()) return fail({69, "Invalid open what"});
        return reply(std::string(command));
    }
    // USERINFO and CHAT need some argument, but its content is not checked.
    if (what == "USERINFO" || what == "CHAT") {
        if (argument.empty()) return fail({69, "Invalid open what"});
        return reply(std::string(command));
    }
    // OPEN VOICEMAIL needs the id of an existing voicemail.
    if (what == "VOICEMAIL") {
        const auto id = ParseId(argument);
        if (!id || world_.findVoicemail(*id) == nullptr) return fail({69, "Invalid open what"});
        return reply(std::string(command));
    }
    // OPEN IM needs at least a handle word; anything after it is not checked.
    if (what == "IM") {
        WordReader imWords(argument);
        if (imWords.next().empty()) return fail({70, "Invalid handle"});
        return reply(std::string(command));
    }
    fail({69, "Invalid open what"});
}

void SkypeEngine::handleButton(std::string_view command, std::string_view key) {
    const std::string name = Upper(key);
    // Keys are matched upper-cased, so "a" is accepted as "A" and echoed upper-cased.
    if (!IsButtonKey(name)) return fail({74, "Invalid key"});
    reply(std::string(command) + " " + name);
    // A released keypad key in a call is sent as a tone, as Skype's dial pad does.
    if (command == "BTN_RELEASED" && name.size() == 1 && std::string_view("0123456789#*").find(name[0]) != std::string_view::npos) {
        if (Call* call = newestCall([](const Call& c) { return c.status == "INPROGRESS"; })) call->dtmf += name;
    }
}

}  // namespace kolm::sim::skype
