/*
 * Turns the settings file's VM and APSETTINGS keys into VoiceSettings and sends the handset the
 * part of them that its own answering and call-out functions use. ReadVoiceSettings reads each key
 * over the value already held, clamping numbers into fixed ranges and accepting only absolute,
 * non-root folders. PasswordFromAmProduct and CallOutKeyCodes convert the two stored strings that
 * are not used as they stand. SendVoiceSettingsToHandset then sends, for each of call-out,
 * answering and voicemail, either a ring count or the matching "no" item.
 */
#include "answering/voice_settings.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "shared/setting_values.h"
#include "shared/settings_keys.h"

namespace kolm::middleware {

namespace ini = shared::ini;

namespace {

// Handset items of the answering-machine settings.
namespace am_item {
constexpr std::uint8_t kSwitchSymbol = 33;
constexpr std::uint8_t kCallOutKeyCodes = 34;  // a text item
constexpr std::uint8_t kCallOutRings = 35;
constexpr std::uint8_t kNoCallOut = 36;
constexpr std::uint8_t kAnswerRings = 37;
constexpr std::uint8_t kNoAnswer = 38;
constexpr std::uint8_t kVoicemailRings = 39;
constexpr std::uint8_t kNoVoicemail = 40;
constexpr std::uint8_t kLineDialMode = 41;
constexpr std::uint8_t kLineMonitorOff = 57;
}  // namespace am_item

// The byte sent with the switch-symbol item: '#' sends the first, any other symbol the second.
constexpr std::uint8_t kSwitchIsHash = 12;
constexpr std::uint8_t kSwitchIsStar = 10;

constexpr std::int64_t kLargestPassword = 9999;
// A ring is two seconds; an hour of ringing is more than any caller waits.
constexpr int kMaxRings = 1800;
constexpr int kMaxMessageSeconds = 3600;
constexpr std::size_t kMaxCallOutCodes = 64;

// Item values are one byte: -3 is sent as 0 and 300 as 255.
std::uint8_t ItemByte(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

int ReadInt(SettingsFile& settings, std::string_view section, std::string_view key, int held, int low, int high) {
    // The held value is the default for a missing key and the result is clamped afterwards, so an
    // out-of-range file value becomes the nearest bound instead of being refused.
    return std::clamp(settings.readInt(section, key, held), low, high);
}

bool ReadFlag(SettingsFile& settings, std::string_view section, std::string_view key, bool held) {
    // Any non-zero number reads as true.
    return settings.readInt(section, key, held ? 1 : 0) != 0;
}

// An absolute path other than the root, or nothing.
std::filesystem::path UsablePath(const std::string& text) {
    if (text.empty() || text.find('\0') != std::string::npos) return {};
    // Normalised first, so "/a/./b/../c" is kept as "/a/c", while "/x/.." reduces to the root and
    // is refused.
    std::filesystem::path path = std::filesystem::path(text).lexically_normal();
    if (!path.is_absolute() || path == path.root_path()) return {};
    return path;
}

}  // namespace

std::string PasswordFromAmProduct(std::string_view stored) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(stored.data(), stored.data() + stored.size(), value);
    // The whole string must be one non-negative decimal number: "", "12a" and "-5" all give
    // kNoPassword.
    if (stored.empty() || error != std::errc() || end != stored.data() + stored.size() || value < 0) {
        return std::string(kNoPassword);
    }
    // Integer division drops any remainder: a stored value of 7 times the factor, plus anything
    // below the factor, gives 7, written "0007".
    const std::int64_t password = value / shared::kRemotePasswordFactor;  // as the manager stores it
    if (password > kLargestPassword) return std::string(kNoPassword);
    char text[8];
    // Only values up to 9999 get here, so at most four digits and the terminator go into the
    // buffer.
    std::snprintf(text, sizeof text, "%04d", static_cast<int>(password));
    return text;
}

std::vector<std::uint8_t> CallOutKeyCodes(std::string_view callNum) {
    std::vector<std::uint8_t> codes = shared::HandsetKeyCodesFromNumber(callNum);
    // Codes past the 64th are dropped instead of refusing the whole number.
    if (codes.size() > kMaxCallOutCodes) codes.resize(kMaxCallOutCodes);
    return codes;
}

VoiceSettings DefaultVoiceSettings(const std::filesystem::path& installFolder) {
    VoiceSettings voice;
    voice.password = std::string(kNoPassword);
    voice.messageFolder = installFolder / "VM";
    voice.recordingFolder = installFolder / "CR";
    voice.greeting = installFolder / "Greeting.wav";
    return voice;
}

void ReadVoiceSettings(SettingsFile& settings, VoiceSettings& voice, bool reset) {
    const std::filesystem::path& install = settings.installFolder();
    // The reset has to come before the reads, since every read takes the held value as its
    // default.
    if (reset) voice = DefaultVoiceSettings(install);
    const auto section = ini::section::kApSettings;
    voice.autoStartAp = ReadFlag(settings, section, ini::key::kAutoStartAp, voice.autoStartAp);
    voice.autoStartSkype = ReadFlag(settings, section, ini::key::kAutoStartSkype, voice.autoStartSkype);
    voice.autoCheckVersion = ReadFlag(settings, section, ini::key::kAutoCheckVersion, voice.autoCheckVersion);

    const auto vm = ini::section::kVm;
    voice.ring2CallOut = ReadInt(settings, vm, ini::key::kRing2CallOut, voice.ring2CallOut, 0, 255);
    // The lower bound of one keeps ringWaitMilliseconds at two seconds or more.
    voice.ring2Vm = ReadInt(settings, vm, ini::key::kRing2Vm, voice.ring2Vm, 1, kMaxRings);
    voice.callOut = ReadFlag(settings, vm, ini::key::kCallOut, voice.callOut);
    voice.voicemail = ReadFlag(settings, vm, ini::key::kVoicemail, voice.voicemail);
    voice.vmDuration = ReadInt(settings, vm, ini::key::kVmDuration, voice.vmDuration, 1, kMaxMessageSeconds);
    voice.callRecord = ReadFlag(settings, vm, ini::key::kCallRecord, voice.callRecord);
    voice.enableAm = ReadFlag(settings, vm, ini::key::kEnableAm, voice.enableAm);
    voice.ring2Am = ReadInt(settings, vm, ini::key::kRing2Am, voice.ring2Am, 0, 255);
    voice.allowCallCellIfOffline =
        ReadFlag(settings, vm, ini::key::kAllowCallCellIfOffline, voice.allowCallCellIfOffline);
    voice.defaultPstn = ReadFlag(settings, vm, ini::key::kDefaultPstn, voice.defaultPstn);
    voice.lineMonitorOff = ReadFlag(settings, vm, ini::key::kDisableLineMonitor, voice.lineMonitorOff);

    // A missing password is no password, whatever was held before.
    voice.password = PasswordFromAmProduct(settings.readString(vm, ini::key::kAmProduct, ""));
    // Read with an empty default like the password, so a missing key is converted as an empty
    // number rather than keeping the codes held.
    voice.callOutKeyCodes = CallOutKeyCodes(settings.readString(vm, ini::key::kCallNum, ""));

    // A usable folder from the file wins; otherwise the default is taken only on reset or when
    // nothing is held, so a bad value read later keeps the folder already in use.
    if (auto folder = UsablePath(settings.readString(vm, ini::key::kVmFolder, "")); !folder.empty()) {
        voice.messageFolder = std::move(folder);
    } else if (reset || voice.messageFolder.empty()) {
        voice.messageFolder = install / "VM";
    }
    if (auto folder = UsablePath(settings.readString(vm, ini::key::kCrFolder, "")); !folder.empty()) {
        voice.recordingFolder = std::move(folder);
    } else if (reset || voice.recordingFolder.empty()) {
        voice.recordingFolder = install / "CR";
    }
    // The held greeting is the default, so a missing key keeps it; an empty value means no
    // greeting, and a relative or root path also ends as the empty path.
    const std::string greeting = settings.readString(vm, ini::key::kGreeting, voice.greeting.string());
    voice.greeting = greeting.empty() ? std::filesystem::path() : UsablePath(greeting);

    const std::string symbol = settings.readString(vm, ini::key::kSwitchSymbol, std::string(1, voice.switchSymbol));
    // Only the first character counts, and only '*' or '#' is taken; anything else keeps the held
    // symbol.
    if (!symbol.empty() && (symbol[0] == '*' || symbol[0] == '#')) voice.switchSymbol = symbol[0];
    voice.playDevice = settings.readString(vm, ini::key::kPlayDev, voice.playDevice);
    voice.ringTone = settings.readString(vm, ini::key::kRingTone, voice.ringTone);
}

void SendVoiceSettingsToHandset(const VoiceSettings& voice, HandsetDisplayPort& handset, bool extendedController) {
    if (voice.callOut) {
        handset.sendMcuItem(am_item::kCallOutRings, ItemByte(voice.ring2CallOut));
    } else {
        handset.sendMcuItem(am_item::kNoCallOut, 0);
    }
    if (voice.enableAm || voice.voicemail) {
        // The handset answers at the earlier of the two ring counts: answering at 6 and voicemail
        // at 12 sends 6.
        handset.sendMcuItem(am_item::kAnswerRings, ItemByte(std::min(voice.ring2Am, voice.ring2Vm)));
    } else {
        handset.sendMcuItem(am_item::kNoAnswer, 0);
    }
    if (voice.voicemail) {
        handset.sendMcuItem(am_item::kVoicemailRings, ItemByte(voice.ring2Vm));
    } else {
        handset.sendMcuItem(am_item::kNoVoicemail, 0);
    }
    handset.sendMcuItem(am_item::kSwitchSymbol, voice.switchSymbol == '#' ? kSwitchIsHash : kSwitchIsStar);
    if (!extendedController && !voice.callOutKeyCodes.empty()) {
        // The key codes go as raw bytes in one text item.
        const std::string codes(voice.callOutKeyCodes.begin(), voice.callOutKeyCodes.end());
        handset.sendMcuText(codes, am_item::kCallOutKeyCodes);
    }
    // Dial mode 0 when the telephone line is the default way out, 1 otherwise.
    handset.sendMcuItem(am_item::kLineDialMode, voice.defaultPstn ? 0 : 1);
    handset.sendMcuItem(am_item::kLineMonitorOff, voice.lineMonitorOff ? 1 : 0);
}

}  // namespace kolm::middleware
