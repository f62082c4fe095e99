// Calls as Skype reports them, from the first status to the history the manager reads.

#include <gtest/gtest.h>

#include <fstream>

#include "skype_test_support.h"

namespace kolm::middleware {
namespace {

namespace ini = shared::ini;
using testing::SkypeHandlerHarness;

// Each test starts signed in, with two known users. SetUp settles pending work and clears the
// journal, so a test sees only its own commands and effects.
class SkypeCallRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.feedAll({"CURRENTUSERHANDLE me", "USERSTATUS ONLINE", "USERS alice, bob", "USER alice DISPLAYNAME Alice L",
                   "USER bob DISPLAYNAME Bob"});
        h.settle();
        h.journal.clear();
    }

    // A call Skype announces with its details, as the middleware asks for them.
    void announce(std::string_view id, std::string_view type, std::string_view handle, std::string_view name,
                  std::string_view status, std::int64_t time = 1000) {
        // Mirrors what the middleware asks for: a first STATUS for an unknown call only asks for
        // the timestamp, and the timestamp then asks for details. The repeated STATUS at the end
        // is the one that can make the call current.
        const std::string call = "CALL " + std::string(id) + " ";
        h.feed(call + "STATUS " + std::string(status));
        h.feed(call + "TIMESTAMP " + std::to_string(time));
        h.feed(call + "TYPE " + std::string(type));
        h.feed(call + "PARTNER_HANDLE " + std::string(handle));
        h.feed(call + "PARTNER_DISPNAME " + std::string(name));
        h.feed(call + "STATUS " + std::string(status));
    }

    // Reports whether the line was already journaled before pending work settled, then settles. A
    // false result followed by has(line) shows that the notice came only after the file was
    // written.
    bool notifiedBeforeCommit(std::string_view line) {
        const bool early = h.journal.has(line);
        h.settle();
        return early;
    }

    SkypeHandlerHarness h;
};

TEST_F(SkypeCallRoadTest, IncomingCallIsAskedForThenBecomesCurrentAndRings) {
    h.feed("CALL 7 STATUS RINGING");
    // A status for an unknown call only asks for its timestamp. No call exists yet.
    EXPECT_EQ(h.journal.lines, (std::vector<std::string>{"cmd GET CALL 7 TIMESTAMP"}));
    EXPECT_EQ(h.model.findCall("7"), nullptr);

    h.journal.clear();
    h.feed("CALL 7 TIMESTAMP 1000");
    // The timestamp creates the call and asks for its details, then its status, in this fixed
    // order.
    EXPECT_EQ(h.journal.lines, (std::vector<std::string>{
                                   "cmd GET CALL 7 TYPE", "cmd GET CALL 7 PARTNER_DISPNAME", "cmd GET CALL 7 PARTNER_HANDLE",
                                   "cmd GET CALL 7 CONF_ID", "cmd GET CALL 7 CONF_PARTICIPANTS_COUNT",
                                   "cmd GET CALL 7 SEEN", "cmd GET CALL 7 STATUS"}));
    h.feedAll({"CALL 7 TYPE INCOMING_P2P", "CALL 7 PARTNER_HANDLE alice", "CALL 7 PARTNER_DISPNAME Alice L"});
    h.journal.clear();
    // Only now, with type and partner known, does the ringing status make call 7 current and start
    // the buzzer and both blink timers.
    h.feed("CALL 7 STATUS RINGING");

    ASSERT_NE(h.model.currentCall(), nullptr);
    EXPECT_EQ(h.model.currentCall()->id, "7");
    EXPECT_TRUE(h.journal.has("front"));
    EXPECT_TRUE(h.journal.has("text 5 Alice L"));
    EXPECT_TRUE(h.journal.has("buzzer on"));
    EXPECT_EQ(h.loop.timerPeriod(skype_timer::kCallingLed), platform::Milliseconds(200));
    EXPECT_EQ(h.loop.timerPeriod(skype_timer::kCallStateLed), platform::Milliseconds(100));
    EXPECT_FALSE(notifiedBeforeCommit("notify 1855")) << "the notice waits for the file";
    EXPECT_TRUE(h.journal.has("notify 1855"));
    EXPECT_EQ(h.fileValue(ini::section::kSkypeInfo, ini::key::kCallActive), "ENABLE");

    h.journal.clear();
    // 200 ms of virtual time fires the 200 ms timer at least once and the 100 ms timer at least
    // twice.
    h.time.advance(platform::Milliseconds(200));
    EXPECT_GE(h.journal.count("toggle 27"), 1);
    EXPECT_GE(h.journal.count("toggle 73"), 2) << "the call-state LED blinks at 100 ms";

    h.journal.clear();
    // Answering stops both blink timers and leaves both LEDs steadily on.
    h.feed("CALL 7 STATUS INPROGRESS");
    EXPECT_TRUE(h.journal.has("text 4 Alice L"));
    EXPECT_TRUE(h.journal.has("buzzer off"));
    EXPECT_TRUE(h.journal.has("led 27 on"));
    EXPECT_TRUE(h.journal.has("led 73 on"));
    EXPECT_FALSE(h.loop.timerActive(skype_timer::kCallingLed));
    EXPECT_FALSE(h.loop.timerActive(skype_timer::kCallStateLed));
}

