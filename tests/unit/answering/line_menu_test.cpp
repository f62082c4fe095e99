/*
 * Tests the line menu a caller on the gateway's line reaches. Digits typed on the line are fed to
 * takeLineMenuDigit as handset key codes. Prompts are fake sound files, and the test marks each
 * one's end by clearing nowPlaying. Results are read from the menu state, the journal and posted
 * kLineMenuDigit messages, where a hang-up is one carrying kHangUpCode. The fixture sets only
 * type129 on the controller, stores AmProduct and a 30-second message length, and makes every
 * prompt file playable.
 */
#include <gtest/gtest.h>

#include "answering_test_support.h"

namespace kolm::middleware::testing {
namespace {

namespace key = shared::ini::key;
using platform::Milliseconds;

// A caller on the gateway's line; the password is 1234 and every prompt plays for 3 seconds.
class LineCaller : public ::testing::Test {
protected:
    void SetUp() override {
        w.mcu = {};
        w.mcu.type129 = true;
        w.setVm(key::kAmProduct, "11275058");
        w.setVm(key::kVmDuration, "30");
        w.load();
        w.model.userHandle = "ann";
        w.sound.playable = {"AMSelGreeting.wav", "AMSelFailed.wav",    "AMPswdGreeting.wav", "AMPswdRetrying.wav",
                            "AMPswdFailed.wav",  "AMPswdPass.wav",     "AMWrongSkypeOut.wav", "Greeting.wav"};
    }

    // The prompt plays its length; then the player is done.
    void promptEnds() {
        // Advances by the fake's 3-second length, then marks the player as finished.
        w.time.advance(Milliseconds(3000));
        w.sound.nowPlaying = false;
    }
    void key(const char* digits) {
        for (const char* d = digits; *d != '\0'; ++d) {
            // '1' to '9' map to 0xA1 to 0xA9 ('4' gives 0xA4) and '0' maps to 0xAB. Every key must
            // be taken by the menu.
            const auto code = static_cast<std::uint8_t>(*d == '0' ? 0xAB : 0xA1 + (*d - '1'));
            EXPECT_TRUE(w.machine.takeLineMenuDigit(code));
        }
    }
    LineMenu::State state() const { return w.machine.lineMenu()->state(); }
    int hangUps() const { return w.postedCount(wm::kLineMenuDigit, LineMenu::kHangUpCode); }

