#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/settings_file.h"
#include "parts/handset.h"

namespace kolm::middleware {

// The answering machine's settings as the middleware holds them: section VM (and the three start-up
// flags of APSETTINGS), read at the window's creation and again when the manager rings with 1824.
struct VoiceSettings {
    int ring2CallOut = 6;
    int ring2Vm = 12;
    bool callOut = false;
    bool voicemail = false;
    int vmDuration = 30;  // seconds
    bool callRecord = false;
    bool enableAm = false;
    int ring2Am = 6;
    bool allowCallCellIfOffline = true;
    bool defaultPstn = true;
    // The remote-access password: four digits, or four non-digits that no keyed entry matches.
    std::string password;
    // CALLNUM as handset key codes ('1'..'9' → 1..9, '0' → 11, '*' → 10, '#' → 12, ',' → 13).
    std::vector<std::uint8_t> callOutKeyCodes;
    // Absolute folders and file; a setting that is empty, relative or the file-system root gives
    // the default under the installation folder.
    std::filesystem::path messageFolder;
    std::filesystem::path recordingFolder;
    std::filesystem::path greeting;
    char switchSymbol = '*';
    bool lineMonitorOff = false;
    std::string playDevice;
    std::string ringTone;
    bool autoStartAp = true;
    bool autoStartSkype = true;
    bool autoCheckVersion = true;

    // How long a call rings before the answering machine takes it: two seconds a ring.
    std::int64_t ringWaitMilliseconds() const { return 2000LL * ring2Vm; }
};

// The four characters that stand for "no password": no keyed digit string equals them.
inline constexpr std::string_view kNoPassword = "xxxx";

// AMPRODUCT holds the password's value times 9137; nothing readable gives kNoPassword.
std::string PasswordFromAmProduct(std::string_view stored);
std::vector<std::uint8_t> CallOutKeyCodes(std::string_view callNum);

// The start values; the folders and the greeting lie in the installation folder.
VoiceSettings DefaultVoiceSettings(const std::filesystem::path& installFolder);

// With reset the start values come first (the installation folder gives the default folders and
// greeting); the keys in the file are then read over them, each missing key keeping the value held.
void ReadVoiceSettings(SettingsFile& settings, VoiceSettings& voice, bool reset);

// Items 33 to 41 and 57: what the handset's own answering and call-out functions need. The text
// item of the call-out key codes goes only to controllers without the extended flag.
void SendVoiceSettingsToHandset(const VoiceSettings& voice, HandsetDisplayPort& handset, bool extendedController);

}  // namespace kolm::middleware
