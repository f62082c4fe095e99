/*
 * Loads the per-model device configuration from the settings file and derives values from it. Most
 * keys are listed in tables that pair a section and key with a pointer to a DeviceConfig member,
 * so one loop per kind fills every field. Each read passes the field's current value as the
 * default, so absent keys keep it. Integers are range-checked and fall back to a freshly built
 * DeviceConfig's value, and icon names and the code page are validated before they replace the old
 * value. The other functions read a scan mode from text, parse 16-bit hex ids, turn the normal key
 * map into LED bit masks, and load, save and rank the MAGICVOICE flags.
 */
#include "device_config.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <limits>

#include "core/settings_file.h"
#include "key_actions.h"
#include "shared/setting_values.h"
#include "shared/settings_keys.h"

namespace kolm::middleware {
namespace {

namespace ini = shared::ini;
namespace section = shared::ini::section;
namespace key = shared::ini::key;

struct FlagKey {
    std::string_view section;
    std::string_view key;
    // A pointer to member lets the same loop read and write a different DeviceConfig field for
    // each entry.
    bool DeviceConfig::*field;
};

// An integer with the range the program can use; a value outside it is taken as the default, since
// it would stall the handset link (a zero scan period) or overflow a volume.
struct IntKey {
    std::string_view section;
    std::string_view key;
    int DeviceConfig::*field;
    // Without explicit bounds the whole int range is accepted; mcuStringLen sets only a minimum of
    // 1.
    int minimum = std::numeric_limits<int>::min();
    int maximum = std::numeric_limits<int>::max();
};

struct TextKey {
    std::string_view section;
    std::string_view key;
    std::string DeviceConfig::*field;
};

// These are the caps for waits in milliseconds (one minute), volumes (65535) and single-byte items
// (255).
constexpr int kMaxWaitMs = 60'000;
constexpr int kMaxVolume = 0xFFFF;
constexpr int kMaxItemValue = 0xFF;

constexpr std::array kFlagKeys = {
    FlagKey{section::kBuzzer, key::kEnable, &DeviceConfig::buzzerEnable},
    FlagKey{section::kRightAsRinger, key::kMode, &DeviceConfig::rightAsRinger},
    FlagKey{section::kAnyKeyAnswer, key::kMode, &DeviceConfig::anyKeyAnswer},
    FlagKey{section::kGpioPullHigh, key::kMode, &DeviceConfig::gpioPullHigh},
    FlagKey{section::kCustomer, key::kBeDefaultAudio, &DeviceConfig::beDefaultAudio},
    FlagKey{section::kCustomer, key::kSetRingerToDevice, &DeviceConfig::setRingerToDevice},
    FlagKey{section::kCustomer, key::kFocusAndContinue, &DeviceConfig::focusAndContinue},
    FlagKey{section::kCustomer, key::kMicBoostOff, &DeviceConfig::micBoostOff},
    FlagKey{section::kCustomer, key::kKeyUpMode, &DeviceConfig::keyUpMode},
    FlagKey{section::kCustomer, key::kPhoneListCircle, &DeviceConfig::phoneListCircle},
    FlagKey{section::kCustomer, key::kDontCheckWithPhonebook, &DeviceConfig::dontCheckWithPhonebook},
    FlagKey{section::kCustomer, key::kAdjustMixerReverse, &DeviceConfig::adjustMixerReverse},
    FlagKey{section::kCustomer, key::kFlashDevice, &DeviceConfig::flashDevice},
    FlagKey{section::kCustomer, key::kOrvaneModel, &DeviceConfig::orvaneModel},
    FlagKey{section::kCustomer, key::kChangeDeviceGain, &DeviceConfig::changeDeviceGain},
    FlagKey{section::kCustomer, key::kTclKeyModel, &DeviceConfig::tclKeyModel},
    FlagKey{section::kCustomer, key::kSkypeConnection, &DeviceConfig::skypeConnection},
    FlagKey{section::kCustomer, key::kHideTrayIcon, &DeviceConfig::hideTrayIcon},
    FlagKey{section::kCustomer, key::kIncomingCallStopMediaPlayer, &DeviceConfig::incomingCallStopMediaPlayer},
    FlagKey{section::kCustomer, key::kInvokeSkypeHere, &DeviceConfig::invokeSkypeHere},
    FlagKey{section::kCustomer, key::kDontPopupSkypeWnd, &DeviceConfig::dontPopupSkypeWnd},
    FlagKey{section::kCustomer, key::kOnlyEndCode, &DeviceConfig::onlyEndCode},
    FlagKey{section::kCustomer, key::kByYar, &DeviceConfig::byYar},
    FlagKey{section::kCustomer, key::kStopSendToMcuIfSkypeAudioChangeToOthers,
            &DeviceConfig::stopSendToMcuIfSkypeAudioChangeToOthers},
    FlagKey{section::kCustomer, key::kOnlineIncludeSkypeOut, &DeviceConfig::onlineIncludeSkypeOut},
    FlagKey{section::kCustomer, key::kSendUnicodeToMcu, &DeviceConfig::sendUnicodeToMcu},
};

constexpr std::array kIntKeys = {
    IntKey{section::kBuzzer, key::kDuration, &DeviceConfig::buzzerDuration, 0, kMaxWaitMs},
    IntKey{section::kCustomer, key::kFirstMasterVolume, &DeviceConfig::firstMasterVolume, 0, kMaxVolume},
    IntKey{section::kCustomer, key::kDisableGbPstn, &DeviceConfig::disableGbPstn, 0, kMaxItemValue},
    IntKey{section::kCustomer, key::kScanTime, &DeviceConfig::scanTime, 1, kMaxWaitMs},
    IntKey{section::kCustomer, key::kMcuStringInterval, &DeviceConfig::mcuStringInterval, 0, kMaxWaitMs},
    IntKey{section::kCustomer, key::kMcuCodeInterval, &DeviceConfig::mcuCodeInterval, 0, kMaxWaitMs},
    IntKey{section::kLcmSetting, key::kLcmBrightness, &DeviceConfig::lcmBrightness, 0, kMaxItemValue},
    IntKey{section::kCustomer, key::kChangeMasterVol, &DeviceConfig::changeMasterVol, 0, kMaxVolume},
    IntKey{section::kCustomer, key::kChangeRecMicVol, &DeviceConfig::changeRecMicVol, 0, kMaxVolume},
    IntKey{section::kCustomer, key::kVol2DefMaxValue, &DeviceConfig::vol2DefMaxValue, 0, kMaxVolume},
    IntKey{section::kCustomer, key::kUpDownXVol, &DeviceConfig::upDownXVol},
    IntKey{section::kCustomer, key::kMcuStringLen, &DeviceConfig::mcuStringLen, 1},
    // The volume step is 65535 / steps: fewer than one step has no meaning.
    IntKey{section::kCustomer, key::kMasterVolumeSteps, &DeviceConfig::masterVolumeSteps, 1, kMaxVolume},
    IntKey{section::kPowerScheme, key::kPolicy, &DeviceConfig::powerSchemePolicy},
};

constexpr std::array kTextKeys = {
    TextKey{section::kLogo, key::kLine1, &DeviceConfig::logoLine1},
    TextKey{section::kLogo, key::kLine2, &DeviceConfig::logoLine2},
    TextKey{section::kCustomer, key::kProduct, &DeviceConfig::product},
    TextKey{section::kCustomer, key::kInvokeSkypePath, &DeviceConfig::invokeSkypePath},
};

// Icons are loaded from the installation's icon folder by file name.
constexpr std::array kIconKeys = {
    TextKey{section::kCustomer, key::kConnectIcon, &DeviceConfig::connectIcon},
    TextKey{section::kCustomer, key::kDisconnectIcon, &DeviceConfig::disconnectIcon},
    TextKey{section::kCustomer, key::kVoicemailIcon, &DeviceConfig::voicemailIcon},
};

}  // namespace

bool IsPlainFileName(std::string_view name) {
    // An empty name passes this test; IconFilePath rejects it separately.
    return name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos;
}

std::filesystem::path IconFilePath(const std::filesystem::path& installFolder, const std::string& name) {
    // Names such as "../x.ico" or "a\\b.ico" are refused, so the path cannot leave the Icons
    // folder.
    if (name.empty() || !IsPlainFileName(name)) return {};
    return installFolder / "Icons" / name;
}

namespace {

// An iconv character-set name ("WINDOWS-1252", "CP437", "ISO-8859-15").
bool IsCharsetName(std::string_view name) {
    constexpr std::size_t kMaxCharsetName = 40;
    // For example "ISO-8859-15" passes, while "UTF 8" (a space) or a name longer than 40
    // characters fails and keeps the previous code page.
    return !name.empty() && name.size() <= kMaxCharsetName && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == '.' || c == ':';
    });
}

