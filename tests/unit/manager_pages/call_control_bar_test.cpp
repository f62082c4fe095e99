/*
 * Tests CCallControlBar's call buttons, and that pages built by PageSet pass mute and call-active
 * notices to their bar. Each test writes the settings file and builds the bar over the PageTest
 * fixture's services and a selection callback. It then clicks buttons with QTest and checks the
 * change codes sent, the held-call lists shown through the dialogs double, and the bytes written
 * back. The bar takes its enabled state and mute look from the file when made, and again on
 * refreshEnabled or refreshMute.
 */
#include "pages/call_control_bar.h"

#include <QTest>
#include <QWidget>

#include "frame/skin/skin_button.h"
#include "page_test_support.h"
#include "pages/page_set.h"

// Tells LeakSanitizer to ignore leaks reported inside the fontconfig library.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace kolm::manager {
namespace {

using shared::ChangeCode;
using testing::PageTest;

class CallControlBarTest : public PageTest {
protected:
    // The selection callback reads selection_ on each use, so the bar sees whatever the test
    // stores there.
    void make(QString selection = {}) {
        selection_ = std::move(selection);
        bar_ = std::make_unique<CCallControlBar>(
            services_, [this] { return selection_; }, nullptr);
        // The bar gets its fixed height and is shown so that clicks land on visible buttons.
        bar_->resize(400, CCallControlBar::kHeight);
        bar_->show();
    }
    void click(int id) { QTest::mouseClick(bar_->button(id), Qt::LeftButton); }

