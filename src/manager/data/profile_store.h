#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "data/status_code.h"
#include "shared/profile_files.h"

namespace kolm::manager {

struct CallHistoryEntry {
    QString handle;
    QString name;      // the contact's display name, or the handle when none is known
    QString timeText;  // CallTimeText of the call's start
    QString type;      // "MISSED", "RECEIVED", "DIALLED" as written (any case)
};

struct HeldCall {
    QString callId;
    QString handle;
};

struct CallForwardSetting {
    bool enabled = false;
    QString target;
};

struct GreetingSetting {
    QString file;
    int type = 0;
};

struct AnsweringMachineSetting {
    int password = 0;  // the four-digit remote password as a number (0123 is 123)
    int enabled = 0;
};

struct Country {
    QString name;
    QString description;
    QString code;
};

// The ring-tone list of the call-out page as KolmAVOP.ini keeps it.
struct RingToneListSetting {
    int defaultCount = 1;               // how many leading entries are the built-in tones
    QStringList addedFiles;             // the files the user added, in list order
    std::optional<QString> chosenFile;  // the chosen tone's file name; none when never chosen
    bool chosenIsAdded = false;
};

struct ReservedMessageInfo {
    QString time;
    QString account;
};

enum class ModelLine { kPavrin, kZembra };

// The manager's one way to the settings files. It hides the paths, the per-user key scheme
// ("<user>_<word>" with the signed-in user's handle) and the value encodings behind one operation
// per setting; pages post the matching change notice after a write.
//
// The files live in the manager's program folder: KolmSkype.ini (shared with the middleware, which
// writes it at any time; every write here is atomic for it), KolmAVOP.ini (the manager's own) and
// KolmCount.ini (installed). With an empty program folder every read gives its default and every
// write fails.
//
// Conventions: reads that can fail return an optional or an empty text/list; writes return whether
// the file now holds the value. A `user` parameter may be empty, meaning the signed-in user
// (GetCurrentUser); when there is none, per-user operations read and write nothing. Integers are
// written in decimal. Texts are UTF-8 in the files and cut at 259 characters when read.
//
// One thread uses an object (the manager's user-interface thread).
class ProfileStore {
public:
    // Called between attempts while the settings file is held by the other program's writer.
    using BusyWait = std::function<void()>;
    static constexpr int kBusyAttempts = 50;  // with the default wait of 10 ms: half a second
    // Counts read from the files (friends, calls, countries, ...) are taken up to this.
    static constexpr int kMaxListEntries = 65536;

    explicit ProfileStore(std::filesystem::path programFolder, BusyWait busyWait = {});

    // Hears every write that failed, with the file it was meant for (the user is to be told).
    using WriteFailed = std::function<void(const std::filesystem::path& file)>;
    void setWriteFailedHandler(WriteFailed handler) { writeFailed_ = std::move(handler); }

    const std::filesystem::path& programFolder() const { return programFolder_; }
    const std::filesystem::path& settingsFile() const { return settingsFile_; }
    const std::filesystem::path& managerFile() const { return managerFile_; }

    // --- the signed-in user and the contacts ---------------------------------------------------
    // The cached user, else CURRENTUSER/LOGINNAME (cached once non-empty); empty when nobody is.
    QString GetCurrentUser();
    // FRIENDHANDLES: the handles 0..COUNT-1 without empty ones; empty when there are none.
    QStringList GetFriendHandles(const QString& user = {});
    // A per-contact section (SPEEDDIAL, CELLPHONE, ALLOWCALLOUT): the value, none when empty.
    std::optional<QString> GetContactValue(const QString& user, const QString& handle, std::string_view section,
                                           const QString& fallback = {});
    bool SetContactValue(const QString& user, const QString& handle, std::string_view section, const QString& value);
    // Several contacts' values of one section (handle, value) in one write: each key on its own, so
    // that whatever else the section holds stays as the file has it.
    bool SetContactValues(const QString& user, std::string_view section,
                          const std::vector<std::pair<QString, QString>>& values);
    StatusCode GetOnlineStatus(const QString& user, const QString& handle);
    // ISBLOCKED flags (value > 0) in the order of `handles`; empty without a user.
    std::vector<bool> GetBlockedFlags(const QString& user, const QStringList& handles);
    bool SetBlocked(const QString& user, const QString& handle, int value);
    // DISPLAYNAME in the order of `handles`, an empty text for a handle without a line; empty
    // without a user.
    QStringList GetDisplayNames(const QString& user, const QStringList& handles);
    // Replaces the name on the contact's existing DISPLAYNAME line (the middleware creates the
    // lines); false when there is none. The rest of the file stays byte for byte.
    bool SetDisplayName(const QString& user, const QString& handle, const QString& name);

