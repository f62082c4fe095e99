// The main settings page's switches: each click writes at once and rings the middleware.
#include <gtest/gtest.h>

#include "frame/skin/skin_button.h"
#include "services_test_support.h"
#include "settings/quick_panels.h"

namespace kolm::manager::testing {
namespace {

using Indicator = CQuickSwitchRow::Indicator;

class QuickServicePanelTest : public SettingsTest {
protected:
    // Both arguments are pasted straight into the file text, so each must end with a newline. The
    // user is always "ann", which is why the forwarding keys below carry the "ann_" prefix. Load
    // then Refresh runs after every write, so checks that follow see the rows as this file sets
    // them.
    void store(std::string_view skypeInfo, std::string_view vm = "VOICEMAIL=0\nRING2VM=4\n") {
        writeSettings("[CURRENTUSER]\nLOGINNAME=ann\n[SKYPEINFO]\n" + std::string(skypeInfo) + "[VM]\n" +
                      std::string(vm));
        panel_.Load();
        panel_.Refresh();
    }
    // The pointer from panel_.row is dereferenced unchecked, so id must be one of the panel's own
    // row ids.
    CQuickSwitchRow& row(int id) { return *panel_.row(id); }
    // A mouse click: the toggle flips its own look first, and the panel puts it right.
    void click(int id) { QTest::mouseClick(row(id).toggle(), Qt::LeftButton, {}, QPoint(10, 10)); }

