/*
 * Checks the device configuration layer: action names and numbers, hex and scan-mode parsing,
 * loading a DeviceConfig from the settings file, voice mode load and save, and LED masks derived
 * from the key map. File tests write text to KolmSkype.ini in a temporary folder, and SettingsFile
 * reads it through a fake event loop on virtual time. LoadDeviceConfig fills an existing
 * DeviceConfig in place, changing only what the file names, so a config keeps its earlier values
 * across loads. Several tests write a non-default value for each key, so a key that is not read
 * shows up as a value left unchanged.
 */
#include "device/device_config.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "../shared/temp_folder.h"
#include "core/settings_file.h"
#include "fake/fake_event_loop.h"
#include "device/key_actions.h"

// Key and section names are spelled out here as the settings file has them, so a misspelt name
// constant shows as a value that is not read.
namespace kolm::middleware {
namespace {

using shared::testing::TempFolder;

// Matching ignores case but nothing else: a doubled inner space, a trailing space, a missing space
// or a number as text all give kNoAction, as does the empty name.
TEST(ActionFromNameTest, NamesCompareWithoutCaseAndAnythingElseIsNoAction) {
    const struct {
        std::string_view name;
        int action;
    } cases[] = {
        {"number_5", 11},        {"NUMBER_0", 6},        {"NUMBER_9", 15},        {"hand off", 2},
        {"SKYPE", 0},            {"NUMBER_#", 16},       {"Number_*", 17},        {"CONTACT LIST", 5},
        {"CAPSLOCK", 31},        {"MP_NEXT", 54},        {"CRSWITCHER", 63},      {"LED_VOLMUTING", 87},
        {"MagicVoice_None", 86}, {"LEDUSBON", 72},       {"", kNoAction},         {"HANDOFF", kNoAction},
        {"HAND  OFF", kNoAction}, {"NUMBER_10", kNoAction}, {"11", kNoAction},     {"SKYPE ", kNoAction},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ActionFromName(c.name), c.action) << '"' << c.name << '"';
    }
}

TEST(ActionFromNameTest, EveryNamedActionHasOneNameThatReadsBack) {
    int named = 0;
    // Going from -1 to 100 covers every named value and the gaps; any two actions sharing one name
    // would make one of them read back wrong.
    for (int value = -1; value <= 100; ++value) {
        const std::string_view name = ActionName(value);
        if (name.empty()) continue;
        ++named;
        EXPECT_EQ(ActionFromName(name), value) << name;
    }
    // 0..54 without the unnamed long presses 39 and 40, and 63..87.
    EXPECT_EQ(named, 53 + 25);
    // The gaps are checked directly: the two unnamed long presses, 55 and 62 at each end of the
    // unnamed run, and 88 after the last name.
    for (const int unnamed : {kNoAction, action::kLongNumber4, action::kLongNumber6, 55, 62, 88}) {
        EXPECT_TRUE(ActionName(unnamed).empty()) << unnamed;
    }
}

// Only the first four characters are read, each in its own nibble position, and a character that
// is not hex counts as 0: "1x2" gives 0x102, "0x12" gives 0x0012 and "zzzz" gives 0.
TEST(ParseHex16Test, AtMostFourCharactersEachAtItsOwnNibble) {
    const struct {
        std::string_view text;
        std::uint16_t value;
    } cases[] = {
        {"1a2b", 0x1A2B}, {"1A2B", 0x1A2B}, {"12345", 0x1234}, {"ffff", 0xFFFF}, {"b", 0xB},
        {"0B", 0x0B},     {"1x2", 0x102},   {"0x12", 0x0012},  {"zzzz", 0},      {"", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseHex16(c.text), c.value) << '"' << c.text << '"';
    }
}

// A mode word is found anywhere in the text ("MODE=SCAN_2X3"). When several are present, the one
// that comes first in the search order wins, not the first in the text: 4X4 before 2X3, 2X2 before
// 2X3 and MCU_MODE before SCAN_MATRIX. Unknown or empty text gives McuMode.
TEST(ScanModeFromTextTest, FirstWordOfTheSearchOrderWins) {
    const struct {
        std::string_view text;
        ScanMode mode;
    } cases[] = {
        {"SCAN_2X3 SCAN_4X4", ScanMode::Scan4x4}, {"SCAN_4X5", ScanMode::Scan4x5},
        {"SCAN_2X3,SCAN_2X2", ScanMode::Scan2x2}, {"MODE=SCAN_2X3", ScanMode::Scan2x3},
        {"SCAN_1X8", ScanMode::Scan1x8},          {"SCAN_MATRIX MCU_MODE", ScanMode::McuMode},
        {"SCAN_MATRIX", ScanMode::ScanMatrix},    {"SCAN_3X3", ScanMode::McuMode},
        {"", ScanMode::McuMode},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScanModeFromText(c.text), c.mode) << '"' << c.text << '"';
    }
}

