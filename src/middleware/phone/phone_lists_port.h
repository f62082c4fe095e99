#pragma once

#include <string>
#include <string_view>

// What the handset's key handling asks of the lists the handset browses: Skype's contacts, the
// call history and Skype's voicemails.
namespace kolm::middleware {

// What the handset's display is browsing.
enum class BrowseState : int { kIdle = 1, kContacts = 2, kHistory = 3, kVoicemail = 4 };

// Contact filter: 255 all, 1 online, 2 offline, 3 SkypeOut contacts.
inline constexpr int kContactFilterAll = 255;
// History filter: 1 all, 2 missed, 3 incoming, 4 outgoing.
inline constexpr int kHistoryFilterAll = 1;

// A call or voicemail without a partner handle carries this handle; it is listed but never called.
inline constexpr std::string_view kNoPartnerHandle = "XXXXXXXXXXXXXX";

class PhoneListsPort {
public:
    virtual ~PhoneListsPort() = default;

    virtual BrowseState browseState() const = 0;
    // Browses `list` from its start: the position goes before the first entry and the first entry
    // that passes the filters is shown (item 9 with 0 for a contact list that shows nothing).
    virtual void showList(BrowseState list) = 0;
    // Browse state idle; every position goes back before the first entry. Sends nothing.
    virtual void closeList() = 0;
    // Steps the shown list forward (+1) or back (-1) and shows the entry.
    virtual void step(int direction) = 0;

    virtual int contactFilter() const = 0;
    virtual void setContactFilter(int filter) = 0;
    virtual int historyFilter() const = 0;
    virtual void setHistoryFilter(int filter) = 0;
    // 0: no letter filter.
    virtual char letterFilter() const = 0;
    virtual void setLetterFilter(char letter) = 0;

    // The partner handle of the entry selected in the shown list (a contact's handle, a history
    // call's or a voicemail's partner, possibly kNoPartnerHandle); empty when none is selected.
    virtual std::string selectedHandle() const = 0;

    // Skype's voicemail playback of the selected voicemail (browse state voicemail only), and its
    // stop when one plays.
    virtual void startVoicemailPlayback() = 0;
    virtual void stopVoicemailPlayback() = 0;
};

}  // namespace kolm::middleware