TEST_F(SkypeCallRoadTest, MissedCallStopsRingingAndReachesTheHistory) {
    announce("7", "INCOMING_P2P", "alice", "Alice L", "RINGING");
    h.settle();
    h.journal.clear();

    h.feed("CALL 7 STATUS MISSED");
    EXPECT_EQ(h.model.currentCall(), nullptr);
    EXPECT_TRUE(h.journal.has("buzzer off"));
    EXPECT_TRUE(h.journal.has("text 6 Alice L"));
    EXPECT_TRUE(h.journal.has("item 15 4")) << "an unseen missed call lights its icon";
    EXPECT_TRUE(h.journal.has("led 27 off"));
    EXPECT_FALSE(notifiedBeforeCommit("notify 1855"));
    EXPECT_EQ(h.fileValue(ini::section::kSkypeInfo, ini::key::kCallActive), "DISABLE");

    h.journal.clear();
    // A history change sets off a search. The CALLS reply leads to a search for active calls, and
    // the history is written for the calls known so far; here that is only call 7.
    h.feed("CALLHISTORYCHANGED");
    EXPECT_TRUE(h.journal.has("cmd SEARCH CALLS"));
    h.feed("CALLS 7, 3");
    EXPECT_TRUE(h.journal.has("cmd SEARCH ACTIVECALLS"));
    EXPECT_FALSE(notifiedBeforeCommit("notify 1834"));
    EXPECT_TRUE(h.journal.has("notify 1834"));
    // Keys carry the "me" handle set in SetUp as their prefix.
    EXPECT_EQ(h.fileValue(ini::section::kCallHistory, "me_CALLCOUNT"), "1");
    EXPECT_EQ(h.fileValue(ini::section::kCallHistory, "me_CALLHANDLE0"), "alice");
    EXPECT_EQ(h.fileValue(ini::section::kCallHistory, "me_CALLTIMESTAMP0"), "1000");
    EXPECT_EQ(h.fileValue(ini::section::kCallHistory, "me_CALLTYPE0"), "MISSED");

    h.journal.clear();
    // The second CALLS line, empty here, makes the link ask each listed call for its timestamp in
    // list order.
    h.feed("CALLS ");
    EXPECT_EQ(h.journal.starting("cmd "),
              (std::vector<std::string>{"cmd GET CALL 7 TIMESTAMP", "cmd GET CALL 3 TIMESTAMP"}));
}