class DeviceConfigFileTest : public ::testing::Test {
protected:
    void writeSettings(std::string_view text) {
        // Truncating replaces the whole file on each call, and binary mode keeps the "\n" endings
        // exactly as written.
        std::ofstream(folder_ / "KolmSkype.ini", std::ios::binary | std::ios::trunc) << text;
    }
    // A fresh configuration loaded from `text`.
    DeviceConfig load(std::string_view text) {
        writeSettings(text);
        DeviceConfig config;
        // EXPECT rather than ASSERT, so a failed load still returns the config and the test
        // reports its values too.
        EXPECT_TRUE(LoadDeviceConfig(settings_, config));
        return config;
    }

    TempFolder folder_;
    platform::fake::VirtualTime time_;
    // Members are built in the order they are declared: the loop needs time_ and the settings need
    // the loop and the folder, so this order must be kept.
    platform::fake::FakeEventLoop loop_{time_};
    SettingsFile settings_{loop_, folder_.path()};
};

TEST_F(DeviceConfigFileTest, KeyMapsNameActionsAndMissingKeysKeepTheirDefaults) {
    const DeviceConfig config = load(
        "[KEYDEFINE]\nKEY5=number_5\nKEY7=NO SUCH ACTION\nKEY63=LED_CALLING\nKEY64=UP\n"
        "[CAPSKEYDEFINE]\nKEY3=UP\n");

    EXPECT_EQ(config.normalMap[5], 11);
    // An unknown action name sets kNoAction rather than keeping the default for key 7.
    EXPECT_EQ(config.normalMap[7], kNoAction);
    EXPECT_EQ(config.normalMap[63], action::kLedCalling);
    // Keys the file does not name keep their defaults: index 2 hangs up and index 40 maps to
    // itself.
    EXPECT_EQ(config.normalMap[2], action::kHandOff);
    EXPECT_EQ(config.normalMap[40], 40);
    EXPECT_EQ(config.shiftMap[3], action::kUp);
    // "SKYPE" is action 0 and the default shift map is all zeros, so shift key 2 stays on Skype.
    EXPECT_EQ(config.shiftMap[2], action::kSkype);
}

TEST_F(DeviceConfigFileTest, WithoutMapSectionsIndexTwoHangsUpAndTheShiftMapIsAllSkype) {
    const DeviceConfig config = load("[SCANMODE]\nMODE=SCAN_2X3 SCAN_4X4\n");

    EXPECT_EQ(config.scanMode, ScanMode::Scan4x4);
    // "hand off" is action 2, so index 2 of the identity map already hangs up, and both checks
    // hold together.
    EXPECT_EQ(config.normalMap, DeviceConfig::IdentityMap());
    EXPECT_EQ(config.normalMap[2], action::kHandOff);
    EXPECT_EQ(config.shiftMap, DeviceConfig::ZeroMap());
}

