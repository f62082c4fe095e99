#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "phone/phone_lists_port.h"

namespace kolm::middleware {

class SkypeModel;
struct CallRecord;
struct ContactRecord;
struct DeviceConfig;
class HandsetDisplayPort;
class SkypeCommands;
class VoicemailPlaybackPort;

// Display items of the browsed lists that carry a text (the one-byte items are in
// device/display_items.h).
namespace list_text_item {
inline constexpr std::uint8_t kContactOnline = 10;
inline constexpr std::uint8_t kContactOffline = 11;
inline constexpr std::uint8_t kIncomingCall = 17;
inline constexpr std::uint8_t kOutgoingCall = 18;
inline constexpr std::uint8_t kMissedCall = 19;
inline constexpr std::uint8_t kPartnerName = 20;
inline constexpr std::uint8_t kVoicemailTime = 56;
inline constexpr std::uint8_t kNoVoicemail = 71;
}  // namespace list_text_item

// Turns a Skype time stamp (seconds since 1970) into the local calendar time the handset shows.
using LocalTimeConverter = std::function<std::tm(std::int64_t)>;
// The machine's local time zone (localtime_r).
std::tm SystemLocalTime(std::int64_t seconds);
// "%02d/%02d/%02d %02d:%02d": year modulo 100, month, day, hour, minute.
std::string ListTimeText(const std::tm& time);

// The contact list, the call history and Skype's voicemails as the handset browses them: the browse
// state, one position per list (-1: before the first entry), the filters, and what each step shows.
// Lives on the window thread and reads the model as the notification handling left it; the lists
// may change between two steps, so every position is checked against the list's size before use.
class PhoneLists final : public PhoneListsPort {
public:
    // Every reference must outlive the lists. `config` is read at each step (PHONELISTCIRCLE,
    // ONLINEINCLUDESKYPEOUT), so a reloaded configuration applies at once.
    PhoneLists(SkypeModel& model, HandsetDisplayPort& display, SkypeCommands& commands, const DeviceConfig& config,
               VoicemailPlaybackPort& playback, LocalTimeConverter localTime = SystemLocalTime);

    BrowseState browseState() const override { return state_; }
    void showList(BrowseState list) override;
    void closeList() override;
    void step(int direction) override;

    int contactFilter() const override { return contactFilter_; }
    void setContactFilter(int filter) override { contactFilter_ = filter; }
    int historyFilter() const override { return historyFilter_; }
    void setHistoryFilter(int filter) override { historyFilter_ = filter; }
    char letterFilter() const override { return letter_; }
    void setLetterFilter(char letter) override { letter_ = letter; }

    std::string selectedHandle() const override;

    void startVoicemailPlayback() override;
    void stopVoicemailPlayback() override;

    // The single steps of each list, whatever the browse state.
    void showContactEntry(int direction);
    void showHistoryEntry(int direction);
    void showVoicemailEntry(int direction);
    // The handset asks for contact `index` (1-based, in list order) to build its own phonebook:
    // shown as a contact list entry, or item 9 with 0 when there is none.
    void showPhonebookEntry(int index);
    // Every list starts again from before its first entry; the browse state stays.
    void resetPositions();

    int contactPosition() const { return contactPosition_; }
    // How many contacts the last contact step looked at: at most the list's size (once around).
    int contactsLookedAt() const { return contactsLookedAt_; }
    int historyPosition() const { return historyPosition_; }
    int voicemailPosition() const { return voicemailPosition_; }

private:
    void setBrowseState(BrowseState state);
    void showContact(const ContactRecord& contact);
    bool contactQualifies(const ContactRecord& contact) const;
    bool callQualifies(const CallRecord& call) const;
    bool letterMatches(std::string_view name) const;
    // The partner's contact items (speed code, speed-dial number, status) and its handle.
    void showPartner(std::string_view handle);
    void showLetterPlaceholder(std::uint8_t item);

    SkypeModel& model_;
    HandsetDisplayPort& display_;
    SkypeCommands& commands_;
    const DeviceConfig& config_;
    VoicemailPlaybackPort& playback_;
    LocalTimeConverter localTime_;

    BrowseState state_ = BrowseState::kIdle;
    int contactPosition_ = -1;
    int contactsLookedAt_ = 0;
    int historyPosition_ = -1;
    int voicemailPosition_ = -1;
    int contactFilter_ = kContactFilterAll;
    int historyFilter_ = kHistoryFilterAll;
    char letter_ = 0;
};

}  // namespace kolm::middleware
