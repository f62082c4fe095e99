// The stand-in Skype's answers and notifications, straight from the engine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/skype/skype_engine.h"

namespace kolm::sim::skype {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A fixed clock for the engine, so TIMESTAMP properties can be compared with a known number.
constexpr std::int64_t kNow = 1700000000;

class EngineTest : public ::testing::Test {
protected:
    // Every engine output goes to one callback, and the kind decides whether it counts as a reply
    // or a notification.
    EngineTest()
        : engine_([] { return kNow; }, [this](OutputKind kind, const std::string& line) {
              (kind == OutputKind::Reply ? replies_ : notifications_).push_back(line);
          }) {}

    // The reply to `command`; notifications are kept apart.
    std::string ask(const std::string& command) {
        // Each command must produce exactly one reply. If there is none, an empty string is
        // returned, so the comparison in the calling test fails too.
        replies_.clear();
        engine_.handleCommand(command);
        EXPECT_EQ(replies_.size(), 1u) << command;
        return replies_.empty() ? std::string() : replies_.front();
    }
    // Empties the notifications, so later checks see only what follows.
    std::vector<std::string> takeNotifications() { return std::exchange(notifications_, {}); }
    void addFriend(const std::string& handle, const std::string& name, const std::string& status = "ONLINE") {
        Friend buddy;
        buddy.handle = handle;
        buddy.displayName = name;
        buddy.onlineStatus = status;
        // addFriend returns "" on success; this ASSERT only leaves the helper.
        ASSERT_EQ(engine_.addFriend(buddy), "");
    }
    int ring(const std::string& from) {
        // Rings as a Skype user, not as a phone number, and logs the engine's error text if the
        // ring is refused.
        const Outcome outcome = engine_.ringIncoming(from, false);
        EXPECT_TRUE(outcome.ok()) << outcome.error;
        return outcome.id;
    }