TEST_F(DeviceConfigFileTest, EveryFlagIsReadFromItsSectionAndKey) {
    const struct {
        std::string_view section;
        std::string_view key;
        bool DeviceConfig::*field;
    } flags[] = {
        {"BUZZER", "ENABLE", &DeviceConfig::buzzerEnable},
        {"RIGHTASRINGER", "MODE", &DeviceConfig::rightAsRinger},
        {"ANYKEYANSWER", "MODE", &DeviceConfig::anyKeyAnswer},
        {"GPIOPULLHIGH", "MODE", &DeviceConfig::gpioPullHigh},
        {"CUSTOMER", "BEDEFAULTAUDIO", &DeviceConfig::beDefaultAudio},
        {"CUSTOMER", "SETRINGERTODEVICE", &DeviceConfig::setRingerToDevice},
        {"CUSTOMER", "FOCUSANDCONTINUE", &DeviceConfig::focusAndContinue},
        {"CUSTOMER", "MICBOOSTOFF", &DeviceConfig::micBoostOff},
        {"CUSTOMER", "KEYUPMODE", &DeviceConfig::keyUpMode},
        {"CUSTOMER", "PHONELISTCIRCLE", &DeviceConfig::phoneListCircle},
        {"CUSTOMER", "DONTCHECKWITHPHONEBOOK", &DeviceConfig::dontCheckWithPhonebook},
        {"CUSTOMER", "ADJUSTMIXERREVERSE", &DeviceConfig::adjustMixerReverse},
        {"CUSTOMER", "FLASHDEVICE", &DeviceConfig::flashDevice},
        {"CUSTOMER", "ORVANEMODEL", &DeviceConfig::orvaneModel},
        {"CUSTOMER", "CHANGEDEVICEGAIN", &DeviceConfig::changeDeviceGain},
        {"CUSTOMER", "TCLKEYMODEL", &DeviceConfig::tclKeyModel},
        {"CUSTOMER", "SKYPECONNECTION", &DeviceConfig::skypeConnection},
        {"CUSTOMER", "HIDETRAYICON", &DeviceConfig::hideTrayIcon},
        {"CUSTOMER", "INCOMINGCALLSTOPMEDIAPLAYER", &DeviceConfig::incomingCallStopMediaPlayer},
        {"CUSTOMER", "INVOKESKYPEHERE", &DeviceConfig::invokeSkypeHere},
        {"CUSTOMER", "DONTPOPUPSKYPEWND", &DeviceConfig::dontPopupSkypeWnd},
        {"CUSTOMER", "ONLYENDCODE", &DeviceConfig::onlyEndCode},
        {"CUSTOMER", "BYYAR", &DeviceConfig::byYar},
        {"CUSTOMER", "STOPSENDTOMCUIFSKYPEAUDIOCHANGETOOTHERS", &DeviceConfig::stopSendToMcuIfSkypeAudioChangeToOthers},
        {"CUSTOMER", "ONLINEINCLUDESKYPEOUT", &DeviceConfig::onlineIncludeSkypeOut},
        {"CUSTOMER", "SENDUNICODETOMCU", &DeviceConfig::sendUnicodeToMcu},
    };
    for (const auto& flag : flags) {
        // The default is read from a value-initialised DeviceConfig and its opposite is written,
        // so a key that is not read would leave the flag at its default and fail.
        const bool byDefault = DeviceConfig{}.*flag.field;
        const std::string text =
            "[" + std::string(flag.section) + "]\n" + std::string(flag.key) + "=" + (byDefault ? "0\n" : "1\n");
        const DeviceConfig config = load(text);
        EXPECT_EQ(config.*flag.field, !byDefault) << flag.section << '/' << flag.key;
    }
}

