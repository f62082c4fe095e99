#pragma once

#include <array>
#include <functional>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kolm::middleware {

// Text fields of the model are 260-byte buffers with their terminating NUL: longer values are cut
// (at a UTF-8 character boundary, so a cut display name stays readable).
inline constexpr std::size_t kSkypeFieldBytes = 259;
std::string CutSkypeField(std::string_view text);

// The partner handle of a call or voicemail whose partner Skype did not name.
inline constexpr std::string_view kUnknownPartner = "XXXXXXXXXXXXXX";

// The signed-in user's status.
enum class UserStatusCode : int {
    kOnline = 1,
    kOffline = 2,  // also logged out, and the initial value
    kSkypeMe = 3,
    kAway = 4,
    kNa = 5,
    kDnd = 6,
    kInvisible = 7,
};
// "ONLINE" → kOnline ...; nothing for any other word (LOGGEDOUT included).
std::optional<UserStatusCode> UserStatusFromWord(std::string_view word);
// The word "SET USERSTATUS %s" takes for a status index 0..8: "", "ONLINE", "OFFLINE", "SKYPEME",
// "AWAY", "NA", "DND", "INVISIBLE", "SKYPEOUT"; empty for any other index.
std::string_view UserStatusWord(int index);

// What the phone does with a call status.
enum class CallClass : int {
    kOutgoingSetUp = 3,
    kInCall = 4,
    kIncomingRinging = 5,
    kMissed = 6,
    kEnded = 7,
};

// Call status codes.
namespace call_status {
inline constexpr int kUnknown = 0;
inline constexpr int kUnplaced = 1;
inline constexpr int kRouting = 2;
inline constexpr int kEarlyMedia = 3;
inline constexpr int kFailed = 4;
inline constexpr int kRinging = 5;
inline constexpr int kInProgress = 6;
inline constexpr int kOnHold = 7;
inline constexpr int kFinished = 8;
inline constexpr int kMissed = 9;
inline constexpr int kRefused = 10;
inline constexpr int kBusy = 11;
inline constexpr int kCancelled = 12;
}  // namespace call_status

// Call type codes; 0 until Skype names the type.
namespace call_type {
inline constexpr int kIncomingPstn = 1;
inline constexpr int kIncomingP2p = 2;
inline constexpr int kOutgoingPstn = 3;
inline constexpr int kOutgoingP2p = 4;
}  // namespace call_type

struct CallStatusEntry {
    int code = call_status::kUnknown;
    bool ended = true;
};
// Skype's call status word as code and ended flag; any unknown word is code 0, ended.
CallStatusEntry CallStatusFromWord(std::string_view word);
// Skype's call type word; nothing for a word outside the four known ones.
std::optional<int> CallTypeFromWord(std::string_view word);
bool IsLiveStatus(int statusCode);
bool IsIncomingType(int typeCode);
CallClass ClassifyCall(int statusCode, int typeCode);

struct ContactStatusEntry {
    int code = 2;
    bool online = false;
};
// A contact's ONLINESTATUS word; any unknown word is 2 (offline).
ContactStatusEntry ContactStatusFromWord(std::string_view word);

struct CallRecord {
    std::string id;
    std::string partnerHandle;
    std::string partnerDisplayName;
    std::int64_t conferenceId = 0;
    int type = 0;
    int status = call_status::kUnknown;
    std::int64_t startTime = 0;
    std::int64_t conferenceParticipants = 0;
    bool ended = false;
    bool seen = false;
    // What SkypeModel counts the call as (its own bookkeeping; see SkypeModel::changeCall).
    std::uint8_t tallied = 0;

    bool live() const { return IsLiveStatus(status); }
    bool incoming() const { return IsIncomingType(type); }
};

struct ContactRecord {
    bool online = false;
    int statusCode = 0;  // 0 until the first ONLINESTATUS
    std::string handle;
    std::string displayName;
    std::string fullName;
    int speedCode = 0;
    std::string speedDial;
    std::string cellPhone;
    std::string extra;
    int allowCallOut = 0;
    bool blocked = false;
};

