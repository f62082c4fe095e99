#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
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
    // The longest display text, in characters of the display's encoding (bytes of an 8-bit or
    // multi-byte code page, 16-bit units of UTF-16).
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

// GPIO output bits of the status LEDs, derived from the key map for the scan modes whose pins can
// drive LEDs (SCAN_2X2, SCAN_1X8, SCAN_MATRIX); all 0 for the others.
struct LedMasks {
    std::uint16_t calling = 0;     // LED_CALLING
    std::uint16_t muting = 0;      // LED_MUTING
    std::uint16_t usbOn = 0;       // LEDUSBON
    std::uint16_t callState = 0;   // LEDCALLSTATE
    std::uint16_t volUpDown = 0;   // LED_VOLUPDOWN
    std::uint16_t volMuting = 0;   // LED_VOLMUTING
    std::uint16_t all() const { return calling | muting | usbOn | callState | volUpDown | volMuting; }
};

// The voice-effect choice of the MAGICVOICE section.
struct VoiceModes {
    bool men = false;
    bool female = false;
    bool cartoon = false;
    bool monster = false;
    bool none = false;
};

// Reads the device configuration of the settings file into `config`. A key the file lacks (or whose
// value is empty) keeps the field's current value, so loading again never resets anything.
// Out-of-range timings and counts fall back to their defaults. False when there is no settings file
// (nothing changed then).
bool LoadDeviceConfig(SettingsFile& settings, DeviceConfig& config);

// The scan mode a SCANMODE/MODE value names: the first of SCAN_4X4, SCAN_4X5, SCAN_2X2, SCAN_2X3,
// SCAN_1X8, MCU_MODE, SCAN_MATRIX found in the text, in that order; McuMode when none is.
ScanMode ScanModeFromText(std::string_view text);

// A 16-bit id written in hex ("1a2b" → 0x1A2B). Only the first 4 characters count ("12345" →
// 0x1234); a character that is no hex digit adds nothing but keeps its place ("1x2" → 0x102).
std::uint16_t ParseHex16(std::string_view text);

// The GPIO pins that drive LEDs: pin i of the normal key map whose action is an LED action. Only
// SCAN_2X2 and SCAN_1X8 (pins 0..7) and SCAN_MATRIX (pins 0..15) have such pins.
LedMasks DeriveLedMasks(const DeviceConfig& config);

// MAGICVOICE: with `clearFirst` every flag is cleared before reading (start-up); otherwise a flag
// the file lacks keeps its value (the manager's change notice).
void LoadVoiceModes(SettingsFile& settings, VoiceModes& modes, bool clearFirst);
// Writes all five flags; false when a write failed.
bool SaveVoiceModes(SettingsFile& settings, const VoiceModes& modes);
// The effect type the handset driver takes: the first flag set of men (3), female (4), cartoon (2),
// monster (1); 0 (effect off) when none is.
int VoiceEffectType(const VoiceModes& modes);

// Only a plain name may reach the icon folder: no separators, no "." or "..".
bool IsPlainFileName(std::string_view name);
// Where an icon named in the settings lives: the installation's "Icons" folder; empty for no name.
std::filesystem::path IconFilePath(const std::filesystem::path& installFolder, const std::string& name);

}  // namespace kolm::middleware