TEST_F(DeviceConfigFileTest, EveryNumberIsReadFromItsSectionAndKey) {
    const struct {
        std::string_view section;
        std::string_view key;
        int DeviceConfig::*field;
    } numbers[] = {
        {"BUZZER", "DURATION", &DeviceConfig::buzzerDuration},
        {"CUSTOMER", "FIRSTMASTERVOLUME", &DeviceConfig::firstMasterVolume},
        {"CUSTOMER", "DISABLEGBPSTN", &DeviceConfig::disableGbPstn},
        {"CUSTOMER", "SCANTIME", &DeviceConfig::scanTime},
        {"CUSTOMER", "MCUSTRINGINTERVAL", &DeviceConfig::mcuStringInterval},
        {"CUSTOMER", "MCUCODEINTERVAL", &DeviceConfig::mcuCodeInterval},
        {"LCMSETTING", "LCMBrightness", &DeviceConfig::lcmBrightness},
        {"CUSTOMER", "CHANGEMASTERVOL", &DeviceConfig::changeMasterVol},
        {"CUSTOMER", "CHANGERECMICVOL", &DeviceConfig::changeRecMicVol},
        {"CUSTOMER", "VOL2DEFMAXVALUE", &DeviceConfig::vol2DefMaxValue},
        {"CUSTOMER", "UPDOWNXVOL", &DeviceConfig::upDownXVol},
        {"CUSTOMER", "MCUStringLen", &DeviceConfig::mcuStringLen},
        {"CUSTOMER", "MASTERVOLUMESTEPS", &DeviceConfig::masterVolumeSteps},
        {"POWERSCHEME", "POLICY", &DeviceConfig::powerSchemePolicy},
    };
    constexpr int kValue = 7;
    for (const auto& number : numbers) {
        // 7 must differ from every default, otherwise a key that is not read would still pass.
        ASSERT_NE(DeviceConfig{}.*number.field, kValue);
        const DeviceConfig config =
            load("[" + std::string(number.section) + "]\n" + std::string(number.key) + "=7\n");
        EXPECT_EQ(config.*number.field, kValue) << number.section << '/' << number.key;
    }
}

TEST_F(DeviceConfigFileTest, EveryTextIsReadFromItsSectionAndKey) {
    const DeviceConfig config = load(
        "[LOGO]\nLINE1=Hello\nLINE2=World\n"
        "[CUSTOMER]\nPRODUCT=Kolm Phone\nCONNECTICON=on.ico\nDISCONNECTICON=off.ico\nVOICEMAILICON=vm.ico\n"
        "INVOKESKYPEPATH=/opt/skype/skype\nMCUCODEPAGE=CP437\n");

    EXPECT_EQ(config.logoLine1, "Hello");
    EXPECT_EQ(config.logoLine2, "World");
    EXPECT_EQ(config.product, "Kolm Phone");
    EXPECT_EQ(config.connectIcon, "on.ico");
    EXPECT_EQ(config.disconnectIcon, "off.ico");
    EXPECT_EQ(config.voicemailIcon, "vm.ico");
    EXPECT_EQ(config.invokeSkypePath, "/opt/skype/skype");
    EXPECT_EQ(config.mcuCodePage, "CP437");
}

TEST_F(DeviceConfigFileTest, UnusableValuesFallBackOrAreRefused) {
    DeviceConfig config;
    // These earlier values are set to show that an unusable value in the file does not keep the
    // old value either; it is replaced by the fallback.
    config.masterVolumeSteps = 10;
    config.scanTime = 50;
    writeSettings(
        "[CUSTOMER]\nMASTERVOLUMESTEPS=0\nSCANTIME=0\nMCUCODEINTERVAL=-1\nCONNECTICON=../../etc/passwd\n"
        "MCUCODEPAGE=UTF-8; rm -rf\n[BUZZER]\nDURATION=-5\n[LCMSETTING]\nLCMBrightness=300\n");
    ASSERT_TRUE(LoadDeviceConfig(settings_, config));

    // Each unusable number gets its own fallback: 0 steps gives 25, a 0 scan time gives 32,
    // interval -1 gives 100, duration -5 gives 90 and brightness 300 gives 16.
    EXPECT_EQ(config.masterVolumeSteps, 25);
    EXPECT_EQ(config.scanTime, 32);
    EXPECT_EQ(config.mcuCodeInterval, 100);
    EXPECT_EQ(config.buzzerDuration, 90);
    EXPECT_EQ(config.lcmBrightness, 16);
    // An icon path that climbs out of the folder with ".." is emptied, and a code page containing
    // unexpected characters becomes WINDOWS-1252.
    EXPECT_EQ(config.connectIcon, "");
    EXPECT_EQ(config.mcuCodePage, "WINDOWS-1252");

    // A negative step count falls back to 25 as well, not only zero.
    writeSettings("[CUSTOMER]\nMASTERVOLUMESTEPS=-3\n");
    config.masterVolumeSteps = 10;
    ASSERT_TRUE(LoadDeviceConfig(settings_, config));
    EXPECT_EQ(config.masterVolumeSteps, 25);
}

