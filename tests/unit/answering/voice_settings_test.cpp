/*
 * Tests how the answering machine reads its voice settings: the password decoding, the call-out
 * digits as handset key codes, the start values and the file values over them, folder fallbacks,
 * the items pushed to the handset and what a reload does to a running call. All but the first two
 * tests go through AnsweringWorld, whose journal records the lines the machine sends. These
 * include items, commands and notices.
 */
#include <gtest/gtest.h>

#include "answering_test_support.h"
#include "answering/voice_settings.h"

namespace kolm::middleware::testing {
namespace {

namespace key = shared::ini::key;

TEST(VoiceSettings, PasswordIsTheStoredValueOver9137InFourDigits) {
    struct Case {
        const char* stored;
        const char* password;
    };
    // The stored value is divided by 9137 with the remainder dropped and printed in four digits.
    // 63959 / 9137 = 7 gives "0007", and 91369999 still gives 9999. Empty, non-numeric and
    // negative values, or a quotient of 10000 or more, give "xxxx".
    const Case cases[] = {
        {"11275058", "1234"},  // 1234 * 9137
        {"63959", "0007"},     // leading zeros kept
        {"0", "0000"},
        {"91369999", "9999"},  // 9999 * 9137 + 9136
        {"", "xxxx"},          // missing: no password
        {"12ab", "xxxx"},
        {"-9137", "xxxx"},
        {"91370000", "xxxx"},  // 10000: not four digits
    };
    for (const Case& c : cases) EXPECT_EQ(PasswordFromAmProduct(c.stored), c.password) << c.stored;
}

TEST(VoiceSettings, CallNumBecomesHandsetKeyCodes) {
    // '0' maps to 11, '*' to 10, '#' to 12 and ',' to 13, and digits 1 to 9 keep their value. Any
    // other character, such as '-', 'x' or space, is dropped.
    EXPECT_EQ(CallOutKeyCodes("0,1#"), (std::vector<std::uint8_t>{11, 13, 1, 12}));
    EXPECT_EQ(CallOutKeyCodes("9*-x 2"), (std::vector<std::uint8_t>{9, 10, 2}));
    EXPECT_TRUE(CallOutKeyCodes("").empty());
}

TEST(VoiceSettings, StartValuesThenTheFileOverThem) {
    AnsweringWorld w;
    w.load();
    const VoiceSettings& voice = w.machine.voiceSettings();
    // Each ring counts 2000 ms, so 12 rings wait 24000 ms and 5 rings wait 10000 ms.
    EXPECT_EQ(voice.ring2Vm, 12);
    EXPECT_EQ(voice.ringWaitMilliseconds(), 24000);
    EXPECT_EQ(voice.vmDuration, 30);
    EXPECT_EQ(voice.password, "xxxx");
    // Without settings the folders lie under the install folder: VM for messages, CR for
    // recordings and Greeting.wav for the greeting.
    EXPECT_EQ(voice.messageFolder, w.install() / "VM");
    EXPECT_EQ(voice.recordingFolder, w.install() / "CR");
    EXPECT_EQ(voice.greeting, w.install() / "Greeting.wav");

    w.setVm(key::kRing2Vm, "5");
    w.setVm(key::kVoicemail, "1");
    w.setVm(key::kAmProduct, "11275058");
    w.setVm(key::kVmFolder, "/srv/messages");
    // The second load overwrites the same settings object, so the reference taken above sees the
    // new values.
    w.load();
    EXPECT_EQ(voice.ringWaitMilliseconds(), 10000);
    EXPECT_TRUE(voice.voicemail);
    EXPECT_EQ(voice.password, "1234");
    EXPECT_EQ(voice.messageFolder, "/srv/messages");
}

TEST(VoiceSettings, FolderSettingsThatAreNoSafeFolderGiveTheDefault) {
    // An empty setting, the root in any spelling, a relative path and "." all fall back to the
    // install default. An absolute folder such as /srv/messages is kept.
    for (const char* setting : {"", "/", "//", "/.", "relative/VM", "."}) {
        AnsweringWorld w;
        w.setVm(key::kVmFolder, setting);
        w.setVm(key::kCrFolder, setting);
        w.load();
        EXPECT_EQ(w.machine.voiceSettings().messageFolder, w.install() / "VM") << '"' << setting << '"';
        EXPECT_EQ(w.machine.voiceSettings().recordingFolder, w.install() / "CR") << '"' << setting << '"';
    }
}

TEST(VoiceSettings, HandsetGetsItemsByTheFlags) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string_view, std::string_view>> keys;
        bool extended;
        std::vector<std::string> items;
    };
    // Each row pins the item list exactly as sent. A flag that is off sends its item with 0 (36,
    // 38, 40). A flag that is on sends the neighbouring item with its ring count (35 4, 37 5, 39
    // 5). In the first row CallNum "12" appears as the raw key codes 1 and 2 in text 34.
    const Case cases[] = {
        {"all off", {{key::kCallNum, "12"}}, false,
         {"item 36 0", "item 38 0", "item 40 0", "item 33 10", "text 34 \x01\x02", "item 41 0", "item 57 0"}},
        {"all on",
         {{key::kCallOut, "1"}, {key::kRing2CallOut, "4"}, {key::kVoicemail, "1"}, {key::kRing2Vm, "5"},
          {key::kRing2Am, "7"}, {key::kSwitchSymbol, "#"}, {key::kDefaultPstn, "0"}, {key::kDisableLineMonitor, "1"}},
         false,
         {"item 35 4", "item 37 5", "item 39 5", "item 33 12", "item 41 1", "item 57 1"}},
        {"answering only, extended", {{key::kEnableAm, "1"}, {key::kCallNum, "1"}}, true,
         {"item 36 0", "item 37 6", "item 40 0", "item 33 10", "item 41 0", "item 57 0"}},
    };
    for (const Case& c : cases) {
        AnsweringWorld w;
        for (const auto& [k, v] : c.keys) w.setVm(k, v);
        w.load();
        // The version bit is set after load and before the push, so the push decides the extended
        // case when it is called.
        w.mcu.version = c.extended ? 0x8000 : 0;
        w.machine.pushSettingsToHandset();
        EXPECT_EQ(w.journal.lines, c.items) << c.name;
    }
}

