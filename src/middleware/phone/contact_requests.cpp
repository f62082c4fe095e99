/*
 * Carries out the manager's posted change codes towards Skype. onManagerRequest hands each code to
 * a handler, which reads that request's value from the settings mirror and checks it with
 * IsSkypeCommandWord or IsSkypeCommandTail; only a value that passes reaches SkypeCommands, and a
 * refused value sends nothing. applyContactSettings also writes the edited fields into the
 * SkypeModel's contact records. playDeviceChanged keeps the last play device so that a voicemail
 * that is playing can be rerouted. NumberToCall picks what a typed number dials from the model's
 * contacts and its SkypeOut flag.
 */
#include "phone/contact_requests.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "core/settings_mirror.h"
#include "parts/audio.h"
#include "shared/settings_keys.h"
#include "skype/skype_model.h"
#include "skype/skype_ports.h"

namespace kolm::middleware {

namespace ini = shared::ini;
using shared::ChangeCode;

namespace {

// Bytes 0x00 to 0x1F and DEL count as control. The cast to unsigned char keeps UTF-8 bytes above
// 0x7F from turning negative, so 0xC3 0xA9 passes and 0x0A does not.
bool IsControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// The length test comes first, so std::equal never reads past the end of `b`. Each char is cast
// before tolower, because a negative char there is undefined behaviour; "Speakers" and "SPEAKERS"
// compare equal.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

// Empty and oversized text is refused before the scan. A blank or a comma would add a further
// argument, so "echo123" passes and "bob x" fails.
bool IsSkypeCommandWord(std::string_view text) {
    if (text.empty() || text.size() > kSkypeFieldBytes) return false;
    return std::none_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == ',' || IsControl(c); });
}

// Unlike a word, an empty tail passes; a caller that needs a value checks for empty text itself,
// as sendRingTones does.
bool IsSkypeCommandTail(std::string_view text, std::size_t limit) {
    return text.size() <= limit && std::none_of(text.begin(), text.end(), IsControl);
}

// The contact lookup comes first, so a number that belongs to a contact is never passed on as
// typed, even with SkypeOut. An online contact without a handle yields nothing; it does not fall
// back to the cell phone.
std::optional<std::string> NumberToCall(const SkypeModel& model, std::string_view number, bool allowCallCellIfOffline) {
    if (number.empty()) return std::nullopt;
    if (const ContactRecord* contact = model.findContactByNumber(number)) {
        if (contact->online) {
            if (contact->handle.empty()) return std::nullopt;
            return contact->handle;
        }
        // An offline contact's cell phone is used only when all three conditions hold. Otherwise
        // the result is empty, and the typed number is not called instead.
        if (model.hasSkypeOut && allowCallCellIfOffline && !contact->cellPhone.empty()) return contact->cellPhone;
        return std::nullopt;
    }
    // No contact matched, so the text goes to Skype exactly as typed (for example "0123") and only
    // on an account with SkypeOut.
    if (model.hasSkypeOut) return std::string(number);
    return std::nullopt;
}

ContactRequests::ContactRequests(SkypeModel& model, SkypeCommands& commands, SettingsMirror& settings,
                                 VoicemailPlaybackPort& playback)
    : model_(model), commands_(commands), settings_(settings), playback_(playback) {}

// True only says the code was consumed. Each handler returns quietly on a refused value, so true
// does not mean that a command went out.
bool ContactRequests::onManagerRequest(ChangeCode code) {
    switch (code) {
    case ChangeCode::kMakeCall: makeCallRequest(); return true;
    case ChangeCode::kContactsChanged: applyContactSettings(); return true;
    case ChangeCode::kDeleteFriend: deleteFriendRequest(); return true;
    case ChangeCode::kChangeFriendName: renameFriendRequest(); return true;
    case ChangeCode::kRingTonesChanged: sendRingTones(); return true;
    case ChangeCode::kShowFriend: showFriendRequest(); return true;
    case ChangeCode::kPlayDeviceChanged: playDeviceChanged(); return true;
    default: return false;
    }
}

// A missing key reads as empty text, which IsSkypeCommandWord refuses, so an absent value never
// sends anything.
std::string ContactRequests::readVm(std::string_view key) { return settings_.readText(ini::section::kVm, key, ""); }

void ContactRequests::makeCallRequest() {
    // While a call is current the request is dropped, not kept for later.
    if (model_.currentCall() != nullptr) return;
    const std::string target = readVm(ini::key::kMakeACall);
    if (!IsSkypeCommandWord(target)) return;
    commands_.sendSkypeCommand("CALL " + target);
}

void ContactRequests::deleteFriendRequest() {
    const std::string handle = readVm(ini::key::kDeleteFriend);
    if (!IsSkypeCommandWord(handle)) return;
    commands_.sendSkypeCommand("SET USER " + handle + " BUDDYSTATUS 1");
}

void ContactRequests::renameFriendRequest() {
    const std::string value = readVm(ini::key::kChangeFriendName);
    // The split is at the first underscore, so the handle cannot contain one but the name can:
    // "echo_x_y" gives the handle "echo" and the name "x_y".
    const std::size_t split = value.find('_');
    if (split == std::string::npos) return;
    const std::string_view handle = std::string_view(value).substr(0, split);
    const std::string_view name = std::string_view(value).substr(split + 1);
    if (!IsSkypeCommandWord(handle) || !IsSkypeCommandTail(name, kSkypeFieldBytes)) return;
    // The name is the UTF-8 the manager wrote: converting it again would garble it.
    commands_.sendSkypeCommand("SET USER " + std::string(handle) + " DISPLAYNAME " + std::string(name),
                               /*convert=*/false);
}

