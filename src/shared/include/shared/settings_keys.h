#pragma once

#include <string>
#include <string_view>

// Every file, section, key and fixed value word of the shared settings files, spelled once.
//
// Sections and keys are flat lists: a word such as MODE serves several sections, and the comment
// beside each key names the sections that use it. Per-user keys are built from a word with the
// builders at the end (the Skype handle of the signed-in user comes first).
namespace kolm::shared::ini {

namespace file {
// In the installation folder; both programs read and write it.
inline constexpr std::string_view kSettings = "KolmSkype.ini";
// The factory copy of kSettings, shipped under another name so that an update never overwrites the
// user's file; it becomes kSettings when that is missing.
inline constexpr std::string_view kSettingsTemplate = "_KolmSetup.dll";
// The manager's own data: reserved messages, heard flags, the ring-tone list.
inline constexpr std::string_view kManagerData = "KolmAVOP.ini";
// Installed country dialling codes.
inline constexpr std::string_view kCountryCodes = "KolmCount.ini";
// Order of the built-in ring tones, in the ring-tone folder.
inline constexpr std::string_view kDefaultRingOrder = "DefaultRing.ini";
}  // namespace file

namespace section {
// Device and model configuration (template data).
inline constexpr std::string_view kCustomer = "CUSTOMER";
inline constexpr std::string_view kKeyDefine = "KEYDEFINE";
inline constexpr std::string_view kCapsKeyDefine = "CAPSKEYDEFINE";
inline constexpr std::string_view kScanMode = "SCANMODE";
inline constexpr std::string_view kBuzzer = "BUZZER";
inline constexpr std::string_view kDevice = "DEVICE";
inline constexpr std::string_view kRightAsRinger = "RIGHTASRINGER";
inline constexpr std::string_view kAnyKeyAnswer = "ANYKEYANSWER";
inline constexpr std::string_view kGpioPullHigh = "GPIOPULLHIGH";
inline constexpr std::string_view kLogo = "LOGO";
inline constexpr std::string_view kLcmSetting = "LCMSETTING";
inline constexpr std::string_view kVersion = "VERSION";
// The mirror of Skype's state and the user's settings.
inline constexpr std::string_view kCurrentUser = "CURRENTUSER";
inline constexpr std::string_view kSkypeInfo = "SKYPEINFO";
inline constexpr std::string_view kBalance = "BALANCE";
inline constexpr std::string_view kFriendHandles = "FRIENDHANDLES";
inline constexpr std::string_view kDisplayName = "DISPLAYNAME";
inline constexpr std::string_view kOnlineStatus = "ONLINESTATUS";
inline constexpr std::string_view kSpeedDial = "SPEEDDIAL";
inline constexpr std::string_view kCellPhone = "CELLPHONE";
inline constexpr std::string_view kAllowCallOut = "ALLOWCALLOUT";
inline constexpr std::string_view kIsBlocked = "ISBLOCKED";
inline constexpr std::string_view kSpeedCode = "SPEEDCODE";
inline constexpr std::string_view kCallHistory = "CALLHISTORY";
inline constexpr std::string_view kHoldCalls = "HOLDCALLS";
inline constexpr std::string_view kApSettings = "APSETTINGS";
inline constexpr std::string_view kPowerScheme = "POWERSCHEME";
inline constexpr std::string_view kAec = "AEC";
inline constexpr std::string_view kMicArray = "MICARRAY";
inline constexpr std::string_view kMagicVoice = "MAGICVOICE";
inline constexpr std::string_view kRingTone = "RINGTONE";
inline constexpr std::string_view kMcuInfo = "MCUINFO";
inline constexpr std::string_view kConnect = "CONNECT";
inline constexpr std::string_view kVm = "VM";
// Choices of this build for the platform it runs on.
inline constexpr std::string_view kPlatform = "PLATFORM";
// KolmAVOP.ini; the reserved-message folders are sections "RESERVEFOLDER<n>" (ReserveFolderSection).
inline constexpr std::string_view kVoiceReserve = "VOICERESERVE";
inline constexpr std::string_view kReserveFolderPrefix = "RESERVEFOLDER";
inline constexpr std::string_view kAnsweringMachine = "ANSWERMACHINE";
inline constexpr std::string_view kCallOut = "CALLOUT";
// KolmCount.ini: sections "COUNTRY<letter><n>" (CountrySection).
inline constexpr std::string_view kCountryPrefix = "COUNTRY";
// DefaultRing.ini.
inline constexpr std::string_view kRingDialing = "RINGDIALING";
}  // namespace section

namespace key {
// CUSTOMER.
inline constexpr std::string_view kOrvaneModel = "ORVANEMODEL";
inline constexpr std::string_view kSkypeConnection = "SKYPECONNECTION";
inline constexpr std::string_view kFlashDevice = "FLASHDEVICE";
inline constexpr std::string_view kInvokeSkypeHere = "INVOKESKYPEHERE";
inline constexpr std::string_view kInvokeSkypePath = "INVOKESKYPEPATH";
// Where the Skype program is, for restarting it; empty: the first of "skypeforlinux" and "skype" on PATH.
inline constexpr std::string_view kSkypePath = "SKYPEPATH";
inline constexpr std::string_view kAboutLine1 = "ABOUTLINE1";
inline constexpr std::string_view kAboutLine2 = "ABOUTLINE2";
inline constexpr std::string_view kAboutLine3 = "ABOUTLINE3";
inline constexpr std::string_view kDeviceVid = "DEVICEVID";
inline constexpr std::string_view kDevicePid = "DEVICEPID";
inline constexpr std::string_view kProduct = "PRODUCT";
inline constexpr std::string_view kConnectIcon = "CONNECTICON";
inline constexpr std::string_view kDisconnectIcon = "DISCONNECTICON";
inline constexpr std::string_view kVoicemailIcon = "VOICEMAILICON";
inline constexpr std::string_view kChangeDeviceGain = "CHANGEDEVICEGAIN";
inline constexpr std::string_view kChangeMasterVol = "CHANGEMASTERVOL";
inline constexpr std::string_view kChangeRecMicVol = "CHANGERECMICVOL";
inline constexpr std::string_view kDontCheckWithPhonebook = "DONTCHECKWITHPHONEBOOK";
inline constexpr std::string_view kBeDefaultAudio = "BEDEFAULTAUDIO";
inline constexpr std::string_view kSetRingerToDevice = "SETRINGERTODEVICE";
inline constexpr std::string_view kFocusAndContinue = "FOCUSANDCONTINUE";
inline constexpr std::string_view kFirstMasterVolume = "FIRSTMASTERVOLUME";
inline constexpr std::string_view kMicBoostOff = "MICBOOSTOFF";
inline constexpr std::string_view kKeyUpMode = "KEYUPMODE";
inline constexpr std::string_view kDisableGbPstn = "DISABLEGBPSTN";
inline constexpr std::string_view kScanTime = "SCANTIME";
inline constexpr std::string_view kPhoneListCircle = "PHONELISTCIRCLE";
inline constexpr std::string_view kMcuStringInterval = "MCUSTRINGINTERVAL";
inline constexpr std::string_view kMcuCodeInterval = "MCUCODEINTERVAL";
inline constexpr std::string_view kAdjustMixerReverse = "ADJUSTMIXERREVERSE";
inline constexpr std::string_view kTclKeyModel = "TCLKEYMODEL";
inline constexpr std::string_view kVol2DefMaxValue = "VOL2DEFMAXVALUE";
inline constexpr std::string_view kUpDownXVol = "UPDOWNXVOL";
inline constexpr std::string_view kMcuStringLen = "MCUStringLen";
inline constexpr std::string_view kHideTrayIcon = "HIDETRAYICON";
inline constexpr std::string_view kIncomingCallStopMediaPlayer = "INCOMINGCALLSTOPMEDIAPLAYER";
inline constexpr std::string_view kMasterVolumeSteps = "MASTERVOLUMESTEPS";
inline constexpr std::string_view kDontPopupSkypeWnd = "DONTPOPUPSKYPEWND";
inline constexpr std::string_view kOnlyEndCode = "ONLYENDCODE";
inline constexpr std::string_view kByYar = "BYYAR";
inline constexpr std::string_view kStopSendToMcuIfSkypeAudioChangeToOthers =
    "STOPSENDTOMCUIFSKYPEAUDIOCHANGETOOTHERS";
inline constexpr std::string_view kOnlineIncludeSkypeOut = "ONLINEINCLUDESKYPEOUT";
inline constexpr std::string_view kSendUnicodeToMcu = "SENDUNICODETOMCU";
// The 8-bit character set of the handset's display (an iconv name).
inline constexpr std::string_view kMcuCodePage = "MCUCODEPAGE";

// PLATFORM: where the handset is reached, "hidapi" (the USB handset) or "sim" (handset-sim).
inline constexpr std::string_view kHandset = "HANDSET";

// SCANMODE, RIGHTASRINGER, ANYKEYANSWER, GPIOPULLHIGH, CONNECT.
inline constexpr std::string_view kMode = "MODE";
// BUZZER.
inline constexpr std::string_view kEnable = "ENABLE";
inline constexpr std::string_view kDuration = "DURATION";
// DEVICE.
inline constexpr std::string_view kPid = "PID";
inline constexpr std::string_view kVid = "VID";
// LOGO.
inline constexpr std::string_view kLine1 = "LINE1";
inline constexpr std::string_view kLine2 = "LINE2";
// LCMSETTING.
inline constexpr std::string_view kLcmBrightness = "LCMBrightness";
// VERSION: the version texts of the two product lines.
inline constexpr std::string_view kPavrin = "Pavrin";
inline constexpr std::string_view kZembra = "Zembra";

// CURRENTUSER.
inline constexpr std::string_view kLoginName = "LOGINNAME";
// SKYPEINFO.
inline constexpr std::string_view kConnectStatus = "CONNECTSTATUS";
inline constexpr std::string_view kMute = "MUTE";
inline constexpr std::string_view kCallActive = "CALLACTIVE";
inline constexpr std::string_view kHasSkypeOut = "HASSKYPEOUT";
inline constexpr std::string_view kHasVoicemail = "HASVOICEMAIL";  // also VM
inline constexpr std::string_view kVoicemailEnable = "VOICEMAILENABLE";

// APSETTINGS.
inline constexpr std::string_view kAutoStartAp = "AUTOSTARTAP";
inline constexpr std::string_view kAutoStartSkype = "AUTOSTARTSKYPE";
inline constexpr std::string_view kAutoCheckVersion = "AUTOCHECKVERSION";
// POWERSCHEME.
inline constexpr std::string_view kPolicy = "POLICY";
// AEC, MICARRAY.
inline constexpr std::string_view kEnableState = "ENABLESTATE";
// MAGICVOICE.
inline constexpr std::string_view kModeMen = "MODEMEN";
inline constexpr std::string_view kModeFemale = "MODEFEMALE";
inline constexpr std::string_view kModeCartoon = "MODECARTOON";
inline constexpr std::string_view kModeMonster = "MODEMONSTER";
inline constexpr std::string_view kModeNone = "MODENONE";
// RINGTONE.
inline constexpr std::string_view kRinging = "RINGING";
inline constexpr std::string_view kDialing = "DIALING";
inline constexpr std::string_view kResume = "RESUME";
// MCUINFO.
inline constexpr std::string_view kMcuVersion = "VERSION";

// VM: answering machine, call-out, and the manager's request mailboxes.
inline constexpr std::string_view kRingTone = "RINGTONE";
inline constexpr std::string_view kCallOut = "CALLOUT";
inline constexpr std::string_view kRing2CallOut = "RING2CALLOUT";
inline constexpr std::string_view kVoicemail = "VOICEMAIL";
inline constexpr std::string_view kRing2Vm = "RING2VM";
inline constexpr std::string_view kEnableAm = "ENABLEAM";
inline constexpr std::string_view kRing2Am = "RING2AM";
inline constexpr std::string_view kVmDuration = "VMDURATION";
inline constexpr std::string_view kCallRecord = "CALLRECORD";
inline constexpr std::string_view kAllowCallCellIfOffline = "ALLOWCALLCELLIFOFFLINE";
inline constexpr std::string_view kAmProduct = "AMPRODUCT";
inline constexpr std::string_view kDefaultPstn = "DEFAULTPSTN";
inline constexpr std::string_view kCallNum = "CALLNUM";
inline constexpr std::string_view kVmFolder = "VMFOLDER";
inline constexpr std::string_view kCrFolder = "CRFOLDER";
inline constexpr std::string_view kGreeting = "GREETING";
inline constexpr std::string_view kGreetingType = "GREETINGTYPE";
inline constexpr std::string_view kSwitchSymbol = "SWITCHSYMBOL";
inline constexpr std::string_view kGboxHoldSwitcher = "GBOXHOLDSWITCHER";
inline constexpr std::string_view kGboxConference = "GBOXCONFERENCE";
inline constexpr std::string_view kDisableLineMonitor = "DISABLELINEMONITOR";
inline constexpr std::string_view kPlayDev = "PLAYDEV";
inline constexpr std::string_view kMakeACall = "MAKEACALL";
inline constexpr std::string_view kDeleteFriend = "DELETEFRIEND";
inline constexpr std::string_view kChangeFriendName = "CHANGEFRIENDNAME";
inline constexpr std::string_view kDisplayFriendHandle = "DISPLAYFRIENDHANDLE";

// KolmAVOP.ini: VOICERESERVE, RESERVEFOLDER<n>, CALLOUT.
inline constexpr std::string_view kCountFolder = "COUNTFOLDER";
inline constexpr std::string_view kCurrentFolder = "CURRENTFOLDER";
inline constexpr std::string_view kFolderName = "FOLDERNAME";
inline constexpr std::string_view kDefaultCount = "DEFAULTCOUNT";
inline constexpr std::string_view kCountAdd = "COUNTADD";
inline constexpr std::string_view kAddFilePrefix = "ADDFILE";  // "ADDFILE<i>", IndexedName
inline constexpr std::string_view kItemXs = "ITEMXS";
inline constexpr std::string_view kIsAdded = "ISADDED";
// KolmCount.ini: COUNTRY<letter><n>.
inline constexpr std::string_view kName = "NAME";
inline constexpr std::string_view kDesc = "DESC";
inline constexpr std::string_view kCode = "CODE";
// DefaultRing.ini: RINGDIALING; also the friend count of FRIENDHANDLES and HOLDCALLS (UserKey).
inline constexpr std::string_view kCount = "COUNT";
inline constexpr std::string_view kRingPrefix = "RING";  // "RING<i>", IndexedName

// KEYDEFINE and CAPSKEYDEFINE ("KEY<i>", IndexedName) and FRIENDHANDLES (UserIndexedKey).
inline constexpr std::string_view kKeyPrefix = "KEY";
}  // namespace key

// Words joined to a user handle (or another name) with UserKey / UserIndexedKey.
namespace word {
// SKYPEINFO.
inline constexpr std::string_view kCurrency = "CURRENCY";
inline constexpr std::string_view kCallForwardEnable = "CALLFORWARDENABLE";
inline constexpr std::string_view kCallForwardName = "CALLFORWARDNAME";
// CALLHISTORY.
inline constexpr std::string_view kCallCount = "CALLCOUNT";
inline constexpr std::string_view kCallHandle = "CALLHANDLE";
inline constexpr std::string_view kCallTimestamp = "CALLTIMESTAMP";
inline constexpr std::string_view kCallType = "CALLTYPE";
// KolmAVOP.ini, joined to a message name: RESERVEFOLDER<n> and ANSWERMACHINE.
inline constexpr std::string_view kTime = "TIME";
inline constexpr std::string_view kAccount = "ACCOUNT";
inline constexpr std::string_view kRead = "READ";
}  // namespace word

// Fixed value words.
namespace value {
inline constexpr std::string_view kOn = "1";
inline constexpr std::string_view kOff = "0";
inline constexpr std::string_view kEnable = "ENABLE";    // CALLACTIVE
inline constexpr std::string_view kDisable = "DISABLE";  // CALLACTIVE
inline constexpr std::string_view kTrue = "TRUE";
inline constexpr std::string_view kFalse = "FALSE";
// CALLTYPE.
inline constexpr std::string_view kMissed = "MISSED";
inline constexpr std::string_view kReceived = "RECEIVED";
inline constexpr std::string_view kDialled = "DIALLED";
}  // namespace value

// "<user>_<handle or word>": per-user and per-contact keys.
std::string UserKey(std::string_view user, std::string_view handleOrWord);
// "<user>_<word><index>": numbered per-user keys (friend list, call history).
std::string UserIndexedKey(std::string_view user, std::string_view word, int index);
// "<user>_<index>": HOLDCALLS entries.
std::string UserNumberedKey(std::string_view user, int index);
// "<prefix><index>": KEY<i>, RING<i>, ADDFILE<i>, RESERVEFOLDER<n>.
std::string IndexedName(std::string_view prefix, int index);
// "RESERVEFOLDER<n>".
std::string ReserveFolderSection(int folderNumber);
// "COUNTRY<letter><n>".
std::string CountrySection(char letter, int number);

}  // namespace kolm::shared::ini
