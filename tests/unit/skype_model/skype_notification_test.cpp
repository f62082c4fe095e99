// The user, contacts, voicemails and the account as Skype reports them.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "skype_test_support.h"

namespace kolm::middleware {
namespace {

namespace ini = shared::ini;
using testing::SkypeHandlerHarness;

// Each test gets a fresh harness. signIn feeds a user handle and an online status, settles, then
// clears the journal, so later checks see only the test's own output.
class SkypeNotificationTest : public ::testing::Test {
protected:
    void signIn() {
        h.feedAll({"CURRENTUSERHANDLE me", "USERSTATUS ONLINE"});
        // Settling before the clear keeps output caused by sign-in out of the emptied journal.
        h.settle();
        h.journal.clear();
    }
    // Appends raw settings text to the harness's settings file, so stored values exist before a
    // later sign-in or friend list reads them.
    void appendToSettings(std::string_view text) {
        std::ofstream(h.settingsPath(), std::ios::app) << text;
    }

    SkypeHandlerHarness h;
};

TEST_F(SkypeNotificationTest, TheSignedInUsersNewMessagesLightTheMessageIconOnce) {
    // Messages are kept per user: the icon follows once the user is known, and only on a change.
    const struct {
        bool newMessages;
        int shown;  // how often "item 15 6" is sent for two sign-ins
    } cases[] = {{true, 1}, {false, 0}};
    // The same handle is fed twice in a row. The lit icon line appears once when there are new
    // messages, and the other icon line appears once when there are none, never both.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newMessages);
        h.journal.clear();
        h.answeringMachine.newMessages = c.newMessages;
        h.feed("CURRENTUSERHANDLE me");
        h.feed("CURRENTUSERHANDLE me");
        EXPECT_EQ(h.journal.count("item 15 6"), c.shown);
        EXPECT_EQ(h.journal.count("item 15 5"), c.newMessages ? 0 : 1);
    }
}

// Each status word sets the user status code and sends it as item 25. LED 72 is switched off only
// for OFFLINE (code 2). The word itself, not the code, is stored as connect status. INVISIBLE and
// UNKNOWN both give code 7.
TEST_F(SkypeNotificationTest, UserStatusWordsSetCodeDisplayAndMirror) {
    struct Case {
        const char* word;
        int code;
    };
    const Case cases[] = {{"ONLINE", 1}, {"SKYPEME", 3}, {"AWAY", 4}, {"NA", 5}, {"DND", 6}, {"INVISIBLE", 7},
                          {"UNKNOWN", 7}, {"OFFLINE", 2}};
    h.feed("CURRENTUSERHANDLE me");
    for (const Case& c : cases) {
        h.journal.clear();
        h.feed(std::string("USERSTATUS ") + c.word);
        h.settle();
        EXPECT_EQ(static_cast<int>(h.model.userStatus), c.code) << c.word;
        EXPECT_TRUE(h.journal.has("item 25 " + std::to_string(c.code))) << c.word;
        EXPECT_TRUE(h.journal.has(c.code == 2 ? "led 72 off" : "led 72 on")) << c.word;
        EXPECT_TRUE(h.journal.has("notify 1846")) << c.word;
        EXPECT_EQ(h.fileValue(ini::section::kSkypeInfo, ini::key::kConnectStatus), c.word);
    }
}

// LOGGEDOUT forgets the handle, empties contacts and calls, and clears the stored login name. It
// still stores LOGGEDOUT as the connect status and sends code 2 as the user status.
TEST_F(SkypeNotificationTest, LogOutForgetsTheUserAndEmptiesTheModel) {
    signIn();
    h.feedAll({"USERS alice", "USER alice DISPLAYNAME Alice", "CALL 1 TIMESTAMP 5"});
    h.feed("USERSTATUS LOGGEDOUT");
    h.settle();
    EXPECT_EQ(h.model.userHandle, "");
    EXPECT_TRUE(h.model.contacts().empty());
    EXPECT_TRUE(h.model.calls().empty());
    EXPECT_EQ(h.fileValue(ini::section::kCurrentUser, ini::key::kLoginName), "");
    EXPECT_EQ(h.fileValue(ini::section::kSkypeInfo, ini::key::kConnectStatus), "LOGGEDOUT");
    EXPECT_TRUE(h.journal.has("item 25 2"));
}

// The reset empties every list and speed slot but keeps the user handle. Its listed journal lines
// appear at once, while the notice and the DISABLE value appear only after settling.
TEST_F(SkypeNotificationTest, ResetEmptiesTheModelAndRearmsTheIcons) {
    signIn();
    h.feedAll({"USERS alice", "USER alice DISPLAYNAME Alice", "VOICEMAILS 4", "CALL 1 TIMESTAMP 5",
               "CALL 1 TYPE INCOMING_P2P", "CALL 1 PARTNER_HANDLE alice", "CALL 1 STATUS RINGING",
               "BTN_RELEASED 5"});
    // The missed status is fed on its own so its icon line can be checked before settling.
    h.feed("CALL 1 STATUS MISSED");
    ASSERT_TRUE(h.journal.has("item 15 4"));
    h.settle();
    h.journal.clear();

    h.handler.resetSkypeState();
    EXPECT_TRUE(h.model.calls().empty());
    EXPECT_TRUE(h.model.friends().empty());
    EXPECT_TRUE(h.model.contacts().empty());
    EXPECT_TRUE(h.model.voicemails().empty());
    EXPECT_TRUE(h.model.historyIds().empty());
    EXPECT_EQ(h.model.speedSlot(1), "");
    EXPECT_EQ(h.model.userHandle, "me") << "the user stays";
    for (const char* line : {"forget windows", "stop answering", "browse idle", "item 1 0"}) {
        EXPECT_TRUE(h.journal.has(line)) << line;
    }
    h.settle();
    EXPECT_TRUE(h.journal.has("notify 1826"));
    EXPECT_EQ(h.fileValue(ini::section::kSkypeInfo, ini::key::kCallActive), "DISABLE");

    // The missed-call icon was on; after the reset its "exists" state is sent again.
    h.journal.clear();
    h.feedAll({"CALL 2 TIMESTAMP 9", "CALL 2 STATUS MISSED"});
    // The icon line appears again for a new missed call, so the reset also forgot that this state
    // had already been sent.
    EXPECT_TRUE(h.journal.has("item 15 4"));
}

// The repeated "alice" is kept once. Bob's stored code 300 is clamped to slot 254, and carol keeps
// her stored slot 4.
TEST_F(SkypeNotificationTest, FriendListMirrorsHandlesAndStoredSpeedCodes) {
    appendToSettings("[SPEEDCODE]\nme_bob=300\nme_carol=4\n");
    signIn();
    h.feed("USERS alice, bob, carol, alice");
    h.settle();
    EXPECT_EQ(h.model.friends(), (std::vector<std::string>{"alice", "bob", "carol"}));
    EXPECT_EQ(h.model.speedSlot(254), "bob") << "a stored code above 254 is taken as 254";
    EXPECT_EQ(h.model.speedSlot(4), "carol");
    // Friend handles are stored per user as a count plus zero-based keys; carol is the third
    // handle, so her key is KEY2.
    EXPECT_EQ(h.fileValue(ini::section::kFriendHandles, "me_COUNT"), "3");
    EXPECT_EQ(h.fileValue(ini::section::kFriendHandles, "me_KEY2"), "carol");
    // The first command asks for alice's full name and the last searches calls. Bob's display name
    // is requested exactly once.
    const auto commands = h.journal.starting("cmd ");
    EXPECT_EQ(commands.front(), "cmd GET USER alice FULLNAME");
    EXPECT_EQ(commands.back(), "cmd SEARCH CALLS");
    EXPECT_EQ(h.journal.count("cmd GET USER bob DISPLAYNAME"), 1);
}

// The stored cell phone and call-out values are read when the contact is created. Bob holds slot 1
// by his stored code, so alice gets the first free slot, 2.
TEST_F(SkypeNotificationTest, DisplayNameCreatesTheContactWithSpeedCodeAndStoredNumbers) {
    appendToSettings("[CELLPHONE]\nme_alice=+4930111\n[ALLOWCALLOUT]\nme_alice=1\n[SPEEDCODE]\nme_bob=1\n");
    signIn();
    // A display name for a handle outside the friend list creates no contact.
    h.feedAll({"USERS alice, bob", "USER stranger DISPLAYNAME Nobody"});
    EXPECT_EQ(h.model.findContact("stranger"), nullptr) << "only friends become contacts";
    h.journal.clear();
    h.feed("USER alice DISPLAYNAME ");
    const ContactRecord* alice = h.model.findContact("alice");
    ASSERT_NE(alice, nullptr);
    EXPECT_EQ(alice->speedCode, 2) << "slot 1 belongs to bob";
    EXPECT_EQ(alice->cellPhone, "+4930111");
    EXPECT_EQ(alice->allowCallOut, 1);
    // Creating a contact sends exactly these three requests, in this order.
    EXPECT_EQ(h.journal.starting("cmd "),
              (std::vector<std::string>{"cmd GET USER alice ONLINESTATUS", "cmd GET USER alice SPEEDDIAL",
                                        "cmd GET USER alice ISBLOCKED"}));
    h.settle();
    // An empty display name is stored as the handle.
    EXPECT_EQ(h.fileValue(ini::section::kDisplayName, "me_alice"), "alice") << "an empty name stores the handle";
    EXPECT_EQ(h.fileValue(ini::section::kSpeedCode, "me_alice"), "2");
    EXPECT_TRUE(h.journal.has("notify 1830"));

    h.journal.clear();
    // Feeding the same empty name again changes nothing, so the journal stays completely empty.
    h.feed("USER alice DISPLAYNAME ");
    EXPECT_TRUE(h.journal.lines.empty()) << "an unchanged name asks for nothing";
}

// BUDDYSTATUS 1 removes bob from contacts and friends. The stored list shrinks to 2, and carol
// moves up from KEY2 to KEY1.
TEST_F(SkypeNotificationTest, RemovedFriendLeavesContactsAndFriendHandles) {
    signIn();
    h.feedAll({"USERS alice, bob, carol", "USER bob DISPLAYNAME Bob"});
    h.settle();
    h.journal.clear();
    h.feed("USER bob BUDDYSTATUS 1");
    h.settle();
    EXPECT_EQ(h.model.findContact("bob"), nullptr);
    EXPECT_FALSE(h.model.isFriend("bob"));
    EXPECT_EQ(h.fileValue(ini::section::kFriendHandles, "me_COUNT"), "2");
    EXPECT_EQ(h.fileValue(ini::section::kFriendHandles, "me_KEY1"), "carol");
    EXPECT_TRUE(h.journal.has("notify 1830"));

    h.journal.clear();
    // Status 3 appends dave as a friend at KEY2 and asks for his display name; status 0 does not
    // add erin.
    h.feed("USER dave BUDDYSTATUS 3");
    h.feed("USER erin BUDDYSTATUS 0");
    h.settle();
    EXPECT_EQ(h.model.friends().back(), "dave");
    EXPECT_FALSE(h.model.isFriend("erin"));
    EXPECT_EQ(h.fileValue(ini::section::kFriendHandles, "me_KEY2"), "dave");
    EXPECT_TRUE(h.journal.has("cmd GET USER dave DISPLAYNAME"));
}

// Names are applied as they are fed, without settling, so the order is checked right after each
// line.
TEST_F(SkypeNotificationTest, FullNameArrivingAfterDisplayNameResortsTheContact) {
    signIn();
    h.feedAll({"USERS alice, bob, carol", "USER alice DISPLAYNAME Alice", "USER bob DISPLAYNAME Bob",
               "USER carol DISPLAYNAME Carol"});
    const auto order = [this] {
        std::vector<std::string> handles;
        for (const auto& contact : h.model.contacts()) handles.push_back(contact->handle);
        return handles;
    };
    ASSERT_EQ(order(), (std::vector<std::string>{"alice", "bob", "carol"}));

    h.feed("USER carol FULLNAME Abigail Carol");
    EXPECT_EQ(order(), (std::vector<std::string>{"carol", "alice", "bob"})) << "sorted under the full name";
    h.feed("USER carol DISPLAYNAME Zoe");
    EXPECT_EQ(order(), (std::vector<std::string>{"carol", "alice", "bob"})) << "the full name stays shown";
    // alice had no full name; an empty one leaves her sorted under "Alice", and the order is
    // unchanged.
    h.feed("USER alice FULLNAME ");
    EXPECT_EQ(order(), (std::vector<std::string>{"carol", "alice", "bob"})) << "an empty full name is no name";
    h.feed("USER carol FULLNAME ");
    EXPECT_EQ(order(), (std::vector<std::string>{"alice", "bob", "carol"})) << "cleared: sorted under \"Zoe\"";
}

// A contact coming online while the phone is idle shows its display name, its status code and its
// handle. Each value is then mirrored per user and handle, with booleans written as "1".
TEST_F(SkypeNotificationTest, ContactValuesMirrorAndNotifyOnChange) {
    signIn();
    h.feedAll({"USERS alice", "USER alice DISPLAYNAME Alice", "USER alice ONLINESTATUS OFFLINE"});
    h.journal.clear();
    h.feed("USER alice ONLINESTATUS ONLINE");
    EXPECT_TRUE(h.journal.has("text 21 Alice")) << "a known contact coming online is shown";
    EXPECT_TRUE(h.journal.has("item 27 1"));
    EXPECT_TRUE(h.journal.has("text 28 alice"));
    h.feedAll({"USER alice SPEEDDIAL 42", "USER alice ISBLOCKED TRUE", "USER alice FULLNAME Alice Liddell"});
    h.settle();
    const ContactRecord* alice = h.model.findContact("alice");
    EXPECT_TRUE(alice->online);
    EXPECT_EQ(alice->speedDial, "42");
    EXPECT_TRUE(alice->blocked);
    EXPECT_EQ(alice->fullName, "Alice Liddell");
    EXPECT_EQ(h.fileValue(ini::section::kOnlineStatus, "me_alice"), "ONLINE");
    EXPECT_EQ(h.fileValue(ini::section::kSpeedDial, "me_alice"), "42");
    EXPECT_EQ(h.fileValue(ini::section::kIsBlocked, "me_alice"), "1");

    // While the phone is not idle, a status change shows nothing on the text items.
    h.phone.idle = false;
    h.journal.clear();
    h.feed("USER alice ONLINESTATUS AWAY");
    EXPECT_TRUE(h.journal.starting("text 2").empty()) << "nothing is shown while the user browses";
}

// Ids from the list are created in Skype's order with kUnknownPartner as partner. Playback is
// stopped, and each id gets its own duration request.
TEST_F(SkypeNotificationTest, VoicemailsKeepSkypesOrderAndUnknownIdsAreCreated) {
    signIn();
    h.feed("VOICEMAILS 11, 12");
    ASSERT_EQ(h.model.voicemails().size(), 2U);
    EXPECT_EQ(h.model.voicemails()[0].id, "11");
    EXPECT_EQ(h.model.voicemails()[0].partnerHandle, kUnknownPartner);
    EXPECT_TRUE(h.journal.has("stop playback"));
    EXPECT_EQ(h.journal.count("cmd GET VOICEMAIL 12 DURATION"), 1);

    // A value for an unknown id creates the voicemail at the front and keeps the double space; an
    // unknown property creates nothing.
    h.feed("VOICEMAIL 99 PARTNER_DISPNAME Carol  C");
    ASSERT_EQ(h.model.voicemails().size(), 3U);
    EXPECT_EQ(h.model.voicemails().front().id, "99");
    EXPECT_EQ(h.model.voicemails().front().partnerDisplayName, "Carol  C");
    h.feed("VOICEMAIL 98 NONSENSE x");
    EXPECT_EQ(h.model.voicemails().size(), 3U);

    h.journal.clear();
    // 11 playing routes playback on. 12 playing does not route again but becomes the remembered
    // one, so 11's PLAYED leaves routing on, and only 12's PLAYED turns it off and refreshes the
    // status.
    h.feedAll({"VOICEMAIL 11 STATUS PLAYING", "VOICEMAIL 12 STATUS PLAYING", "VOICEMAIL 11 STATUS PLAYED"});
    EXPECT_EQ(h.journal.count("route playback on"), 1) << "a second playing voicemail does not route again";
    EXPECT_EQ(h.journal.count("route playback off"), 0) << "only the remembered one undoes the routing";
    h.feed("VOICEMAIL 12 STATUS PLAYED");
    EXPECT_EQ(h.journal.count("route playback off"), 1);
    EXPECT_TRUE(h.journal.has("refresh status"));
}

// With SkypeOut, a balance of 1234 in EUR is shown as 12.34, while the file keeps the raw 1234.
// Without the privilege the stored balance becomes 0, and that change sends the notice again.
TEST_F(SkypeNotificationTest, BalanceIsShownRightAlignedAndMirrored) {
    signIn();
    h.feedAll({"PRIVILEGE SKYPEOUT TRUE", "PROFILE PSTN_BALANCE_CURRENCY EUR", "PROFILE PSTN_BALANCE 1234"});
    EXPECT_TRUE(h.journal.has("text 66 EUR      12.34"));
    h.settle();
    EXPECT_TRUE(h.journal.has("notify 1838"));
    EXPECT_EQ(h.fileValue(ini::section::kBalance, "me"), "1234");
    EXPECT_EQ(h.fileValue(ini::section::kSkypeInfo, "me_CURRENCY"), "EUR");
    EXPECT_EQ(h.fileValue(ini::section::kSkypeInfo, ini::key::kHasSkypeOut), "1");

    h.journal.clear();
    h.feedAll({"PRIVILEGE SKYPEOUT FALSE", "PROFILE PSTN_BALANCE 1234"});
    h.settle();
    EXPECT_EQ(h.fileValue(ini::section::kBalance, "me"), "0") << "without SkypeOut the balance is 0";
    EXPECT_TRUE(h.journal.has("notify 1838"));
}

// Each value is stored and noticed when it first arrives; the same notification fed again sends no
// notice. The forward name is the third field of the first rule, not bob from the second.
TEST_F(SkypeNotificationTest, ProfileChangesNotifyOnlyWhenTheyChange) {
    signIn();
    struct Case {
        const char* notification;
        const char* key;
        const char* value;
        const char* notice;
    };
    const Case cases[] = {
        {"PROFILE CALL_APPLY_CF TRUE", "me_CALLFORWARDENABLE", "1", "notify 1854"},
        {"PROFILE CALL_FORWARD_RULES 0,60,+4930555 0,30,bob", "me_CALLFORWARDNAME", "+4930555", "notify 1856"},
        {"PROFILE CALL_SEND_TO_VM TRUE", "VOICEMAILENABLE", "1", "notify 1838"},
        {"MUTE ON", "MUTE", "1", "notify 1847"},
    };
    for (const Case& c : cases) {
        h.journal.clear();
        h.feed(c.notification);
        h.settle();
        EXPECT_EQ(h.fileValue(ini::section::kSkypeInfo, c.key), c.value) << c.notification;
        EXPECT_TRUE(h.journal.has(c.notice)) << c.notification;
        h.journal.clear();
        h.feed(c.notification);
        h.settle();
        EXPECT_FALSE(h.journal.has(c.notice)) << "repeated: " << c.notification;
    }
}

// Error 71 is acted on only while the dial guard timer runs. Error 50 leaves the timer running;
// error 71 stops it and produces exactly these lines, in this order.
TEST_F(SkypeNotificationTest, WrongNumberErrorOnlyRightAfterADial) {
    h.feed("ERROR 71 Invalid target");
    EXPECT_FALSE(h.journal.has("wrong number tone")) << "no dial was sent";
    h.loop.setTimer(skype_timer::kDialGuard, platform::Milliseconds(1000));
    h.feed("ERROR 50 cannot set device");
    EXPECT_TRUE(h.loop.timerActive(skype_timer::kDialGuard)) << "a device error is not about the number";
    h.feed("ERROR 71 Invalid target");
    EXPECT_FALSE(h.loop.timerActive(skype_timer::kDialGuard));
    EXPECT_EQ(h.journal.lines,
              (std::vector<std::string>{"item 9 0", "item 7 0", "wrong number tone", "reset dial"}));
}

// On the basic controller the journal holds exactly these lines, and the released digits collect
// in digitEcho as "12". NO clears the echo and sends its own item line.
TEST_F(SkypeNotificationTest, KeyEchoOnTheBasicController) {
    h.handset.basic = true;
    h.feedAll({"BTN_RELEASED 1", "BTN_RELEASED 2", "BTN_RELEASED SKYPE"});
    EXPECT_EQ(h.journal.lines, (std::vector<std::string>{"item 2 0", "echo 1", "echo 2"}));
    EXPECT_EQ(h.model.digitEcho, "12");
    h.journal.clear();
    h.feed("BTN_RELEASED NO");
    EXPECT_EQ(h.journal.lines, (std::vector<std::string>{"item 1 0"}));
    EXPECT_EQ(h.model.digitEcho, "");
}

// A READ status requests the message body, and the body is shown with its spacing kept. Output
// device changes report whether audio is on the handset speaker or elsewhere.
TEST_F(SkypeNotificationTest, ChatBodiesAndAudioOutput) {
    h.feedAll({"CHATMESSAGE 77 STATUS READ", "CHATMESSAGE 77 BODY hello  there", "AUDIO_OUT Other Speaker",
               "AUDIO_OUT Handset Speaker"});
    EXPECT_EQ(h.journal.lines, (std::vector<std::string>{"cmd GET CHATMESSAGE 77 BODY", "text 63 hello  there",
                                                         "audio elsewhere", "audio here"}));
}

// Each text lacks words, starts with a prefix or an unknown word, begins with a NUL byte, or is
// one byte longer than kMaxNotificationBytes; none may produce output or records.
TEST_F(SkypeNotificationTest, MalformedNotificationsChangeNothing) {
    signIn();
    const std::string huge(kMaxNotificationBytes + 1, 'A');
    const std::string_view cases[] = {
        "", " ", "CALL", "CALL 5", "CALL 5 TYPE INCOMING_P2P", "CALL 5 SEEN TRUE", "USER", "USER bob",
        "USER bob DISPLAYNAME x", "USER bob ONLINESTATUS ONLINE", "VOICEMAIL", "VOICEMAIL 3", "PROFILE",
        "PRIVILEGE", "BTN_RELEASED", "ERROR", "CHATMESSAGE", "#1 CALL 5 STATUS RINGING", "GARBAGE 1 2 3",
        std::string_view("\0CALL 5 STATUS RINGING", 22), huge,
    };
    for (const std::string_view text : cases) h.feed(text);
    EXPECT_TRUE(h.journal.lines.empty()) << h.journal.lines.front();
    EXPECT_TRUE(h.model.calls().empty());
    EXPECT_TRUE(h.model.voicemails().empty());
}

// A 400-byte name is cut to kSkypeFieldBytes, both in the model and in the mirrored file.
TEST_F(SkypeNotificationTest, OverlongValuesAreCut) {
    signIn();
    const std::string name(400, 'n');
    h.feedAll({"USERS alice", "USER alice DISPLAYNAME " + name});
    h.settle();
    EXPECT_EQ(h.model.findContact("alice")->displayName.size(), kSkypeFieldBytes);
    EXPECT_EQ(h.fileValue(ini::section::kDisplayName, "me_alice"), name.substr(0, kSkypeFieldBytes));
}

// 300 friends with five values each are fed without settling. No notice appears until the settle,
// which then commits the file once and sends the notice once.
TEST_F(SkypeNotificationTest, InitialSyncOfManyFriendsIsOneFileRewrite) {
    signIn();
    constexpr int kFriends = 300;
    std::string users = "USERS ";
    for (int i = 0; i < kFriends; ++i) users += "f" + std::to_string(i) + (i + 1 < kFriends ? ", " : "");
    h.feed(users);
    for (int i = 0; i < kFriends; ++i) {
        const std::string user = "USER f" + std::to_string(i) + " ";
        h.feed(user + "DISPLAYNAME Friend " + std::to_string(i));
        h.feed(user + "FULLNAME Full " + std::to_string(i));
        h.feed(user + "ONLINESTATUS ONLINE");
        h.feed(user + "SPEEDDIAL " + std::to_string(i));
        h.feed(user + "ISBLOCKED FALSE");
    }
    const std::uint64_t before = h.mirror.commitCount();
    EXPECT_FALSE(h.journal.has("notify 1830")) << "no notice before the file holds the friends";
    h.settle();
    EXPECT_EQ(h.mirror.commitCount() - before, 1U);
    EXPECT_EQ(h.journal.count("notify 1830"), 1);
    EXPECT_EQ(h.fileValue(ini::section::kFriendHandles, "me_COUNT"), std::to_string(kFriends));
    EXPECT_EQ(h.fileValue(ini::section::kDisplayName, "me_f299"), "Friend 299");
    // Speed codes go only to the first 254 friends: f253 gets 254, and f254 gets none.
    EXPECT_EQ(h.fileValue(ini::section::kSpeedCode, "me_f253"), "254");
    EXPECT_EQ(h.fileValue(ini::section::kSpeedCode, "me_f254"), "<missing>") << "254 slots only";
    EXPECT_EQ(h.fileValue(ini::section::kSpeedDial, "me_f7"), "7");
}

// With modelFlag false, connect status, SkypeOut, mute, balance and hold keys are not written.
// Currency, call activity and login name still are, and the handset still shows the balance.
TEST(SkypeModelFlagTest, WithoutTheModelFlagOnlyTheUnconditionalKeysAreMirrored) {
    SkypeHandlerHarness h(SkypeNotificationOptions{.modelFlag = false});
    h.feedAll({"CURRENTUSERHANDLE me", "USERSTATUS ONLINE", "PRIVILEGE SKYPEOUT TRUE", "PROFILE PSTN_BALANCE_CURRENCY EUR",
               "PROFILE PSTN_BALANCE 500", "MUTE ON", "CALL 1 TIMESTAMP 5", "CALL 1 TYPE OUTGOING_P2P",
               "CALL 1 PARTNER_HANDLE bob", "CALL 1 STATUS LOCALHOLD"});
    h.settle();
    struct Case {
        std::string_view section;
        std::string_view key;
        const char* value;
    };
    const Case cases[] = {
        {ini::section::kSkypeInfo, ini::key::kConnectStatus, "<missing>"},
        {ini::section::kSkypeInfo, ini::key::kHasSkypeOut, "<missing>"},
        {ini::section::kSkypeInfo, ini::key::kMute, "<missing>"},
        {ini::section::kBalance, "me", "<missing>"},
        {ini::section::kHoldCalls, "me_COUNT", "<missing>"},
        {ini::section::kSkypeInfo, "me_CURRENCY", "EUR"},
        {ini::section::kSkypeInfo, ini::key::kCallActive, "ENABLE"},
        {ini::section::kCurrentUser, ini::key::kLoginName, "me"},
    };
    for (const Case& c : cases) EXPECT_EQ(h.fileValue(c.section, c.key), c.value) << c.section << "/" << c.key;
    EXPECT_TRUE(h.journal.has("text 66 EUR       5.00")) << "the handset still shows the balance";
}

}  // namespace
}  // namespace kolm::middleware
