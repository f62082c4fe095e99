/*
 * Keeps the middleware's model of Skype state: calls, call-history ids, friends, contacts,
 * speed-code slots and voicemails, plus helpers that turn Skype's status and type words into
 * codes. Calls are owned by a deque kept newest first, and an id index points at the first call of
 * each id in list order. Per-call tally bits keep three indicator counts up to date, so status,
 * ended, seen and conference fields must change through changeCall. Contacts stay sorted by shown
 * name, so name changes must go through setDisplayName, setFullName or resortContact, which move
 * the record within the list. Each index or set holds pointers or copies that mirror its list and
 * is updated or rebuilt with it.
 */
#include "skype/skype_model.h"

#include <algorithm>
#include <type_traits>

namespace kolm::middleware {

namespace {

// One row of a word-to-code lookup table, searched linearly by exact, case-sensitive match.
struct WordCode {
    std::string_view word;
    int code;
};

// A UTF-8 continuation byte has the bit pattern 10xxxxxx, so masking the top two bits leaves 0x80.
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Orders two contacts as the contact list does, by their shown names.
bool SortsBefore(const ContactRecord& a, const ContactRecord& b) { return ShownNameSortsBefore(ShownName(a), ShownName(b)); }

// The caller must pass a non-empty name. Only an ASCII capital is folded, so 'B' gives 'b' while a
// UTF-8 lead byte is returned unchanged.
unsigned char FoldedFirst(std::string_view name) {
    const auto first = static_cast<unsigned char>(name.front());
    return first >= 'A' && first <= 'Z' ? static_cast<unsigned char>(first - 'A' + 'a') : first;
}

}  // namespace

// Picks the first non-empty of full name, display name and handle. The view points into the
// contact, so it changes when that field is reassigned.
std::string_view ShownName(const ContactRecord& contact) {
    if (!contact.fullName.empty()) return contact.fullName;
    if (!contact.displayName.empty()) return contact.displayName;
    return contact.handle;
}

// Example: "bob" vs "Alice" folds to 'b' vs 'a', so Alice sorts first. For "alice" vs "Alice" the
// folded firsts match and the byte compare puts "Alice" first, since 'A' is 0x41 and 'a' is 0x61.
bool ShownNameSortsBefore(std::string_view a, std::string_view b) {
    // Two empty names are equal (false both ways), and an empty name sorts before any non-empty
    // one.
    if (a.empty() || b.empty()) return a.empty() && !b.empty();
    const unsigned char firstA = FoldedFirst(a);
    const unsigned char firstB = FoldedFirst(b);
    if (firstA != firstB) return firstA < firstB;
    // char_traits<char> compares as unsigned char: byte order, UTF-8 after ASCII.
    return a.compare(b) < 0;
}

// Returns the text unchanged when it fits in kSkypeFieldBytes. Otherwise it cuts there, backing up
// while the byte at the cut is a continuation byte, so the cut falls before the lead byte of that
// character.
std::string CutSkypeField(std::string_view text) {
    if (text.size() <= kSkypeFieldBytes) return std::string(text);
    std::size_t length = kSkypeFieldBytes;
    // Never leave half a UTF-8 sequence at the end.
    while (length > 0 && IsContinuationByte(text[length])) --length;
    return std::string(text.substr(0, length));
}

// Matching is exact and case-sensitive. The table's codes equal the UserStatusCode enumerators, so
// the cast yields a named value.
std::optional<UserStatusCode> UserStatusFromWord(std::string_view word) {
    static constexpr WordCode kTable[] = {{"ONLINE", 1}, {"OFFLINE", 2}, {"SKYPEME", 3}, {"AWAY", 4},
                                          {"NA", 5},     {"DND", 6},     {"INVISIBLE", 7}};
    for (const WordCode& entry : kTable) {
        if (entry.word == word) return static_cast<UserStatusCode>(entry.code);
    }
    return std::nullopt;
}

// std::size keeps the bounds check tied to the table, so a negative or too-large index yields an
// empty view and never reads outside it.
std::string_view UserStatusWord(int index) {
    static constexpr std::string_view kWords[] = {"",   "ONLINE", "OFFLINE",   "SKYPEME", "AWAY",
                                                  "NA", "DND",    "INVISIBLE", "SKYPEOUT"};
    if (index < 0 || index >= static_cast<int>(std::size(kWords))) return {};
    return kWords[index];
}

// Scans the table for an exact match and returns the code with its ended flag. The three hold
// words share kOnHold, and any word not in the table gives kUnknown, ended.
CallStatusEntry CallStatusFromWord(std::string_view word) {
    struct Entry {
        std::string_view word;
        CallStatusEntry status;
    };
    using namespace call_status;
    static constexpr Entry kTable[] = {
        {"UNPLACED", {kUnplaced, true}},
        {"ROUTING", {kRouting, false}},
        {"EARLYMEDIA", {kEarlyMedia, false}},
        {"FAILED", {kFailed, true}},
        {"RINGING", {kRinging, false}},
        {"INPROGRESS", {kInProgress, false}},
        {"ONHOLD", {kOnHold, false}},
        {"REMOTEHOLD", {kOnHold, false}},
        {"LOCALHOLD", {kOnHold, false}},
        {"FINISHED", {kFinished, true}},
        {"MISSED", {kMissed, true}},
        {"REFUSED", {kRefused, true}},
        {"BUSY", {kBusy, true}},
        {"CANCELLED", {kCancelled, true}},
        // Skype's own voicemail of a call: recording counts as in progress, the rest as finished.
        {"VM_BUFFERING_GREETING", {kInProgress, false}},
        {"VM_PLAYING_GREETING", {kInProgress, false}},
        {"VM_RECORDING", {kInProgress, false}},
        {"VM_UPLOADING", {kFinished, true}},
        {"VM_SENT", {kFinished, true}},
        {"VM_CANCELLED", {kFinished, true}},
        {"VM_FAILED", {kFinished, true}},
    };
    for (const Entry& entry : kTable) {
        if (entry.word == word) return entry.status;
    }
    return {kUnknown, true};
}

// Returns the call_type constant for one of the four words. An unmatched word gives nothing, which
// leaves the call's type unchanged for the caller to decide.
std::optional<int> CallTypeFromWord(std::string_view word) {
    static constexpr WordCode kTable[] = {
        {"INCOMING_PSTN", call_type::kIncomingPstn},
        {"INCOMING_P2P", call_type::kIncomingP2p},
        {"OUTGOING_PSTN", call_type::kOutgoingPstn},
        {"OUTGOING_P2P", call_type::kOutgoingP2p},
    };
    for (const WordCode& entry : kTable) {
        if (entry.word == word) return entry.code;
    }
    return std::nullopt;
}

// Live means set up, ringing, talking or held. Unplaced, unknown and every final status count as
// not live.
bool IsLiveStatus(int statusCode) {
    using namespace call_status;
    return statusCode == kRouting || statusCode == kEarlyMedia || statusCode == kRinging ||
           statusCode == kInProgress || statusCode == kOnHold;
}

bool IsIncomingType(int typeCode) {
    return typeCode == call_type::kIncomingPstn || typeCode == call_type::kIncomingP2p;
}

// Maps a status code to what the phone shows. A ringing call counts as incoming only when its type
// is one of the incoming ones, so a type still 0 is treated as outgoing set-up. Every status not
// listed, kUnknown and kUnplaced included, is kEnded. The ended flag is not consulted.
CallClass ClassifyCall(int statusCode, int typeCode) {
    using namespace call_status;
    switch (statusCode) {
    case kRouting:
    case kEarlyMedia: return CallClass::kOutgoingSetUp;
    case kRinging: return IsIncomingType(typeCode) ? CallClass::kIncomingRinging : CallClass::kOutgoingSetUp;
    case kInProgress:
    case kOnHold: return CallClass::kInCall;
    case kMissed: return CallClass::kMissed;
    default: return CallClass::kEnded;
    }
}

// OFFLINE, UNKNOWN and any unmatched word are offline, and an unmatched word gets the same code 2
// as OFFLINE.
ContactStatusEntry ContactStatusFromWord(std::string_view word) {
    struct Entry {
        std::string_view word;
        ContactStatusEntry status;
    };
    static constexpr Entry kTable[] = {
        {"ONLINE", {1, true}}, {"OFFLINE", {2, false}}, {"SKYPEME", {3, true}}, {"AWAY", {4, true}},
        {"NA", {5, true}},     {"DND", {6, true}},      {"UNKNOWN", {7, false}}, {"SKYPEOUT", {8, true}},
    };
    for (const Entry& entry : kTable) {
        if (entry.word == word) return entry.status;
    }
    return {2, false};
}

// Calls.

namespace {

// Bits stored in CallRecord::tallied, one per indicator count the call currently adds to.
enum TallyBit : std::uint8_t { kUnseenMissedBit = 1, kHeldBit = 2, kConferenceBit = 4 };

// A missed call counts only once ended and unseen. Held and conference count only while not ended,
// so ending a call through changeCall removes it from those two counts.
std::uint8_t TallyBits(const CallRecord& call) {
    std::uint8_t bits = 0;
    if (call.ended && call.status == call_status::kMissed && !call.seen) bits |= kUnseenMissedBit;
    if (!call.ended && call.status == call_status::kOnHold) bits |= kHeldBit;
    if (!call.ended && (call.conferenceId != 0 || call.conferenceParticipants > 1)) bits |= kConferenceBit;
    return bits;
}

// The list is newest first: a call goes before the first call with a smaller start time.
bool StartsLater(std::int64_t startTime, const std::unique_ptr<CallRecord>& call) { return startTime > call->startTime; }

}  // namespace

// Returns the first call of the id in list order, or null. The pointer is owned by calls_.
CallRecord* SkypeModel::findCall(std::string_view id) {
    const auto found = callIndex_.find(id);
    return found == callIndex_.end() ? nullptr : found->second;
}

// The non-const overload does not modify the model, so casting away const here only reuses the
// lookup.
const CallRecord* SkypeModel::findCall(std::string_view id) const {
    return const_cast<SkypeModel*>(this)->findCall(id);
}

// Returns null when the list holds kMaxEntries calls. An id already present is still added and
// counted as a duplicate by indexCall.
CallRecord* SkypeModel::addCall(std::string_view id, std::int64_t startTime) {
    if (calls_.size() >= kMaxEntries) return nullptr;
    auto record = std::make_unique<CallRecord>();
    record->id = CutSkypeField(id);
    record->startTime = startTime;
    CallRecord* call = record.get();
    // Records the fresh call's tally bits before it joins the list, so the counts and tallied
    // agree from the start.
    retally(*call);
    // upper_bound with StartsLater finds the first call with a smaller start time. Example: start
    // times 30, 20, 20, 10 and a new call at 20 goes between the last 20 and the 10.
    calls_.insert(std::upper_bound(calls_.begin(), calls_.end(), startTime, StartsLater), std::move(record));
    // Indexed after insertion, so the index entry points at the record now owned by calls_.
    indexCall(*call);
    return call;
}

// A fresh id gets its own entry. For a repeated id the index keeps the call that sorts first: a
// later start time places the new call ahead, but an equal one places it after, so the old entry
// stays.
void SkypeModel::indexCall(CallRecord& call) {
    const auto [entry, added] = callIndex_.try_emplace(call.id, &call);
    if (added) return;
    ++duplicateCallIds_;
    // A second call of one id is found first when it sorts before the one listed.
    if (call.startTime > entry->second->startTime) entry->second = &call;
}

// Walking the list front to back with try_emplace makes the first call of each id win, and each
// later one counts as a duplicate.
void SkypeModel::rebuildCallIndex() {
    callIndex_.clear();
    duplicateCallIds_ = 0;
    for (const auto& call : calls_) {
        if (!callIndex_.try_emplace(call->id, call.get()).second) ++duplicateCallIds_;
    }
}

// The heterogeneous comparator handles both argument orders equal_range uses (value vs element and
// element vs value) with the same newest-first rule. The pointer match picks this call out of
// those sharing its start time.
SkypeModel::CallList::iterator SkypeModel::callPosition(const CallRecord& call) {
    const auto [first, last] = std::equal_range(
        calls_.begin(), calls_.end(), call.startTime, [](const auto& a, const auto& b) {
            if constexpr (std::is_same_v<std::decay_t<decltype(a)>, std::int64_t>) {
                return a > b->startTime;
            } else {
                return a->startTime > b;
            }
        });
    const auto at = std::find_if(first, last, [&call](const auto& entry) { return entry.get() == &call; });
    if (at != last) return at;
    // A start time written behind the model's back: the list is searched whole.
    return std::find_if(calls_.begin(), calls_.end(), [&call](const auto& entry) { return entry.get() == &call; });
}

// When the call is not in the list only the field is set. Otherwise the owning pointer is moved
// out and reinserted at its new place. The record itself never moves, so pointers to it stay
// valid.
void SkypeModel::setCallStartTime(CallRecord& call, std::int64_t startTime) {
    if (call.startTime == startTime) return;
    const auto at = callPosition(call);
    if (at == calls_.end()) {
        call.startTime = startTime;
        return;
    }
    std::unique_ptr<CallRecord> record = std::move(*at);
    calls_.erase(at);
    record->startTime = startTime;
    calls_.insert(std::upper_bound(calls_.begin(), calls_.end(), startTime, StartsLater), std::move(record));
    // Which of several calls of one id comes first may have changed.
    if (duplicateCallIds_ > 0) rebuildCallIndex();
}

// Subtracts the old bits before adding the new ones, so each call counts at most once per
// indicator however often it is re-tallied.
void SkypeModel::retally(CallRecord& call) {
    untally(call);
    call.tallied = TallyBits(call);
    if ((call.tallied & kUnseenMissedBit) != 0) ++unseenMissedCalls_;
    if ((call.tallied & kHeldBit) != 0) ++heldCalls_;
    if ((call.tallied & kConferenceBit) != 0) ++conferenceCalls_;
}

// Undoes only what tallied records, so it is harmless on a call with no bits set.
void SkypeModel::untally(const CallRecord& call) {
    if ((call.tallied & kUnseenMissedBit) != 0) --unseenMissedCalls_;
    if ((call.tallied & kHeldBit) != 0) --heldCalls_;
    if ((call.tallied & kConferenceBit) != 0) --conferenceCalls_;
}

// Each removed call's tallies are taken back before its record is destroyed. The index is then
// rebuilt from what remains. An empty keep list drops every call.
void SkypeModel::dropCallsExcept(const std::vector<std::string>& keep) {
    const std::unordered_set<std::string, TextHash, TextEqual> kept(keep.begin(), keep.end());
    std::erase_if(calls_, [this, &kept](const auto& call) {
        if (kept.contains(call->id)) return false;
        untally(*call);
        return true;
    });
    rebuildCallIndex();
    // The current call is held by id, so one whose call was dropped is forgotten here rather than
    // resolving later.
    if (!currentCallId_.empty() && findCall(currentCallId_) == nullptr) currentCallId_.clear();
}

// Resolving the id on each call means a dropped call yields null rather than a dangling pointer.
CallRecord* SkypeModel::currentCall() { return currentCallId_.empty() ? nullptr : findCall(currentCallId_); }

const CallRecord* SkypeModel::currentCall() const {
    return currentCallId_.empty() ? nullptr : findCall(currentCallId_);
}

// Passing null clears the current call.
void SkypeModel::setCurrentCall(const CallRecord* call) { currentCallId_ = call != nullptr ? call->id : std::string(); }

// The set mirrors the vector for constant-time isHistoryId, and it holds each repeated id once.
void SkypeModel::setHistoryIds(std::vector<std::string> ids) {
    historyIds_ = std::move(ids);
    historySet_ = std::unordered_set<std::string, TextHash, TextEqual>(historyIds_.begin(), historyIds_.end());
}

// erase_if removes every copy from the vector, and the set loses each id once.
void SkypeModel::removeHistoryIds(const std::vector<std::string>& ids) {
    const std::unordered_set<std::string, TextHash, TextEqual> removed(ids.begin(), ids.end());
    std::erase_if(historyIds_, [&removed](const std::string& id) { return removed.contains(id); });
    for (const std::string& id : removed) historySet_.erase(id);
}

void SkypeModel::clearHistoryIds() {
    historyIds_.clear();
    historySet_.clear();
}

bool SkypeModel::isHistoryId(std::string_view id) const { return historySet_.contains(id); }

// Friends.

bool SkypeModel::isFriend(std::string_view handle) const { return friendSet_.contains(handle); }

// friendSet_ mirrors friends_, so the duplicate check does not scan the list. The handle is stored
// as given, without CutSkypeField.
bool SkypeModel::addFriend(std::string_view handle) {
    if (friends_.size() >= kMaxEntries || isFriend(handle)) return false;
    friends_.emplace_back(handle);
    friendSet_.emplace(handle);
    return true;
}

// std::erase compares each stored string with the view and removes every equal entry. addFriend
// allows only one.
bool SkypeModel::removeFriend(std::string_view handle) {
    const auto found = friendSet_.find(handle);
    if (found == friendSet_.end()) return false;
    friendSet_.erase(found);
    std::erase(friends_, handle);
    return true;
}

void SkypeModel::clearFriends() {
    friends_.clear();
    friendSet_.clear();
}

// Contacts.

ContactRecord* SkypeModel::findContact(std::string_view handle) {
    // Looks the handle up in the index, which is keyed by the handle as stored (after
    // CutSkypeField).
    const auto found = contactIndex_.find(handle);
    return found == contactIndex_.end() ? nullptr : found->second;
}

// Reuses the non-const lookup, which does not modify the model.
const ContactRecord* SkypeModel::findContact(std::string_view handle) const {
    return const_cast<SkypeModel*>(this)->findContact(handle);
}

// Returns null for a full list or a handle already indexed. The index is keyed by the stored,
// possibly cut, handle.
ContactRecord* SkypeModel::addContact(std::string_view handle, std::string_view displayName) {
    if (contacts_.size() >= kMaxEntries || findContact(handle) != nullptr) return nullptr;
    auto record = std::make_unique<ContactRecord>();
    record->handle = CutSkypeField(handle);
    record->displayName = CutSkypeField(displayName);
    ContactRecord* contact = record.get();
    insertSorted(std::move(record));
    contactIndex_.emplace(contact->handle, contact);
    return contact;
}

// upper_bound places the record after every contact whose name compares equal, which keeps equal
// names in arrival order.
void SkypeModel::insertSorted(std::unique_ptr<ContactRecord> record) {
    // Equal names keep the order they arrived in.
    const auto place = std::upper_bound(contacts_.begin(), contacts_.end(), record,
                                        [](const auto& a, const auto& b) { return SortsBefore(*a, *b); });
    contacts_.insert(place, std::move(record));
}

template <typename Rename>
void SkypeModel::renameContact(ContactRecord& contact, Rename rename) {
    // The old name is copied because ShownName returns a view into the contact, which rename is
    // about to overwrite.
    const std::string before(ShownName(contact));
    // The list is sorted under the old name, so the contact is found by a binary search among the
    // contacts of that name; a name changed behind the model's back falls back to a scan.
    const auto [first, last] = std::equal_range(
        contacts_.begin(), contacts_.end(), std::string_view(before), [](const auto& a, const auto& b) {
            if constexpr (std::is_same_v<std::decay_t<decltype(a)>, std::string_view>) {
                return ShownNameSortsBefore(a, ShownName(*b));
            } else {
                return ShownNameSortsBefore(ShownName(*a), b);
            }
        });
    // Several contacts may share a name, so the exact record is picked by pointer within the equal
    // range.
    auto at = std::find_if(first, last, [&contact](const auto& entry) { return entry.get() == &contact; });
    if (at == last) {
        at = std::find_if(contacts_.begin(), contacts_.end(),
                          [&contact](const auto& entry) { return entry.get() == &contact; });
    }
    // The rename is applied even when the contact was not found in the list. In that case no move
    // follows.
    rename(contact);
    // An unchanged shown name leaves the list alone. For example, a new display name on a contact
    // with a full name changes nothing in the order.
    if (at == contacts_.end() || ShownName(contact) == before) return;
    std::unique_ptr<ContactRecord> record = std::move(*at);
    contacts_.erase(at);
    insertSorted(std::move(record));
}

// The new display name is cut to field size before it is stored.
void SkypeModel::setDisplayName(ContactRecord& contact, std::string_view displayName) {
    renameContact(contact, [displayName](ContactRecord& c) { c.displayName = CutSkypeField(displayName); });
}

void SkypeModel::setFullName(ContactRecord& contact, std::string_view fullName) {
    renameContact(contact, [fullName](ContactRecord& c) { c.fullName = CutSkypeField(fullName); });
}

// A linear scan, since the contact's old name, which the sort used, is no longer known.
void SkypeModel::resortContact(const ContactRecord& contact) {
    const auto at = std::find_if(contacts_.begin(), contacts_.end(),
                                 [&contact](const auto& entry) { return entry.get() == &contact; });
    if (at == contacts_.end()) return;
    std::unique_ptr<ContactRecord> record = std::move(*at);
    contacts_.erase(at);
    insertSorted(std::move(record));
}

// The index entry goes first. The list erase then destroys the record, and the pointer is only
// compared, never read.
bool SkypeModel::removeContact(std::string_view handle) {
    const auto found = contactIndex_.find(handle);
    if (found == contactIndex_.end()) return false;
    const ContactRecord* contact = found->second;
    contactIndex_.erase(found);
    std::erase_if(contacts_, [contact](const auto& entry) { return entry.get() == contact; });
    return true;
}

// An empty number returns null at once, so contacts with no cell phone or speed-dial text never
// match. The first match in sorted order wins.
const ContactRecord* SkypeModel::findContactByNumber(std::string_view number) const {
    if (number.empty()) return nullptr;
    for (const auto& contact : contacts_) {
        if (contact->cellPhone == number || contact->speedDial == number) return contact.get();
    }
    return nullptr;
}

// Speed codes.

const std::string& SkypeModel::speedSlot(int slot) const {
    // A static empty string lets an out-of-range slot still return a valid reference.
    static const std::string kFree;
    // Index 0 of speedSlots_ is never used, so slot numbers index the array directly.
    return slot >= 1 && slot <= kSpeedSlots ? speedSlots_[static_cast<std::size_t>(slot)] : kFree;
}

// Out-of-range slots are ignored without error.
void SkypeModel::setSpeedSlot(int slot, std::string_view handle) {
    if (slot >= 1 && slot <= kSpeedSlots) speedSlots_[static_cast<std::size_t>(slot)] = CutSkypeField(handle);
}

// 0 means not found. An empty handle returns 0 so that free slots do not match it.
int SkypeModel::slotOf(std::string_view handle) const {
    if (handle.empty()) return 0;
    for (int slot = 1; slot <= kSpeedSlots; ++slot) {
        if (speedSlots_[static_cast<std::size_t>(slot)] == handle) return slot;
    }
    return 0;
}

// 0 when all 254 slots are taken.
int SkypeModel::firstFreeSlot() const {
    for (int slot = 1; slot <= kSpeedSlots; ++slot) {
        if (speedSlots_[static_cast<std::size_t>(slot)].empty()) return slot;
    }
    return 0;
}

void SkypeModel::clearSpeedSlots() { speedSlots_.fill(std::string()); }

// Voicemails.

VoicemailRecord* SkypeModel::findVoicemail(std::string_view id) {
    // Returns the first voicemail of that id in list order, or null.
    const auto found = voicemailIndex_.find(id);
    return found == voicemailIndex_.end() ? nullptr : found->second;
}

VoicemailRecord* SkypeModel::addVoicemail(std::string_view id, VoicemailPlace place) {
    if (voicemails_.size() >= kMaxEntries) return nullptr;
    VoicemailRecord record;
    record.id = CutSkypeField(id);
    // Adding at either end of a deque leaves the other entries where they are.
    VoicemailRecord& voicemail = place == VoicemailPlace::kFront ? voicemails_.emplace_front(std::move(record))
                                                                 : voicemails_.emplace_back(std::move(record));
    // The index names the first entry of an id, as a scan from the front would find it.
    if (place == VoicemailPlace::kFront) {
        // A front entry is now the first of its id, so it replaces any earlier index entry.
        voicemailIndex_.insert_or_assign(voicemail.id, &voicemail);
    } else {
        // A back entry is later than any existing one of its id, so an existing index entry is
        // kept.
        voicemailIndex_.try_emplace(voicemail.id, &voicemail);
    }
    return &voicemail;
}

void SkypeModel::clearVoicemails() {
    voicemails_.clear();
    voicemailIndex_.clear();
}

// Queries.

const CallRecord* SkypeModel::firstLiveCall() const {
    // The list is newest first, so these queries return the newest matching call.
    for (const auto& call : calls_) {
        if (call->live()) return call.get();
    }
    return nullptr;
}

const CallRecord* SkypeModel::firstRingingIncomingCall() const {
    for (const auto& call : calls_) {
        // Checks ended as well as status, so an ended call still marked ringing is not offered.
        if (!call->ended && call->status == call_status::kRinging && call->incoming()) return call.get();
    }
    return nullptr;
}

const CallRecord* SkypeModel::firstHeldCall() const {
    for (const auto& call : calls_) {
        if (call->live() && call->status == call_status::kOnHold) return call.get();
    }
    return nullptr;
}

// Counts by status alone, without regard to the ended flag.
int SkypeModel::callsInProgress() const {
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [](const auto& call) {
        return call->status == call_status::kInProgress;
    }));
}

