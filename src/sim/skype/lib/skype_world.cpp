/*
 * Holds the lookups over SkypeWorld's friend, call, voicemail and chat-message lists, plus the
 * word tests for call and user status strings. Each find method scans its vector in order through
 * FindIn and returns the first match or null. The status tests compare exact, case-sensitive words
 * through OneOf.
 */
#include "sim/skype/skype_world.h"

#include <algorithm>

#include "sim/skype/api_text.h"

namespace kolm::sim::skype {

namespace {
// Returns a pointer into the vector itself, so a later insertion that makes the vector reallocate
// leaves that pointer dangling.
template <typename Item, typename Key, typename Match>
Item* FindIn(std::vector<Item>& items, const Key& key, Match match) {
    const auto it = std::find_if(items.begin(), items.end(), [&](const Item& item) { return match(item, key); });
    return it == items.end() ? nullptr : &*it;
}

bool OneOf(std::string_view word, std::initializer_list<std::string_view> words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}
}  // namespace

// Joins the direction prefix and the network kind, for example an incoming call with pstn set
// gives "INCOMING_PSTN" and an outgoing one without it "OUTGOING_P2P".
std::string CallTypeWord(const Call& call) {
    return std::string(call.direction == CallDirection::Incoming ? "INCOMING_" : "OUTGOING_") +
           (call.pstn ? "PSTN" : "P2P");
}

bool IsHoldStatus(std::string_view status) { return OneOf(status, {"ONHOLD", "LOCALHOLD", "REMOTEHOLD"}); }

// Every hold status also counts as live, so a call on hold passes both tests.
bool IsLiveStatus(std::string_view status) {
    return IsHoldStatus(status) || OneOf(status, {"ROUTING", "EARLYMEDIA", "RINGING", "INPROGRESS"});
}

// Handles are matched through EqualsNoCase, while call, voicemail and message ids need an exact
// match; the first friend that matches wins.
Friend* SkypeWorld::findFriend(std::string_view handle) {
    return FindIn(friends, handle, [](const Friend& f, std::string_view h) { return EqualsNoCase(f.handle, h); });
}

Call* SkypeWorld::findCall(int id) {
    return FindIn(calls, id, [](const Call& c, int wanted) { return c.id == wanted; });
}

Voicemail* SkypeWorld::findVoicemail(int id) {
    return FindIn(voicemails, id, [](const Voicemail& v, int wanted) { return v.id == wanted; });
}

ChatMessage* SkypeWorld::findChatMessage(int id) {
    return FindIn(chatMessages, id, [](const ChatMessage& m, int wanted) { return m.id == wanted; });
}

bool IsUserStatusWord(std::string_view word) {
    return OneOf(word, {"ONLINE", "OFFLINE", "SKYPEME", "AWAY", "NA", "DND", "INVISIBLE"});
}

bool IsOnlineStatusWord(std::string_view word) {
    return OneOf(word, {"UNKNOWN", "OFFLINE", "ONLINE", "AWAY", "NA", "DND", "SKYPEOUT", "SKYPEME"});
}

}  // namespace kolm::sim::skype