    QString selection_;
    std::unique_ptr<CCallControlBar> bar_;
};

// Hang up, conference and hold each send exactly their own code with a zero parameter.
TEST_F(CallControlBarTest, ButtonsWithoutSettingsRingTheirCodes) {
    writeSettings("[CURRENTUSER]\nLOGINNAME=me\n[SKYPEINFO]\nCALLACTIVE=ENABLE\n");
    make();
    const struct {
        int id;
        ChangeCode code;
    } cases[] = {{CCallControlBar::kHangUpId, ChangeCode::kFinishAllCalls},
                 {CCallControlBar::kConferenceId, ChangeCode::kOpenSkypeConference},
                 {CCallControlBar::kHoldId, ChangeCode::kToggleHold}};
    for (const auto& entry : cases) {
        // Cleared for each button so that each click is checked on its own.
        notifier_.sent.clear();
        click(entry.id);
        EXPECT_EQ(sent(), (std::vector<std::pair<ChangeCode, platform::LParam>>{{entry.code, 0}})) << entry.id;
    }
}

// The selected handle is written to MAKEACALL before kMakeCall is sent.
TEST_F(CallControlBarTest, CallWritesTheSelectionThenRings) {
    writeSettings("[CURRENTUSER]\nLOGINNAME=me\n[VM]\nMAKEACALL=\n");
    make("echo123");
    click(CCallControlBar::kCallId);
    EXPECT_EQ(codes(), std::vector<ChangeCode>{ChangeCode::kMakeCall});
    EXPECT_NE(settingsBytes().find("MAKEACALL=echo123"), std::string::npos) << settingsBytes();
}

// With an empty selection the old MAKEACALL value stays and nothing is sent.
TEST_F(CallControlBarTest, CallWithoutSelectionWritesAndRingsNothing) {
    writeSettings("[CURRENTUSER]\nLOGINNAME=me\n[VM]\nMAKEACALL=old\n");
    make();
    click(CCallControlBar::kCallId);
    EXPECT_TRUE(sent().empty());
    EXPECT_NE(settingsBytes().find("MAKEACALL=old"), std::string::npos);
}

// Each click flips MUTE in the file, the button's selected look and its tool tip, and sends
// kMuteChanged. The tool tip comes from the host's IDS_MUTE and IDS_UNMUTE texts.
TEST_F(CallControlBarTest, MuteTwiceTogglesBackAndRingsTwice) {
    host_.texts = {{"IDS_MUTE", "Mute"}, {"IDS_UNMUTE", "Unmute"}};
    writeSettings("[CURRENTUSER]\nLOGINNAME=me\n[SKYPEINFO]\nCALLACTIVE=ENABLE\nMUTE=0\n");
    make();
    click(CCallControlBar::kMuteId);
    EXPECT_TRUE(bar_->button(CCallControlBar::kMuteId)->selectedFlag());
    EXPECT_EQ(bar_->button(CCallControlBar::kMuteId)->toolTip(), "Unmute");
    EXPECT_NE(settingsBytes().find("MUTE=1"), std::string::npos);
    click(CCallControlBar::kMuteId);
    EXPECT_FALSE(bar_->button(CCallControlBar::kMuteId)->selectedFlag());
    EXPECT_EQ(bar_->button(CCallControlBar::kMuteId)->toolTip(), "Mute");
    EXPECT_NE(settingsBytes().find("MUTE=0"), std::string::npos);
    EXPECT_EQ(codes(), (std::vector<ChangeCode>{ChangeCode::kMuteChanged, ChangeCode::kMuteChanged}));
}

// refreshMute only follows the file and sends nothing.
TEST_F(CallControlBarTest, MuteLookFollowsTheFile) {
    writeSettings("[CURRENTUSER]\nLOGINNAME=me\n[SKYPEINFO]\nMUTE=1\n");
    make();
    bar_->refreshMute();
    EXPECT_TRUE(bar_->button(CCallControlBar::kMuteId)->selectedFlag());
    writeSettings("[CURRENTUSER]\nLOGINNAME=me\n[SKYPEINFO]\nMUTE=0\n");
    bar_->refreshMute();
    EXPECT_FALSE(bar_->button(CCallControlBar::kMuteId)->selectedFlag());
    EXPECT_TRUE(sent().empty());
}

TEST_F(CallControlBarTest, CallButtonsWorkOnlyDuringACall) {
    // Only ENABLE counts as an active call; DISABLE and an empty value both disable mute, hold and
    // resume.
    for (const auto& [value, active] : {std::pair{"ENABLE", true}, {"DISABLE", false}, {"", false}}) {
        writeSettings(std::string("[CURRENTUSER]\nLOGINNAME=me\n[SKYPEINFO]\nMUTE=0\nCALLACTIVE=") + value + "\n");
        make();
        notifier_.sent.clear();
        for (const int id : {CCallControlBar::kMuteId, CCallControlBar::kHoldId, CCallControlBar::kResumeId}) {
            EXPECT_EQ(bar_->button(id)->isEnabled(), active) << value << " " << id;
            // Clicks on disabled buttons do nothing, so with no call neither a code nor a held
            // list appears.
            click(id);
        }
        EXPECT_EQ(sent().empty(), !active) << value;
        EXPECT_EQ(dialogs_.heldLists.empty(), !active) << value;
        // Cleared so that the next value starts with no recorded lists.
        dialogs_.heldLists.clear();
    }
}

// A bar made while no call is active is enabled by refreshEnabled once the file says ENABLE.
TEST_F(CallControlBarTest, CallActiveNoticeEnablesTheButtons) {
    writeSettings("[CURRENTUSER]\nLOGINNAME=me\n[SKYPEINFO]\nCALLACTIVE=DISABLE\n");
    make();
    EXPECT_FALSE(bar_->button(CCallControlBar::kHoldId)->isEnabled());
    writeSettings("[CURRENTUSER]\nLOGINNAME=me\n[SKYPEINFO]\nCALLACTIVE=ENABLE\n");
    bar_->refreshEnabled();
    EXPECT_TRUE(bar_->button(CCallControlBar::kHoldId)->isEnabled());
}

// 77_alice has no friend entry, so her row shows an empty name. 1234_bob matches the friend Bob
// despite the case and takes his display name, while the row keeps the held call's lower-case
// handle.
TEST_F(CallControlBarTest, ResumeRingsWithTheChosenCallsId) {
    writeSettings(
        "[CURRENTUSER]\nLOGINNAME=me\n[SKYPEINFO]\nCALLACTIVE=ENABLE\n[FRIENDHANDLES]\nme_COUNT=1\nme_KEY0=Bob\n"
        "[DISPLAYNAME]\nme_Bob=Bobby\n[HOLDCALLS]\nme_COUNT=2\nme_1=77_alice\nme_2=1234_bob\n");
    contacts_.load(store_);
    make();
    // Answering row 1 picks the second held call, whose id 1234 is sent with kAnswerCall.
    dialogs_.heldAnswer = 1;
    click(CCallControlBar::kResumeId);
    ASSERT_EQ(dialogs_.heldLists.size(), 1u);
    const auto& rows = dialogs_.heldLists.front();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "");
    EXPECT_EQ(rows[1].name, "Bobby");
    EXPECT_EQ(rows[1].handle, "bob");
    EXPECT_EQ(sent(), (std::vector<std::pair<ChangeCode, platform::LParam>>{{ChangeCode::kAnswerCall, 1234}}));
}