// A missing key and an empty value read alike: both keep what the map holds.
void LoadKeyMap(SettingsFile& settings, std::string_view mapSection, KeyMap& map) {
    // Reads one indexed key per entry, built from key::kKeyPrefix and the index 0 to 63.
    for (int index = 0; index < kKeyCount; ++index) {
        const std::string name = settings.readString(mapSection, ini::IndexedName(key::kKeyPrefix, index), "");
        if (!name.empty()) {
            map[static_cast<std::size_t>(index)] = ActionFromName(name);
        }
    }
}

void LoadHexId(SettingsFile& settings, std::string_view idSection, std::string_view idKey, std::uint16_t& id) {
    const std::string text = settings.readString(idSection, idKey, "");
    // An empty value leaves the id as it was.
    if (!text.empty()) {
        id = ParseHex16(text);
    }
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    // Any character that is not a hex digit counts as 0, so it still takes up a digit position in
    // ParseHex16.
    return 0;
}

}  // namespace

bool LoadDeviceConfig(SettingsFile& settings, DeviceConfig& config) {
    std::error_code ignored;
    // With no file the function returns before changing any field.
    if (!std::filesystem::exists(settings.path(), ignored)) {
        return false;
    }
    const std::string mode = settings.readString(section::kScanMode, key::kMode, "");
    if (!mode.empty()) {
        config.scanMode = ScanModeFromText(mode);
    }
    LoadKeyMap(settings, section::kKeyDefine, config.normalMap);
    LoadKeyMap(settings, section::kCapsKeyDefine, config.shiftMap);

    for (const FlagKey& flag : kFlagKeys) {
        // The current bool is passed as 1 or 0 so an absent key keeps it, and any nonzero value,
        // such as 2, reads as true.
        config.*flag.field = settings.readInt(flag.section, flag.key, config.*flag.field ? 1 : 0) != 0;
    }
    // The fallback comes from the struct's initializers, not the current value: a scanTime of 0 is
    // below its minimum of 1 and becomes 32, and a buzzerDuration of 70000 becomes 90.
    const DeviceConfig defaults;
    for (const IntKey& number : kIntKeys) {
        const int value = settings.readInt(number.section, number.key, config.*number.field);
        config.*number.field = value >= number.minimum && value <= number.maximum ? value : defaults.*number.field;
    }
    for (const TextKey& text : kTextKeys) {
        // Text keys are taken as read, without validation.
        config.*text.field = settings.readString(text.section, text.key, config.*text.field);
    }
    for (const TextKey& icon : kIconKeys) {
        std::string name = settings.readString(icon.section, icon.key, config.*icon.field);
        // A name with a separator, or "." or "..", is dropped and the previous icon name stays.
        if (IsPlainFileName(name)) {
            config.*icon.field = std::move(name);
        }
    }
    std::string codePage = settings.readString(section::kCustomer, key::kMcuCodePage, config.mcuCodePage);
    if (IsCharsetName(codePage)) {
        config.mcuCodePage = std::move(codePage);
    }

    // The Device section's ids are read first, so the Customer section's ids override them
    // whenever those keys are present.
    LoadHexId(settings, section::kDevice, key::kVid, config.vendorId);
    LoadHexId(settings, section::kDevice, key::kPid, config.productId);
    LoadHexId(settings, section::kCustomer, key::kDeviceVid, config.vendorId);
    LoadHexId(settings, section::kCustomer, key::kDevicePid, config.productId);
    return true;
}

