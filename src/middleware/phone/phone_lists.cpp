/*
 * Browses the Skype model's contacts, call history and voicemails on the handset display. The
 * browse state picks the list being browsed, and each list keeps its own position, where -1 means
 * nothing is shown yet. step moves that position in a direction, skipping entries that fail the
 * letter filter or the list's filter code, then sends the found entry's texts and items to the
 * display. selectedHandle and startVoicemailPlayback read the entry at the current position, so
 * they only give a result after showList or step has placed one.
 */
#include "phone/phone_lists.h"

#include <algorithm>
#include <cstdio>

#include "device/device_config.h"
#include "device/display_items.h"
#include "parts/audio.h"
#include "parts/handset.h"
#include "skype/skype_model.h"
#include "skype/skype_ports.h"

namespace kolm::middleware {

namespace {

// Contact status code of a SkypeOut contact (a telephone number in the contact list).
constexpr int kSkypeOutStatus = 8;

// History filters beside "all".
constexpr int kHistoryMissed = 2;
constexpr int kHistoryIncoming = 3;
constexpr int kHistoryOutgoing = 4;
// Contact filters beside "all".
constexpr int kContactsOnline = 1;
constexpr int kContactsOffline = 2;
constexpr int kContactsSkypeOut = 3;

// Clamps into a display item byte, so 300 gives 255 and -4 gives 0.
std::uint8_t ItemByte(long long value) { return static_cast<std::uint8_t>(std::clamp<long long>(value, 0, 255)); }

// The leading decimal digits of a speed-dial text as a number ("12" → 12, "x" → 0).
long long LeadingNumber(std::string_view text) {
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') break;
        // Capping at 1000 keeps long digit runs from overflowing; once the value reaches 1000 it
        // stays there, so "123456" gives 1000, which ItemByte then turns into 255.
        value = std::min<long long>(value * 10 + (c - '0'), 1000);
    }
    return value;
}

bool Inside(int position, int size) { return position >= 0 && position < size; }

// Steps from `position` through `size` entries with wrap-around, at most once around: every other
// entry first, in the direction; the entry at `position` itself only when no other qualifies. From
// outside the list (before the first entry, or past a list that shrank) the walk starts at the end
// the direction enters from. -1 when nothing qualifies.
template <typename Qualifies>
int FindWrapped(int position, int direction, int size, Qualifies qualifies) {
    if (size <= 0) return -1;
    const int d = direction >= 0 ? 1 : -1;
    const bool inside = Inside(position, size);
    for (int k = 1; k <= size; ++k) {
        // Inside the list, the walk steps modulo size; for example position 3, size 5, direction
        // -1 visits 2, 1, 0, 4. From outside the list, forward visits 0, 1, 2 and so on, and
        // backward visits size-1 downward.
        const int index = inside ? ((position + k * d) % size + size) % size : (d > 0 ? k - 1 : size - k);
        // At k == size the index is back at the start, so the start entry is left for the check
        // after the loop.
        if (inside && index == position) break;
        if (qualifies(index)) return index;
    }
    return inside && qualifies(position) ? position : -1;
}

// Steps from `position` towards the end the direction points to and stops there. -1 when nothing
// qualifies on the way.
template <typename Qualifies>
int FindStraight(int position, int direction, int size, Qualifies qualifies) {
    const int d = direction >= 0 ? 1 : -1;
    // The clamp lets -1 start forward at 0 and a position past a shrunken list start backward at
    // size-1. Position -1 going backward gives -2 and finds nothing.
    for (int index = std::clamp(position, -1, size) + d; Inside(index, size); index += d) {
        if (qualifies(index)) return index;
    }
    return -1;
}

}  // namespace

// Returns a zeroed tm when the conversion fails.
std::tm SystemLocalTime(std::int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (localtime_r(&time, &local) == nullptr) return std::tm{};
    return local;
}

std::string ListTimeText(const std::tm& time) {
    char text[48];
    // Prints two-digit year, month, day, hour and minute; tm_year 124 gives year "24". The added
    // 100 keeps years before 1900 from printing a negative remainder.
    std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d", ((time.tm_year + 1900) % 100 + 100) % 100,
                  time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min);
    return text;
}

// An empty converter falls back to SystemLocalTime, so localTime_ is always callable.
PhoneLists::PhoneLists(SkypeModel& model, HandsetDisplayPort& display, SkypeCommands& commands,
                       const DeviceConfig& config, VoicemailPlaybackPort& playback, LocalTimeConverter localTime)
    : model_(model),
      display_(display),
      commands_(commands),
      config_(config),
      playback_(playback),
      localTime_(localTime ? std::move(localTime) : LocalTimeConverter(SystemLocalTime)) {}

void PhoneLists::setBrowseState(BrowseState state) {
    // Selecting the list already being browsed keeps its position.
    if (state == state_) return;
    state_ = state;
    resetPositions();
}

void PhoneLists::resetPositions() {
    contactPosition_ = -1;
    historyPosition_ = -1;
    voicemailPosition_ = -1;
}

