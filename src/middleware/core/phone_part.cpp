/*
 * PhonePart keeps only its environment until connect() builds the Pieces; before that, each method
 * that needs a piece does nothing or gives the idle or refusing answer, while currentCall,
 * queryCallHistory, resetDialState, refreshStatus and the settings answers go straight to the
 * environment. Once connected, handset keys go to the KeyHandler, which drives the call actions,
 * lists and Skype windows through the references it was built with. Manager requests try the keys,
 * then the contacts, then the status refresh.
 */
#include "core/phone_part.h"

#include "shared/settings_keys.h"
#include "window_ids.h"

namespace kolm::middleware {

namespace ini = shared::ini;

// The fields below are built in their declared order; calls is handed steps, and keys is handed
// steps, calls, windows and lists, so those fields must stay declared above the ones that take
// them.
struct PhonePart::Pieces {
    Pieces(PhonePart& phone, const PhonePartEnvironment& environment)
        : windows(environment.skype.windows()),
          steps(environment.loop, phone_timer::kCallActionPause),
          lists(environment.skype.model(), environment.handset, environment.skype.link(), environment.handset.config(),
                environment.voicemailPlayback),
          contacts(environment.skype.model(), environment.skype.link(), environment.skype.settings(),
                   environment.voicemailPlayback),
          calls(steps, environment.skype.model(), environment.skype.link(), environment.handset,
                environment.answeringMachine),
          keys(environment.loop, steps, calls,
               KeyHandlerParts{environment.skype.model(), environment.skype.link(), environment.skype, windows,
                               environment.handset, lists, phone, environment.answeringMachine, environment.audio,
                               environment.mediaPlayer, environment.voicemailPlayback, environment.manager}) {}

    SkypeWindowsForPhone windows;
    DeferredSteps steps;
    PhoneLists lists;
    ContactRequests contacts;
    CallActions calls;
    KeyHandler keys;
};

PhonePart::PhonePart(PhonePartEnvironment environment) : environment_(environment) {}

PhonePart::~PhonePart() = default;

// Calling it again replaces the pieces with new ones, dropping the old lists' and keys' state.
void PhonePart::connect() { pieces_ = std::make_unique<Pieces>(*this, environment_); }

void PhonePart::HandleKey(int action, std::int64_t count, bool keyUp) {
    if (pieces_) pieces_->keys.HandleKey(action, count, keyUp);
}

void PhonePart::setIdle() {
    if (pieces_) pieces_->lists.closeList();
}

// Works before connect(), since it reads Skype's model directly; the partner text is the display
// name, or the handle when the display name is empty.
std::optional<ShownCall> PhonePart::currentCall() const {
    const CallRecord* call = environment_.skype.model().currentCall();
    if (call == nullptr) return std::nullopt;
    ShownCall shown;
    shown.ringing = CallActions::ringing(*call);
    shown.partnerText = !call->partnerDisplayName.empty() ? call->partnerDisplayName : call->partnerHandle;
    return shown;
}

void PhonePart::hangUp(bool resumeHeld) {
    if (pieces_) pieces_->calls.hangUp(resumeHeld);
}

// Before connect() every number is refused.
bool PhonePart::numberAllowed(const std::string& number) const {
    return pieces_ && pieces_->contacts.numberToCall(number).has_value();
}

void PhonePart::sendPhonebookEntry(int index) {
    if (pieces_) pieces_->lists.showPhonebookEntry(index);
}

void PhonePart::resetState() {
    if (!pieces_) return;
    pieces_->lists.closeList();
    pieces_->lists.setLetterFilter(0);
    pieces_->keys.reset();
}

// The first of keys and contacts that claims the code ends it; anything unclaimed, and every
// request before connect(), goes to the status refresh.
void PhonePart::onManagerRequest(shared::ChangeCode code, platform::LParam argument) {
    if (pieces_ && (pieces_->keys.onManagerRequest(code, argument) || pieces_->contacts.onManagerRequest(code))) return;
    environment_.status.onManagerRequest(code, argument);
}

void PhonePart::queryCallHistory() { environment_.skype.notifications().requestCallHistory(); }

// With no pieces yet, the phone counts as idle.
bool PhonePart::browseIdle() const { return !pieces_ || pieces_->lists.browseState() == BrowseState::kIdle; }

void PhonePart::setBrowseIdle() {
    if (pieces_) pieces_->lists.closeList();
}

void PhonePart::resetBrowsePositions() {
    if (pieces_) pieces_->lists.resetPositions();
}

// Only on an extended controller, and only the conference state is reset; any other line state is
// left.
void PhonePart::leaveConferenceState() {
    if (!pieces_ || !controller().extended()) return;
    ExtendedLine& line = pieces_->calls.line();
    if (line.phoneState == phone_state::kConference) line.phoneState = phone_state::kIdle;
}

// The dial guard timer lives on the loop, so this works whether or not the pieces exist.
void PhonePart::resetDialState() { environment_.loop.killTimer(skype_timer::kDialGuard); }

// Before connect() no timer is claimed.
bool PhonePart::onTimer(std::uint32_t id) { return pieces_ && pieces_->keys.onTimer(id); }

void PhonePart::sendRingTones() {
    if (pieces_) pieces_->contacts.sendRingTones();
}

PhoneKeySettings PhonePart::keySettings() const {
    PhoneKeySettings keys;
    SettingsFile& settings = environment_.settings;
    // Only a single '*' or '#' replaces the default: "#" is taken, while "##" or "" keeps
    // PhoneKeySettings' own value.
    const std::string symbol = settings.readString(ini::section::kVm, ini::key::kSwitchSymbol, "*");
    if (symbol.size() == 1 && (symbol[0] == '*' || symbol[0] == '#')) keys.switchSymbol = symbol[0];
    // A value counts only when it is exactly two characters, each '*' or '#': "*#" is taken, "*"
    // or "*1" gives back the fallback, which is the struct's current value.
    const auto pair = [&](std::string_view key, std::string fallback) {
        std::string value = settings.readString(ini::section::kVm, key, fallback);
        const bool symbols = value.size() == 2 && value.find_first_not_of("*#") == std::string::npos;
        return symbols ? value : fallback;
    };
    keys.holdSwitcher = pair(ini::key::kGboxHoldSwitcher, keys.holdSwitcher);
    keys.conference = pair(ini::key::kGboxConference, keys.conference);
    return keys;
}

// On only when the device config asks for the Skype connection and the window was not started
// without Skype.
bool PhonePart::skypeLinkOn() const {
    return environment_.handset.config().skypeConnection && !environment_.window.flags().noSkype;
}

}  // namespace kolm::middleware
