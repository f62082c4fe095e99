/*
 * Maps each manager setting to a section and key of the settings file, reading and writing it
 * through files_. Per-user operations first resolve the user with userFor, which falls back to the
 * signed-in user cached by GetCurrentUser; when that is empty they return their empty value
 * without touching the file. Reads go through findSetting, readSettingText and readSettingInt,
 * which give the caller's fallback when there is no settings file. Writes go either through
 * writeSetting or as a batch of IniChange values handed to one files_.apply call, and their result
 * then passes through checked, which may tell the write-failed handler.
 */
#include "data/profile_store.h"

#include <algorithm>
#include <chrono>
#include <span>
#include <thread>

#include "data/call_time_text.h"
#include "data/profile_text.h"
#include "shared/ini_document.h"
#include "shared/setting_values.h"
#include "shared/settings_keys.h"
#include "shared/settings_path.h"

namespace kolm::manager {

namespace ini = shared::ini;

namespace {

// The status word handed to StatusCodeOf when there is no user or no stored status text.
constexpr std::string_view kDefaultStatusWord = "OFFLINE";
// GetProductName's answer when the stored product text is missing or empty.
constexpr std::string_view kDefaultProductName = "Orvane Pavrin";
// GetGreeting's file name when the greeting key is missing.
constexpr std::string_view kDefaultGreeting = "temp";
// The ring count a switched-on answering machine or call-out gets when it has none.
constexpr int kRingsWhenUnset = 5;
// GetRingTone and SetRingTone accept only this index; any other index gives none or false without
// reading or writing the file.
constexpr int kOnlyRingToneIndex = 1;

// The default BusyWait: it blocks the calling thread for 10 ms between SetDisplayName's attempts.
void WaitBriefly() {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Integers are written with std::to_string, so -3 becomes "-3" and 0 becomes "0".
std::string Decimal(int value) {
    return std::to_string(value);
}

}  // namespace

// An empty busyWait is replaced by WaitBriefly, so SetDisplayName can call busyWait_
// unconditionally.
ProfileStore::ProfileStore(std::filesystem::path programFolder, BusyWait busyWait)
    : programFolder_(std::move(programFolder)), busyWait_(busyWait ? std::move(busyWait) : BusyWait(WaitBriefly)) {
    // With an empty program folder both file paths stay empty, and every read and write tests the
    // settings path before doing anything.
    if (!programFolder_.empty()) {
        settingsFile_ = shared::SettingsFilePath(programFolder_);
        managerFile_ = programFolder_ / ini::file::kManagerData;
    }
}

// ---- plumbing ----------------------------------------------------------------------------------

std::optional<std::string> ProfileStore::findSetting(std::string_view section, std::string_view key) {
    // Without a settings file nothing is looked up; callers see a missing key and fall back as
    // they would for an absent line.
    if (settingsFile_.empty()) {
        return std::nullopt;
    }
    return files_.find(settingsFile_, section, key);
}

QString ProfileStore::readSettingText(std::string_view section, std::string_view key, std::string_view fallback) {
    // Only a missing key takes the fallback, passed through ProfileDefault; a key that is present
    // with an empty value decodes to an empty text.
    return FromProfileText(findSetting(section, key).value_or(std::string(shared::ProfileDefault(fallback))));
}

int ProfileStore::readSettingInt(std::string_view section, std::string_view key, int fallback) {
    if (settingsFile_.empty()) {
        return fallback;
    }
    // The fallback is handed to files_.readInt; without a settings file it is returned directly.
    return files_.readInt(settingsFile_, section, key, fallback);
}

bool ProfileStore::checked(const std::filesystem::path& file, std::span<const shared::IniChange> changes,
                           bool written) {
    // A value the file cannot hold is the caller's matter; the file is at fault only for the rest.
    const bool writable = std::all_of(changes.begin(), changes.end(), shared::IsWritableChange);
    // With no handler set, a failure is only returned; the result is `written` whether or not the
    // handler ran.
    if (!written && writable && writeFailed_) writeFailed_(file);
    return written;
}

bool ProfileStore::writeSetting(std::string_view section, std::string_view key, std::string_view value) {
    if (settingsFile_.empty()) return false;
    // A single change is wrapped as a one-element span, so checked tests its writability the same
    // way it tests batches.
    const shared::IniChange change = shared::IniChange::write(section, key, value);
    return checked(settingsFile_, std::span(&change, 1), files_.writeText(settingsFile_, section, key, value));
}

bool ProfileStore::writeSettingInt(std::string_view section, std::string_view key, int value) {
    return writeSetting(section, key, Decimal(value));
}

bool ProfileStore::writeFlagWithRings(std::string_view flagKey, std::string_view ringsKey, int value) {
    // When the flag write fails, the rings key is left as it is.
    if (!writeSettingInt(ini::section::kVm, flagKey, value)) {
        return false;
    }
    // A missing rings key reads as 0, so missing and 0 are both replaced by kRingsWhenUnset. That
    // second write's result is ignored, so true means only that the flag was written.
    if (readSettingInt(ini::section::kVm, ringsKey, 0) == 0) {
        writeSettingInt(ini::section::kVm, ringsKey, kRingsWhenUnset);
    }
    return true;
}

std::string ProfileStore::userFor(const QString& user) {
    if (!user.isEmpty()) {
        return ToProfileText(user);
    }
    // Called for its side effect of filling currentUser_; its QString is dropped because keys are
    // built from the profile-text form.
    GetCurrentUser();
    return currentUser_;
}

QString ProfileStore::displayNameOf(const std::string& user, const QString& handle) {
    // A contact without a display-name line gives an empty text.
    return readSettingText(ini::section::kDisplayName, ini::UserKey(user, ToProfileText(handle)), {});
}

// ---- the signed-in user and the contacts ------------------------------------------------------

QString ProfileStore::GetCurrentUser() {
    // Only a non-empty login name is cached; while it is empty, the file is read again on each
    // call, so a user who signs in later is found.
    if (currentUser_.empty()) {
        currentUser_ = findSetting(ini::section::kCurrentUser, ini::key::kLoginName).value_or(std::string());
    }
    return FromProfileText(currentUser_);
}

QStringList ProfileStore::GetFriendHandles(const QString& user) {
    const std::string who = userFor(user);
    QStringList handles;
    if (who.empty()) {
        return handles;
    }
    // A missing count reads as 0. The loop below caps it at kMaxListEntries, and a negative count
    // reads nothing.
    const int count = readSettingInt(ini::section::kFriendHandles, ini::UserKey(who, ini::key::kCount), 0);
    for (int i = 0; i < std::min(count, kMaxListEntries); ++i) {
        const auto handle =
            findSetting(ini::section::kFriendHandles, ini::UserIndexedKey(who, ini::key::kKeyPrefix, i));
        // Missing or empty entries are skipped and the loop goes on, unlike the call history,
        // which stops at the first incomplete entry.
        if (handle && !handle->empty()) {
            handles.push_back(FromProfileText(*handle));
        }
    }
    return handles;
}

std::optional<QString> ProfileStore::GetContactValue(const QString& user, const QString& handle,
                                                     std::string_view section, const QString& fallback) {
    const std::string who = userFor(user);
    if (who.empty()) {
        return std::nullopt;
    }
    const auto value = findSetting(section, ini::UserKey(who, ToProfileText(handle)));
    // A missing key uses the fallback cut to kMaxProfileText characters. Both branches then map an
    // empty text to none, so an empty stored value and an empty fallback look alike to the caller.
    QString text = value ? FromProfileText(*value) : fallback.left(static_cast<qsizetype>(shared::kMaxProfileText));
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text;
}

bool ProfileStore::SetContactValue(const QString& user, const QString& handle, std::string_view section,
                                   const QString& value) {
    const std::string who = userFor(user);
    // Short-circuits: without a user nothing is written and false is returned.
    return !who.empty() && writeSetting(section, ini::UserKey(who, ToProfileText(handle)), ToProfileText(value));
}

bool ProfileStore::SetContactValues(const QString& user, std::string_view section,
                                    const std::vector<std::pair<QString, QString>>& values) {
    const std::string who = userFor(user);
    if (who.empty() || settingsFile_.empty()) return false;
    // An empty list succeeds without writing, but only after the user and file checks, so it still
    // gives false when nobody is signed in.
    if (values.empty()) return true;
    std::vector<shared::IniChange> changes;
    changes.reserve(values.size());
    for (const auto& [handle, value] : values) {
        // Each pair becomes its own write change keyed by user and handle, and all of them go to
        // files_.apply in one call.
        changes.push_back(shared::IniChange::write(section, ini::UserKey(who, ToProfileText(handle)), ToProfileText(value)));
    }
    return checked(settingsFile_, changes, files_.apply(settingsFile_, changes));
}

StatusCode ProfileStore::GetOnlineStatus(const QString& user, const QString& handle) {
    const std::string who = userFor(user);
    if (who.empty()) {
        // Without a user, the default status word's code is returned rather than an empty value.
        return StatusCodeOf(QString::fromLatin1(kDefaultStatusWord));
    }
    return StatusCodeOf(
        readSettingText(ini::section::kOnlineStatus, ini::UserKey(who, ToProfileText(handle)), kDefaultStatusWord));
}

std::vector<bool> ProfileStore::GetBlockedFlags(const QString& user, const QStringList& handles) {
    const std::string who = userFor(user);
    std::vector<bool> flags;
    if (who.empty()) {
        return flags;
    }
    flags.reserve(static_cast<std::size_t>(handles.size()));
    for (const QString& handle : handles) {
        // Only a stored value above 0 counts as blocked; a missing key reads as 0, so it is not
        // blocked, and neither is a negative value.
        flags.push_back(readSettingInt(ini::section::kIsBlocked, ini::UserKey(who, ToProfileText(handle)), 0) > 0);
    }
    return flags;
}

bool ProfileStore::SetBlocked(const QString& user, const QString& handle, int value) {
    const std::string who = userFor(user);
    return !who.empty() && writeSettingInt(ini::section::kIsBlocked, ini::UserKey(who, ToProfileText(handle)), value);
}

// Display names are the UTF-8 bytes Skype sent; the settings layer passes bytes through untouched,
// so they are read and replaced like any other value, decoded here.
QStringList ProfileStore::GetDisplayNames(const QString& user, const QStringList& handles) {
    const std::string who = userFor(user);
    QStringList names;
    if (who.empty()) {
        return names;
    }
    names.reserve(handles.size());
    for (const QString& handle : handles) {
        names.push_back(displayNameOf(who, handle));
    }
    return names;
}

bool ProfileStore::SetDisplayName(const QString& user, const QString& handle, const QString& name) {
    const std::string who = userFor(user);
    if (who.empty() || settingsFile_.empty()) {
        return false;
    }
    const shared::IniChange change = shared::IniChange::replace(
        ini::section::kDisplayName, ini::UserKey(who, ToProfileText(handle)), ToProfileText(name));
    // The change is a replace, which only alters an existing line. A value the file cannot hold,
    // or a missing line, returns false at once without reaching checked, so the write-failed
    // handler is not told.
    if (!shared::IsWritableChange(change) || !findSetting(change.section, change.key)) {
        return false;
    }
    // The replace happens under the settings file's write lock and cannot create the line, so a
    // line the middleware removed meanwhile stays removed. A write that fails (the lock or the
    // replacement file not to be had) is tried again for a while.
    for (int attempt = 1;; ++attempt) {
        // The attempt counter starts at 1, so apply runs at most kBusyAttempts times with a wait
        // between each pair of tries: 50 tries and 49 waits.
        if (files_.apply(settingsFile_, std::span(&change, 1))) {
            return true;
        }
        if (attempt == kBusyAttempts) {
            // Only the final failure reaches checked, so the handler hears one report, not one per
            // attempt.
            return checked(settingsFile_, std::span(&change, 1), false);
        }
        busyWait_();
    }
}

// ---- calls ---------------------------------------------------------------------------------------

std::vector<CallHistoryEntry> ProfileStore::GetCallHistory() {
    // The call history is read only for the signed-in user.
    const std::string who = userFor({});
    std::vector<CallHistoryEntry> entries;
    if (who.empty()) {
        return entries;
    }
    const int count = readSettingInt(ini::section::kCallHistory, ini::UserKey(who, ini::word::kCallCount), 0);
    for (int i = 0; i < std::min(count, kMaxListEntries); ++i) {
        const auto handle =
            findSetting(ini::section::kCallHistory, ini::UserIndexedKey(who, ini::word::kCallHandle, i));
        const auto timestamp =
            findSetting(ini::section::kCallHistory, ini::UserIndexedKey(who, ini::word::kCallTimestamp, i));
        const auto type = findSetting(ini::section::kCallHistory, ini::UserIndexedKey(who, ini::word::kCallType, i));
        // The first entry missing its handle, time stamp or type ends the list, and any complete
        // entries after it are not read.
        if (!handle || handle->empty() || !timestamp || !type) {
            break;
        }
        // Time stamps are unsigned 32-bit seconds; a text that is no number reads as 0.
        const auto seconds = static_cast<std::uint32_t>(shared::ParseProfileInt(*timestamp));
        CallHistoryEntry entry;
        entry.handle = FromProfileText(*handle);
        // CallTimeText gives an empty text when the C library cannot convert the time.
        entry.timeText = CallTimeText(seconds);
        entry.type = FromProfileText(*type);
        entries.push_back(std::move(entry));
    }
    // Display names are filled in a second pass over the finished list; an empty name falls back
    // to the handle.
    for (CallHistoryEntry& entry : entries) {
        const QString name = displayNameOf(who, entry.handle);
        entry.name = name.isEmpty() ? entry.handle : name;
    }
    return entries;
}

std::vector<HeldCall> ProfileStore::GetHoldCalls(const QString& user) {
    const std::string who = userFor(user);
    std::vector<HeldCall> calls;
    if (who.empty()) {
        return calls;
    }
    const int count = readSettingInt(ini::section::kHoldCalls, ini::UserKey(who, ini::key::kCount), 0);
    // Numbered keys start at 1 here, unlike the 0-based friend and call lists, and n runs up to
    // the capped count inclusive.
    for (int n = 1; n <= std::min(count, kMaxListEntries); ++n) {
        const QString value =
            FromProfileText(findSetting(ini::section::kHoldCalls, ini::UserNumberedKey(who, n)).value_or(""));
        // The split is at the first underscore, so "A_B_C" gives call id "A" and handle "B_C". A
        // missing key reads as an empty text and is dropped like any value without '_'.
        const qsizetype separator = value.indexOf(u'_');
        if (separator >= 0) {
            calls.push_back(HeldCall{value.left(separator), value.mid(separator + 1)});
        }
    }
    return calls;
}

bool ProfileStore::IsCallActive() {
    // A missing key reads as an empty text, which is handed to IsEnableText like any stored value.
    return shared::IsEnableText(findSetting(ini::section::kSkypeInfo, ini::key::kCallActive).value_or(""));
}

// ---- account -------------------------------------------------------------------------------------

std::optional<double> ProfileStore::GetBalance() {
    // The balance key is the user's name on its own, not a "<user>_<word>" key.
    const std::string who = userFor({});
    if (who.empty()) {
        return std::nullopt;
    }
    // Hundredths as the middleware wrote Skype's number: 64 bits, since a balance past 21.4 million
    // must not wrap (a division is exact where multiplying by 0.01 may be a cent off).
    return static_cast<double>(shared::LeadingInt64(findSetting(ini::section::kBalance, who).value_or(""))) / 100.0;
}

std::optional<QString> ProfileStore::GetCurrency() {
    const std::string who = userFor({});
    if (who.empty()) {
        return std::nullopt;
    }
    QString currency = readSettingText(ini::section::kSkypeInfo, ini::UserKey(who, ini::word::kCurrency), {});
    // A missing or empty currency gives none.
    if (currency.isEmpty()) {
        return std::nullopt;
    }
    return currency;
}

std::optional<CallForwardSetting> ProfileStore::GetCallForward() {
    const std::string who = userFor({});
    if (who.empty()) {
        return std::nullopt;
    }
    CallForwardSetting setting;
    // Any nonzero number means enabled; a missing key reads as 0, so forwarding is off.
    setting.enabled =
        readSettingInt(ini::section::kSkypeInfo, ini::UserKey(who, ini::word::kCallForwardEnable), 0) != 0;
    setting.target = readSettingText(ini::section::kSkypeInfo, ini::UserKey(who, ini::word::kCallForwardName), {});
    // A setting is returned even when both keys are missing (disabled, empty target); none comes
    // back only when there is no user.
    return setting;
}

bool ProfileStore::SetCallForward(const CallForwardSetting& setting) {
    const std::string who = userFor({});
    if (who.empty() || settingsFile_.empty()) {
        return false;
    }
    // The target and the flag go to files_.apply in one call, the target first.
    const std::vector<shared::IniChange> changes = {
        shared::IniChange::write(ini::section::kSkypeInfo, ini::UserKey(who, ini::word::kCallForwardName),
                                 ToProfileText(setting.target)),
        shared::IniChange::write(ini::section::kSkypeInfo, ini::UserKey(who, ini::word::kCallForwardEnable),
                                 shared::FlagText(setting.enabled)),
    };
    return checked(settingsFile_, changes, files_.apply(settingsFile_, changes));
}

int ProfileStore::ToggleMuteSetting(bool toggle, int current) {
    // The file's value wins over `current`, which is used only when the key is missing or there is
    // no settings file.
    const int value = readSettingInt(ini::section::kSkypeInfo, ini::key::kMute, current);
    if (!toggle) {
        return value;
    }
    // Any nonzero value counts as on, so 2 toggles to 0 and 0 toggles to 1.
    const int inverse = value == 0 ? 1 : 0;
    // When the write fails, the unchanged value is returned, matching what the file still holds.
    return writeSettingInt(ini::section::kSkypeInfo, ini::key::kMute, inverse) ? inverse : value;
}

StatusCode ProfileStore::GetConnectStatus() {
    // A missing connect status reads as the default status word.
    return StatusCodeOf(readSettingText(ini::section::kSkypeInfo, ini::key::kConnectStatus, kDefaultStatusWord));
}

bool ProfileStore::SetConnectStatus(const QString& statusWord) {
    return writeSetting(ini::section::kSkypeInfo, ini::key::kConnectStatus, ToProfileText(statusWord));
}

int ProfileStore::GetHasSkypeOut() {
    return readSettingInt(ini::section::kSkypeInfo, ini::key::kHasSkypeOut, 0);
}
bool ProfileStore::SetHasSkypeOut(int value) {
    return writeSettingInt(ini::section::kSkypeInfo, ini::key::kHasSkypeOut, value);
}
int ProfileStore::GetHasVoicemail() {
    return readSettingInt(ini::section::kSkypeInfo, ini::key::kHasVoicemail, 0);
}
bool ProfileStore::SetHasVoicemail(int value) {
    return writeSettingInt(ini::section::kSkypeInfo, ini::key::kHasVoicemail, value);
}
int ProfileStore::GetVoicemailEnable() {
    return readSettingInt(ini::section::kSkypeInfo, ini::key::kVoicemailEnable, 0);
}
bool ProfileStore::SetVoicemailEnable(int value) {
    return writeSettingInt(ini::section::kSkypeInfo, ini::key::kVoicemailEnable, value);
}

// ---- answering machine, call-out and requests ---------------------------------------------------

int ProfileStore::GetVoiceMail() {
    return readSettingInt(ini::section::kVm, ini::key::kVoicemail, 0);
}
bool ProfileStore::SetVoiceMail(int value) {
    // The voicemail flag is paired with its own rings key, which gets kRingsWhenUnset when it is
    // missing or 0.
    return writeFlagWithRings(ini::key::kVoicemail, ini::key::kRing2Vm, value);
}
int ProfileStore::GetCallOut() {
    return readSettingInt(ini::section::kVm, ini::key::kCallOut, 0);
}
bool ProfileStore::SetCallOut(int value) {
    // The call-out flag is paired with the call-out rings key in the same way.
    return writeFlagWithRings(ini::key::kCallOut, ini::key::kRing2CallOut, value);
}
// Unlike Ring2AM, which reads a missing key as 0, this and Ring2VM take the caller's fallback.
int ProfileStore::Ring2CallOut(int fallback) {
    return readSettingInt(ini::section::kVm, ini::key::kRing2CallOut, fallback);
}
bool ProfileStore::SetRing2CallOut(int rings) {
    return writeSettingInt(ini::section::kVm, ini::key::kRing2CallOut, rings);
}
int ProfileStore::Ring2VM(int fallback) {
    return readSettingInt(ini::section::kVm, ini::key::kRing2Vm, fallback);
}
bool ProfileStore::SetRing2VM(int rings) {
    return writeSettingInt(ini::section::kVm, ini::key::kRing2Vm, rings);
}
int ProfileStore::Ring2AM() {
    return readSettingInt(ini::section::kVm, ini::key::kRing2Am, 0);
}
bool ProfileStore::SetRing2AM(int rings) {
    return writeSettingInt(ini::section::kVm, ini::key::kRing2Am, rings);
}

std::optional<QString> ProfileStore::GetVmFolder() {
    // Missing and empty both come back as an empty text here, and both give none.
    QString folder = readSettingText(ini::section::kVm, ini::key::kVmFolder, {});
    if (folder.isEmpty()) {
        return std::nullopt;
    }
    return folder;
}

QString ProfileStore::DefaultVmFolder() const {
    if (programFolder_.empty()) return {};
    // With a folder "P", the result is the text of P/"VM", joined with the platform's separator.
    return QString::fromStdString((programFolder_ / "VM").string());
}

bool ProfileStore::SetVmFolder(const QString& folder) {
    return writeSetting(ini::section::kVm, ini::key::kVmFolder, ToProfileText(folder));
}

GreetingSetting ProfileStore::GetGreeting() {
    // A missing greeting reads as the default file name, and a missing type as 0.
    return GreetingSetting{readSettingText(ini::section::kVm, ini::key::kGreeting, kDefaultGreeting),
                           readSettingInt(ini::section::kVm, ini::key::kGreetingType, 0)};
}

bool ProfileStore::SetGreeting(const GreetingSetting& greeting) {
    if (settingsFile_.empty()) {
        return false;
    }
    // The file and the type go to files_.apply in one call.
    const std::vector<shared::IniChange> changes = {
        shared::IniChange::write(ini::section::kVm, ini::key::kGreeting, ToProfileText(greeting.file)),
        shared::IniChange::write(ini::section::kVm, ini::key::kGreetingType, Decimal(greeting.type)),
    };
    return checked(settingsFile_, changes, files_.apply(settingsFile_, changes));
}

AnsweringMachineSetting ProfileStore::GetAnsweringMachine() {
    // The stored value is the password times kRemotePasswordFactor, and integer division recovers
    // it, dropping any remainder: with factor F, a stored value of 123*F+2 gives 123.
    const auto stored = static_cast<std::int64_t>(readSettingInt(ini::section::kVm, ini::key::kAmProduct, 0));
    return AnsweringMachineSetting{static_cast<int>(stored / shared::kRemotePasswordFactor),
                                   readSettingInt(ini::section::kVm, ini::key::kEnableAm, 0)};
}

bool ProfileStore::SetAnsweringMachine(const AnsweringMachineSetting& setting) {
    if (settingsFile_.empty()) {
        return false;
    }
    // The product is formed in 64 bits rather than int and written with to_string, since Decimal
    // takes an int.
    const std::int64_t stored = static_cast<std::int64_t>(setting.password) * shared::kRemotePasswordFactor;
    // The enable flag and the product go to files_.apply in one call, the flag first.
    const std::vector<shared::IniChange> changes = {
        shared::IniChange::write(ini::section::kVm, ini::key::kEnableAm, Decimal(setting.enabled)),
        shared::IniChange::write(ini::section::kVm, ini::key::kAmProduct, std::to_string(stored)),
    };
    return checked(settingsFile_, changes, files_.apply(settingsFile_, changes));
}

QString ProfileStore::GetCallNum() {
    return readSettingText(ini::section::kVm, ini::key::kCallNum, {});
}
bool ProfileStore::SetCallNum(const QString& number) {
    return writeSetting(ini::section::kVm, ini::key::kCallNum, ToProfileText(number));
}
bool ProfileStore::MakeACall(const QString& handleOrNumber) {
    // MakeACall, DeleteFriend and DisplayFriendHandle only write a request value into the VM
    // section and return whether it was written; nothing here waits for the request to be carried
    // out.
    return writeSetting(ini::section::kVm, ini::key::kMakeACall, ToProfileText(handleOrNumber));
}
bool ProfileStore::DeleteFriend(const QString& handle) {
    return writeSetting(ini::section::kVm, ini::key::kDeleteFriend, ToProfileText(handle));
}
bool ProfileStore::DisplayFriendHandle(const QString& handle) {
    return writeSetting(ini::section::kVm, ini::key::kDisplayFriendHandle, ToProfileText(handle));
}
int ProfileStore::GetDefaultPstn() {
    // A missing key reads as 1, unlike the other VM integers, which default to 0.
    return readSettingInt(ini::section::kVm, ini::key::kDefaultPstn, 1);
}
bool ProfileStore::SetDefaultPstn(int value) {
    return writeSettingInt(ini::section::kVm, ini::key::kDefaultPstn, value);
}

std::optional<QString> ProfileStore::GetPlayDev() {
    // Only a missing key gives none: a present value that is blank or all spaces gives an empty
    // text after trimming.
    const auto name = findSetting(ini::section::kVm, ini::key::kPlayDev);
    if (!name) {
        return std::nullopt;
    }
    return FromProfileText(*name).trimmed();
}

bool ProfileStore::SetPlayDev(const QString& deviceName) {
    return writeSetting(ini::section::kVm, ini::key::kPlayDev, ToProfileText(deviceName));
}

int ProfileStore::GetVmHasVoicemail() {
    return readSettingInt(ini::section::kVm, ini::key::kHasVoicemail, 0);
}
bool ProfileStore::SetVmHasVoicemail(int value) {
    return writeSettingInt(ini::section::kVm, ini::key::kHasVoicemail, value);
}

// ---- other settings --------------------------------------------------------------------------------

std::optional<QString> ProfileStore::GetRingTone(int index) {
    if (index != kOnlyRingToneIndex) {
        return std::nullopt;
    }
    return readSettingText(ini::section::kRingTone, ini::key::kDialing, {});
}

bool ProfileStore::SetRingTone(int index, const QString& file) {
    return index == kOnlyRingToneIndex &&
           writeSetting(ini::section::kRingTone, ini::key::kDialing, ToProfileText(file));
}

std::optional<int> ProfileStore::GetApSetting(std::string_view key) {
    const auto text = findSetting(ini::section::kApSettings, key);
    if (!text) {
        return std::nullopt;
    }
    // A key that is present always gives a value, so a text that is no number gives 0, not none.
    return shared::ParseProfileInt(*text);
}

bool ProfileStore::SetApSetting(std::string_view key, int value) {
    return writeSettingInt(ini::section::kApSettings, key, value);
}

std::optional<int> ProfileStore::GetPowerScheme(std::string_view key) {
    const auto text = findSetting(ini::section::kPowerScheme, key);
    if (!text) {
        return std::nullopt;
    }
    return shared::ParseProfileInt(*text);
}

bool ProfileStore::SetPowerScheme(std::string_view key, int value) {
    return writeSettingInt(ini::section::kPowerScheme, key, value);
}

int ProfileStore::GetConnectMode() {
    return readSettingInt(ini::section::kConnect, ini::key::kMode, 0);
}
bool ProfileStore::SetConnectMode(int value) {
    return writeSettingInt(ini::section::kConnect, ini::key::kMode, value);
}

QString ProfileStore::GetMcuVersionText() {
    // A missing version reads as 0 and is formatted by McuVersionText like any other number.
    return QString::fromStdString(
        shared::McuVersionText(readSettingInt(ini::section::kMcuInfo, ini::key::kMcuVersion, 0)));
}

QString ProfileStore::GetProductName() {
    QString product = readSettingText(ini::section::kCustomer, ini::key::kProduct, {});
    // An empty stored product text falls back to the default name.
    return product.isEmpty() ? QString::fromLatin1(kDefaultProductName) : product;
}

QString ProfileStore::GetModelVersion(ModelLine model) {
    // Only kPavrin selects its own key; any other ModelLine value reads the kZembra key, with an
    // empty text when it is missing.
    return readSettingText(ini::section::kVersion, model == ModelLine::kPavrin ? ini::key::kPavrin : ini::key::kZembra,
                           {});
}

}  // namespace kolm::manager
