// The manager's contact requests read from a real settings file in a temp folder and carried out
// towards a recording Skype; the typed-number lookup.
#include "phone/contact_requests.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/settings_mirror.h"
#include "lists_test_support.h"
#include "shared/settings_keys.h"

namespace kolm::middleware {
namespace {

namespace ini = shared::ini;
using shared::ChangeCode;
using testing::AddContact;
using testing::NewContact;
using testing::Journal;
using testing::JournalCommands;
using testing::RecordingPlayback;
using testing::TempFolder;

using Lines = std::vector<std::string>;

// The fixture reads a real settings file in a temporary folder through SettingsMirror and records
// everything ContactRequests sends to Skype in a Journal.
class ContactRequestsTest : public ::testing::Test {
protected:
    // Per-contact keys are built as UserKey("me", handle), so the model's user handle must match
    // the one that setContactValue uses.
    ContactRequestsTest() { model_.userHandle = "me"; }

    std::filesystem::path settingsPath() const { return folder_.path() / "KolmSkype.ini"; }
    void setValue(std::string_view section, std::string_view key, std::string_view value) {
        // ASSERT_TRUE in a void helper only returns from the helper; the calling test keeps
        // running after a failed write.
        ASSERT_TRUE(files_.writeText(settingsPath(), section, key, value));
    }
    void setContactValue(std::string_view section, std::string_view handle, std::string_view value) {
        setValue(section, ini::UserKey("me", handle), value);
    }
    // The file as another program may leave it, bytes the writer here would refuse included.
    void writeFile(std::string_view bytes) { shared::testing::WriteBytes(settingsPath(), bytes); }
    // Call "101", started at time 1 and in progress, becomes the current call; tests use it to
    // block a MakeCall and to keep voicemail from being moved to another device.
    void makeCurrentCall() {
        CallRecord* call = model_.addCall("101", 1);
        call->status = call_status::kInProgress;
        model_.setCurrentCall(call);
    }