    // --- calls ---------------------------------------------------------------------------------
    // CALLHISTORY of the signed-in user, newest first, up to the first incomplete entry; empty when
    // the count is 0 or there is no user.
    std::vector<CallHistoryEntry> GetCallHistory();
    // HOLDCALLS 1..COUNT of the signed-in user; values without "_" are skipped.
    std::vector<HeldCall> GetHoldCalls(const QString& user = {});
    bool IsCallActive();

    // --- account -------------------------------------------------------------------------------
    std::optional<double> GetBalance();
    std::optional<QString> GetCurrency();
    std::optional<CallForwardSetting> GetCallForward();
    bool SetCallForward(const CallForwardSetting& setting);
    // SKYPEINFO/MUTE (read with `current` as default); with `toggle` its inverse is written. The
    // value the file now holds.
    int ToggleMuteSetting(bool toggle, int current);
    StatusCode GetConnectStatus();
    bool SetConnectStatus(const QString& statusWord);
    int GetHasSkypeOut();
    bool SetHasSkypeOut(int value);
    int GetHasVoicemail();
    bool SetHasVoicemail(int value);
    int GetVoicemailEnable();
    bool SetVoicemailEnable(int value);

    // --- answering machine, call-out and requests (VM) ----------------------------------------
    int GetVoiceMail();
    // Also writes RING2VM 5 when it is missing or 0.
    bool SetVoiceMail(int value);
    int GetCallOut();
    // Also writes RING2CALLOUT 5 when it is missing or 0.
    bool SetCallOut(int value);
    int Ring2CallOut(int fallback);
    bool SetRing2CallOut(int rings);
    int Ring2VM(int fallback);
    bool SetRing2VM(int rings);
    int Ring2AM();
    bool SetRing2AM(int rings);
    // VMFOLDER; none when missing or empty.
    std::optional<QString> GetVmFolder();
    // The voicemail folder a fresh installation uses: "VM" in the program folder; empty without one.
    QString DefaultVmFolder() const;
    bool SetVmFolder(const QString& folder);
    GreetingSetting GetGreeting();
    bool SetGreeting(const GreetingSetting& greeting);
    AnsweringMachineSetting GetAnsweringMachine();
    bool SetAnsweringMachine(const AnsweringMachineSetting& setting);
    QString GetCallNum();
    bool SetCallNum(const QString& number);
    bool MakeACall(const QString& handleOrNumber);
    bool DeleteFriend(const QString& handle);
    bool DisplayFriendHandle(const QString& handle);
    int GetDefaultPstn();
    bool SetDefaultPstn(int value);
    // PLAYDEV trimmed at both ends; none when the key is missing.
    std::optional<QString> GetPlayDev();
    bool SetPlayDev(const QString& deviceName);
    int GetVmHasVoicemail();
    bool SetVmHasVoicemail(int value);