// Answers from the count kept by retally and untally instead of scanning the calls.
bool SkypeModel::unseenMissedCallExists() const { return unseenMissedCalls_ > 0; }

bool SkypeModel::heldCallExists() const { return heldCalls_ > 0; }

bool SkypeModel::conferenceExists() const { return conferenceCalls_ > 0; }

// A linear scan, comparing each voicemail's status text with "UNPLAYED".
bool SkypeModel::unplayedVoicemailExists() const {
    return std::any_of(voicemails_.begin(), voicemails_.end(),
                       [](const VoicemailRecord& voicemail) { return voicemail.status == "UNPLAYED"; });
}

namespace {

// Example for size 3: from 2 forward gives 0, and from 0 back gives ((-1 % 3) + 3) % 3 = 2. A
// position outside the list, -1 included, starts at 0 going forward or at the last entry going
// back. Any non-negative direction steps forward.
int StepWrapped(int position, int direction, std::size_t size) {
    if (size == 0) return -1;
    const int count = static_cast<int>(size);
    if (position < 0 || position >= count) return direction >= 0 ? 0 : count - 1;
    return ((position + (direction >= 0 ? 1 : -1)) % count + count) % count;
}

}  // namespace

int SkypeModel::stepContact(int position, int direction) const {
    return StepWrapped(position, direction, contacts_.size());
}

int SkypeModel::stepVoicemail(int position, int direction) const {
    return StepWrapped(position, direction, voicemails_.size());
}

// Indexes, counts and duplicate tally are reset together with their lists so they never point at
// freed records. The user's own fields are left alone.
void SkypeModel::clearSkypeState() {
    calls_.clear();
    callIndex_.clear();
    duplicateCallIds_ = 0;
    unseenMissedCalls_ = heldCalls_ = conferenceCalls_ = 0;
    currentCallId_.clear();
    clearHistoryIds();
    historyStatusCount = 0;
    clearFriends();
    contacts_.clear();
    contactIndex_.clear();
    clearSpeedSlots();
    clearVoicemails();
    playingVoicemailId.clear();
    digitEcho.clear();
    digitEchoShown = false;
}

}  // namespace kolm::middleware