// What a contact is called on the handset and where it sorts: its full name when Skype reported a
// non-empty one, else its display name, else its handle.
std::string_view ShownName(const ContactRecord& contact);
// The contact list's order: the first characters compared with ASCII letters folded to lower case,
// then the whole names byte by byte (unsigned). An empty name sorts first.
bool ShownNameSortsBefore(std::string_view a, std::string_view b);

struct VoicemailRecord {
    std::string id;
    std::string type;
    std::string partnerHandle{kUnknownPartner};
    std::string partnerDisplayName;
    std::string status;
    std::int64_t startTime = 0;
    std::int64_t duration = 0;
};

// Where the call-history search stands.
enum class HistoryPhase : int {
    kIdle = 0,
    kSearchCallsSent = 2,
    kActiveCallsSent = 3,
    kRecheckSent = 4,
    kDone = 5,
};

// The middleware's picture of Skype: the user, the calls (newest first; ended calls stay as the
// call history), the friends and contacts, the speed codes and the voicemails. One instance lives
// on the window thread for the whole run; the notification handler keeps it current and the phone
// logic reads it. Lists hold at most kMaxEntries entries, so a runaway peer cannot exhaust memory.
class SkypeModel {
public:
    static constexpr std::size_t kMaxEntries = 20000;
    static constexpr int kSpeedSlots = 254;

    SkypeModel() = default;
    SkypeModel(const SkypeModel&) = delete;
    SkypeModel& operator=(const SkypeModel&) = delete;

    // The user.
    std::string userHandle;
    UserStatusCode userStatus = UserStatusCode::kOffline;
    bool hasSkypeOut = false;
    bool hasSkypeVoicemail = false;
    bool sendToVoicemail = false;
    bool callForwardEnabled = false;
    std::string callForwardTarget;
    std::string currency;
    std::int64_t balance = 0;  // hundredths
    int protocol = 0;
    bool skypeMute = false;
    // The user's ring sound from Skype's own configuration; empty for Skype's default.
    std::string ringSound;

    // Calls. Pointers stay valid until the call is dropped (a history re-check or a reset). A deque,
    // so that a history arriving oldest first (each call going to the front) stays linear.
    using CallList = std::deque<std::unique_ptr<CallRecord>>;
    const CallList& calls() const { return calls_; }
    CallRecord* findCall(std::string_view id);
    const CallRecord* findCall(std::string_view id) const;
    // Inserted before the first call with a smaller start time (after those with an equal one).
    CallRecord* addCall(std::string_view id, std::int64_t startTime);
    // A changed start time moves the call to where addCall would put it, so the list stays newest
    // first; an unchanged one leaves it where it is.
    void setCallStartTime(CallRecord& call, std::int64_t startTime);
    // Status, ended, seen and the conference fields change through here: the indicator queries
    // (unseenMissedCallExists, heldCallExists, conferenceExists) answer from counts kept up to date
    // here, since a sync asks them once per call.
    template <typename Change>
    void changeCall(CallRecord& call, Change change) {
        change(call);
        retally(call);
    }
    // Keeps only the calls whose id is in `keep`.
    void dropCallsExcept(const std::vector<std::string>& keep);
    CallRecord* currentCall();
    const CallRecord* currentCall() const;
    void setCurrentCall(const CallRecord* call);

    // The ids of the call-history search's answer, in its order (an id may repeat).
    const std::vector<std::string>& historyIds() const { return historyIds_; }
    void setHistoryIds(std::vector<std::string> ids);
    // Takes every copy of the given ids out of the history.
    void removeHistoryIds(const std::vector<std::string>& ids);
    void clearHistoryIds();
    HistoryPhase historyPhase = HistoryPhase::kIdle;
    std::size_t historyStatusCount = 0;
    bool isHistoryId(std::string_view id) const;

    // Friends, in Skype's order; additions at the end.
    const std::vector<std::string>& friends() const { return friends_; }
    bool isFriend(std::string_view handle) const;
    // False when the handle is listed already or the list is full.
    bool addFriend(std::string_view handle);
    bool removeFriend(std::string_view handle);
    void clearFriends();

