/*
 * Tests the page dialogs built directly over the fixture host: the help dialog's size modes and
 * page loading, the text-input dialog's empty-text rule and help button, and the held-calls
 * chooser. It also tests the information page's version lines. Dialog callbacks are lambdas that
 * record what they receive. The tests check results through the dialogs' accessors and these
 * records, with no running event loop.
 */
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

#include "frame/skin/filtered_edit.h"
#include "frame/skin/skin_button.h"
#include "page_test_support.h"
#include "pages/held_calls_dlg.h"
#include "pages/help_dlg.h"
#include "pages/info_page.h"
#include "pages/text_input_dlg.h"

namespace kolm::manager {
namespace {

using shared::ChangeCode;
using testing::PageTest;

// Modes 0, 1 and 2 each pick their own size; any other mode, as 5 and -1 show, falls back to the
// mode-0 size 405x200.
TEST(HelpDlgSizeTest, SizeModesPickTheWindowSize) {
    const struct {
        int mode;
        QSize size;
    } cases[] = {{0, {405, 200}}, {1, {405, 300}}, {2, {455, 425}}, {5, {405, 200}}, {-1, {405, 200}}};
    for (const auto& entry : cases) EXPECT_EQ(CHelpDlg::SizeOf(entry.mode), entry.size) << entry.mode;
}

class DialogsTest : public PageTest {};

// Mode 2 gives 455x425, and the local HTML file is loaded into the dialog's browser, so its
// heading appears in the plain text.
TEST_F(DialogsTest, HelpShowsTheLocalPageInside) {
    shared::testing::WriteBytes(folder_ / "Page.html", "<html><body><h1>Country codes</h1></body></html>");
    CHelpDlg dialog(host_, nullptr);
    dialog.setHelp("Codes", 2, QString::fromStdString((folder_ / "Page.html").string()));
    EXPECT_EQ(dialog.windowTitle(), "Codes");
    EXPECT_EQ(dialog.size(), QSize(455, 425));
    EXPECT_TRUE(dialog.browser()->toPlainText().contains("Country codes"));
}

// A missing file still leaves some text in the browser rather than an empty view.
TEST_F(DialogsTest, HelpForAMissingPageSaysSo) {
    CHelpDlg dialog(host_, nullptr);
    dialog.setHelp("Codes", 0, QString::fromStdString((folder_ / "missing.html").string()));
    EXPECT_FALSE(dialog.browser()->toPlainText().isEmpty());
}

// The initial text starts selected, and no help button exists unless requested. With allowEmpty
// false, accepting an empty edit calls the warning callback with errorText and the IDS_ERROR
// caption and leaves the result Rejected. A non-empty text then accepts.
TEST_F(DialogsTest, TextInputRefusesAnEmptyTextWhenAsked) {
    std::vector<std::pair<QString, QString>> warnings;
    TextRequest request;
    request.title = "Name";
    request.initialText = "old";
    request.allowEmpty = false;
    request.errorText = "Type a name";
    host_.texts = {{"IDS_ERROR", "Error"}};
    CTextInputDlg dialog(
        host_, request,
        [&](QWidget*, const QString& text, const QString& caption) { warnings.emplace_back(text, caption); }, {},
        nullptr);
    EXPECT_EQ(dialog.edit()->selectedText(), "old");
    EXPECT_EQ(dialog.helpButton(), nullptr);
    dialog.edit()->clear();
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(warnings, (std::vector<std::pair<QString, QString>>{{"Type a name", "Error"}}));
    dialog.edit()->setText("new");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.text(), "new");
}

// The fourth constructor argument is the help callback; the button built for showHelpButton calls
// it once per click.
TEST_F(DialogsTest, TextInputHelpButtonOpensTheHelp) {
    TextRequest request;
    request.showHelpButton = true;
    int helps = 0;
    CTextInputDlg dialog(
        host_, request, {}, [&] { ++helps; }, nullptr);
    ASSERT_NE(dialog.helpButton(), nullptr);
    dialog.helpButton()->click();
    EXPECT_EQ(helps, 1);
}

// Column 0 numbers rows from 1 and column 1 shows the given name. Resuming with no current item
// leaves chosenRow at -1; with row 1 current it records 1 and accepts.
TEST_F(DialogsTest, HeldCallsResumeTheRowWithTheMark) {
    const std::vector<HeldCallRow> calls = {{"77", "", "alice"}, {"1234", "Bobby", "bob"}};
    CHeldCallsDlg none(host_, calls, nullptr);
    ASSERT_EQ(none.list()->topLevelItemCount(), 2);
    EXPECT_EQ(none.list()->topLevelItem(1)->text(0), "2");
    EXPECT_EQ(none.list()->topLevelItem(1)->text(1), "Bobby");
    none.resume();
    EXPECT_EQ(none.chosenRow(), -1);

    CHeldCallsDlg chosen(host_, calls, nullptr);
    chosen.list()->setCurrentItem(chosen.list()->topLevelItem(1));
    chosen.resume();
    EXPECT_EQ(chosen.chosenRow(), 1);
    EXPECT_EQ(chosen.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace kolm::manager

namespace kolm::manager {
namespace {

class InfoPageTest : public testing::PageTest {};

TEST_F(InfoPageTest, VersionsFollowTheProductAndTheFirmwareWord) {
    host_.texts = {{"IDS_PROG_VERSION", "Program version:"}, {"IDS_FIRMWARE_VERSION", "Firmware version:"}};
    const struct {
        const char* settings;
        bool pavrin;
        const char* program;
        const char* firmware;
    } cases[] = {
        {"[VERSION]\nZembra=2.1\n[MCUINFO]\nVERSION=4660\n", false, "Program version: 2.1",
         "Firmware version: 01 - 04 - 34"},
        {"[VERSION]\nZembra=2.1\n[MCUINFO]\nVERSION=\n", true, "Program version: 1.0.0.17",
         "Firmware version: 00 - 00 - 00"},
        {"[MCUINFO]\nVERSION=abc\n", false, "Program version: ", "Firmware version: 00 - 00 - 00"},
    };
    for (const auto& entry : cases) {
        writeSettings(entry.settings);
        // A new store per case reads the file just written.
        ProfileStore store(folder_.path());
        CInfoPage page(host_, store, {false, entry.pavrin}, nullptr);
        EXPECT_EQ(page.programVersionText(), entry.program) << entry.settings;
        EXPECT_EQ(page.firmwareVersionText(), entry.firmware) << entry.settings;
    }
}

}  // namespace
}  // namespace kolm::manager