    // One panel serves the whole test, so the case loops call store to reset it from the file
    // before each case.
    CQuickServicePanel panel_{settings_};
};

// The codes one service-switch save sends, in this order. codes() is compared with this vector
// exactly, so both order and count matter.
const std::vector<ChangeCode> kServiceSave = {ChangeCode::kVoicemailEnableChanged, ChangeCode::kCallForwardChanged,
                                              ChangeCode::kSettingsChanged};

// PC voicemail is stored on; Skype voicemail is offered but stored off. Each toggle's text names
// what a click would do, not the row's state: the PC row is on and reads "IDS_OFF", the Skype row
// is off and reads "IDS_ON".
TEST_F(QuickServicePanelTest, SkypeVoicemailTakesOverFromThePcVoicemail) {
    store("HASSKYPEOUT=1\nHASVOICEMAIL=1\nVOICEMAILENABLE=0\n", "VOICEMAIL=1\nRING2VM=4\n");
    EXPECT_EQ(row(CQuickServicePanel::kPcVoicemailId).indicator(), Indicator::kOn);
    EXPECT_EQ(row(CQuickServicePanel::kPcVoicemailId).toggle()->text(), "IDS_OFF");
    EXPECT_EQ(row(CQuickServicePanel::kSkypeVoicemailId).toggle()->text(), "IDS_ON");
    // One click turns Skype voicemail on and shuts the PC voicemail off and locks it. Both values
    // reach the file at once: VM/VOICEMAIL goes from 1 to 0 and SKYPEINFO/VOICEMAILENABLE goes to
    // 1.
    click(CQuickServicePanel::kSkypeVoicemailId);
    EXPECT_EQ(row(CQuickServicePanel::kSkypeVoicemailId).indicator(), Indicator::kOn);
    EXPECT_TRUE(row(CQuickServicePanel::kSkypeVoicemailId).toggle()->check());
    EXPECT_EQ(row(CQuickServicePanel::kPcVoicemailId).indicator(), Indicator::kUnavailable);
    EXPECT_FALSE(row(CQuickServicePanel::kPcVoicemailId).toggle()->isEnabled());
    // Entries keys the saved file by "SECTION/KEY".
    const auto entries = Entries(settingsBytes());
    EXPECT_EQ(entries.at("VM/VOICEMAIL"), "0");
    EXPECT_EQ(entries.at("SKYPEINFO/VOICEMAILENABLE"), "1");
    EXPECT_EQ(codes(), kServiceSave);
}

// No switch is clicked here, so the stored values alone decide every row. Loading must also send
// nothing, as the final check on codes() shows.
TEST_F(QuickServicePanelTest, RowsFollowTheAccountAndSkypeServicesWinAtLoad) {
    struct Case {
        const char* what;
        const char* skypeInfo;
        const char* vm;
        Indicator pc, forward, voicemail;
    };
    // Case 1: without SkypeOut, forwarding is unavailable even though it is stored on, and the PC
    // voicemail keeps VOICEMAIL=1. Case 2: with SkypeOut, stored forwarding wins, and the PC
    // voicemail turns unavailable although VOICEMAIL=1. Case 3: HASVOICEMAIL=0 makes Skype
    // voicemail unavailable despite VOICEMAILENABLE=1.
    const Case cases[] = {
        {"no SkypeOut: forwarding unavailable whatever is stored",
         "HASSKYPEOUT=0\nHASVOICEMAIL=1\nann_CALLFORWARDENABLE=1\nann_CALLFORWARDNAME=555\n", "VOICEMAIL=1\n",
         Indicator::kOn, Indicator::kUnavailable, Indicator::kOff},
        {"forwarding and voicemail stored: forwarding wins",
         "HASSKYPEOUT=1\nHASVOICEMAIL=1\nann_CALLFORWARDENABLE=1\nann_CALLFORWARDNAME=555\n", "VOICEMAIL=1\n",
         Indicator::kUnavailable, Indicator::kOn, Indicator::kOff},
        {"nothing offered", "HASSKYPEOUT=0\nHASVOICEMAIL=0\nVOICEMAILENABLE=1\n", "VOICEMAIL=0\n", Indicator::kOff,
         Indicator::kUnavailable, Indicator::kUnavailable},
    };
    // SCOPED_TRACE tags each failure with its case text, because one loop checks all three stored
    // states.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store(c.skypeInfo, c.vm);
        EXPECT_EQ(row(CQuickServicePanel::kPcVoicemailId).indicator(), c.pc);
        EXPECT_EQ(row(CQuickServicePanel::kSkypeForwardId).indicator(), c.forward);
        EXPECT_EQ(row(CQuickServicePanel::kSkypeVoicemailId).indicator(), c.voicemail);
    }
    // Loading sent nothing to the middleware in any of the cases.
    EXPECT_TRUE(codes().empty());
}

TEST_F(QuickServicePanelTest, ForwardingAsksForANumberWhenNoneIsStored) {
    struct Case {
        const char* what;
        QString answer;  // null: cancelled
        bool on;
        std::map<std::string, std::string> written;
    };
    // A null answer (cancelled) and an empty answer both leave the switch off, the file unchanged
    // and no codes sent. Only a non-empty number writes both user-prefixed keys, the enable flag
    // and the number.
    const Case cases[] = {
        {"cancelled", QString(), false, {}},
        {"empty", QString(""), false, {}},
        {"a number", QString("+4930123"), true,
         {{"SKYPEINFO/ann_CALLFORWARDENABLE", "1"}, {"SKYPEINFO/ann_CALLFORWARDNAME", "+4930123"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store("HASSKYPEOUT=1\nHASVOICEMAIL=1\nann_CALLFORWARDENABLE=0\nann_CALLFORWARDNAME=\nVOICEMAILENABLE=0\n",
              "VOICEMAIL=0\nRING2VM=4\n");
        // Clears what the previous round left behind and queues exactly one answer, for the one
        // question the click should ask.
        notifier_.sent.clear();
        dialogs_.textRequests.clear();
        dialogs_.textAnswers = {c.answer};
        // The snapshot lets Changed report only the keys this click wrote.
        const std::string before = settingsBytes();
        click(CQuickServicePanel::kSkypeForwardId);
        // This is an ASSERT, because indexing [0] below would be out of range had no question been
        // asked.
        ASSERT_EQ(dialogs_.textRequests.size(), 1u);
        EXPECT_EQ(dialogs_.textRequests[0].title, "IDS_SKYPEOUT_TITLE");
        EXPECT_EQ(dialogs_.textRequests[0].errorText, "IDS_SKYPE_FORWARD_ERROR");
        EXPECT_EQ(dialogs_.textRequests[0].helpFile, "/opt/kolm/Help/ENU/OfflineCallForward.html");
        // The switch ends up on only when a number was taken, and its toggle's check state agrees
        // with the indicator.
        EXPECT_EQ(row(CQuickServicePanel::kSkypeForwardId).indicator(), c.on ? Indicator::kOn : Indicator::kOff);
        EXPECT_EQ(row(CQuickServicePanel::kSkypeForwardId).toggle()->check(), c.on);
        EXPECT_EQ(Changed(before, settingsBytes()), c.written);
        EXPECT_EQ(codes(), c.on ? kServiceSave : std::vector<ChangeCode>{});
    }
    // With a number stored the switch goes without a question.
    dialogs_.textRequests.clear();
    // The last case left "+4930123" stored with forwarding on. The first click turns it off and
    // the second turns it on again, and neither asks for the number.
    click(CQuickServicePanel::kSkypeForwardId);
    click(CQuickServicePanel::kSkypeForwardId);
    EXPECT_TRUE(dialogs_.textRequests.empty());
    EXPECT_EQ(row(CQuickServicePanel::kSkypeForwardId).indicator(), Indicator::kOn);
}

// Each store writes a VM section that always holds RING2VM=4 and RING2CALLOUT=6, then adds the
// given keys and reloads the panel.
class QuickDivertPanelTest : public SettingsTest {
protected:
    void store(std::string_view vm) {
        writeSettings("[VM]\nRING2VM=4\nRING2CALLOUT=6\n" + std::string(vm));
        panel_.Load();
        panel_.Refresh();
    }
    CQuickSwitchRow& row(int id) { return *panel_.row(id); }
    // A mouse click: the toggle flips its own look first, and the panel puts it right.
    void click(int id) { QTest::mouseClick(row(id).toggle(), Qt::LeftButton, {}, QPoint(10, 10)); }

    // Like the service fixture, one panel is reused, and each store brings it back in line with
    // the file.
    CQuickDivertPanel panel_{settings_};
};

// VOICEMAIL=1 makes the Skype group checked at load and the PSTN PC voicemail on. ENABLEAM=1 with
// a stored AMPRODUCT gives the password switch something to keep.
TEST_F(QuickDivertPanelTest, SwitchingTheSkypeGroupOffClearsTheSharedVoicemail) {
    store("VOICEMAIL=1\nCALLOUT=0\nENABLEAM=1\nAMPRODUCT=63959\n");
    EXPECT_EQ(panel_.voipGroup()->GetCheck(), 1);
    EXPECT_EQ(row(CQuickDivertPanel::kPstnVoicemailId).indicator(), Indicator::kOn);
    // A space key on the group box unchecks it. Its voicemail row turns unavailable, and the PSTN
    // row turns off too, because both PC voicemail rows share VM/VOICEMAIL, now written as 0.
    QTest::keyClick(panel_.voipGroup(), Qt::Key_Space);
    EXPECT_EQ(row(CQuickDivertPanel::kVoipVoicemailId).indicator(), Indicator::kUnavailable);
    EXPECT_EQ(row(CQuickDivertPanel::kPstnVoicemailId).indicator(), Indicator::kOff);
    EXPECT_EQ(row(CQuickDivertPanel::kPasswordId).indicator(), Indicator::kOn);
    const auto entries = Entries(settingsBytes());
    EXPECT_EQ(entries.at("VM/VOICEMAIL"), "0");
    EXPECT_EQ(entries.at("VM/ENABLEAM"), "1");
    EXPECT_EQ(entries.at("VM/AMPRODUCT"), "63959");  // the password survives every save
    // This panel's save sends only kSettingsChanged, unlike the three codes from the service
    // panel.
    EXPECT_EQ(codes(), std::vector<ChangeCode>{ChangeCode::kSettingsChanged});
}

TEST_F(QuickDivertPanelTest, ThePasswordSwitchAsksForAPasswordWhenNoneIsStored) {
    struct Case {
        const char* what;
        std::optional<int> answer;
        std::map<std::string, std::string> written;
    };
    // Cancelling writes nothing. The answer 4321 writes ENABLEAM=1 and AMPRODUCT=39480977, the
    // stored value this test expects for that answer.
    const Case cases[] = {
        {"cancelled", std::nullopt, {}},
        {"4321", 4321, {{"VM/ENABLEAM", "1"}, {"VM/AMPRODUCT", "39480977"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store("VOICEMAIL=1\nCALLOUT=0\nENABLEAM=0\nAMPRODUCT=0\n");
        notifier_.sent.clear();
        settingsDialogs_.passwordRequests.clear();
        settingsDialogs_.passwordAnswers = {c.answer};
        const std::string before = settingsBytes();
        click(CQuickDivertPanel::kPasswordId);
        // One password request is recorded, carrying 0, while the file holds AMPRODUCT=0.
        EXPECT_EQ(settingsDialogs_.passwordRequests, std::vector<int>{0});
        // A nullopt answer reads false, so the switch stays off and nothing is sent.
        EXPECT_EQ(row(CQuickDivertPanel::kPasswordId).indicator(), c.answer ? Indicator::kOn : Indicator::kOff);
        EXPECT_EQ(Changed(before, settingsBytes()), c.written);
        const std::vector<ChangeCode> sentOnSave = {ChangeCode::kSettingsChanged};
        EXPECT_EQ(codes(), c.answer ? sentOnSave : std::vector<ChangeCode>{});
    }
    // Stored now: off and on again without a question.
    click(CQuickDivertPanel::kPasswordId);
    // The 4321 case left the switch on. Off and on again reuses the stored password: still only
    // one request, and AMPRODUCT keeps the same value.
    click(CQuickDivertPanel::kPasswordId);
    EXPECT_EQ(settingsDialogs_.passwordRequests.size(), 1u);
    EXPECT_EQ(Entries(settingsBytes()).at("VM/AMPRODUCT"), "39480977");
}

TEST_F(QuickDivertPanelTest, TheSkypeOutSwitchAsksForANumberWhenNoneIsStored) {
    struct Case {
        const char* what;
        QString answer;
        std::map<std::string, std::string> written;
    };
    // Empty, cancelled and "12 34" (which holds a space) all write nothing and leave call-out off.
    // Only the digits-only "5551234" writes VM/CALLNUM and VM/CALLOUT=1.
    const Case cases[] = {
        {"empty", QString(""), {}},
        {"cancelled", QString(), {}},
        {"not a number", QString("12 34"), {}},
        {"a number", QString("5551234"), {{"VM/CALLNUM", "5551234"}, {"VM/CALLOUT", "1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store("VOICEMAIL=0\nCALLOUT=0\nCALLNUM=\nENABLEAM=0\n");
        // With VOICEMAIL=0 and CALLOUT=0 the Skype group loads unchecked and its switches wait as
        // unavailable (see the last test), so it is turned on before the call-out switch is
        // clicked.
        QTest::keyClick(panel_.voipGroup(), Qt::Key_Space);
        notifier_.sent.clear();
        dialogs_.textRequests.clear();
        dialogs_.textAnswers = {c.answer};
        const std::string before = settingsBytes();
        click(CQuickDivertPanel::kVoipCallOutId);
        ASSERT_EQ(dialogs_.textRequests.size(), 1u);
        EXPECT_EQ(dialogs_.textRequests[0].title, "IDS_RADIO_SKYPEOUT");
        EXPECT_EQ(dialogs_.textRequests[0].errorText, "Can't input empty!");
        EXPECT_EQ(dialogs_.textRequests[0].helpFile, "/opt/kolm/Help/ENU/AutoCallForward.html");
        // Whether the switch came on is read from what was written, so one table column drives the
        // indicator check, the file check and the voicemail check below.
        const bool on = c.written.contains("VM/CALLOUT");
        EXPECT_EQ(row(CQuickDivertPanel::kVoipCallOutId).indicator(), on ? Indicator::kOn : Indicator::kOff);
        EXPECT_EQ(Changed(before, settingsBytes()), c.written);
        // Diverting to the number makes the PC voicemail of Skype calls unavailable.
        EXPECT_EQ(row(CQuickDivertPanel::kVoipVoicemailId).indicator(), on ? Indicator::kUnavailable : Indicator::kOff);
    }
}

TEST_F(QuickDivertPanelTest, ThePcVoicemailSwitchesShareTheFileValue) {
    store("VOICEMAIL=0\nCALLOUT=0\nENABLEAM=0\n");
    // Both groups load unchecked from this file, so both are turned on before their voicemail
    // switches can be used.
    QTest::keyClick(panel_.voipGroup(), Qt::Key_Space);
    QTest::keyClick(panel_.pstnGroup(), Qt::Key_Space);
    // Turning the Skype PC voicemail on writes VM/VOICEMAIL=1, and the PSTN row follows it on. The
    // PSTN click then writes 0, and the Skype row follows it off.
    click(CQuickDivertPanel::kVoipVoicemailId);
    EXPECT_EQ(row(CQuickDivertPanel::kPstnVoicemailId).indicator(), Indicator::kOn);
    EXPECT_EQ(Entries(settingsBytes()).at("VM/VOICEMAIL"), "1");
    click(CQuickDivertPanel::kPstnVoicemailId);
    EXPECT_EQ(row(CQuickDivertPanel::kVoipVoicemailId).indicator(), Indicator::kOff);
    EXPECT_EQ(Entries(settingsBytes()).at("VM/VOICEMAIL"), "0");
    // Loaded again from the file: with nothing on, the groups are off and their switches wait.
    panel_.Load();
    panel_.Refresh();
    // With nothing on in the file, GetCheck reads 0 and the Skype voicemail row is unavailable
    // again.
    EXPECT_EQ(panel_.voipGroup()->GetCheck(), 0);
    EXPECT_EQ(row(CQuickDivertPanel::kVoipVoicemailId).indicator(), Indicator::kUnavailable);
}

}  // namespace
}  // namespace kolm::manager::testing