    SkypeEngine engine_;
    std::vector<std::string> replies_;
    std::vector<std::string> notifications_;
};

TEST_F(EngineTest, AnswersCommandsAsSkypeDoes) {
    addFriend("alice", "Alice A", "AWAY");
    addFriend("bob", "Bob B");
    ASSERT_EQ(engine_.setBalance(1234, "EUR"), "");
    struct Case {
        const char* command;
        const char* reply;
    };
    // The table shows how commands are read and answered. A leading tag such as "#q7" is repeated
    // before the reply, and command words are read in any case. User handles are given in lower
    // case ("ALICE" gives alice). The privilege name keeps the case it was given, and "no" comes
    // back as NO. An empty search list leaves a trailing space, as in "CALLS ".
    const Case cases[] = {
        {"PROTOCOL 10", "PROTOCOL 8"},
        {"PROTOCOL x", "ERROR 27 Invalid version number"},
        {"PING", "PONG"},
        {"#q7 GET USERSTATUS", "#q7 USERSTATUS ONLINE"},
        {"get currentuserhandle", "CURRENTUSERHANDLE kolmuser"},
        {"GET CONNSTATUS", "CONNSTATUS ONLINE"},
        {"GET PRIVILEGE SKYPEOUT", "PRIVILEGE SKYPEOUT TRUE"},
        {"GET PRIVILEGE SkypeIn", "PRIVILEGE SkypeIn FALSE"},
        {"GET PRIVILEGE NOTHING", "ERROR 40 Unknown privilege"},
        {"GET PROFILE PSTN_BALANCE", "PROFILE PSTN_BALANCE 1234"},
        {"GET PROFILE PSTN_BALANCE_CURRENCY", "PROFILE PSTN_BALANCE_CURRENCY EUR"},
        {"SET PROFILE CALL_FORWARD_RULES 0,30,+4930123 0,60,bob", "PROFILE CALL_FORWARD_RULES 0,30,+4930123 0,60,bob"},
        {"GET PROFILE CALL_FORWARD_RULES", "PROFILE CALL_FORWARD_RULES 0,30,+4930123 0,60,bob"},
        {"SET PROFILE CALL_FORWARD_RULES 0,x,bob", "ERROR 552 SET PROFILE : invalid property profile given"},
        {"SET PROFILE CALL_APPLY_CF TRUE", "PROFILE CALL_APPLY_CF TRUE"},
        {"SET PROFILE PSTN_BALANCE 5", "ERROR 552 SET PROFILE : invalid property profile given"},
        {"GET MUTE", "MUTE OFF"},
        {"SET MUTE ON", "MUTE OFF"},  // nothing to mute without a call
        {"SET MUTE MAYBE", "ERROR 33 invalid parameter"},
        {"SET USERSTATUS DND", "USERSTATUS DND"},
        {"SET USERSTATUS SLEEPY", "ERROR 28 Unknown userstatus"},
        {"SET AUDIO_IN Orvane Handset", "AUDIO_IN Orvane Handset"},
        {"GET AUDIO_IN", "AUDIO_IN Orvane Handset"},
        {"GET RINGTONE 1", "RINGTONE 1 call_in"},
        {"SET RINGTONE 1 /home/u/ring.wav", "RINGTONE 1 /home/u/ring.wav"},
        {"SET RINGTONE 7 x.wav", "ERROR 115 Invalid ringtone"},
        {"SEARCH FRIENDS", "USERS alice, bob"},
        {"SEARCH FRIENDS x", "ERROR 67 Target not allowed with SEARCH FRIENDS"},
        {"SEARCH CALLS", "CALLS "},
        {"SEARCH VOICEMAILS", "VOICEMAILS "},
        {"SEARCH NOTHING", "ERROR 3 SEARCH: unknown WHAT"},
        {"GET USER alice DISPLAYNAME", "USER alice DISPLAYNAME Alice A"},
        {"GET USER ALICE ONLINESTATUS", "USER alice ONLINESTATUS AWAY"},
        {"GET USER stranger BUDDYSTATUS", "USER stranger BUDDYSTATUS 0"},
        {"GET USER alice SHOESIZE", "ERROR 10 Invalid PROP"},
        {"SET USER alice SPEEDDIAL 5", "USER alice SPEEDDIAL 5"},
        {"SET USER alice ISBLOCKED MAYBE", "ERROR 516 Invalid value given to ISAUTHORIZED/ISBLOCKED"},
        {"GET CALL 999 STATUS", "ERROR 12 Unknown call"},
        {"GET CALL abc STATUS", "ERROR 11 Invalid call id"},
        {"SET CALL 999 STATUS FINISHED", "ERROR 20 Unknown call"},
        {"CALL ", "ERROR 34 invalid user handle"},
        {"CALL kolmuser", "ERROR 94 cannot call yourself"},
        {"BTN_PRESSED 5", "BTN_PRESSED 5"},
        {"BTN_RELEASED no", "BTN_RELEASED NO"},
        {"BTN_RELEASED WHATEVER", "ERROR 74 Invalid key"},
        {"FOCUS", "FOCUS"},
        {"OPEN USERINFO alice", "OPEN USERINFO alice"},
        {"OPEN BLOCKEDUSERS", "OPEN BLOCKEDUSERS"},
        {"OPEN NOWHERE", "ERROR 69 Invalid open what"},
        {"ALTER", "ERROR 526 ALTER: no object type given"},
        {"ALTER VOICEMAIL 999 STARTPLAYBACK", "ERROR 512 Invalid voicemail id"},
        {"CLEAR CALLHISTORY SOME", "ERROR 524 CLEAR CALLHISTORY: missing target argument"},
        {"GET NOTHING", "ERROR 7 GET: invalid WHAT"},
        {"SET NOTHING 1", "ERROR 18 SET: invalid WHAT"},
        {"DANCE", "ERROR 2 Unknown command"},
    };
    // Every reply is compared, and the command is streamed to name the failing row.
    for (const Case& c : cases) EXPECT_EQ(ask(c.command), c.reply) << c.command;
}

TEST_F(EngineTest, IncomingCallAnsweredAndEndedNotifiesInOrder) {
    addFriend("alice", "Alice A");
    takeNotifications();
    const int id = ring("alice");
    const std::string call = "CALL " + std::to_string(id);
    // Ringing notifies the conference id 0 first, then the RINGING status.
    EXPECT_THAT(takeNotifications(), ElementsAre(call + " CONF_ID 0", call + " STATUS RINGING"));

    const struct {
        const char* property;
        std::string value;
    } properties[] = {{"TYPE", "INCOMING_P2P"},       {"PARTNER_HANDLE", "alice"},
                      {"PARTNER_DISPNAME", "Alice A"}, {"TIMESTAMP", std::to_string(kNow)},
                      {"CONF_ID", "0"},                {"STATUS", "RINGING"}};
    for (const auto& p : properties) {
        // Each property is read back with GET and answered in the form CALL id PROPERTY value.
        EXPECT_EQ(ask("GET " + call + " " + p.property), call + " " + p.property + " " + p.value);
    }
    EXPECT_EQ(ask("SEARCH ACTIVECALLS"), "CALLS " + std::to_string(id));

    EXPECT_EQ(ask("SET " + call + " STATUS INPROGRESS"), call + " STATUS INPROGRESS");
    EXPECT_THAT(takeNotifications(), ElementsAre(call + " STATUS INPROGRESS"));
    // With a call in progress, muting is now possible, unlike in the table above.
    EXPECT_EQ(ask("SET MUTE ON"), "MUTE ON");
    takeNotifications();

    EXPECT_EQ(ask("SET " + call + " STATUS ONHOLD"), call + " STATUS INPROGRESS");
    EXPECT_THAT(takeNotifications(), ElementsAre(call + " STATUS ONHOLD"));  // protocol 1 has one hold word
    EXPECT_EQ(ask("SET " + call + " STATUS INPROGRESS"), call + " STATUS INPROGRESS");
    takeNotifications();

    // A DTMF reply repeats the whole SET command, and the digit is stored on the call.
    EXPECT_EQ(ask("SET " + call + " DTMF 7"), "SET " + call + " DTMF 7");
    EXPECT_EQ(ask("SET " + call + " DTMF x"), "ERROR 42 Invalid DTMF code");
    EXPECT_EQ(engine_.world().calls.front().dtmf, "7");

    // No call id is given, and the far end hangs up the one live call. The mute is reset to OFF
    // after the FINISHED status, and the history change comes last.
    EXPECT_EQ(engine_.farEnd(FarEndAction::Hangup, std::nullopt), "");
    EXPECT_THAT(takeNotifications(), ElementsAre(call + " STATUS FINISHED", "MUTE OFF", "CALLHISTORYCHANGED"));
    // A finished call cannot be hung up again. It stays in the call list but leaves the active
    // list.
    EXPECT_EQ(ask("SET " + call + " STATUS FINISHED"), "ERROR 24 Cannot hangup inactive call");
    EXPECT_EQ(ask("SEARCH CALLS"), "CALLS " + std::to_string(id));
    EXPECT_EQ(ask("SEARCH ACTIVECALLS"), "CALLS ");
}

TEST_F(EngineTest, CallEndingsFollowWhoEndsTheCall) {
    addFriend("alice", "Alice A");
    addFriend("ghost", "Ghost", "OFFLINE");
    struct Case {
        const char* name;
        std::function<int()> start;  // returns the call id
        std::function<void(int id)> end;
        std::vector<std::string> tail;  // the statuses after the first notifications
        const char* finalStatus;
    };
    // The final status depends on who ends the call and how: a caller who gives up makes it
    // MISSED, a user who refuses makes it REFUSED, and so on. A network failure sends its reason
    // before the status.
    const Case cases[] = {
        {"caller gives up", [&] { return ring("alice"); },
         [&](int) { engine_.farEnd(FarEndAction::GiveUp, std::nullopt); }, {"STATUS MISSED"}, "MISSED"},
        {"user refuses", [&] { return ring("alice"); },
         [&](int id) { ask("SET CALL " + std::to_string(id) + " STATUS FINISHED"); }, {"STATUS REFUSED"}, "REFUSED"},
        {"callee busy", [&] { return engine_.placeCall("alice").id; },
         [&](int) { engine_.farEnd(FarEndAction::Busy, std::nullopt); }, {"STATUS BUSY"}, "BUSY"},
        {"user cancels", [&] { return engine_.placeCall("alice").id; },
         [&](int id) { ask("ALTER CALL " + std::to_string(id) + " HANGUP"); }, {"STATUS CANCELLED"}, "CANCELLED"},
        {"network fails", [&] { return engine_.placeCall("+4930123").id; },
         [&](int) { engine_.farEnd(FarEndAction::Fail, std::nullopt); },
         {"FAILUREREASON 1", "STATUS FAILED"}, "FAILED"},
    };
    // All cases share one engine; each call has ended before the next one starts, so an earlier
    // call never blocks the next set-up.
    for (const Case& c : cases) {
        const int id = c.start();
        ASSERT_NE(id, 0) << c.name;
        takeNotifications();
        c.end(id);
        std::vector<std::string> expected;
        for (const std::string& tail : c.tail) expected.push_back("CALL " + std::to_string(id) + " " + tail);
        // Every ending is followed by one history change.
        expected.push_back("CALLHISTORYCHANGED");
        EXPECT_THAT(takeNotifications(), ElementsAreArray(expected)) << c.name;
        EXPECT_EQ(ask("GET CALL " + std::to_string(id) + " STATUS"),
                  "CALL " + std::to_string(id) + " STATUS " + c.finalStatus)
            << c.name;
    }
    // An offline friend cannot be reached at all.
    const Outcome offline = engine_.placeCall("ghost");
    // The offline friend's call still gets an id. It goes through ROUTING, reason 3 and FAILED,
    // and changes the history, all within placeCall.
    const std::string call = "CALL " + std::to_string(offline.id);
    EXPECT_THAT(takeNotifications(), ElementsAre(call + " STATUS ROUTING", call + " FAILUREREASON 3",
                                                 call + " STATUS FAILED", "CALLHISTORYCHANGED"));
}

TEST_F(EngineTest, OutgoingCallRepliesBeforeItsNotificationsAndBlocksASecondSetUp) {
    addFriend("alice", "Alice A");
    addFriend("bob", "Bob B");
    takeNotifications();
    const std::string reply = ask("CALL alice");
    // The reply comes before the notifications; the call's own prefix is cut off at " STATUS".
    ASSERT_THAT(reply, ::testing::MatchesRegex("CALL [0-9]+ STATUS ROUTING"));
    const std::string call = reply.substr(0, reply.find(" STATUS"));
    EXPECT_THAT(takeNotifications(), ElementsAre(call + " STATUS ROUTING", call + " STATUS RINGING"));
    EXPECT_EQ(ask("GET " + call + " TYPE"), call + " TYPE OUTGOING_P2P");
    // A second outgoing call during the first one's set-up is refused with error 96. The user
    // cannot set a ringing outgoing call to INPROGRESS either.
    EXPECT_EQ(ask("CALL bob"), "ERROR 96 Internal error");
    EXPECT_EQ(ask("SET " + call + " STATUS INPROGRESS"), "ERROR 23 Cannot resume this call at the moment");
}

TEST_F(EngineTest, MissedCallsStayMissedUntilSeenAndHistoryCanBeCleared) {
    addFriend("alice", "Alice A");
    const int missed = ring("alice");
    engine_.farEnd(FarEndAction::GiveUp, missed);
    const int answered = ring("alice");
    engine_.farEnd(FarEndAction::Answer, answered);
    engine_.farEnd(FarEndAction::Hangup, answered);
    // The expected list puts the newer call, the answered one, first.
    const std::string both = std::to_string(answered) + ", " + std::to_string(missed);

    EXPECT_EQ(ask("SEARCH CALLS"), "CALLS " + both);  // newest first
    EXPECT_EQ(ask("SEARCH MISSEDCALLS"), "CALLS " + std::to_string(missed));
    EXPECT_EQ(ask("GET CALL " + std::to_string(missed) + " SEEN"), "CALL " + std::to_string(missed) + " SEEN FALSE");
    // Marking the missed call as seen removes it from the missed-call search.
    EXPECT_EQ(ask("SET CALL " + std::to_string(missed) + " SEEN"), "CALL " + std::to_string(missed) + " SEEN TRUE");
    EXPECT_EQ(ask("SEARCH MISSEDCALLS"), "CALLS ");

    takeNotifications();
    // The missed call is cleared even though it is now seen, leaving only the answered call. ALL
    // then empties the history.
    EXPECT_EQ(ask("CLEAR CALLHISTORY MISSED"), "CLEAR CALLHISTORY MISSED");
    EXPECT_THAT(takeNotifications(), ElementsAre("CALLHISTORYCHANGED"));
    EXPECT_EQ(ask("SEARCH CALLS"), "CALLS " + std::to_string(answered));
    ask("CLEAR CALLHISTORY ALL");
    EXPECT_EQ(ask("SEARCH CALLS"), "CALLS ");
}

TEST_F(EngineTest, VoicemailArrivesAndPlaysOneAtATime) {
    addFriend("alice", "Alice A");
    takeNotifications();
    // A voicemail's arrival notifies six properties in this fixed order, ending with UNPLAYED.
    const Outcome first = engine_.receiveVoicemail("alice", 42);
    ASSERT_TRUE(first.ok());
    const std::string vm = "VOICEMAIL " + std::to_string(first.id);
    EXPECT_THAT(takeNotifications(),
                ElementsAre(vm + " TYPE INCOMING", vm + " PARTNER_HANDLE alice", vm + " PARTNER_DISPNAME Alice A",
                            vm + " TIMESTAMP " + std::to_string(kNow), vm + " DURATION 42", vm + " STATUS UNPLAYED"));
    const Outcome second = engine_.receiveVoicemail("+4930123", 5);
    const std::string vm2 = "VOICEMAIL " + std::to_string(second.id);
    // Voicemails are listed oldest first, unlike calls.
    EXPECT_EQ(ask("SEARCH VOICEMAILS"), "VOICEMAILS " + std::to_string(first.id) + ", " + std::to_string(second.id));
    EXPECT_EQ(ask("GET " + vm + " DURATION"), vm + " DURATION 42");
    takeNotifications();

    EXPECT_EQ(ask("ALTER " + vm + " STARTPLAYBACK"), "ALTER " + vm + " STARTPLAYBACK");
    EXPECT_THAT(takeNotifications(), ElementsAre(vm + " STATUS PLAYING"));
    // Starting a second voicemail first ends the playing one as PLAYED, so only one plays at a
    // time.
    ask("ALTER " + vm2 + " STARTPLAYBACK");
    EXPECT_THAT(takeNotifications(), ElementsAre(vm + " STATUS PLAYED", vm2 + " STATUS PLAYING"));
    ask("ALTER " + vm2 + " STOPPLAYBACK");
    EXPECT_THAT(takeNotifications(), ElementsAre(vm2 + " STATUS PLAYED"));
    EXPECT_EQ(ask("ALTER " + vm + " EXPLODE"), "ERROR 532 VOICEMAIL: Unknown action");
    // DELETE removes the voicemail from the search.
    ask("ALTER " + vm + " DELETE");
    EXPECT_EQ(ask("SEARCH VOICEMAILS"), "VOICEMAILS " + std::to_string(second.id));
}

TEST_F(EngineTest, ConferenceJoinsTwoCallsAndResumesTheHeldOne) {
    addFriend("alice", "Alice A");
    addFriend("bob", "Bob B");
    // The first call is held before the second is answered, so the join has one held call and one
    // call in progress.
    const int first = ring("alice");
    ask("SET CALL " + std::to_string(first) + " STATUS INPROGRESS");
    ask("SET CALL " + std::to_string(first) + " STATUS ONHOLD");
    const int second = ring("bob");
    ask("SET CALL " + std::to_string(second) + " STATUS INPROGRESS");
    takeNotifications();

    const std::string reply = ask("SET CALL " + std::to_string(second) + " JOIN_CONFERENCE " + std::to_string(first));
    ASSERT_THAT(reply, ::testing::StartsWith("CALL " + std::to_string(second) + " CONF_ID "));
    // The conference id is the last word of the reply.
    const std::string confId = reply.substr(reply.rfind(' ') + 1);
    // As recorded from Skype: the joining call's conference id is told after the reply too.
    EXPECT_THAT(takeNotifications(), ElementsAre("CALL " + std::to_string(second) + " CONF_ID " + confId,
                                                 "CALL " + std::to_string(first) + " CONF_ID " + confId,
                                                 "CALL " + std::to_string(first) + " STATUS INPROGRESS"));
    // The held call is resumed, and both calls now count two participants.
    EXPECT_EQ(ask("GET CALL " + std::to_string(first) + " CONF_PARTICIPANTS_COUNT"),
              "CALL " + std::to_string(first) + " CONF_PARTICIPANTS_COUNT 2");
    // Joining a call id that does not exist is refused with error 72.
    EXPECT_EQ(ask("SET CALL " + std::to_string(second) + " JOIN_CONFERENCE 999"), "ERROR 72 Cannot create conference");
}

TEST_F(EngineTest, RingTonesOfCallOutAndResumeAreSkypesSoundEvents) {
    // Ringtone ids 1104 and 1202 have the defaults call_out and resume. A set path may contain
    // spaces, and id 1 keeps its own default.
    EXPECT_EQ(ask("GET RINGTONE 1104"), "RINGTONE 1104 call_out");
    EXPECT_EQ(ask("GET RINGTONE 1202"), "RINGTONE 1202 resume");
    EXPECT_EQ(ask("SET RINGTONE 1104 /home/u/my sounds/dial.wav"), "RINGTONE 1104 /home/u/my sounds/dial.wav");
    EXPECT_EQ(ask("SET RINGTONE 1202 /home/u/resume.wav"), "RINGTONE 1202 /home/u/resume.wav");
    EXPECT_EQ(ask("GET RINGTONE 1104"), "RINGTONE 1104 /home/u/my sounds/dial.wav");
    EXPECT_EQ(ask("GET RINGTONE 1"), "RINGTONE 1 call_in");
    // Ids such as 1105 and 99999 are refused, and no ringtone command sends a notification.
    EXPECT_EQ(ask("SET RINGTONE 1105 x.wav"), "ERROR 115 Invalid ringtone");
    EXPECT_EQ(ask("SET RINGTONE 99999 x.wav"), "ERROR 115 Invalid ringtone");
    EXPECT_TRUE(takeNotifications().empty());
}

// What the phone's contact actions send, and what Skype tells its client back.
TEST_F(EngineTest, PhonebookCommandsChangeTheFriend) {
    addFriend("alice", "Alice A");
    addFriend("bob", "Bob B");
    ask("SET USER bob SPEEDDIAL 7");
    takeNotifications();

    // SET SPEEDDIAL without a value clears the speed dial; the reply ends in a space.
    EXPECT_EQ(ask("SET USER bob SPEEDDIAL"), "USER bob SPEEDDIAL ");
    EXPECT_EQ(ask("GET USER bob SPEEDDIAL"), "USER bob SPEEDDIAL ");
    EXPECT_EQ(ask("SET USER bob ISBLOCKED TRUE"), "USER bob ISBLOCKED TRUE");
    EXPECT_EQ(ask("SET USER bob DISPLAYNAME Bobby Tables"), "USER bob DISPLAYNAME Bobby Tables");
    // Each change to bob is also notified, in the order of the commands.
    EXPECT_THAT(takeNotifications(), ElementsAre("USER bob SPEEDDIAL ", "USER bob ISBLOCKED TRUE",
                                                 "USER bob DISPLAYNAME Bobby Tables"));
    EXPECT_EQ(ask("OPEN USERINFO bob"), "OPEN USERINFO bob");

    // Only this one notification follows, so OPEN USERINFO sent none. BUDDYSTATUS 1 drops alice
    // from the friends, and a second try fails with 519.
    EXPECT_EQ(ask("SET USER alice BUDDYSTATUS 1"), "USER alice BUDDYSTATUS 1");
    EXPECT_THAT(takeNotifications(), ElementsAre("USER alice BUDDYSTATUS 1"));
    EXPECT_EQ(ask("SEARCH FRIENDS"), "USERS bob");
    EXPECT_EQ(ask("SET USER alice BUDDYSTATUS 1"), "ERROR 519 Updating BUDDYSTATUS failed");
    // Once alice is no longer a friend, her display name cannot be set.
    EXPECT_EQ(ask("SET USER alice DISPLAYNAME Al"), "ERROR 26 Invalid user handle");
}

TEST_F(EngineTest, FriendsStatusChatAndLogoutAreNotified) {
    addFriend("alice", "Alice A");
    // Adding a friend notifies BUDDYSTATUS 3.
    EXPECT_THAT(takeNotifications(), ElementsAre("USER alice BUDDYSTATUS 3"));
    // A status in lower case is accepted and notified in upper case. The refused calls return an
    // error text and notify nothing, as the single notification shows.
    EXPECT_EQ(engine_.setOnlineStatus("alice", "dnd"), "");
    EXPECT_EQ(engine_.setOnlineStatus("alice", "sleeping"), "not an online status: sleeping");
    EXPECT_EQ(engine_.setOnlineStatus("nobody", "ONLINE"), "no friend nobody");
    EXPECT_THAT(takeNotifications(), ElementsAre("USER alice ONLINESTATUS DND"));

    const Outcome chat = engine_.receiveChatMessage("alice", "hello there");
    const std::string message = "CHATMESSAGE " + std::to_string(chat.id);
    // A chat message notifies RECEIVED. Marking it seen turns its status to READ, and a second
    // SEEN is refused.
    EXPECT_THAT(takeNotifications(), ElementsAre(message + " STATUS RECEIVED"));
    EXPECT_EQ(ask("GET " + message + " BODY"), message + " BODY hello there");
    EXPECT_EQ(ask("SET " + message + " SEEN"), message + " STATUS READ");
    EXPECT_EQ(ask("SET " + message + " SEEN"), "ERROR 32 Invalid WHAT");

    // After the removal, the friend list is empty apart from the trailing space.
    EXPECT_EQ(engine_.removeFriend("alice"), "");
    EXPECT_EQ(ask("SEARCH FRIENDS"), "USERS ");
    takeNotifications();
    EXPECT_FALSE(engine_.ringIncoming("+4930123", false).ok());  // a number rings only as a PSTN call
    const Outcome pstn = engine_.ringIncoming("+4930123", true);
    ASSERT_TRUE(pstn.ok());
    // Ringing with the pstn flag gives an INCOMING_PSTN call.
    EXPECT_EQ(ask("GET CALL " + std::to_string(pstn.id) + " TYPE"), "CALL " + std::to_string(pstn.id) + " TYPE INCOMING_PSTN");
    takeNotifications();
    // Logging out ends the live calls first.
    EXPECT_EQ(engine_.logout(), "");
    // The live PSTN call finishes first, then the history changes, then the user and connection
    // statuses go to LOGGEDOUT.
    EXPECT_THAT(takeNotifications(), ElementsAre("CALL " + std::to_string(pstn.id) + " STATUS FINISHED",
                                                 "CALLHISTORYCHANGED", "USERSTATUS LOGGEDOUT", "CONNSTATUS LOGGEDOUT"));
    // A logged-out engine takes no incoming call. After login, the new handle is the current user.
    EXPECT_FALSE(engine_.ringIncoming("alice", false).ok());
    EXPECT_EQ(engine_.login("newuser"), "");
    EXPECT_EQ(ask("GET CURRENTUSERHANDLE"), "CURRENTUSERHANDLE newuser");
}

}  // namespace
}  // namespace kolm::sim::skype