void PhoneLists::showList(BrowseState list) {
    if (list == BrowseState::kIdle) return closeList();
    setBrowseState(list);
    switch (list) {
    // setBrowseState resets positions only when the state changes, so reopening the list already
    // shown needs this reset. step(+1) from -1 then shows the first qualifying entry.
    case BrowseState::kContacts: contactPosition_ = -1; break;
    case BrowseState::kHistory: historyPosition_ = -1; break;
    case BrowseState::kVoicemail: voicemailPosition_ = -1; break;
    case BrowseState::kIdle: break;
    }
    step(+1);
}

void PhoneLists::closeList() {
    // Unlike setBrowseState, this always clears all positions, even when already idle.
    state_ = BrowseState::kIdle;
    resetPositions();
}

void PhoneLists::step(int direction) {
    switch (state_) {
    case BrowseState::kContacts: return showContactEntry(direction);
    case BrowseState::kHistory: return showHistoryEntry(direction);
    case BrowseState::kVoicemail: return showVoicemailEntry(direction);
    case BrowseState::kIdle: return;
    }
}

bool PhoneLists::letterMatches(std::string_view name) const {
    // A letter of 0 means no letter filter. With a letter set, an empty name never matches.
    return letter_ == 0 || (!name.empty() && name.front() == letter_);
}

bool PhoneLists::contactQualifies(const ContactRecord& contact) const {
    if (!letterMatches(ShownName(contact))) return false;
    if (contactFilter_ == kContactFilterAll) return true;
    // A SkypeOut contact shows under the SkypeOut filter, and under the online filter only when
    // the config allows it. It never shows under the offline filter.
    if (contact.statusCode == kSkypeOutStatus) {
        return contactFilter_ == kContactsSkypeOut ||
               (contactFilter_ == kContactsOnline && config_.onlineIncludeSkypeOut);
    }
    if (contactFilter_ == kContactsOnline) return contact.online;
    if (contactFilter_ == kContactsOffline) return !contact.online;
    // Any filter code not handled above matches no contact.
    return false;
}

bool PhoneLists::callQualifies(const CallRecord& call) const {
    if (!letterMatches(call.partnerDisplayName)) return false;
    // Missed calls show only under "all" and "missed", never under incoming or outgoing.
    const bool missed = call.status == call_status::kMissed;
    switch (historyFilter_) {
    case kHistoryFilterAll: return true;
    case kHistoryMissed: return missed;
    case kHistoryIncoming: return !missed && (call.type == call_type::kIncomingPstn || call.type == call_type::kIncomingP2p);
    case kHistoryOutgoing: return !missed && (call.type == call_type::kOutgoingPstn || call.type == call_type::kOutgoingP2p);
    default: return false;
    }
}

void PhoneLists::showPartner(std::string_view handle) {
    // For a handle with no contact, only the handle text is sent. The speed-dial item is also
    // skipped when the speed-dial text is empty.
    if (const ContactRecord* contact = model_.findContact(handle)) {
        display_.sendMcuItem(item::kEntrySpeedCode, ItemByte(contact->speedCode));
        if (!contact->speedDial.empty()) {
            display_.sendMcuItem(item::kEntrySpeedDial, ItemByte(LeadingNumber(contact->speedDial)));
        }
        display_.sendMcuItem(item::kEntryStatus, ItemByte(contact->statusCode));
    }
    display_.sendMcuText(handle, text_item::kEntryHandle);
}

void PhoneLists::showLetterPlaceholder(std::uint8_t item) {
    // Without a letter filter nothing is sent, and the display keeps what it showed before.
    if (letter_ == 0) return;
    display_.sendMcuText("  ", item);
    display_.sendMcuText(std::string(1, letter_), list_text_item::kPartnerName);
}

void PhoneLists::showContactEntry(int direction) {
    const auto& contacts = model_.contacts();
    const int size = static_cast<int>(contacts.size());
    // Counts how many entries this one search tested through the lambda below.
    contactsLookedAt_ = 0;
    const auto qualifies = [&](int index) {
        ++contactsLookedAt_;
        return contactQualifies(*contacts[static_cast<std::size_t>(index)]);
    };
    // Only contacts can stop at the list's end, and only when the config asks for it. History and
    // voicemail always wrap.
    const int found = config_.phoneListCircle ? FindWrapped(contactPosition_, direction, size, qualifies)
                                              : FindStraight(contactPosition_, direction, size, qualifies);
    // When nothing qualifies, the position keeps its old value.
    if (found < 0) {
        display_.sendMcuItem(item::kNoNumber, 0);
        return;
    }
    contactPosition_ = found;
    showContact(*contacts[static_cast<std::size_t>(found)]);
}

