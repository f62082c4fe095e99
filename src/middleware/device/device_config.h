#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kolm::middleware {

class SettingsFile;

// How the handset's keys reach the program: scanned by the host through GPIO pins, or reported by
// the handset's controller (MCU).
enum class ScanMode : int {
    Scan4x4 = 1,
    Scan4x5 = 2,
    Scan2x2 = 3,
    Scan2x3 = 4,
    Scan1x8 = 5,
    McuMode = 6,
    ScanMatrix = 7,
};

inline constexpr int kKeyCount = 64;
// An action value meaning "this key does nothing".
inline constexpr int kNoAction = -1;

using KeyMap = std::array<int, kKeyCount>;

// The per-model device configuration read from the settings file. Every field starts at the value
// used when the file lacks its key.
struct DeviceConfig {
    ScanMode scanMode = ScanMode::McuMode;
    KeyMap normalMap = IdentityMap();   // KEYDEFINE: a missing key maps index i to action i
    KeyMap shiftMap = ZeroMap();        // CAPSKEYDEFINE: a missing key maps to action 0

    bool buzzerEnable = true;
    int buzzerDuration = 90;
    bool rightAsRinger = false;
    bool anyKeyAnswer = true;
    bool gpioPullHigh = false;

    bool beDefaultAudio = false;
    bool setRingerToDevice = true;
    bool focusAndContinue = false;
    int firstMasterVolume = 0;
    bool micBoostOff = true;
    bool keyUpMode = false;
    int disableGbPstn = 0;
    int scanTime = 32;
    bool phoneListCircle = false;
    int mcuStringInterval = 5;
    int mcuCodeInterval = 100;
    bool dontCheckWithPhonebook = false;
    bool adjustMixerReverse = false;
    bool flashDevice = false;
    bool orvaneModel = true;
    int lcmBrightness = 16;
    std::string logoLine1;
    std::string logoLine2;
    std::string product;
    std::string connectIcon;
    std::string disconnectIcon;
    std::string voicemailIcon;
    bool changeDeviceGain = false;
    int changeMasterVol = 0;
    int changeRecMicVol = 0;
    bool tclKeyModel = false;
    int vol2DefMaxValue = 32768;
    int upDownXVol = 0;
    bool skypeConnection = true;
    int mcuStringLen = 28;
    bool hideTrayIcon = false;
    bool incomingCallStopMediaPlayer = false;
    bool invokeSkypeHere = false;
    std::string invokeSkypePath;
    int masterVolumeSteps = 25;  // never below 1
    bool dontPopupSkypeWnd = false;
    bool onlyEndCode = false;
    bool byYar = false;
    bool stopSendToMcuIfSkypeAudioChangeToOthers = false;
    bool onlineIncludeSkypeOut = true;
    bool sendUnicodeToMcu = false;
    int powerSchemePolicy = 0;
    // The 8-bit character set of the handset's display (an iconv name).
    std::string mcuCodePage = "WINDOWS-1252";

    // The ids the settings name; the program's own handset identity overrides them.
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;

    static constexpr KeyMap IdentityMap() {
        KeyMap map{};
        for (int i = 0; i < kKeyCount; ++i) map[static_cast<std::size_t>(i)] = i;
        return map;
    }
    static constexpr KeyMap ZeroMap() { return KeyMap{}; }
};

// The voice-effect choice of the MAGICVOICE section.
struct VoiceModes {
    bool men = false;
    bool female = false;
    bool cartoon = false;
    bool monster = false;
    bool none = false;
};

}  // namespace kolm::middleware