TEST_F(DeviceConfigFileTest, ASecondLoadKeepsWhatTheFileLacks) {
    DeviceConfig config;
    writeSettings(
        "[SCANMODE]\nMODE=SCAN_1X8\n[KEYDEFINE]\nKEY5=ENTER\n[CAPSKEYDEFINE]\nKEY1=REDIAL\n"
        "[CUSTOMER]\nSCANTIME=10\nPRODUCT=First\nKEYUPMODE=1\nDEVICEVID=abcd\n");
    ASSERT_TRUE(LoadDeviceConfig(settings_, config));

    // The second file names other keys only, and its empty KEY5 value leaves key 5 mapped to
    // ENTER.
    writeSettings("[CUSTOMER]\nHIDETRAYICON=1\n[KEYDEFINE]\nKEY5=\n");
    ASSERT_TRUE(LoadDeviceConfig(settings_, config));

    EXPECT_EQ(config.scanMode, ScanMode::Scan1x8);
    EXPECT_EQ(config.normalMap[5], action::kEnter);
    EXPECT_EQ(config.shiftMap[1], action::kRedial);
    EXPECT_EQ(config.scanTime, 10);
    EXPECT_EQ(config.product, "First");
    EXPECT_TRUE(config.keyUpMode);
    // DEVICEVID in the CUSTOMER section sets the vendor id from hex, and the second load leaves it
    // in place.
    EXPECT_EQ(config.vendorId, 0xABCD);
    EXPECT_TRUE(config.hideTrayIcon);
}

TEST_F(DeviceConfigFileTest, DeviceIdsAreHexAndTheCustomerKeysComeLast) {
    // "12345" keeps only its first four characters, giving 0x1234.
    DeviceConfig config = load("[DEVICE]\nVID=1a2b\nPID=12345\n");
    EXPECT_EQ(config.vendorId, 0x1A2B);
    EXPECT_EQ(config.productId, 0x1234);

    // When both sections are present, the CUSTOMER values are read last and win.
    config = load("[DEVICE]\nVID=1111\nPID=2222\n[CUSTOMER]\nDEVICEVID=0e0f\nDEVICEPID=beef\n");
    EXPECT_EQ(config.vendorId, 0x0E0F);
    EXPECT_EQ(config.productId, 0xBEEF);
}

TEST_F(DeviceConfigFileTest, WithoutASettingsFileNothingChanges) {
    DeviceConfig config;
    config.scanTime = 77;
    config.normalMap[0] = kNoAction;

    // No file was written, so the load fails and both changed fields stay as they were.
    EXPECT_FALSE(LoadDeviceConfig(settings_, config));
    EXPECT_EQ(config.scanTime, 77);
    EXPECT_EQ(config.normalMap[0], kNoAction);
}

TEST_F(DeviceConfigFileTest, VoiceModesClearFirstOnlyWhenAsked) {
    writeSettings("[MAGICVOICE]\nMODEFEMALE=1\nMODECARTOON=0\n");
    VoiceModes modes{.men = true, .cartoon = true};

    // Without clearing, only keys present in the file change: MODEMEN is absent, so men stays
    // true, while MODECARTOON=0 turns cartoon off.
    LoadVoiceModes(settings_, modes, false);
    EXPECT_TRUE(modes.men);
    EXPECT_TRUE(modes.female);
    EXPECT_FALSE(modes.cartoon);

    // With clearing, every mode is turned off first, so the absent MODEMEN now leaves men false.
    LoadVoiceModes(settings_, modes, true);
    EXPECT_FALSE(modes.men);
    EXPECT_TRUE(modes.female);
}