void ContactRequests::showFriendRequest() {
    const std::string handle = readVm(ini::key::kDisplayFriendHandle);
    if (!IsSkypeCommandWord(handle)) return;
    // Skype comes to the front before the command, so the user-info window opens in front.
    commands_.bringSkypeToFront();
    commands_.sendSkypeCommand("OPEN USERINFO " + handle);
}

void ContactRequests::sendRingTones() {
    struct Tone {
        std::string_view key;
        std::string_view command;
    };
    // Each entry pairs a RINGTONE key with its command prefix; the path is appended after the
    // prefix's trailing blank.
    static constexpr Tone kTones[] = {{ini::key::kRinging, "SET RINGTONE 1 "},
                                      {ini::key::kDialing, "SET RINGTONE 1104 "},
                                      {ini::key::kResume, "SET RINGTONE 1202 "}};
    for (const Tone& tone : kTones) {
        const std::string path = settings_.readText(ini::section::kRingTone, tone.key, "");
        // An empty or refused path leaves that tone as Skype has it. The tones are independent, so
        // skipping one does not stop the others.
        if (path.empty() || !IsSkypeCommandTail(path, kSkypeFieldBytes)) continue;
        commands_.sendSkypeCommand(std::string(tone.command) + path);
    }
}

void ContactRequests::applyContactSettings() {
    // The per-user settings keys are built from the signed-in handle, so without one nothing is
    // read and nothing is sent.
    if (model_.userHandle.empty()) return;
    struct NewSpeedDial {
        ContactRecord* contact;
        std::string text;
    };
    std::vector<NewSpeedDial> speedDials;
    for (const auto& entry : model_.contacts()) {
        ContactRecord& contact = *entry;
        // Handles come from Skype's notifications as single words; one that is not is skipped
        // rather than put into a command.
        if (!IsSkypeCommandWord(contact.handle)) continue;
        // The key joins the user's handle and the contact's handle, so each account's edits are
        // kept apart in the same sections.
        const std::string key = ini::UserKey(model_.userHandle, contact.handle);

        // The model's current value is the default, so a missing key reads as unchanged. The text
        // is cut with CutSkypeField before the comparison, so the model and the command hold the
        // same text.
        std::string speedDial = CutSkypeField(settings_.readText(ini::section::kSpeedDial, key, contact.speedDial));
        // Empty text is accepted and means clear; any other text must be one word. A refused text
        // leaves the contact's speed dial as it is.
        if (speedDial != contact.speedDial && (speedDial.empty() || IsSkypeCommandWord(speedDial))) {
            // Every changed speed dial is cleared before any is set, so that a text moving from one
            // contact to another is never held by two at once.
            commands_.sendSkypeCommand("SET USER " + contact.handle + " SPEEDDIAL");
            speedDials.push_back({&contact, std::move(speedDial)});
        }

        // The cell phone and the call-out permission stay in the model only; no command is sent
        // for them. allowCallOut falls back to 1, not to its previous value.
        contact.cellPhone = CutSkypeField(settings_.readText(ini::section::kCellPhone, key, contact.cellPhone));
        contact.allowCallOut = settings_.readInt(ini::section::kAllowCallOut, key, 1);

        // The current blocked state is the default, so only a real change sends ISBLOCKED.
        const bool blocked = settings_.readInt(ini::section::kIsBlocked, key, contact.blocked ? 1 : 0) != 0;
        if (blocked != contact.blocked) {
            contact.blocked = blocked;
            commands_.sendSkypeCommand("SET USER " + contact.handle + " ISBLOCKED " +
                                       std::string(blocked ? ini::value::kTrue : ini::value::kFalse));
        }

        const std::string name = settings_.readText(ini::section::kDisplayName, key, "");
        // The file holds the handle for a contact without a display name: that is no rename.
        const std::string_view written = contact.displayName.empty() ? std::string_view(contact.handle)
                                                                     : std::string_view(contact.displayName);
        // A name is sent only when it differs from both the shown and the written name. For
        // contact "bob" with no display name and full name "Bob B", a file value of "bob" or "Bob
        // B" sends nothing, while "Bobby" sends DISPLAYNAME.
        const std::string_view shown = !contact.fullName.empty() ? std::string_view(contact.fullName) : written;
        if (!name.empty() && name != shown && name != written && IsSkypeCommandTail(name, kSkypeFieldBytes)) {
            // Skype's DISPLAYNAME answer updates the contact.
            commands_.sendSkypeCommand("SET USER " + contact.handle + " DISPLAYNAME " + name, /*convert=*/false);
        }
    }
    // This second pass runs after every clear has gone out. The model takes each new text, empty
    // ones included, before the SET.
    for (NewSpeedDial& change : speedDials) {
        change.contact->speedDial = std::move(change.text);
        if (change.contact->speedDial.empty()) continue;  // cleared above
        commands_.sendSkypeCommand("SET USER " + change.contact->handle + " SPEEDDIAL " + change.contact->speedDial);
    }
}

void ContactRequests::playDeviceChanged() {
    const std::string device = readVm(ini::key::kPlayDev);
    // The first notice always counts as a change. A difference only in letter case does not.
    const bool changed = !playDevice_ || !EqualsNoCase(*playDevice_, device);
    playDevice_ = device;
    // A call that is current has Skype's output on the handset; the device applies after it.
    if (changed && !model_.playingVoicemailId.empty() && model_.currentCall() == nullptr) {
        playback_.routePlayback(true);
    }
}

// A missing key reads as 1, so calling an offline contact's cell phone is on by default.
std::optional<std::string> ContactRequests::numberToCall(std::string_view number) {
    return NumberToCall(model_, number, settings_.readInt(ini::section::kVm, ini::key::kAllowCallCellIfOffline, 1) != 0);
}

}  // namespace kolm::middleware