void PhoneLists::showPhonebookEntry(int index) {
    const auto& contacts = model_.contacts();
    // The index is 1-based: 1 is the first contact, and 0 or anything past the end shows "no
    // number".
    if (index < 1 || static_cast<std::size_t>(index) > contacts.size()) {
        display_.sendMcuItem(item::kNoNumber, 0);
        return;
    }
    showContact(*contacts[static_cast<std::size_t>(index - 1)]);
}

void PhoneLists::showContact(const ContactRecord& contact) {
    display_.sendMcuText(ShownName(contact),
                         contact.online ? list_text_item::kContactOnline : list_text_item::kContactOffline);
    showPartner(contact.handle);
}

void PhoneLists::showHistoryEntry(int direction) {
    const auto& calls = model_.calls();
    const int size = static_cast<int>(calls.size());
    const int found = FindWrapped(historyPosition_, direction, size, [&](int index) {
        return callQualifies(*calls[static_cast<std::size_t>(index)]);
    });
    // When nothing qualifies, the position stays where it was and only the letter placeholder is
    // shown.
    if (found < 0) return showLetterPlaceholder(list_text_item::kOutgoingCall);
    historyPosition_ = found;
    const CallRecord& call = *calls[static_cast<std::size_t>(found)];
    const bool missed = call.status == call_status::kMissed;
    // Missed is tested first, so a missed incoming call gets the missed-call item and not the
    // incoming one.
    const std::uint8_t timeItem = missed ? list_text_item::kMissedCall
                                  : call.incoming() ? list_text_item::kIncomingCall
                                                    : list_text_item::kOutgoingCall;
    // Seen on the handset is seen: Skype stops counting it as missed, and its SEEN answer clears
    // the missed-call indicator.
    if (missed && !call.seen) commands_.sendSkypeCommand("SET CALL " + call.id + " SEEN");
    display_.sendMcuText(ListTimeText(localTime_(call.startTime)), timeItem);
    display_.sendMcuText(call.partnerDisplayName, list_text_item::kPartnerName);
    showPartner(call.partnerHandle);
}

void PhoneLists::showVoicemailEntry(int direction) {
    const auto& voicemails = model_.voicemails();
    const int size = static_cast<int>(voicemails.size());
    const int found = FindWrapped(voicemailPosition_, direction, size, [&](int index) {
        // Voicemails have no filter code; only the letter filter applies.
        return letterMatches(voicemails[static_cast<std::size_t>(index)].partnerDisplayName);
    });
    if (found < 0) return showLetterPlaceholder(list_text_item::kNoVoicemail);
    voicemailPosition_ = found;
    const VoicemailRecord& voicemail = voicemails[static_cast<std::size_t>(found)];
    display_.sendMcuText(ListTimeText(localTime_(voicemail.startTime)), list_text_item::kVoicemailTime);
    display_.sendMcuText(voicemail.partnerDisplayName, list_text_item::kPartnerName);
    showPartner(voicemail.partnerHandle);
}

std::string PhoneLists::selectedHandle() const {
    // Returns an empty string when idle or when the position is outside the list, for example -1
    // or past a list that shrank.
    switch (state_) {
    case BrowseState::kContacts: {
        const auto& contacts = model_.contacts();
        if (!Inside(contactPosition_, static_cast<int>(contacts.size()))) return {};
        return contacts[static_cast<std::size_t>(contactPosition_)]->handle;
    }
    case BrowseState::kHistory: {
        const auto& calls = model_.calls();
        if (!Inside(historyPosition_, static_cast<int>(calls.size()))) return {};
        return calls[static_cast<std::size_t>(historyPosition_)]->partnerHandle;
    }
    case BrowseState::kVoicemail: {
        const auto& voicemails = model_.voicemails();
        if (!Inside(voicemailPosition_, static_cast<int>(voicemails.size()))) return {};
        return voicemails[static_cast<std::size_t>(voicemailPosition_)].partnerHandle;
    }
    case BrowseState::kIdle: break;
    }
    return {};
}

void PhoneLists::startVoicemailPlayback() {
    // Does nothing outside the voicemail list or without a shown entry.
    if (state_ != BrowseState::kVoicemail) return;
    if (!Inside(voicemailPosition_, static_cast<int>(model_.voicemails().size()))) return;
    const VoicemailRecord& voicemail = model_.voicemails()[static_cast<std::size_t>(voicemailPosition_)];
    commands_.sendSkypeCommand("ALTER VOICEMAIL " + voicemail.id + " STARTPLAYBACK");
}

void PhoneLists::stopVoicemailPlayback() {
    // Does nothing when no voicemail is recorded as playing.
    if (model_.playingVoicemailId.empty()) return;
    const std::string id = model_.playingVoicemailId;
    commands_.sendSkypeCommand("ALTER VOICEMAIL " + id + " STOPPLAYBACK");
    // Forgotten before Skype's PLAYED arrives, so the notification handling does not route a second
    // time; the routing goes back here.
    model_.playingVoicemailId.clear();
    // The local playback stops right after Skype is asked to stop, without waiting for its answer.
    playback_.stopPlayback();
}

}  // namespace kolm::middleware
