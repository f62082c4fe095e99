/*
 * Tests the dial page: its country list read from KolmCount.ini, the country-code apply, the
 * keypad, clearing, calling and help. The fixture writes a settings file with user me and an empty
 * MAKEACALL, plus a country file with a gap in the A numbering. It then builds and shows the page,
 * optionally in its traditional-Chinese mode. Tests drive the page's edits and buttons and check
 * the number, the notifier, the settings file and the scripted dialogs.
 */
#include "pages/dial_page.h"

#include <QComboBox>
#include <QLineEdit>

#include "frame/skin/filtered_edit.h"
#include "frame/skin/skin_button.h"
#include "page_test_support.h"
#include "pages/call_control_bar.h"

namespace kolm::manager {
namespace {

using shared::ChangeCode;
using testing::PageTest;

class DialPageTest : public PageTest {
protected:
    // Calling make again replaces page_, so one test can compare both language modes over the same
    // files.
    void make(bool traditionalChinese = false) {
        writeSettings("[CURRENTUSER]\nLOGINNAME=me\n[VM]\nMAKEACALL=\n");
        shared::testing::WriteBytes(folder_ / "KolmCount.ini",
                                    "[COUNTRYA1]\nNAME=Albania\nDESC=AL\nCODE=355\n"
                                    "[COUNTRYA3]\nNAME=Angola\nDESC=AO\nCODE=244\n"
                                    "[COUNTRYB1]\nNAME=Germany\nDESC=DE\nCODE=49\n"
                                    "[COUNTRYT1]\nNAME=\xE5\x8F\xB0\xE7\x81\xA3\nDESC=Taiwan\nCODE=886\n");
        page_ = std::make_unique<CDialPage>(services_, traditionalChinese, nullptr);
        page_->resize(473, 392);
        page_->showPage();
    }
    QStringList entries() const {
        QStringList result;
        for (int i = 0; i < page_->countries()->count(); ++i) result << page_->countries()->itemText(i);
        return result;
    }

    std::unique_ptr<CDialPage> page_;
};

// COUNTRYA2 is missing, so Angola at A3 is left out while B1 and T1 still appear. In
// traditional-Chinese mode each entry adds its DESC after a space.
TEST_F(DialPageTest, CountryListStopsAtAGapAndShowsDescriptionsOnTraditionalChinese) {
    make(false);
    EXPECT_EQ(entries(), (QStringList{"Albania", "Germany", QString::fromUtf8("\xE5\x8F\xB0\xE7\x81\xA3")}));
    make(true);
    EXPECT_EQ(entries(),
              (QStringList{"Albania AL", "Germany DE", QString::fromUtf8("\xE5\x8F\xB0\xE7\x81\xA3 Taiwan")}));
}

// Choosing index 1, Germany, fills the code edit with 49. Apply then replaces the typed 555 by 00
// plus that code, puts the caret at its end (4) and sends nothing to the middleware.
TEST_F(DialPageTest, ApplyReplacesTheNumberWithThePrefix) {
    make();
    page_->numberEdit()->setText("555");
    page_->countries()->setCurrentIndex(1);
    EXPECT_EQ(page_->countryCodeEdit()->text(), "49");
    page_->button(CDialPage::kApplyId)->click();
    EXPECT_EQ(page_->number(), "0049");
    EXPECT_EQ(page_->numberEdit()->cursorPosition(), 4);
    EXPECT_TRUE(sent().empty());
}

// With the caret after the 1 in 12, each key inserts at the caret and advances it: 1*, then 1*#,
// then 1*#0, leaving the 2 at the end. Each of the three presses sends one kSendDtmf with value 0.
TEST_F(DialPageTest, KeysTypeAtTheCaretAndRingWithZero) {
    make();
    page_->numberEdit()->setText("12");
    page_->numberEdit()->setCursorPosition(1);
    page_->button(3056)->click();  // star
    page_->button(3057)->click();  // sharp
    page_->button(3046)->click();  // 0
    EXPECT_EQ(page_->number(), "1*#02");
    EXPECT_EQ(sent(), (std::vector<std::pair<ChangeCode, platform::LParam>>{
                          {ChangeCode::kSendDtmf, 0}, {ChangeCode::kSendDtmf, 0}, {ChangeCode::kSendDtmf, 0}}));
}

// An empty number leaves MAKEACALL empty and sends nothing; a typed number is written to MAKEACALL
// and rings kMakeCall once.
TEST_F(DialPageTest, ClearEmptiesAndAnEmptyNumberCallsNobody) {
    make();
    page_->numberEdit()->setText("0049301234");
    page_->button(CDialPage::kClearId)->click();
    EXPECT_EQ(page_->number(), "");
    page_->callBar()->callSelection();
    EXPECT_TRUE(sent().empty());
    EXPECT_NE(settingsBytes().find("MAKEACALL=\n"), std::string::npos);
    page_->numberEdit()->setText("0049301234");
    page_->callBar()->callSelection();
    EXPECT_EQ(codes(), std::vector<ChangeCode>{ChangeCode::kMakeCall});
    EXPECT_NE(settingsBytes().find("MAKEACALL=0049301234"), std::string::npos);
}

// The help file is the host's help folder plus CountryCode.html, titled by IDS_COUNTRYCODE with
// size mode 0. Once the help folder is empty no help opens; a question box titled and worded by
// IDS_HELP appears instead.
TEST_F(DialPageTest, HelpOpensTheCountryPageOrSaysThereIsNone) {
    host_.texts = {{"IDS_COUNTRYCODE", "Country code"}, {"IDS_HELP", "Help"}};
    make();
    page_->button(CDialPage::kHelpId)->click();
    ASSERT_EQ(dialogs_.helps.size(), 1u);
    EXPECT_EQ(dialogs_.helps[0].file, "/opt/kolm/Help/ENU/CountryCode.html");
    EXPECT_EQ(dialogs_.helps[0].title, "Country code");
    EXPECT_EQ(dialogs_.helps[0].sizeMode, 0);
    host_.help.clear();
    page_->button(CDialPage::kHelpId)->click();
    EXPECT_EQ(dialogs_.helps.size(), 1u);
    EXPECT_EQ(dialogs_.questions, (std::vector<std::pair<QString, QString>>{{"Help", "Help"}}));
}

}  // namespace
}  // namespace kolm::manager
