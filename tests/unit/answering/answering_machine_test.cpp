/*
 * Tests the answering machine against the fakes of AnsweringWorld. Each test advances virtual time
 * so timers fire, then reads the results back from the journal of Skype commands and notices, the
 * file requests the fake driver received, the posted window messages and the engine's state. The
 * RingingCall fixture turns voicemail on with Ring2Vm 5 and a 30-second message length, creates a
 * greeting and makes a ringing call from bob current. The tests without the fixture build their
 * own world for call recording, new-message detection, tones, line dial mode and dialling out.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "answering_test_support.h"
#include "answering/message_files.h"

namespace kolm::middleware::testing {
namespace {

namespace key = shared::ini::key;
using platform::Milliseconds;
using State = AnsweringEngine::State;

// The answering machine is on, the greeting exists; a call from bob rings for ann.
class RingingCall : public ::testing::Test {
protected:
    // The voicemail values are written before load(), because loadSettings reads them from the
    // settings file only at that call.
    void SetUp() override {
        w.setVm(key::kVoicemail, "1");
        w.setVm(key::kRing2Vm, "5");
        w.setVm(key::kVmDuration, "30");
        w.load();
        // Only the greeting's existence matters here. WithoutAGreetingTheCallerIsRecordedAtOnce
        // removes this file, and the machine then records the caller at once instead of playing
        // it.
        std::ofstream(w.install() / "Greeting.wav") << "RIFF";
        w.model.userHandle = "ann";
        call = &w.call("7", "bob", call_status::kRinging);
        // What the Skype side does when the call starts ringing.
        w.loop.setTimer(skype_timer::kAnsweringMachineRing, Milliseconds(w.machine.voiceSettings().ringWaitMilliseconds()));
    }

    // This is the prefix of a message recorded from bob for ann: installation/VM/ann/bob_, which
    // the file name continues and ends with _N.wav.
    std::string messageFile() const { return (w.install() / "VM" / "ann" / "bob_").string(); }

    AnsweringWorld w;
    CallRecord* call = nullptr;
};

// A driver query answer of 1 makes the greeting count as still playing, so the engine stays in
// kGreeting after answering.
TEST_F(RingingCall, RingTimerAnswersAfterTwiceRing2VmAndPlaysTheGreeting) {
    w.access.setFileQueryAnswer(1);
    // With Ring2Vm 5 the ring wait is 5 × 2000 = 10000 ms, so one millisecond short of it Skype
    // has not yet been told to answer.
    w.time.advance(Milliseconds(9999));
    EXPECT_FALSE(w.journal.has("cmd SET CALL 7 STATUS INPROGRESS"));
    w.time.advance(Milliseconds(1));
    EXPECT_TRUE(w.journal.has("cmd SET CALL 7 STATUS INPROGRESS"));
    EXPECT_FALSE(w.loop.timerActive(skype_timer::kAnsweringMachineRing));
    ASSERT_EQ(w.driverRequests().size(), 1u);
    // Requests read "type stream path". "1 0" is a start on stream 0 carrying the greeting's full
    // path, and it is the only request sent so far.
    EXPECT_EQ(w.driverRequests()[0], "1 0 " + (w.install() / "Greeting.wav").string());
    EXPECT_EQ(w.machine.engine().state(), State::kGreeting);
    // Answering already creates the caller's message folder VM/ann, although only the greeting is
    // playing.
    EXPECT_TRUE(std::filesystem::is_directory(w.install() / "VM" / "ann"));
}

// The call is put in progress before the ring timer fires. When the timer fires, the machine finds
// the call no longer ringing, so it neither answers nor asks the driver for anything.
TEST_F(RingingCall, ACallNoLongerRingingIsNotAnswered) {
    w.setStatus(*call, call_status::kInProgress);
    w.time.advance(Milliseconds(10000));
    EXPECT_FALSE(w.journal.has("cmd SET CALL 7 STATUS INPROGRESS"));
    EXPECT_TRUE(w.driverRequests().empty());
}

TEST_F(RingingCall, GreetingEndThenRecordingThenOneHangUpAfterTheLongestLength) {
    w.access.setFileQueryAnswer(1);
    w.time.advance(Milliseconds(10000));
    w.setStatus(*call, call_status::kInProgress);
    // Three seconds after answering, the query still reports 1, so the greeting has not ended.
    w.time.advance(Milliseconds(3000));
    EXPECT_EQ(w.machine.engine().state(), State::kGreeting);
    // Once the query answers 0, the engine sees the greeting's end within the next second and
    // switches to recording.
    w.access.setFileQueryAnswer(0);
    w.time.advance(Milliseconds(1000));
    ASSERT_EQ(w.machine.engine().state(), State::kRecording);
    const auto requests = w.driverRequests();
    ASSERT_GE(requests.size(), 2u);
    // The play stream is stopped ("0 0") before the caller is recorded on stream 1 into a
    // bob_…_N.wav file.
    EXPECT_EQ(requests[requests.size() - 2], "0 0");
    EXPECT_TRUE(requests.back().starts_with("1 1 " + messageFile())) << requests.back();
    EXPECT_TRUE(requests.back().ends_with("_N.wav"));

    // With VmDuration 30, no message-full notice is posted within 30 s of recording. One is posted
    // by 31 s, and five more seconds bring no second one.
    w.time.advance(Milliseconds(30000));
    EXPECT_EQ(w.postedCount(wm::kMessageFull), 0);
    w.time.advance(Milliseconds(1000));
    EXPECT_EQ(w.postedCount(wm::kMessageFull), 1);
    w.time.advance(Milliseconds(5000));
    EXPECT_EQ(w.postedCount(wm::kMessageFull), 1);

    // The call's end stops both channels.
    w.machine.stopAnsweringAndRecording();
    // Stopping returns the engine to idle and cancels the driver tick timer.
    EXPECT_EQ(w.machine.engine().state(), State::kIdle);
    EXPECT_FALSE(w.loop.timerActive(answering_timer::kDriverTick));
    const auto after = w.driverRequests();
    // Both channels are stopped, stream 1 first and then stream 0.
    EXPECT_EQ(after[after.size() - 2], "0 1");
    EXPECT_EQ(after.back(), "0 0");
}

// Without Greeting.wav, the first and only driver request is already a start on stream 1, the
// caller's recording.
TEST_F(RingingCall, WithoutAGreetingTheCallerIsRecordedAtOnce) {
    std::filesystem::remove(w.install() / "Greeting.wav");
    w.time.advance(Milliseconds(10000));
    EXPECT_EQ(w.machine.engine().state(), State::kRecording);
    ASSERT_EQ(w.driverRequests().size(), 1u);
    EXPECT_TRUE(w.driverRequests()[0].starts_with("1 1 "));
}

// Once the driver is released the machine reports itself unusable. The ring timer then changes
// nothing, and not even a query reaches the driver.
TEST_F(RingingCall, WithoutTheDriverNothingIsAnswered) {
    w.driver.Release();
    EXPECT_FALSE(w.machine.usable());
    w.time.advance(Milliseconds(10000));
    EXPECT_EQ(w.machine.engine().state(), State::kIdle);
    EXPECT_TRUE(w.access.fileRequests().empty());
}

// With VmFolder "/" the message folder stays under installation/VM, and the '/' in the handle
// "../ann" becomes '_', giving ".._ann". reloadSettings picks up both the changed setting and the
// handle.
TEST_F(RingingCall, RootFolderSettingKeepsMessagesUnderTheInstallation) {
    w.setVm(key::kVmFolder, "/");
    w.model.userHandle = "../ann";
    w.machine.reloadSettings();
    w.time.advance(Milliseconds(10000));
    EXPECT_TRUE(std::filesystem::is_directory(w.install() / "VM" / ".._ann"));
    EXPECT_EQ(w.machine.engine().file().parent_path(), w.install() / "VM" / ".._ann");
}

// startCallRecording on a call that is only ringing sends nothing. Once the call is in progress,
// it starts stream 2 into CR/ann/carol_…_W.wav.
TEST(CallRecording, RecordsOnlyACallInProgressAndTellsTheManagerWhenSaved) {
    AnsweringWorld w;
    w.load();
    w.model.userHandle = "ann";
    auto& call = w.call("9", "carol", call_status::kRinging);
    w.machine.startCallRecording();
    EXPECT_TRUE(w.access.fileRequests().empty());

    w.setStatus(call, call_status::kInProgress);
    w.machine.startCallRecording();
    ASSERT_TRUE(w.machine.recordingCall());
    EXPECT_FALSE(w.machine.recorderIdle());
    const auto requests = w.driverRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].starts_with("1 2 " + (w.install() / "CR" / "ann" / "carol_").string()));
    EXPECT_TRUE(requests[0].ends_with("_W.wav"));

    // Stopping sends "0 2" and journals exactly one "notify 1829".
    w.machine.stopAnsweringAndRecording();
    EXPECT_EQ(w.driverRequests().back(), "0 2");
    EXPECT_EQ(w.journal.count("notify 1829"), 1);
    // Nothing runs: nothing is sent, nobody is told.
    const auto sent = w.access.fileRequests().size();
    w.machine.stopAnsweringAndRecording();
    EXPECT_EQ(w.access.fileRequests().size(), sent);
    EXPECT_EQ(w.journal.count("notify 1829"), 1);
}

// The -1 default of readInt tells a missing CallRecord key apart from a written 0 or 1.
TEST(CallRecording, HandsetSwitchWritesTheFlagAndFollowsIt) {
    AnsweringWorld w;
    w.load();
    w.call("9", "carol", call_status::kInProgress);
    w.machine.setCallRecordingEnabled(true);
    EXPECT_TRUE(w.machine.recordingCall());
    EXPECT_EQ(w.settings.readInt(shared::ini::section::kVm, key::kCallRecord, -1), 1);
    w.machine.setCallRecordingEnabled(false);
    EXPECT_FALSE(w.machine.recordingCall());
    EXPECT_EQ(w.settings.readInt(shared::ini::section::kVm, key::kCallRecord, -1), 0);
}

// Answering with the machine ends the running call recording, with its one notice, and the engine
// records a message instead.
TEST(CallRecording, AMessageTakesOverFromARecording) {
    AnsweringWorld w;
    w.load();
    w.call("9", "carol", call_status::kInProgress);
    w.machine.startCallRecording();
    w.machine.answerWithMachine();
    EXPECT_FALSE(w.machine.recordingCall());
    EXPECT_EQ(w.machine.engine().state(), State::kRecording);
    EXPECT_EQ(w.journal.count("notify 1829"), 1);
}

// "old_1_W.wav" sorts after "new_2_W.wav" by name. Its write time is set two hours back, so only
// the modification time makes new_2 the newest file.
TEST(CallRecording, PlayLastPlaysTheNewestRecording) {
    AnsweringWorld w;
    w.load();
    w.model.userHandle = "ann";
    const auto folder = w.install() / "CR" / "ann";
    ASSERT_TRUE(MakeFolder(folder));
    std::ofstream(folder / "old_1_W.wav") << "x";
    std::ofstream(folder / "new_2_W.wav") << "x";
    std::filesystem::last_write_time(folder / "old_1_W.wav",
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
    w.machine.playLastCallRecording();
    EXPECT_TRUE(w.journal.has("play new_2_W.wav"));
}

// While the model flag callback returns true, a _N.wav file in VM/ann counts as a new message and
// sets indicator 1. With the flag false, files are ignored and only an UNPLAYED voicemail in the
// Skype model counts.
TEST(NewMessages, FilesWithTheModelFlagUnplayedVoicemailsWithout) {
    AnsweringWorld w;
    w.load();
    w.model.userHandle = "ann";
    EXPECT_FALSE(w.machine.newMessagesExist());
    ASSERT_TRUE(MakeFolder(w.install() / "VM" / "ann"));
    std::ofstream(w.install() / "VM" / "ann" / "bob_1_N.wav") << "x";
    EXPECT_TRUE(w.machine.newMessagesExist());
    EXPECT_TRUE(w.machine.indicatorStates()[1]);

    w.modelFlag = false;
    EXPECT_FALSE(w.machine.newMessagesExist());
    VoicemailRecord* voicemail = w.model.addVoicemail("3", SkypeModel::VoicemailPlace::kFront);
    voicemail->status = "UNPLAYED";
    EXPECT_TRUE(w.machine.newMessagesExist());
}

// The reviewed notice is handled (true) and journals exactly the item line followed by the phone's
// status refresh, in that order.
TEST(NewMessages, ReviewedNoticeShowsTheIndicatorAndRefreshes) {
    AnsweringWorld w;
    w.load();
    EXPECT_TRUE(w.machine.onManagerRequest(shared::ChangeCode::kRecordedMessagesReviewed, 0));
    EXPECT_EQ(w.journal.lines, (std::vector<std::string>{"item 15 5", "refresh status"}));
}

TEST(Tones, OnlyTheGatewayAndAnsweringControllersPlayThem) {
    for (const bool gateway : {true, false}) {
        AnsweringWorld w;
        // The world turns on type130 by default, so the descriptor is reset and only type129
        // decides whether tones play. The stop request is reported as handled in both cases.
        w.mcu = {};
        w.mcu.type129 = gateway;
        w.machine.playRespondingTone();
        EXPECT_EQ(w.journal.has("tone RespondingTone.wav"), gateway);
        EXPECT_EQ(w.machine.onManagerRequest(shared::ChangeCode::kStopRespondingTone, 0), true);
        EXPECT_EQ(w.journal.has("stop tone RespondingTone.wav"), gateway);
    }
}

// DefaultPstn 1 is loaded first. Outside a call, the manager's notice enters line dial mode and
// leaving it journals the listed items in order. During an in-progress call, the same notice
// changes nothing and journals nothing.
TEST(LineDialMode, ManagerNoticeOutsideACallSwitchesIt) {
    AnsweringWorld w;
    w.setVm(key::kDefaultPstn, "1");
    w.load();
    w.machine.onManagerRequest(shared::ChangeCode::kLineDialMode, 1);
    EXPECT_TRUE(w.machine.lineDialModeActive());
    w.machine.leaveLineDialMode();
    EXPECT_FALSE(w.machine.lineDialModeActive());
    EXPECT_EQ(w.journal.lines, (std::vector<std::string>{"item 46 1", "item 41 1", "item 46 0", "item 46 1",
                                                         "item 41 0", "item 46 0"}));
    w.journal.clear();
    w.call("1", "bob", call_status::kInProgress);
    w.machine.onManagerRequest(shared::ChangeCode::kLineDialMode, 1);
    EXPECT_FALSE(w.machine.lineDialModeActive());
    EXPECT_TRUE(w.journal.lines.empty());
}

// With "1,2" the first key is pressed at 2500 ms and released 100 ms later. The comma takes the
// next 100 ms, and key 2 follows 3000 ms after that, at 5700 ms. The key is released at 5800 ms,
// "item 34 255" is journaled at 5900 ms, and nothing follows for ten seconds.
TEST(CallOut, KeyCodesWithACommaPause) {
    AnsweringWorld w;
    w.setVm(key::kCallNum, "1,2");
    w.load();
    w.machine.startAnsweringThread();
    const auto at = [&](int ms) {
        w.time.advance(Milliseconds(ms));
        std::vector<std::string> lines = w.journal.lines;
        w.journal.clear();
        return lines;
    };
    EXPECT_TRUE(at(2499).empty());
    EXPECT_EQ(at(1), (std::vector<std::string>{"item 34 1"}));
    EXPECT_EQ(at(100), (std::vector<std::string>{"item 34 0"}));
    at(100);  // the comma
    EXPECT_TRUE(at(2999).empty());
    EXPECT_EQ(at(1), (std::vector<std::string>{"item 34 2"}));
    EXPECT_EQ(at(100), (std::vector<std::string>{"item 34 0"}));
    EXPECT_EQ(at(100), (std::vector<std::string>{"item 34 255"}));
    EXPECT_TRUE(at(10000).empty());
}

// After the restart at 2600 ms, only "item 34 1" appears in the next 2500 ms. The first run's
// later keys never come, and the new run starts over from its first digit after the same 2500 ms
// delay.
TEST(CallOut, StartingAgainDropsTheRunningDialling) {
    AnsweringWorld w;
    w.setVm(key::kCallNum, "12");
    w.load();
    w.machine.startAnsweringThread();
    w.time.advance(Milliseconds(2600));
    w.machine.startAnsweringThread();
    w.journal.clear();
    w.time.advance(Milliseconds(2500));
    EXPECT_EQ(w.journal.lines, (std::vector<std::string>{"item 34 1"}));
}

}  // namespace
}  // namespace kolm::middleware::testing