TEST_F(DeviceConfigFileTest, SavedVoiceModesReadBack) {
    // An empty settings file is written first; the save then adds all five modes, including those
    // that are false, as the MODEMEN=0 check shows.
    writeSettings("");
    const VoiceModes saved{.men = false, .female = true, .cartoon = false, .monster = true, .none = true};
    ASSERT_TRUE(SaveVoiceModes(settings_, saved));

    VoiceModes read{.men = true};
    LoadVoiceModes(settings_, read, true);
    EXPECT_EQ(read.men, saved.men);
    EXPECT_EQ(read.female, saved.female);
    EXPECT_EQ(read.cartoon, saved.cartoon);
    EXPECT_EQ(read.monster, saved.monster);
    EXPECT_EQ(read.none, saved.none);
    EXPECT_NE(shared::testing::ReadBytes(folder_ / "KolmSkype.ini").find("MODEMEN=0"), std::string::npos);
}

// The first mode that is set in the order men, female, cartoon, monster gives 3, 4, 2 or 1; none,
// or nothing set, gives 0.
TEST(VoiceEffectTypeTest, FirstSetFlagInMenFemaleCartoonMonsterOrder) {
    const struct {
        VoiceModes modes;
        int type;
    } cases[] = {
        {{.men = true, .female = true, .cartoon = true, .monster = true}, 3},
        {{.female = true, .cartoon = true, .monster = true}, 4},
        {{.cartoon = true, .monster = true}, 2},
        {{.monster = true}, 1},
        {{.none = true}, 0},
        {{}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VoiceEffectType(c.modes), c.type);
    }
}

// Each LED action in the normal map sets bit i of its mask, where i is the key index: indexes 3
// and 5 give 0x08 | 0x20 = 0x28. SCAN_1X8 and SCAN_2X2 cover indexes 0 to 7, SCAN_MATRIX covers up
// to 15 (muting 0x100, call state 0x8000), and the other modes give no masks.
TEST(DeriveLedMasksTest, LedPinsOfTheNormalMapInTheModesThatHaveThem) {
    DeviceConfig config;
    config.normalMap[0] = action::kLedCalling;
    config.normalMap[3] = action::kLedUsbOn;
    config.normalMap[5] = action::kLedUsbOn;
    config.normalMap[7] = action::kLedVolMuting;
    config.normalMap[8] = action::kLedMuting;  // beyond the 8 pins of SCAN_2X2 and SCAN_1X8
    config.normalMap[15] = action::kLedCallState;
    config.normalMap[16] = action::kLedVolUpDown;  // beyond every mode's pins
    config.shiftMap[1] = action::kLedVolUpDown;    // the shift map drives no pin

    const struct {
        ScanMode mode;
        LedMasks masks;
    } cases[] = {
        {ScanMode::Scan1x8, {.calling = 0x01, .usbOn = 0x28, .volMuting = 0x80}},
        {ScanMode::Scan2x2, {.calling = 0x01, .usbOn = 0x28, .volMuting = 0x80}},
        {ScanMode::ScanMatrix,
         {.calling = 0x01, .muting = 0x100, .usbOn = 0x28, .callState = 0x8000, .volMuting = 0x80}},
        {ScanMode::Scan4x4, {}},
        {ScanMode::Scan2x3, {}},
        {ScanMode::McuMode, {}},
    };
    for (const auto& c : cases) {
        config.scanMode = c.mode;
        const LedMasks masks = DeriveLedMasks(config);
        EXPECT_EQ(masks.calling, c.masks.calling) << static_cast<int>(c.mode);
        EXPECT_EQ(masks.muting, c.masks.muting) << static_cast<int>(c.mode);
        EXPECT_EQ(masks.usbOn, c.masks.usbOn) << static_cast<int>(c.mode);
        EXPECT_EQ(masks.callState, c.masks.callState) << static_cast<int>(c.mode);
        EXPECT_EQ(masks.volUpDown, c.masks.volUpDown) << static_cast<int>(c.mode);
        EXPECT_EQ(masks.volMuting, c.masks.volMuting) << static_cast<int>(c.mode);
    }
}

}  // namespace
}  // namespace kolm::middleware