    TempFolder folder_;
    shared::ProfileFiles files_;
    platform::fake::VirtualTime time_;
    platform::fake::FakeEventLoop loop_{time_};
    // The path is read through a lambda at each use, and folder_ is declared earlier, so it
    // already exists when the mirror reads it.
    SettingsMirror settings_{loop_, [this] { return settingsPath(); }};
    SkypeModel model_;
    Journal journal_;
    JournalCommands commands_{journal_};
    RecordingPlayback playback_{journal_};
    // Declared last, so the model, commands, settings and playback it refers to are all built
    // before it.
    ContactRequests requests_{model_, commands_, settings_, playback_};
};

// Values that name one Skype handle or number, as the file may hold them.
struct WordCase {
    // Starts with "=" so that appending it to a key gives the whole line, e.g. "MAKEACALL=bob".
    const char* fileLine;  // the key's whole line, raw
    bool accepted;
    const char* word;
};
// Every rejected case expects an empty journal; the escape, tab and DEL cases check that control
// bytes anywhere in the value are refused.
const WordCase kWordCases[] = {
    {"=bob", true, "bob"},
    {"=+4420123456", true, "+4420123456"},
    {"=", false, ""},
    {"=bob PING", false, ""},           // a second word
    {"=bob,eve", false, ""},            // a second callee
    {"=bob\x1b", false, ""},            // control characters
    {"=bob\tX", false, ""},
    {"=bob\x7f", false, ""},
};

TEST_F(ContactRequestsTest, HandleRequestsSendOnlyASingleWord) {
    struct Request {
        ChangeCode code;
        const char* key;
        // Builds the exact journal line expected for an accepted word.
        std::string (*command)(const std::string&);
    };
    const Request requests[] = {
        {ChangeCode::kMakeCall, "MAKEACALL", [](const std::string& w) { return "cmd CALL " + w; }},
        {ChangeCode::kDeleteFriend, "DELETEFRIEND", [](const std::string& w) { return "cmd SET USER " + w + " BUDDYSTATUS 1"; }},
        {ChangeCode::kShowFriend, "DISPLAYFRIENDHANDLE", [](const std::string& w) { return "cmd OPEN USERINFO " + w; }},
    };
    for (const Request& request : requests) {
        for (const WordCase& c : kWordCases) {
            // The whole file is rewritten each iteration through writeFile, so raw bytes such as
            // \x1b reach it unchanged.
            writeFile("[VM]\n" + std::string(request.key) + c.fileLine + "\n");
            journal_.clear();
            // These codes are claimed as handled even when the value is refused; only the journal
            // shows the difference.
            EXPECT_TRUE(requests_.onManagerRequest(request.code));
            if (c.accepted) {
                EXPECT_TRUE(journal_.has(request.command(c.word))) << request.key << c.fileLine;
                // Only lines starting with "cmd " are counted, so the "front" line that goes with
                // showing a friend does not break the count of one.
                EXPECT_EQ(journal_.starting("cmd ").size(), 1u) << request.key << c.fileLine;
            } else {
                // A refused value sends nothing at all, not even the raise of Skype.
                EXPECT_TRUE(journal_.lines.empty()) << request.key << c.fileLine;
            }
        }
    }
}

// Reads from the file are cut to 259 bytes already; the checks hold for any caller.
TEST(SkypeCommandTextTest, WordsAndTails) {
    // A word of exactly kSkypeFieldBytes bytes passes and one byte more fails, while an empty word
    // fails but an empty tail passes.
    const std::string longest(kSkypeFieldBytes, 'a');
    EXPECT_TRUE(IsSkypeCommandWord(longest));
    EXPECT_FALSE(IsSkypeCommandWord(longest + "a"));
    EXPECT_FALSE(IsSkypeCommandWord(""));
    EXPECT_TRUE(IsSkypeCommandWord("live:bob.smith"));
    EXPECT_TRUE(IsSkypeCommandTail("", 10));
    // The second argument is a byte limit: "My Name \xc3\xa9" is 10 bytes and passes under 20,
    // while "My Name" is 7 bytes and fails under 6.
    EXPECT_TRUE(IsSkypeCommandTail("My Name \xc3\xa9", 20));
    EXPECT_FALSE(IsSkypeCommandTail("My Name", 6));
    EXPECT_FALSE(IsSkypeCommandTail("Name\nPING", 20));
    EXPECT_FALSE(IsSkypeCommandTail("Name\rPING", 20));
    // The length argument keeps the embedded NUL, so the check sees all 9 bytes.
    EXPECT_FALSE(IsSkypeCommandTail(std::string("Name\0PING", 9), 20));
}

// The first request, made during a call, sends nothing and is not queued; the second one, with no
// current call, sends exactly one CALL.
TEST_F(ContactRequestsTest, MakeCallWaitsForNoCurrentCall) {
    setValue(ini::section::kVm, ini::key::kMakeACall, "bob");
    makeCurrentCall();
    requests_.makeCallRequest();
    EXPECT_TRUE(journal_.lines.empty());
    model_.setCurrentCall(nullptr);
    requests_.makeCallRequest();
    EXPECT_EQ(journal_.lines, (Lines{"cmd CALL bob"}));
}

TEST_F(ContactRequestsTest, ShowFriendRaisesSkypeFirst) {
    setValue(ini::section::kVm, ini::key::kDisplayFriendHandle, "bob");
    requests_.showFriendRequest();
    // Skype is raised before the user info is opened.
    EXPECT_EQ(journal_.lines, (Lines{"front", "cmd OPEN USERINFO bob"}));
}

// Only the first underscore splits, so "bob_Zo\xc3\xab_2" renames bob to "Zo\xc3\xab_2"; a value
// with no underscore, an empty handle, or a handle with a space or comma sends nothing.
TEST_F(ContactRequestsTest, RenameSplitsAtTheFirstUnderscoreAndSendsTheNameAsUtf8) {
    struct Case {
        const char* value;
        Lines lines;
    };
    const Case cases[] = {
        {"bob_Bobby Tables", {"utf8 SET USER bob DISPLAYNAME Bobby Tables"}},
        {"bob_Zo\xc3\xab_2", {"utf8 SET USER bob DISPLAYNAME Zo\xc3\xab_2"}},
        {"bob", {}},
        {"_Bobby", {}},
        {"bob eve_Bobby", {}},
        {"bob,eve_Bobby", {}},
    };
    for (const Case& c : cases) {
        setValue(ini::section::kVm, ini::key::kChangeFriendName, c.value);
        journal_.clear();
        requests_.onManagerRequest(ChangeCode::kChangeFriendName);
        EXPECT_EQ(journal_.lines, c.lines) << c.value;
    }
    // Written raw, because a control byte in the new name must also be refused.
    writeFile("[VM]\nCHANGEFRIENDNAME=bob_Bobby\x1bX\n");
    journal_.clear();
    requests_.renameFriendRequest();
    EXPECT_TRUE(journal_.lines.empty());
}

TEST_F(ContactRequestsTest, RingTonesGoToTheirSkypeSounds) {
    setValue(ini::section::kRingTone, ini::key::kRinging, "/home/me/ring.wav");
    setValue(ini::section::kRingTone, ini::key::kDialing, "/home/me/my sounds/dial.wav");
    requests_.onManagerRequest(ChangeCode::kRingTonesChanged);
    // Each key maps to its own ringtone number, and a path containing a space is sent whole.
    EXPECT_EQ(journal_.lines, (Lines{"cmd SET RINGTONE 1 /home/me/ring.wav",
                                     "cmd SET RINGTONE 1104 /home/me/my sounds/dial.wav"}));
    journal_.clear();
    // Empty values send nothing, so only the resume tone goes out in this second round.
    setValue(ini::section::kRingTone, ini::key::kRinging, "");
    setValue(ini::section::kRingTone, ini::key::kDialing, "");
    setValue(ini::section::kRingTone, ini::key::kResume, "/r.wav");
    requests_.sendRingTones();
    EXPECT_EQ(journal_.lines, (Lines{"cmd SET RINGTONE 1202 /r.wav"}));
}

TEST_F(ContactRequestsTest, ContactSettingsClearChangedSpeedDialsBeforeSettingAny) {
    AddContact(model_, NewContact("amy", "Amy").speedDial("1"));
    AddContact(model_, NewContact("bob", "Bob"));
    AddContact(model_, NewContact("cat", "Cat").speedDial("5"));
    // "1" moves from amy to bob; cat's text is unchanged.
    setContactValue(ini::section::kSpeedDial, "amy", "");
    setContactValue(ini::section::kSpeedDial, "bob", "1");
    setContactValue(ini::section::kSpeedDial, "cat", "5");
    requests_.onManagerRequest(ChangeCode::kContactsChanged);
    // All clears come before any set: amy and bob are cleared first, bob then gets "1", and cat,
    // whose value did not change, gets no command.
    EXPECT_EQ(journal_.lines, (Lines{"cmd SET USER amy SPEEDDIAL", "cmd SET USER bob SPEEDDIAL",
                                     "cmd SET USER bob SPEEDDIAL 1"}));
    EXPECT_EQ(model_.findContact("amy")->speedDial, "");
    EXPECT_EQ(model_.findContact("bob")->speedDial, "1");

    journal_.clear();
    requests_.applyContactSettings();
    // A second apply with the same file compares against the updated model and finds nothing to
    // send.
    EXPECT_TRUE(journal_.lines.empty()) << "nothing changed since";

    setContactValue(ini::section::kSpeedDial, "cat", "5 6");
    requests_.applyContactSettings();
    EXPECT_TRUE(journal_.lines.empty());
    // A refused speed dial leaves the model value as it was.
    EXPECT_EQ(model_.findContact("cat")->speedDial, "5");
}

TEST_F(ContactRequestsTest, ContactSettingsStoreNumbersAndSendBlockingChanges) {
    ContactRecord& amy = AddContact(model_, NewContact("amy", "Amy"));
    ContactRecord& bob = AddContact(model_, NewContact("bob", "Bob"));
    amy.blocked = true;
    setContactValue(ini::section::kCellPhone, "amy", "+15550100");
    setContactValue(ini::section::kAllowCallOut, "bob", "0");
    setContactValue(ini::section::kIsBlocked, "amy", "0");
    setContactValue(ini::section::kIsBlocked, "bob", "1");
    requests_.applyContactSettings();
    // Cell-phone numbers and call-out permissions only update the model; only changes to blocking
    // produce commands.
    EXPECT_EQ(journal_.lines, (Lines{"cmd SET USER amy ISBLOCKED FALSE", "cmd SET USER bob ISBLOCKED TRUE"}));
    EXPECT_EQ(amy.cellPhone, "+15550100");
    EXPECT_EQ(amy.allowCallOut, 1) << "a missing key allows call-out";
    EXPECT_EQ(bob.allowCallOut, 0);
    EXPECT_FALSE(amy.blocked);
    EXPECT_TRUE(bob.blocked);
}

TEST_F(ContactRequestsTest, ContactSettingsSendOnlyARealRename) {
    AddContact(model_, NewContact("amy", "Amy"));
    AddContact(model_, NewContact("bob", "Bob"));
    AddContact(model_, NewContact("cat", "Cat").fullName("Catherine Jones"));
    AddContact(model_, NewContact("dan", "").fullName("Dan Long"));
    setContactValue(ini::section::kDisplayName, "amy", "Amy");
    setContactValue(ini::section::kDisplayName, "bob", "Bobby \xc3\xa9");
    setContactValue(ini::section::kDisplayName, "cat", "Catherine Jones");
    // A display name equal to the handle, to the full name, or to the current name counts as no
    // rename; only bob's real change is sent, as UTF-8.
    setContactValue(ini::section::kDisplayName, "dan", "dan");  // what is written for no display name
    requests_.applyContactSettings();
    EXPECT_EQ(journal_.lines, (Lines{"utf8 SET USER bob DISPLAYNAME Bobby \xc3\xa9"}));

    // A control byte in a display name stops the rename.
    writeFile("[DISPLAYNAME]\nme_amy=Amy\x1b\n");
    journal_.clear();
    requests_.applyContactSettings();
    EXPECT_TRUE(journal_.lines.empty());
}

TEST_F(ContactRequestsTest, NewPlaybackDeviceMovesAPlayingVoicemail) {
    setValue(ini::section::kVm, ini::key::kPlayDev, "Speakers");
    requests_.onManagerRequest(ChangeCode::kPlayDeviceChanged);
    EXPECT_TRUE(journal_.lines.empty()) << "nothing plays";

    model_.playingVoicemailId = "201";
    // Device names are compared without regard to case, so "SPEAKERS" counts as the same device as
    // "Speakers".
    setValue(ini::section::kVm, ini::key::kPlayDev, "SPEAKERS");
    requests_.playDeviceChanged();
    EXPECT_TRUE(journal_.lines.empty()) << "the same device";

    setValue(ini::section::kVm, ini::key::kPlayDev, "Headphones");
    requests_.playDeviceChanged();
    // Playback is moved only while a voicemail plays and the device really changed.
    EXPECT_EQ(journal_.lines, (Lines{"route playback on"}));

    journal_.clear();
    makeCurrentCall();
    setValue(ini::section::kVm, ini::key::kPlayDev, "Speakers");
    requests_.playDeviceChanged();
    EXPECT_TRUE(journal_.lines.empty()) << "a current call keeps the handset";
}

TEST_F(ContactRequestsTest, OtherCodesAreNotContactRequests) {
    setValue(ini::section::kVm, ini::key::kMakeACall, "bob");
    // Codes outside the contact requests return false and send nothing, even though a call target
    // is present in the file.
    EXPECT_FALSE(requests_.onManagerRequest(ChangeCode::kAnswerCall));
    EXPECT_FALSE(requests_.onManagerRequest(ChangeCode::kSettingsChanged));
    EXPECT_TRUE(journal_.lines.empty());
}

// Typed numbers ---------------------------------------------------------------------------------

TEST(NumberToCallTest, ContactsOnlineOfflineAndUnknownNumbers) {
    SkypeModel model;
    // amy is online, so her cell number resolves to her handle even without SkypeOut.
    AddContact(model, NewContact("amy", "Amy").online(true).status(1).cellPhone("555111"));
    AddContact(model, NewContact("bob", "Bob").speedDial("22").cellPhone("555222"));
    AddContact(model, NewContact("cat", "Cat").speedDial("33"));
    struct Case {
        const char* number;
        bool skypeOut;
        bool allowCell;
        std::optional<std::string> target;
    };
    // For offline contacts, a number or speed dial resolves to the cell number only with both
    // SkypeOut and allowCell, e.g. "22" gives "555222"; an unknown number needs SkypeOut alone,
    // and an empty number never resolves.
    const Case cases[] = {
        {"555111", false, false, "amy"},
        {"555222", true, true, "555222"},
        {"22", true, true, "555222"},
        {"555222", true, false, std::nullopt},
        {"555222", false, true, std::nullopt},
        {"33", true, true, std::nullopt},  // offline, no cell-phone number
        {"0800123", true, false, "0800123"},
        {"0800123", false, true, std::nullopt},
        {"", true, true, std::nullopt},
    };
    for (const Case& c : cases) {
        // The model is shared by all cases, so hasSkypeOut is set again before every lookup.
        model.hasSkypeOut = c.skypeOut;
        EXPECT_EQ(NumberToCall(model, c.number, c.allowCell), c.target)
            << c.number << (c.skypeOut ? " SkypeOut" : "") << (c.allowCell ? " cell" : "");
    }
}

TEST_F(ContactRequestsTest, NumberLookupReadsTheCellPhoneOption) {
    model_.hasSkypeOut = true;
    AddContact(model_, NewContact("bob", "Bob").cellPhone("555222"));
    // With no AllowCallCellIfOffline key the option counts as on; writing "0" turns the cell-phone
    // lookup off.
    EXPECT_EQ(requests_.numberToCall("555222"), "555222") << "on when missing";
    setValue(ini::section::kVm, ini::key::kAllowCallCellIfOffline, "0");
    EXPECT_EQ(requests_.numberToCall("555222"), std::nullopt);
}

}  // namespace
}  // namespace kolm::middleware