TEST_F(CallControlBarTest, ResumeWithoutAChoiceRingsNothing) {
    writeSettings("[CURRENTUSER]\nLOGINNAME=me\n[SKYPEINFO]\nCALLACTIVE=ENABLE\n[HOLDCALLS]\nme_COUNT=1\nme_1=5_x\n");
    make();
    // With no answer chosen, the list is still shown but nothing is sent.
    dialogs_.heldAnswer.reset();
    click(CCallControlBar::kResumeId);
    EXPECT_EQ(dialogs_.heldLists.size(), 1u);
    EXPECT_TRUE(sent().empty());
}

}  // namespace
}  // namespace kolm::manager

namespace kolm::manager {
namespace {

class PageSetTest : public testing::PageTest {};

// Every page with a call-control bar follows the middleware's mute and call notices.
TEST_F(PageSetTest, CallPagesPassNoticesToTheirBars) {
    PageSet set(host_, store_, notifier_, {}, &dialogs_);
    PageFactory factory = set.factory();
    QWidget parent;
    // The phonebook, call history and dial pages each carry a bar, found by its object name.
    for (const PageKind kind : {PageKind::Phonebook, PageKind::CallHistory, PageKind::Dial}) {
        writeSettings("[CURRENTUSER]\nLOGINNAME=me\n[SKYPEINFO]\nMUTE=0\nCALLACTIVE=DISABLE\n");
        std::unique_ptr<ManagerPage> page = factory(kind, &parent);
        auto* bar = dynamic_cast<CCallControlBar*>(page->findChild<QWidget*>("control3022"));
        ASSERT_NE(bar, nullptr) << static_cast<int>(kind);
        writeSettings("[CURRENTUSER]\nLOGINNAME=me\n[SKYPEINFO]\nMUTE=1\nCALLACTIVE=ENABLE\n");
        // The mute notice updates only the mute look. Hold stays disabled until the call-active
        // notice makes the bar reread CALLACTIVE.
        page->pageNotice(PageNotice::MuteChanged);
        EXPECT_TRUE(bar->button(CCallControlBar::kMuteId)->selectedFlag()) << static_cast<int>(kind);
        EXPECT_FALSE(bar->button(CCallControlBar::kHoldId)->isEnabled()) << static_cast<int>(kind);
        page->pageNotice(PageNotice::CallActiveChanged);
        EXPECT_TRUE(bar->button(CCallControlBar::kHoldId)->isEnabled()) << static_cast<int>(kind);
    }
    // The voicemail page has no bar.
    EXPECT_EQ(factory(PageKind::Voicemail, &parent)->findChild<QWidget*>("control3022"), nullptr);
    // Passing notices to pages sends no change codes.
    EXPECT_TRUE(sent().empty());
}

}  // namespace
}  // namespace kolm::manager