TEST_F(SkypeCallRoadTest, ChangedTimeStampMovesTheCallAndTheHistoryFollows) {
    h.feed("CALLHISTORYCHANGED");
    h.feed("CALLS 1, 2, 3");
    h.feed("CALLS ");
    announce("1", "OUTGOING_P2P", "bob", "Bob", "FINISHED", 50);
    announce("2", "INCOMING_PSTN", "+4930", "+4930", "FINISHED", 60);
    // Call 1 moves from 50 to 70 and ties with call 3. It comes first because it arrived first.
    h.feed("CALL 1 TIMESTAMP 70");
    announce("3", "INCOMING_P2P", "alice", "Alice L", "MISSED", 70);
    h.settle();
    std::vector<std::string> order;
    for (const auto& call : h.model.calls()) order.push_back(call->id);
    EXPECT_EQ(order, (std::vector<std::string>{"1", "3", "2"})) << "newest first, equal times in arrival order";
    EXPECT_EQ(h.fileValue(ini::section::kCallHistory, "me_CALLCOUNT"), "3");
    EXPECT_EQ(h.fileValue(ini::section::kCallHistory, "me_CALLHANDLE0"), "bob");
    EXPECT_EQ(h.fileValue(ini::section::kCallHistory, "me_CALLTIMESTAMP0"), "70");
    EXPECT_EQ(h.fileValue(ini::section::kCallHistory, "me_CALLHANDLE2"), "+4930");
}

TEST_F(SkypeCallRoadTest, HistoryIsWrittenOnceTheLastRequestedStatusArrived) {
    h.feed("CALLHISTORYCHANGED");
    h.feed("CALLS 1, 2");
    h.feed("CALLS ");
    h.settle();
    h.journal.clear();
    announce("1", "OUTGOING_P2P", "bob", "Bob", "RINGING", 50);
    // A call taken from the history list is stored as finished even when Skype reports it ringing.
    EXPECT_EQ(h.model.currentCall(), nullptr) << "a history call never becomes current";
    EXPECT_EQ(h.model.findCall("1")->status, call_status::kFinished);
    h.settle();
    // The history waits while call 2, the last one requested, has not yet reported its status.
    EXPECT_FALSE(h.journal.has("notify 1834"));
    announce("2", "INCOMING_PSTN", "+4930", "+4930", "FINISHED", 60);
    h.settle();
    EXPECT_TRUE(h.journal.has("notify 1834"));
    EXPECT_EQ(h.fileValue(ini::section::kCallHistory, "me_CALLCOUNT"), "2");
    // Index 0 is call 2, which is newer (60 against 50).
    EXPECT_EQ(h.fileValue(ini::section::kCallHistory, "me_CALLTYPE0"), "RECEIVED");
    EXPECT_EQ(h.fileValue(ini::section::kCallHistory, "me_CALLTYPE1"), "DIALLED");
}

TEST_F(SkypeCallRoadTest, FailedOutgoingCallIsClearedInSkypeAndOnThePhone) {
    announce("9", "OUTGOING_P2P", "bob", "Bob", "ROUTING");
    EXPECT_TRUE(h.journal.has("text 3 Bob"));
    // While an outgoing call is routing, the call-state LED blinks every 400 ms.
    EXPECT_EQ(h.loop.timerPeriod(skype_timer::kCallStateLed), platform::Milliseconds(400));
    h.journal.clear();

    h.feed("CALL 9 STATUS FAILED");
    // A failed call is cleared through the window port exactly once.
    EXPECT_EQ(h.journal.count("clear failed call"), 1);
    EXPECT_TRUE(h.journal.has("item 9 0"));
    EXPECT_EQ(h.model.currentCall(), nullptr);
    h.settle();
    EXPECT_EQ(h.fileValue(ini::section::kSkypeInfo, ini::key::kCallActive), "DISABLE");
}

