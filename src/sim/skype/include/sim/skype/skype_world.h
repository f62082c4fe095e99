#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kolm::sim::skype {

// What the stand-in Skype knows: the signed-in account, its friends, calls, voicemails and chat
// messages. Plain data; SkypeEngine keeps it consistent and tells the client about changes.

struct Account {
    std::string handle = "kolmuser";
    std::string fullName = "Kolm User";
    bool loggedIn = true;
    std::string userStatus = "ONLINE";  // USERSTATUS word
    std::string connStatus = "ONLINE";  // CONNSTATUS word
    bool skypeOut = true;
    bool skypeIn = false;
    bool voicemail = true;
    std::int64_t balance = 0;  // hundredths of the currency, as the API reports it
    std::string currency = "EUR";
    bool applyCallForward = false;
    std::string callForwardRules;
    bool sendToVoicemail = false;
    int noAnswerTimeout = 15;
    bool mute = false;
    std::string audioIn;
    std::string audioOut;
    std::string ringer;
    // Skype's sound events by id: 1 the incoming ring, 1104 the ring-back of an outgoing call, 1202
    // the resume sound; the built-in sounds answer by name.
    std::map<int, std::string> ringtones{{1, "call_in"}, {1104, "call_out"}, {1202, "resume"}};
    std::map<int, bool> ringtoneOn{{1, true}, {1104, true}, {1202, true}};
    std::string windowState = "NORMAL";
    int protocol = 1;  // the client's PROTOCOL, capped at the highest this Skype speaks
};

inline constexpr int kHighestProtocol = 8;

struct Friend {
    std::string handle;
    std::string displayName;
    std::string fullName;
    std::string onlineStatus = "ONLINE";
    std::string speedDial;
    bool blocked = false;
    int buddyStatus = 3;  // 2 pending authorisation, 3 added
    std::string phoneHome;
    std::string phoneOffice;
    std::string phoneMobile;
};

enum class CallDirection { Incoming, Outgoing };

struct Call {
    int id = 0;
    CallDirection direction = CallDirection::Incoming;
    bool pstn = false;
    std::string partnerHandle;
    std::string partnerDisplayName;
    std::string status;  // STATUS word
    std::int64_t timestamp = 0;
    int confId = 0;
    int confParticipants = 0;
    bool seen = false;
    int failureReason = 0;
    std::int64_t answeredAt = 0;  // 0 until it was in progress
    std::int64_t endedAt = 0;     // 0 while live
    std::string dtmf;  // every tone sent in the call, in order
};

// "INCOMING_PSTN", "OUTGOING_P2P", ...
std::string CallTypeWord(const Call& call);
// ROUTING, EARLYMEDIA, RINGING, INPROGRESS and the hold statuses.
bool IsLiveStatus(std::string_view status);
bool IsHoldStatus(std::string_view status);

struct Voicemail {
    int id = 0;
    std::string type = "INCOMING";
    std::string partnerHandle;
    std::string partnerDisplayName;
    std::string status = "UNPLAYED";
    std::int64_t timestamp = 0;
    int duration = 0;
    int allowedDuration = 600;
};

struct ChatMessage {
    int id = 0;
    std::string chatName;
    std::string fromHandle;
    std::string fromDisplayName;
    std::string body;
    std::string status = "RECEIVED";
    std::int64_t timestamp = 0;
};

struct SkypeWorld {
    Account account;
    std::vector<Friend> friends;
    std::vector<Call> calls;  // in the order placed (ids ascending)
    std::vector<Voicemail> voicemails;
    std::vector<ChatMessage> chatMessages;
    int nextObjectId = 101;  // calls, voicemails and chat messages share one id space, as in Skype

    Friend* findFriend(std::string_view handle);
    Call* findCall(int id);
    Voicemail* findVoicemail(int id);
    ChatMessage* findChatMessage(int id);
};

// Words the API accepts.
bool IsUserStatusWord(std::string_view word);    // settable USERSTATUS values
bool IsOnlineStatusWord(std::string_view word);  // USER ... ONLINESTATUS values

}  // namespace kolm::sim::skype