ScanMode ScanModeFromText(std::string_view text) {
    struct ModeWord {
        std::string_view word;
        ScanMode mode;
    };
    // Searched in this order: the first word found wins, wherever it stands.
    constexpr std::array kModeWords = {
        ModeWord{"SCAN_4X4", ScanMode::Scan4x4}, ModeWord{"SCAN_4X5", ScanMode::Scan4x5},
        ModeWord{"SCAN_2X2", ScanMode::Scan2x2}, ModeWord{"SCAN_2X3", ScanMode::Scan2x3},
        ModeWord{"SCAN_1X8", ScanMode::Scan1x8}, ModeWord{"MCU_MODE", ScanMode::McuMode},
        ModeWord{"SCAN_MATRIX", ScanMode::ScanMatrix},
    };
    for (const ModeWord& entry : kModeWords) {
        // The search is case-sensitive and follows the table's order: "MCU_MODE SCAN_2X2" gives
        // Scan2x2 because SCAN_2X2 comes earlier, and "scan_2x2" matches nothing.
        if (text.find(entry.word) != std::string_view::npos) {
            return entry.mode;
        }
    }
    // When no word is found the result is McuMode.
    return ScanMode::McuMode;
}

std::uint16_t ParseHex16(std::string_view text) {
    const std::size_t length = std::min<std::size_t>(text.size(), 4);
    unsigned value = 0;
    for (std::size_t i = 0; i < length; ++i) {
        // The first character gets the highest shift: for "ab", length 2, 'a' is shifted by 4 and
        // 'b' by 0, giving 0xAB; an empty text gives 0.
        const unsigned shift = static_cast<unsigned>(4 * (length - 1 - i));
        value |= static_cast<unsigned>(HexDigitValue(text[i])) << shift;
    }
    return static_cast<std::uint16_t>(value);
}

