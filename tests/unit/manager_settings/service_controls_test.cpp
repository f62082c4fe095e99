// The parts the service pages share: the password box, the ring count edit, the voicemail folder
// check; and Cancel on every service page.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QToolButton>
#include <filesystem>
#include <memory>

#include "frame/skin/filtered_edit.h"
#include "services_test_support.h"
#include "settings/ring_count_edit.h"
#include "settings/service_set4p_page.h"
#include "settings/service_set_page.h"
#include "settings/service_tel6p_page.h"
#include "settings/set_password_dlg.h"
#include "settings/voicemail_folder_row.h"

namespace kolm::manager::testing {
namespace {

// Notices go into notices_ instead of being shown, so tests can compare their exact text.
class SetPasswordDlgTest : public SettingsTest {
protected:
    std::unique_ptr<CSetPasswordDlg> open(int value) {
        auto dialog = std::make_unique<CSetPasswordDlg>(
            host_, value, [this](QWidget*, const QString& text) { notices_.push_back(text); });
        return dialog;
    }
    QStringList notices_;
};

TEST_F(SetPasswordDlgTest, OpensOnFourMaskedDigits) {
    struct Case {
        int value;
        const char* shown;
    };
    // Values from 0 to 9999 show zero-padded to four digits, so 7 shows "0007". 10000 and -1 show
    // nothing. Both edits always mask their input.
    for (const Case& c : {Case{7, "0007"}, Case{0, "0000"}, Case{1234, "1234"}, Case{10000, ""}, Case{-1, ""}}) {
        const auto dialog = open(c.value);
        EXPECT_EQ(dialog->newPasswordEdit()->text(), c.shown) << c.value;
        EXPECT_EQ(dialog->confirmPasswordEdit()->text(), c.shown) << c.value;
        EXPECT_EQ(dialog->newPasswordEdit()->echoMode(), QLineEdit::Password);
        EXPECT_EQ(dialog->confirmPasswordEdit()->echoMode(), QLineEdit::Password);
    }
}

TEST_F(SetPasswordDlgTest, OkTakesOnlyFourConfirmedDigits) {
    struct Case {
        const char* typed;
        const char* confirmed;
        QString notice;  // empty: accepted
        int value;
    };
    // The new password's length is checked first: "123" twice gives the digits notice. Only then
    // is the match checked: "1234" with "123" gives the confirm notice. A rejection keeps the
    // starting value 7, and "0042" is taken as 42.
    const Case cases[] = {
        {"123", "123", "Please type 4 digits!", 7},
        {"", "", "Please type 4 digits!", 7},
        {"1234", "1235", "Incorrect confirm password. Please re-type it again!", 7},
        {"1234", "123", "Incorrect confirm password. Please re-type it again!", 7},
        {"12a34", "1234", {}, 1234},  // only digits can be typed
        {"0042", "0042", {}, 42},
        {"98765", "9876", {}, 9876},  // four characters at most
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        notices_.clear();
        const auto dialog = open(7);
        // The edits open on "0007", so they are cleared before typing.
        dialog->newPasswordEdit()->clear();
        dialog->confirmPasswordEdit()->clear();
        QTest::keyClicks(dialog->newPasswordEdit(), c.typed);
        QTest::keyClicks(dialog->confirmPasswordEdit(), c.confirmed);
        dialog->accept();
        // At most one notice is shown for each OK.
        EXPECT_EQ(notices_, c.notice.isEmpty() ? QStringList() : QStringList{c.notice});
        EXPECT_EQ(dialog->result(), c.notice.isEmpty() ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(dialog->value(), c.value);
    }
}

TEST_F(SetPasswordDlgTest, ResetGivesTheFactoryPassword) {
    const auto dialog = open(1234);
    dialog->resetButton()->click();
    // Reset fills both edits with 7261, and accept then takes that value.
    EXPECT_EQ(dialog->newPasswordEdit()->text(), "7261");
    EXPECT_EQ(dialog->confirmPasswordEdit()->text(), "7261");
    dialog->accept();
    EXPECT_EQ(dialog->value(), 7261);
    EXPECT_EQ(dialog->windowTitle(), "IDS_TITLE_SETPASS");
}

TEST(RingCountEditTest, TypedCountsComeBackWithinTheRangeAndTheArrowsStopAtItsEnds) {
    // The Qt application must exist before the edit widget is built.
    kolm::testing::TestApplication();
    struct Case {
        const char* typed;
        const char* shown;
        int rings;
    };
    // The range is 1 to 30: "0" shows 1, while "45" and "31" show 30. The changed handler is given
    // the corrected count, not the typed one.
    for (const Case& c : {Case{"0", "1", 1}, Case{"45", "30", 30}, Case{"31", "30", 30}, Case{"12", "12", 12},
                          Case{"1", "1", 1}}) {
        CRingCountEdit edit(1, 2);
        std::vector<int> told;
        edit.setChangedHandler([&told](int rings) { told.push_back(rings); });
        // Selecting all first makes the typed text replace what the edit shows.
        edit.edit()->selectAll();
        QTest::keyClicks(edit.edit(), c.typed);
        EXPECT_EQ(edit.edit()->text(), c.shown) << c.typed;
        EXPECT_EQ(edit.rings(), c.rings) << c.typed;
        EXPECT_EQ(told.back(), c.rings) << c.typed;
    }
    CRingCountEdit edit(1, 2);
    edit.setRings(29);
    // An up click from 29 reaches 30, the top, which disables the up arrow.
    edit.upButton()->click();
    EXPECT_EQ(edit.rings(), 30);
    EXPECT_FALSE(edit.upButton()->isEnabled());
    edit.setRings(0);  // a stored count outside the range shows its nearest bound
    EXPECT_EQ(edit.edit()->text(), "1");
    EXPECT_FALSE(edit.downButton()->isEnabled());
    // The arrows count from the shown 1, so up gives 2.
    edit.upButton()->click();
    EXPECT_EQ(edit.rings(), 2);
}

TEST(VoicemailFolderTest, OnlyAnExistingAbsoluteFolderOtherThanTheRootWillDo) {
    shared::testing::TempFolder folder;
    std::filesystem::create_directory(folder.path() / "VM");
    shared::testing::WriteBytes(folder.path() / "file.wav", "RIFF");
    const QString missing = QStringLiteral("Warning: Voice mail folder is missing! Please write it!");
    const QString absent = QStringLiteral("Warning: Voice mail folder doesn't exist!");
    struct Case {
        QString folder;
        std::optional<QString> problem;
    };
    const auto path = [&](const char* name) { return QString::fromStdString((folder.path() / name).string()); };
    // An empty folder is "missing". A real absolute folder passes with or without a trailing
    // slash. A file, an absent path, the relative "VM" and the root "/" are all "doesn't exist".
    for (const Case& c : {Case{"", missing}, Case{path("VM"), std::nullopt}, Case{path("VM") + "/", std::nullopt},
                          Case{path("file.wav"), absent}, Case{path("gone"), absent}, Case{"VM", absent},
                          Case{"/", absent}}) {
        EXPECT_EQ(VoicemailFolderProblem(c.folder), c.problem) << c.folder.toStdString();
    }
}

// Cancel leaves the file as it was; the next activation shows the file's values again.
class ServicePagesCancelTest : public SettingsTest {};

TEST_F(ServicePagesCancelTest, CancelWritesNothingAndTheNextVisitShowsTheFile) {
    std::filesystem::create_directory(folder_.path() / "VM");
    writeSettings("[CURRENTUSER]\nLOGINNAME=ann\n[FRIENDHANDLES]\nann_COUNT=1\nann_KEY0=bob\n"
                  "[SKYPEINFO]\nHASSKYPEOUT=1\nHASVOICEMAIL=1\n[VM]\nVOICEMAIL=1\nRING2VM=4\nVMFOLDER=" +
                  (folder_.path() / "VM").string() + "\n");
    struct Case {
        const char* what;
        std::function<std::unique_ptr<CSettingsPropertyPage>()> make;
        int ringEdit;
        std::function<void(const Ui&)> more;
    };
    const Case cases[] = {
        {"standard", [this] { return std::make_unique<CServiceSet4PPage>(settings_); }, CServiceSet4PPage::kRingEditId,
         [](const Ui& ui) { ui.click(CServiceSet4PPage::kSkypeServicesId); }},
        {"gateway", [this] { return std::make_unique<CServiceSetPage>(settings_); }, CServiceSetPage::kRingEditId,
         [](const Ui& ui) {
             ui.select(CServiceSetPage::kPermittedListId, {"bob"});
             ui.click(CServiceSetPage::kBlockId);
         }},
        {"telephone line", [this] { return std::make_unique<CServiceTel6PPage>(settings_); },
         CServiceTel6PPage::kRingEditId, [this](const Ui& ui) {
             // The password dialog will answer 4321.
             settingsDialogs_.passwordAnswers = {4321};
             ui.click(CServiceTel6PPage::kSetPasswordId);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = settingsBytes();
        const auto page = c.make();
        const Ui ui(*page);
        // Activating shows the file's values, including RING2VM=4 in the ring edit.
        page->OnSetActive();
        ui.type(c.ringEdit, "9");
        c.more(ui);
        EXPECT_TRUE(page->isModified());
        page->OnCancel();
        // Cancel leaves every byte of the file as it was and sends no code.
        EXPECT_EQ(settingsBytes(), before);
        EXPECT_TRUE(codes().empty());
        // Activating again shows the stored 4 and clears the modified flag.
        page->OnSetActive();
        EXPECT_EQ(ui.edit(c.ringEdit)->text(), "4");
        EXPECT_FALSE(page->isModified());
    }
}

}  // namespace
}  // namespace kolm::manager::testing