TEST(VoiceSettings, ReloadOn1824PushesStopsAndAnswers) {
    AnsweringWorld w;
    w.setVm(key::kVoicemail, "1");
    w.load();
    auto& call = w.call("7", "bob", call_status::kRinging);
    // The machine answers while the call rings, and the call then moves to in progress, so the
    // engine is busy when the reload comes.
    w.machine.answerWithMachine();
    ASSERT_NE(w.machine.engine().state(), AnsweringEngine::State::kIdle);
    w.setStatus(call, call_status::kInProgress);

    w.journal.clear();
    w.setVm(key::kVoicemail, "0");
    w.setVm(key::kRingTone, "/tones/ring.wav");
    // Turning voicemail off and reloading stops the engine, pushes item 40 as 0 and sets Skype's
    // ring tone to the new file.
    w.machine.reloadSettings();
    EXPECT_EQ(w.machine.engine().state(), AnsweringEngine::State::kIdle);
    EXPECT_TRUE(w.journal.has("item 40 0"));
    EXPECT_TRUE(w.journal.has("cmd SET RINGTONE 1 /tones/ring.wav"));
    // The manager link answers the notice; the machine does not ring a second time.
    EXPECT_FALSE(w.journal.has("notify 1824"));

    // Without the model flag Skype's ring tone is left alone.
    w.modelFlag = false;
    w.journal.clear();
    // With the model flag off the items are still pushed, but no ring tone command is sent.
    w.machine.reloadSettings();
    EXPECT_FALSE(w.journal.has("cmd SET RINGTONE 1 /tones/ring.wav"));
    EXPECT_TRUE(w.journal.has("item 40 0"));
}

TEST(VoiceSettings, ReloadSwitchesCallRecordingWhenTheFlagChanged) {
    AnsweringWorld w;
    w.load();
    // The call must already be in progress. Switching kCallRecord on and reloading starts
    // recording, and switching it off stops it. The journal holds notice 1829 by the end.
    w.call("7", "bob", call_status::kInProgress);
    w.setVm(key::kCallRecord, "1");
    w.machine.reloadSettings();
    EXPECT_TRUE(w.machine.recordingCall());
    w.setVm(key::kCallRecord, "0");
    w.machine.reloadSettings();
    EXPECT_FALSE(w.machine.recordingCall());
    EXPECT_TRUE(w.journal.has("notify 1829"));
}

}  // namespace
}  // namespace kolm::middleware::testing