TEST_F(SkypeCallRoadTest, EndingCurrentCallAsksForTheHeldOneAndShowsNothing) {
    announce("1", "INCOMING_P2P", "alice", "Alice L", "INPROGRESS", 100);
    announce("2", "OUTGOING_P2P", "bob", "Bob", "LOCALHOLD", 200);
    ASSERT_EQ(h.model.currentCall()->id, "1");
    h.settle();
    // The held call is listed under the user's prefix in the form id_handle, with a count of 1.
    // The call in progress stays current.
    EXPECT_EQ(h.fileValue(ini::section::kHoldCalls, "me_1"), "2_bob");
    EXPECT_EQ(h.fileValue(ini::section::kHoldCalls, "me_COUNT"), "1");
    h.journal.clear();

    // Ending the current call asks for the held call's status. No call is current until that one
    // reports INPROGRESS.
    h.feed("CALL 1 STATUS FINISHED");
    EXPECT_TRUE(h.journal.has("cmd GET CALL 2 STATUS"));
    EXPECT_TRUE(h.journal.starting("text 7").empty()) << "nothing is shown for the ended call";
    EXPECT_EQ(h.model.currentCall(), nullptr);

    h.journal.clear();
    h.feed("CALL 2 STATUS INPROGRESS");
    ASSERT_NE(h.model.currentCall(), nullptr);
    EXPECT_EQ(h.model.currentCall()->id, "2");
    EXPECT_TRUE(h.journal.has("text 4 Bob"));
}

TEST_F(SkypeCallRoadTest, DoNotDisturbKeepsTheRingerQuiet) {
    // Do-not-disturb mutes only the buzzer.
    h.feed("USERSTATUS DND");
    announce("7", "INCOMING_P2P", "alice", "Alice L", "RINGING");
    EXPECT_TRUE(h.journal.has("text 5 Alice L")) << "the call still shows";
    EXPECT_FALSE(h.journal.has("buzzer on"));
}

TEST_F(SkypeCallRoadTest, AnsweringMachineTimerRunsWhileTheCallRings) {
    {
        // The braces close the appended stream, so the settings are on disk before the call
        // arrives.
        std::ofstream(h.settingsPath(), std::ios::app) << "\n[VM]\nVOICEMAIL=1\nRING2VM=5\nCALLRECORD=1\n";
    }
    announce("7", "INCOMING_P2P", "alice", "Alice L", "RINGING");
    // With these settings the answering-machine timer runs at 10000 ms while the call rings.
    EXPECT_EQ(h.loop.timerPeriod(skype_timer::kAnsweringMachineRing), platform::Milliseconds(10000));
    h.feed("CALL 7 STATUS INPROGRESS");
    EXPECT_FALSE(h.loop.timerActive(skype_timer::kAnsweringMachineRing));
    EXPECT_TRUE(h.journal.has("start recording"));
}

TEST_F(SkypeCallRoadTest, SeenAndHoldIconsAreSentOnlyWhenTheyChange) {
    announce("7", "INCOMING_P2P", "alice", "Alice L", "RINGING");
    h.feed("CALL 7 STATUS MISSED");
    h.feed("CALL 7 SEEN FALSE");
    // MISSED and then SEEN FALSE would both give the same icon, but it is sent only once.
    EXPECT_EQ(h.journal.count("item 15 4"), 1);
    h.feed("CALL 7 SEEN TRUE");
    EXPECT_EQ(h.journal.count("item 15 3"), 1);

    announce("8", "INCOMING_P2P", "bob", "Bob", "INPROGRESS", 2000);
    h.feed("CALL 8 STATUS REMOTEHOLD");
    h.feed("CALL 8 STATUS ONHOLD");
    EXPECT_EQ(h.journal.count("item 15 8"), 1);
    // A conference id changes which icons follow. Returning to INPROGRESS then sends two different
    // items, each once.
    h.feed("CALL 8 CONF_ID 55");
    h.feed("CALL 8 STATUS INPROGRESS");
    EXPECT_EQ(h.journal.count("item 15 7"), 1);
    EXPECT_EQ(h.journal.count("item 15 10"), 1);
}

}  // namespace
}  // namespace kolm::middleware