    // Contacts, sorted by shown name (ShownNameSortsBefore); equal names in arrival order.
    const std::vector<std::unique_ptr<ContactRecord>>& contacts() const { return contacts_; }
    ContactRecord* findContact(std::string_view handle);
    const ContactRecord* findContact(std::string_view handle) const;
    // Creates the contact in sorted position; nothing when the list is full.
    ContactRecord* addContact(std::string_view handle, std::string_view displayName);
    // Name changes go through these so the list stays sorted: when the shown name changes the
    // contact is taken out and inserted again at its place (after the contacts of an equal name).
    void setDisplayName(ContactRecord& contact, std::string_view displayName);
    void setFullName(ContactRecord& contact, std::string_view fullName);
    // Moves the contact to the place its shown name sorts to, for a name changed directly.
    void resortContact(const ContactRecord& contact);
    bool removeContact(std::string_view handle);
    // A contact whose cell-phone number or speed-dial text equals the typed number.
    const ContactRecord* findContactByNumber(std::string_view number) const;

    // Speed-code slots 1..254; empty text for a free slot.
    const std::string& speedSlot(int slot) const;
    void setSpeedSlot(int slot, std::string_view handle);
    int slotOf(std::string_view handle) const;
    int firstFreeSlot() const;
    void clearSpeedSlots();

    // Voicemails, in Skype's order: the VOICEMAILS answer's order, with voicemails Skype names later
    // in front. References stay valid until the list is cleared.
    const std::deque<VoicemailRecord>& voicemails() const { return voicemails_; }
    VoicemailRecord* findVoicemail(std::string_view id);
    // A new entry at the back (the VOICEMAILS answer) or the front (a voicemail Skype names later);
    // nothing when the list is full.
    enum class VoicemailPlace { kBack, kFront };
    VoicemailRecord* addVoicemail(std::string_view id, VoicemailPlace place);
    void clearVoicemails();
    std::string playingVoicemailId;

    // The on-phone digit echo of keys Skype reports back.
    std::string digitEcho;
    bool digitEchoShown = false;

    // Queries of the phone logic.
    const CallRecord* firstLiveCall() const;
    const CallRecord* firstRingingIncomingCall() const;
    const CallRecord* firstHeldCall() const;
    int callsInProgress() const;
    bool unseenMissedCallExists() const;
    bool heldCallExists() const;
    bool conferenceExists() const;
    bool unplayedVoicemailExists() const;
    // Steps from `position` (-1: before the first) by `direction` (+1 or -1) with wrap-around;
    // -1 for an empty list.
    int stepContact(int position, int direction) const;
    int stepVoicemail(int position, int direction) const;

    // Empties calls, contacts, friends, voicemails, history and speed codes (a new attach, a
    // log-out); the user's own values stay.
    void clearSkypeState();

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using TextEqual = std::equal_to<>;

    // A call's position in calls_, found from its start time (the list is sorted by it).
    CallList::iterator callPosition(const CallRecord& call);
    void indexCall(CallRecord& call);
    void rebuildCallIndex();
    void retally(CallRecord& call);
    void untally(const CallRecord& call);

    CallList calls_;
    // Id -> the first call of that id in list order (what a scan of the list would find).
    std::unordered_map<std::string, CallRecord*, TextHash, TextEqual> callIndex_;
    // Calls added under an id the list had already; while there are any, a move rebuilds the index.
    std::size_t duplicateCallIds_ = 0;
    std::size_t unseenMissedCalls_ = 0;
    std::size_t heldCalls_ = 0;
    std::size_t conferenceCalls_ = 0;
    std::string currentCallId_;
    std::vector<std::string> historyIds_;
    std::unordered_set<std::string, TextHash, TextEqual> historySet_;
    std::deque<VoicemailRecord> voicemails_;
    // Id -> the first voicemail of that id in list order.
    std::unordered_map<std::string, VoicemailRecord*, TextHash, TextEqual> voicemailIndex_;
    std::vector<std::string> friends_;
    std::unordered_set<std::string, TextHash, TextEqual> friendSet_;
    std::vector<std::unique_ptr<ContactRecord>> contacts_;
    std::unordered_map<std::string, ContactRecord*, TextHash, TextEqual> contactIndex_;
    std::array<std::string, kSpeedSlots + 1> speedSlots_;

    // Renames through `rename` and moves the contact when its shown name changed.
    template <typename Rename>
    void renameContact(ContactRecord& contact, Rename rename);
    void insertSorted(std::unique_ptr<ContactRecord> record);
};

}  // namespace kolm::middleware