    // --- other settings of KolmSkype.ini --------------------------------------------------------
    // RINGTONE/DIALING; only index 1 exists.
    std::optional<QString> GetRingTone(int index);
    bool SetRingTone(int index, const QString& file);
    // APSETTINGS/<key> and POWERSCHEME/<key>: the leading number of the text; none when missing.
    std::optional<int> GetApSetting(std::string_view key);
    bool SetApSetting(std::string_view key, int value);
    std::optional<int> GetPowerScheme(std::string_view key);
    bool SetPowerScheme(std::string_view key, int value);
    int GetConnectMode();
    bool SetConnectMode(int value);
    QString GetMcuVersionText();
    QString GetProductName();
    QString GetModelVersion(ModelLine model);

    // --- installed data --------------------------------------------------------------------------
    // KolmCount.ini: by letter A..Z, then n = 1, 2, ... up to the first section without a NAME.
    std::vector<Country> GetCountries();
    // DefaultRing.ini in `ringFolder`: the indexes into `files` of the built-in ring tones, in the
    // file's order (names compared without regard to case); files it does not name are left out.
    std::vector<int> OrderRingTones(const QString& ringFolder, const QStringList& files);

    // --- KolmAVOP.ini ----------------------------------------------------------------------------
    RingToneListSetting GetRingToneList();
    bool SetRingToneDefaultCount(int defaultCount);
    // ADDFILE<i>, COUNTADD, ITEMXS and ISADDED in one write; entries beyond the new count stay.
    bool SetRingToneList(const QStringList& addedFiles, const QString& chosenFile, bool chosenIsAdded);
    // ANSWERMACHINE/"<name>_READ" (default 0) in the order of `names`.
    std::vector<int> ReadFlags(const QStringList& names);
    bool SetReadFlag(const QString& name, int value);
    // The folder of reserved messages: the current RESERVEFOLDER's FOLDERNAME, or else
    // <program folder>/Voice Reserve, registered as folder 1. Also makes sure the working-copy
    // folder (WorkingReserveFolder) exists. Empty without a program folder.
    QString VoiceReserveFolder();
    QString WorkingReserveFolder() const;
    // The number n of the RESERVEFOLDER<n> (1..COUNTFOLDER) whose FOLDERNAME is `folder` exactly.
    std::optional<int> FindReserveFolder(const QString& folder);
    // "<name>_TIME" and "<name>_ACCOUNT" of a message in a registered folder; empty texts when missing.
    ReservedMessageInfo GetReservedMessage(const QString& folder, const QString& name);
    bool SetReservedMessage(const QString& folder, const QString& name, const ReservedMessageInfo& info);

private:
    // The user for a per-user operation: `user`, or the signed-in one when it is empty.
    std::string userFor(const QString& user);
    QString displayNameOf(const std::string& user, const QString& handle);

    std::optional<std::string> findSetting(std::string_view section, std::string_view key);
    QString readSettingText(std::string_view section, std::string_view key, std::string_view fallback);
    int readSettingInt(std::string_view section, std::string_view key, int fallback);
    bool writeSetting(std::string_view section, std::string_view key, std::string_view value);
    bool writeSettingInt(std::string_view section, std::string_view key, int value);
    // Writes a flag key and then gives `ringsKey` the value 5 when it is missing or 0.
    bool writeFlagWithRings(std::string_view flagKey, std::string_view ringsKey, int value);

    std::optional<std::string> findManagerData(std::string_view section, std::string_view key);
    int readManagerInt(std::string_view section, std::string_view key, int fallback);
    bool applyToManagerData(const std::vector<shared::IniChange>& changes);
    // `written`, after telling the write-failed handler when it is false although every change
    // was one the file can hold.
    bool checked(const std::filesystem::path& file, std::span<const shared::IniChange> changes, bool written);

    std::filesystem::path programFolder_;
    std::filesystem::path settingsFile_;
    std::filesystem::path managerFile_;
    BusyWait busyWait_;
    WriteFailed writeFailed_;
    shared::ProfileFiles files_;
    std::string currentUser_;
    QString reserveFolder_;
};

}  // namespace kolm::manager