LedMasks DeriveLedMasks(const DeviceConfig& config) {
    int pins = 0;
    switch (config.scanMode) {
    case ScanMode::Scan2x2:
    // All other scan modes leave pins at 0, so the loop is skipped and every mask stays 0.
    case ScanMode::Scan1x8: pins = 8; break;
    case ScanMode::ScanMatrix: pins = 16; break;
    default: break;
    }
    LedMasks masks;
    for (int pin = 0; pin < pins; ++pin) {
        // Pin n sets bit n: pin 3 mapped to kLedMuting adds 0x0008 to the muting mask.
        const auto bit = static_cast<std::uint16_t>(1U << pin);
        switch (config.normalMap[static_cast<std::size_t>(pin)]) {
        case action::kLedCalling: masks.calling |= bit; break;
        case action::kLedMuting: masks.muting |= bit; break;
        case action::kLedUsbOn: masks.usbOn |= bit; break;
        case action::kLedCallState: masks.callState |= bit; break;
        case action::kLedVolUpDown: masks.volUpDown |= bit; break;
        case action::kLedVolMuting: masks.volMuting |= bit; break;
        default: break;
        }
    }
    return masks;
}

namespace {

struct VoiceModeKey {
    std::string_view key;
    bool VoiceModes::*flag;
};

constexpr std::array kVoiceModeKeys = {
    VoiceModeKey{key::kModeMen, &VoiceModes::men},         VoiceModeKey{key::kModeFemale, &VoiceModes::female},
    VoiceModeKey{key::kModeCartoon, &VoiceModes::cartoon}, VoiceModeKey{key::kModeMonster, &VoiceModes::monster},
    VoiceModeKey{key::kModeNone, &VoiceModes::none},
};

}  // namespace

void LoadVoiceModes(SettingsFile& settings, VoiceModes& modes, bool clearFirst) {
    if (clearFirst) {
        modes = VoiceModes{};
    }
    for (const VoiceModeKey& entry : kVoiceModeKeys) {
        // The current flag is the default, so with clearFirst an absent key reads as false, and
        // without it the old value stays.
        modes.*entry.flag = settings.readInt(section::kMagicVoice, entry.key, modes.*entry.flag ? 1 : 0) != 0;
    }
}

bool SaveVoiceModes(SettingsFile& settings, const VoiceModes& modes) {
    bool written = true;
    for (const VoiceModeKey& entry : kVoiceModeKeys) {
        // The write comes before &&, so every key is still written after an earlier failure; the
        // reverse order would short-circuit and skip the rest.
        written = settings.writeString(section::kMagicVoice, entry.key, shared::FlagText(modes.*entry.flag)) && written;
    }
    return written;
}

int VoiceEffectType(const VoiceModes& modes) {
    constexpr int kMonster = 1;
    constexpr int kCartoon = 2;
    constexpr int kMen = 3;
    constexpr int kFemale = 4;
    // The order sets the priority: with both men and monster set the result is 3, and the none
    // flag is never consulted.
    if (modes.men) return kMen;
    if (modes.female) return kFemale;
    if (modes.cartoon) return kCartoon;
    if (modes.monster) return kMonster;
    return 0;
}

}  // namespace kolm::middleware
