#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shared/message_codes.h"

namespace kolm::middleware {

class SkypeModel;
class SkypeCommands;
class SettingsMirror;
class VoicemailPlaybackPort;

// What a number typed on the handset calls: an online contact with that cell-phone number or
// speed-dial text by its handle; an offline one by its cell-phone number when the account has
// SkypeOut and `allowCallCellIfOffline` is on; a number that is no contact's as typed when the
// account has SkypeOut. Nothing otherwise (and for an empty number).
std::optional<std::string> NumberToCall(const SkypeModel& model, std::string_view number, bool allowCallCellIfOffline);

// A value from the settings file that goes into a Skype command as one word (a handle, a number, a
// speed-dial text): not empty, not longer than a model field, no blank, no comma and no control
// character, so that it can neither add a word nor start a second command.
bool IsSkypeCommandWord(std::string_view text);
// A value that ends a Skype command (a display name, a file path): blanks allowed, no control
// character (a line break would start a second command), not longer than `limit` bytes.
bool IsSkypeCommandTail(std::string_view text, std::size_t limit);

// The manager's contact requests, its ring tones and its playback device, carried out towards
// Skype. The manager writes the request's value into the shared settings file and posts the code;
// the values are read here and checked before any of them reaches Skype: a value that could break
// out of its command is refused (nothing is sent).
class ContactRequests {
public:
    // Every reference must outlive the requests.
    ContactRequests(SkypeModel& model, SkypeCommands& commands, SettingsMirror& settings,
                    VoicemailPlaybackPort& playback);

    // The manager's codes 1825, 1830, 1842, 1843, 1844, 1850 and 1858; false for any other.
    bool onManagerRequest(shared::ChangeCode code);

    // 1825: without a current call, "CALL <VM/MAKEACALL>".
    void makeCallRequest();
    // 1842: "SET USER <VM/DELETEFRIEND> BUDDYSTATUS 1".
    void deleteFriendRequest();
    // 1843: VM/CHANGEFRIENDNAME is "<handle>_<name>"; "SET USER <handle> DISPLAYNAME <name>", the
    // name as the UTF-8 the file holds.
    void renameFriendRequest();
    // 1850: Skype to the front, then "OPEN USERINFO <VM/DISPLAYFRIENDHANDLE>".
    void showFriendRequest();
    // 1844, and after every attach: Skype's ring, call-out and resume sounds from RINGTONE.
    void sendRingTones();
    // 1830: the contact sections the manager edited (speed dial, cell phone, call-out permission,
    // blocking, name) taken into the model and, where Skype keeps them, sent to Skype.
    void applyContactSettings();
    // 1858: VM/PLAYDEV changed; a voicemail that plays moves to the new device at once.
    void playDeviceChanged();

    // NumberToCall with VM/ALLOWCALLCELLIFOFFLINE (on when missing).
    std::optional<std::string> numberToCall(std::string_view number);

private:
    std::string readVm(std::string_view key);

    SkypeModel& model_;
    SkypeCommands& commands_;
    SettingsMirror& settings_;
    VoicemailPlaybackPort& playback_;
    // PLAYDEV as last applied; nothing until the first notice.
    std::optional<std::string> playDevice_;
};

}  // namespace kolm::middleware
