// The settings sheet: its pages per product variant, Apply, OK, Cancel and the set-up wizard.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "settings/custom_property_sheet.h"
#include "settings/dial_mode_page.h"
#include "settings/sheet_pages.h"
#include "settings/skin_check_box.h"
#include "settings/skin_tab_ctrl.h"
#include "settings_test_support.h"

namespace kolm::manager::testing {
namespace {

// A page that counts what the sheet asks of it and refuses Apply when told to.
class ScriptedPage final : public CSettingsPropertyPage {
public:
    using CSettingsPropertyPage::CSettingsPropertyPage;
    // Counting activations lets a test tell whether the sheet loaded a page again when it returned
    // to it.
    void OnSetActive() override { ++activations; }
    // Each Apply is counted, and the answer is taken from accepts; false makes OK stop at this
    // page.
    bool OnApply() override {
        ++applies;
        return accepts;
    }
    void OnCancel() override { ++cancels; }

    bool accepts = true;
    int activations = 0;
    int applies = 0;
    int cancels = 0;
};

class SheetTest : public SettingsTest {
protected:
    // A sheet of three scripted pages.
    std::vector<ScriptedPage*> addScriptedPages(CCustomPropertySheet& sheet) {
        // The returned pointers are used only to read and set the counters while the sheet lives.
        std::vector<ScriptedPage*> pages;
        for (const char* title : {"first", "second", "third"}) {
            pages.push_back(new ScriptedPage(settings_));
            sheet.AddPage(pages.back(), title);
        }
        return pages;
    }
    // Finds the first dial-mode page by its type and makes it current, so it is shown and
    // activated before a test clicks its buttons; returns null when the sheet has no such page.
    CDialModePage* dialModePage(CCustomPropertySheet& sheet) {
        for (int i = 0; i < sheet.pageCount(); ++i) {
            if (auto* page = dynamic_cast<CDialModePage*>(sheet.page(i))) {
                sheet.setCurrentPage(i);
                return page;
            }
        }
        return nullptr;
    }
};

// Each variant's page titles and page indexes. Voicemail adds the Skype-phone settings page in
// front of the common three, and voicemail with gateway adds the telephone settings page as well;
// an index for a page the variant lacks is 0 in the table, e.g. {0, 0, 1, 2, 3} for voicemail
// without gateway.
TEST_F(SheetTest, HoldsThePagesOfTheVariantInOrder) {
    struct Case {
        bool hasVoicemail;
        bool gateway;
        QStringList titles;
        SheetPageIndex index;
    };
    const QStringList common{"IDS_TELEPHONE_SETUP", "IDS_DIALING_MODE", "IDS_UTILITY_INFORMATION"};
    for (const Case& c : {
             Case{true, true, QStringList{"IDS_SKYPEPHONE_SETTINGS", "IDS_TELEPHONE_SETTINGS"} + common, {0, 1, 2, 3, 4}},
             Case{true, false, QStringList{"IDS_SKYPEPHONE_SETTINGS"} + common, {0, 0, 1, 2, 3}},
             Case{false, true, common, {0, 0, 0, 1, 2}},
             Case{false, false, common, {0, 0, 0, 1, 2}},
         }) {
        // AddSheetPages reads the start from the fixture's settings, so it is set for each case
        // before the sheet is built.
        settings_.start = {c.hasVoicemail, c.gateway, true};
        CCustomPropertySheet sheet(host_);
        AddSheetPages(sheet, settings_);
        // Labels each failure with the variant, such as "1/0".
        const std::string variant = std::to_string(c.hasVoicemail) + "/" + std::to_string(c.gateway);
        EXPECT_EQ(sheet.titles(), c.titles) << variant;
        // An ASSERT here keeps the tab loop below from indexing past the expected titles.
        ASSERT_EQ(sheet.tabs()->count(), c.titles.size()) << variant;
        for (int i = 0; i < sheet.tabs()->count(); ++i) EXPECT_EQ(sheet.tabs()->tabText(i), c.titles[i]) << variant;
        // The index table is computed from the start alone, not from the built sheet, so this
        // checks that the two agree.
        const SheetPageIndex index = SheetPageIndexOf(settings_.start);
        EXPECT_EQ(std::vector({index.initial, index.telephoneSettings, index.telephoneSetup, index.dialingMode,
                               index.information}),
                  std::vector({c.index.initial, c.index.telephoneSettings, c.index.telephoneSetup,
                               c.index.dialingMode, c.index.information}))
            << variant;
        // The dial-mode and information pages are where the table says.
        EXPECT_NE(dynamic_cast<CDialModePage*>(sheet.page(index.dialingMode)), nullptr) << variant;
    }
}

TEST_F(SheetTest, ButtonsCarryTheLanguageTextsAndTheTitleIsTheSheets) {
    // The sheet takes its button texts and title from the host's text table when it is
    // constructed.
    host_.texts = {{"IDS_OK", "Fine"}, {"IDS_CANCEL", "Never mind"}, {"IDS_APPLY", "Use"},
                   {"IDS_WIZARD", "Wizard"}, {"IDS_SHEET", "The Sheet"}};
    CCustomPropertySheet sheet(host_);
    EXPECT_EQ(sheet.okButton()->text(), "Fine");
    EXPECT_EQ(sheet.cancelButton()->text(), "Never mind");
    EXPECT_EQ(sheet.applyButton()->text(), "Use");
    EXPECT_EQ(sheet.wizardButton()->text(), "Wizard");
    EXPECT_EQ(sheet.windowTitle(), "The Sheet");
}

// The file starts with both values at 0. Clicking the "both" choice enables Apply; Apply writes 1
// to each, sends one settings-changed notice and leaves the sheet open with Apply disabled again.
TEST_F(SheetTest, ApplyIsActiveOnlyAfterAChangeAndSavesIt) {
    writeSettings("[CONNECT]\nMODE=0\n[VM]\nDEFAULTPSTN=0\n");
    CCustomPropertySheet sheet(host_);
    AddSheetPages(sheet, settings_);
    sheet.show();
    CDialModePage* page = dialModePage(sheet);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(sheet.applyButton()->isEnabled());

    // The click lands at a point inside the button, so the radio button takes it as a real press.
    QTest::mouseClick(page->bothMode(), Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_TRUE(sheet.applyButton()->isEnabled());
    QTest::mouseClick(sheet.applyButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet.applyButton()->isEnabled());
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(store_.GetConnectMode(), 1);
    EXPECT_EQ(store_.GetDefaultPstn(), 1);
    EXPECT_EQ(sent(), (std::vector<std::pair<ChangeCode, platform::LParam>>{{ChangeCode::kSettingsChanged, 290}}));
}

// Pages 0, 1 and 2 have each been shown. OK applies them in order and stops at page 1, which
// refuses: page 0 is applied once, page 2 is not reached, and the sheet stays open with page 1
// current.
TEST_F(SheetTest, OkAppliesTheShownPagesAndStaysOnTheFirstThatRefuses) {
    CCustomPropertySheet sheet(host_);
    std::vector<ScriptedPage*> pages = addScriptedPages(sheet);
    sheet.show();
    sheet.setCurrentPage(1);
    sheet.setCurrentPage(2);
    pages[1]->accepts = false;
    const int activationsBefore = pages[1]->activations;

    QTest::mouseClick(sheet.okButton(), Qt::LeftButton);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.currentIndex(), 1);
    // Brought back as the user left it, not loaded again.
    EXPECT_EQ(pages[1]->activations, activationsBefore);
    EXPECT_EQ(pages[0]->applies, 1);
    EXPECT_EQ(pages[2]->applies, 0);

    // Once page 1 accepts, a second OK reaches page 2 and closes the sheet as accepted.
    pages[1]->accepts = true;
    QTest::mouseClick(sheet.okButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(pages[2]->applies, 1);
}

// The sheet opens on page 2, so pages 0 and 1 are never activated. For both OK and Cancel, page 0
// gets no call at all, and page 2 gets just the matching Apply or Cancel.
TEST_F(SheetTest, PagesNeverShownAreNeitherAppliedNorCancelled) {
    for (const bool ok : {true, false}) {
        CCustomPropertySheet sheet(host_);
        std::vector<ScriptedPage*> pages = addScriptedPages(sheet);
        sheet.setInitialPage(2);
        sheet.show();
        QTest::mouseClick(ok ? sheet.okButton() : sheet.cancelButton(), Qt::LeftButton);
        EXPECT_EQ(pages[0]->activations + pages[0]->applies + pages[0]->cancels, 0) << ok;
        EXPECT_EQ(pages[2]->activations, 1) << ok;
        EXPECT_EQ(ok ? pages[2]->applies : pages[2]->cancels, 1) << ok;
        EXPECT_EQ(ok ? pages[2]->cancels : pages[2]->applies, 0) << ok;
    }
}

// A change made but not applied is dropped by Cancel: the settings file keeps its bytes and no
// notification goes out.
TEST_F(SheetTest, CancelWritesNothingAndSendsNothing) {
    writeSettings("[CONNECT]\nMODE=1\n[VM]\nDEFAULTPSTN=0\n");
    const std::string before = settingsBytes();
    CCustomPropertySheet sheet(host_);
    AddSheetPages(sheet, settings_);
    sheet.show();
    CDialModePage* page = dialModePage(sheet);
    ASSERT_NE(page, nullptr);
    QTest::mouseClick(page->phoneMode(), Qt::LeftButton, {}, QPoint(5, 8));
    ASSERT_TRUE(sheet.applyButton()->isEnabled());
    QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(settingsBytes(), before);
    EXPECT_TRUE(sent().empty());
}

// The main-window button applies the pending change before closing the sheet with the
// open-main-window result, so the new connect mode is stored first.
TEST_F(SheetTest, TheWayToTheMainWindowAppliesFirst) {
    writeSettings("[CONNECT]\nMODE=0\n[VM]\nDEFAULTPSTN=0\n");
    CCustomPropertySheet sheet(host_);
    AddSheetPages(sheet, settings_);
    QPushButton* open = sheet.offerMainWindow("Open the manager");
    sheet.show();
    CDialModePage* page = dialModePage(sheet);
    QTest::mouseClick(page->bothMode(), Qt::LeftButton, {}, QPoint(5, 8));
    QTest::mouseClick(open, Qt::LeftButton);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), MainWindowHost::kOpenMainWindow);
    EXPECT_EQ(store_.GetConnectMode(), 1);
}

// The host of an installation folder of the test's own, for the wizard's file.
class FolderHost final : public MainWindowHost {
public:
    // Texts and skins are forwarded to the fixture's host; only the installation folder is the
    // test's own.
    FolderHost(MainWindowHost& texts, std::filesystem::path folder) : texts_(texts), folder_(std::move(folder)) {}
    QString uiString(const QString& key) const override { return texts_.uiString(key); }
    SkinFolders skinFolders() const override { return texts_.skinFolders(); }
    std::filesystem::path installFolder() const override { return folder_; }
    QString helpFolder() const override { return {}; }
    bool settingsOnly() const override { return false; }
    void stopPlayback() override {}
    void refreshPlaybackDevice() override {}
    bool openAddress(const QString&) override { return true; }
    int runSettingsSheet(SheetStart) override { return 1; }
    void showHelp(const QString&, const QString&) override {}

private:
    MainWindowHost& texts_;
    std::filesystem::path folder_;
};

// The wizard check is made when a sheet is constructed, so each case builds a new one: no file
// gives no button, a folder of the wizard's name gives no button, and a regular file gives a
// button to the left of OK. A click hands the file's full path to the starter and leaves the sheet
// open.
TEST_F(SheetTest, TheWizardButtonIsThereOnlyWithTheWizardAndStartsItWithoutClosing) {
    FolderHost host(host_, folder_.path());
    std::vector<std::filesystem::path> started;
    const auto starter = [&started](const std::filesystem::path& program) {
        started.push_back(program);
        return true;
    };
    {
        CCustomPropertySheet sheet(host, nullptr, starter);
        sheet.show();
        EXPECT_FALSE(sheet.wizardButton()->isVisible());
    }
    // A folder of the wizard's name, to show that only a regular file counts.
    std::filesystem::create_directory(folder_.path() / "ZIVIrezav.exe");
    {
        CCustomPropertySheet sheet(host, nullptr, starter);
        sheet.show();
        EXPECT_FALSE(sheet.wizardButton()->isVisible()) << "a folder of that name is no wizard";
    }
    std::filesystem::remove(folder_.path() / "ZIVIrezav.exe");
    shared::testing::WriteBytes(folder_.path() / "ZIVIrezav.exe", "#!/bin/sh\n");
    CCustomPropertySheet sheet(host, nullptr, starter);
    addScriptedPages(sheet);
    sheet.show();
    ASSERT_TRUE(sheet.wizardButton()->isVisible());
    EXPECT_LT(sheet.wizardButton()->x(), sheet.okButton()->x());
    QTest::mouseClick(sheet.wizardButton(), Qt::LeftButton);
    EXPECT_EQ(started, std::vector<std::filesystem::path>{folder_.path() / "ZIVIrezav.exe"});
    EXPECT_TRUE(sheet.isVisible());
}

}  // namespace
}  // namespace kolm::manager::testing