    AnsweringWorld w;
};

// Three digits leave the menu in the password greeting; the fourth passes it. Each of the four
// password digits clears Skype's dial field, while the digits of the following number do not.
TEST_F(LineCaller, APasswordPassesOnlyWithExactlyFourMatchingDigits) {
    w.machine.startMessageMenu(LineMenu::kPassword);
    EXPECT_TRUE(w.journal.has("play AMPswdGreeting.wav"));
    key("123");
    EXPECT_EQ(state(), LineMenu::kPasswordGreeting);
    key("4");
    EXPECT_EQ(state(), LineMenu::kPassGreeting);
    EXPECT_TRUE(w.journal.has("play AMPswdPass.wav"));
    EXPECT_EQ(w.journal.count("clear dial field"), 4);  // the password stays out of Skype's dial field
    key("5551234");
    EXPECT_EQ(w.machine.lineMenu()->number(), "5551234");
    EXPECT_EQ(w.journal.count("clear dial field"), 4);  // the number may show there
}

// With AmProduct empty, even "0000" is rejected and the retry prompt plays.
TEST_F(LineCaller, WithoutAmProductEveryEntryFails) {
    w.setVm(key::kAmProduct, "");
    w.machine.reloadSettings();
    w.machine.startMessageMenu(LineMenu::kPassword);
    key("0000");
    EXPECT_EQ(state(), LineMenu::kWaitPassword);
    EXPECT_TRUE(w.journal.has("play AMPswdRetrying.wav"));
}

// The third wrong entry fails the password, but the call is not hung up while the failure prompt
// still plays.
TEST_F(LineCaller, ThreeWrongEntriesEndTheCall) {
    w.machine.startMessageMenu(LineMenu::kPassword);
    key("1111");
    EXPECT_EQ(state(), LineMenu::kWaitPassword);
    key("2222");
    EXPECT_EQ(state(), LineMenu::kWaitPassword);
    EXPECT_EQ(w.journal.count("play AMPswdRetrying.wav"), 2);
    key("3333");
    EXPECT_EQ(state(), LineMenu::kPasswordFailed);
    EXPECT_TRUE(w.journal.has("play AMPswdFailed.wav"));
    EXPECT_EQ(hangUps(), 0);
    // The failure prompt plays to its end (checked again each second), then the call ends.
    w.time.advance(Milliseconds(6000));
    EXPECT_EQ(hangUps(), 0);
    w.sound.nowPlaying = false;
    w.time.advance(Milliseconds(1000));
    EXPECT_EQ(hangUps(), 1);
    EXPECT_FALSE(w.machine.messageMenuRunning());
    // A digit now is the handset's again.
    EXPECT_FALSE(w.machine.takeLineMenuDigit(0xA1));
    // Ending a menu that no longer runs leaves the player alone.
    w.machine.playRespondingTone();
    // Stopping a menu that has already ended leaves the responding tone playing.
    w.machine.stopMessageMenu();
    EXPECT_TRUE(w.sound.tone.has_value());
}

// One second after the greeting ends, the menu waits for the password. Five seconds of silence
// bring the first retry, and each retry prompt plus two silent seconds count as a further wrong
// entry, so the third silence fails.
TEST_F(LineCaller, SilenceCountsAsAWrongEntry) {
    w.machine.startMessageMenu(LineMenu::kPassword);
    promptEnds();
    w.time.advance(Milliseconds(1000));
    EXPECT_EQ(state(), LineMenu::kWaitPassword);
    w.time.advance(Milliseconds(5000));  // first retry
    promptEnds();
    w.time.advance(Milliseconds(2000));  // second retry
    promptEnds();
    w.time.advance(Milliseconds(2000));
    EXPECT_EQ(state(), LineMenu::kPasswordFailed);
}

// Waiting for a selection ends exactly at 20 s: still waiting at 19999 ms, failed at 20000 ms.
TEST_F(LineCaller, NoSelectionWithinTwentySecondsEndsTheCall) {
    w.machine.startMessageMenu(LineMenu::kSelect);
    promptEnds();
    w.time.advance(Milliseconds(1000));
    EXPECT_EQ(state(), LineMenu::kWaitSelection);
    w.time.advance(Milliseconds(19999));
    EXPECT_EQ(state(), LineMenu::kWaitSelection);
    w.time.advance(Milliseconds(1));
    EXPECT_EQ(state(), LineMenu::kSelectionFailed);
    EXPECT_TRUE(w.journal.has("play AMSelFailed.wav"));
    promptEnds();
    w.time.advance(Milliseconds(1000));
    EXPECT_EQ(hangUps(), 1);
}

// Key '1' plays the greeting and then records the caller into VM/ann/PSTN_…_N.wav. After the
// 30-second length the call is hung up once, kLineMenuRecorded is posted once and the recording is
// stopped.
TEST_F(LineCaller, LeavingAMessageRecordsItAndTellsTheManager) {
    w.machine.startMessageMenu(LineMenu::kSelect);
    key("1");
    EXPECT_EQ(state(), LineMenu::kGreeting);
    EXPECT_TRUE(w.journal.has("play Greeting.wav"));
    promptEnds();
    w.time.advance(Milliseconds(1000));
    EXPECT_EQ(state(), LineMenu::kRecording);
    const auto recorded = w.journal.starting("record ");
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_TRUE(recorded[0].starts_with("record " + (w.install() / "VM" / "ann" / "PSTN_").string()));
    EXPECT_TRUE(recorded[0].ends_with("_N.wav"));
    w.time.advance(Milliseconds(30000));
    EXPECT_EQ(hangUps(), 1);
    EXPECT_EQ(w.postedCount(wm::kLineMenuRecorded), 1);
    EXPECT_TRUE(w.journal.has("stop recording"));
}

// With SkypeOut available, a passed password and a number entered, '*' (0xAA) makes Skype call
// that number and ends the menu.
TEST_F(LineCaller, SwitchSymbolCallsTheNumberOrHandsTheKeyBack) {
    w.model.hasSkypeOut = true;
    w.machine.startMessageMenu(LineMenu::kPassword);
    key("1234");
    key("5551234");
    EXPECT_TRUE(w.machine.takeLineMenuDigit(0xAA));  // '*', the switch symbol
    EXPECT_TRUE(w.journal.has("cmd CALL 5551234"));
    EXPECT_FALSE(w.machine.messageMenuRunning());

    // Without a number the menu ends and the key goes back to the handset's handling.
    w.machine.startMessageMenu(LineMenu::kPassword);
    // With no number, the key is still taken but the menu ends. Once pending work runs, the key is
    // posted back as kLineMenuDigit with wParam 0xB6.
    EXPECT_TRUE(w.machine.takeLineMenuDigit(0xB6));
    EXPECT_FALSE(w.machine.messageMenuRunning());
    w.time.runPending();
    EXPECT_EQ(w.postedCount(wm::kLineMenuDigit, 0xB6), 1);
    // '#' is not the switch symbol: it is the handset's.
    w.machine.startMessageMenu(LineMenu::kSelect);
    // In the selection menu, '#' (0xAC) is not taken, so the handset handles it.
    EXPECT_FALSE(w.machine.takeLineMenuDigit(0xAC));
}

}  // namespace
}  // namespace kolm::middleware::testing
