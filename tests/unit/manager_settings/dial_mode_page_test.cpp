// The dial-mode page: what it shows for the stored values, what each click selects, and what it
// writes and tells the middleware.
#include <gtest/gtest.h>

#include <QTest>

#include "settings/dial_mode_page.h"
#include "settings/skin_check_box.h"
#include "settings_test_support.h"

namespace kolm::manager::testing {
namespace {

// phone mode, both lines, Skype default, telephone-line default; and whether the two defaults can
// be chosen.
struct Boxes {
    int phone;
    int both;
    int skype;
    int pstn;
    bool defaultsEnabled;
    bool operator==(const Boxes&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Boxes& b) {
    return out << "{" << b.phone << b.both << b.skype << b.pstn << (b.defaultsEnabled ? " enabled" : " disabled")
               << "}";
}

class DialModePageTest : public SettingsTest {
protected:
    std::unique_ptr<CDialModePage> openPage(const char* settings) {
        writeSettings(settings);
        auto page = std::make_unique<CDialModePage>(settings_);
        page->resize(380, 464);
        page->show();
        page->OnSetActive();
        return page;
    }
    static Boxes boxes(const CDialModePage& page) {
        return {page.phoneMode()->GetCheck(), page.bothMode()->GetCheck(), page.skypeDefault()->GetCheck(),
                page.pstnDefault()->GetCheck(),
                page.skypeDefault()->IsEnabled() != 0 && page.pstnDefault()->IsEnabled() != 0};
    }
    static void click(CSkinCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 8)); }
};

TEST_F(DialModePageTest, ShowsTheStoredMode) {
    struct Case {
        const char* settings;
        Boxes shown;
    };
    for (const Case& c : {
             Case{"[CONNECT]\nMODE=0\n[VM]\nDEFAULTPSTN=0\n", {1, 0, 0, 0, false}},
             // Skype only with the telephone line as default: nothing fits, nothing is selected.
             Case{"[CONNECT]\nMODE=0\n[VM]\nDEFAULTPSTN=1\n", {0, 0, 0, 0, false}},
             Case{"[CONNECT]\nMODE=1\n[VM]\nDEFAULTPSTN=0\n", {0, 1, 1, 0, true}},
             Case{"[CONNECT]\nMODE=1\n[VM]\nDEFAULTPSTN=1\n", {0, 1, 0, 1, true}},
             // Missing keys: Skype only, the telephone line as default.
             Case{"[VM]\n", {0, 0, 0, 0, false}},
         }) {
        const auto page = openPage(c.settings);
        EXPECT_EQ(boxes(*page), c.shown) << c.settings;
        EXPECT_FALSE(page->isModified()) << c.settings;
    }
}

TEST_F(DialModePageTest, EachClickSelectsItsRowAndApplyWritesItOnce) {
    struct Case {
        const char* settings;
        int clicked;
        Boxes shown;
        int mode;
        int defaultPstn;
    };
    for (const Case& c : {
             Case{"[CONNECT]\nMODE=1\n[VM]\nDEFAULTPSTN=0\n", CDialModePage::kPhoneModeId, {1, 0, 0, 0, false}, 0, 0},
             Case{"[CONNECT]\nMODE=0\n[VM]\nDEFAULTPSTN=0\n", CDialModePage::kBothModeId, {0, 1, 0, 1, true}, 1, 1},
             // Both lines again after Skype was the default: the telephone line becomes the default.
             Case{"[CONNECT]\nMODE=1\n[VM]\nDEFAULTPSTN=0\n", CDialModePage::kBothModeId, {0, 1, 0, 1, true}, 1, 1},
             Case{"[CONNECT]\nMODE=1\n[VM]\nDEFAULTPSTN=0\n", CDialModePage::kPstnDefaultId, {0, 1, 0, 1, true}, 1, 1},
             Case{"[CONNECT]\nMODE=1\n[VM]\nDEFAULTPSTN=1\n", CDialModePage::kSkypeDefaultId, {0, 1, 1, 0, true}, 1, 0},
             Case{"[CONNECT]\nMODE=0\n[VM]\nDEFAULTPSTN=1\n", CDialModePage::kPhoneModeId, {1, 0, 0, 0, false}, 0, 0},
         }) {
        notifier_.sent.clear();
        const auto page = openPage(c.settings);
        click(page->findChild<CSkinCheckBox*>(QString::number(c.clicked)));
        const std::string name = std::string(c.settings) + " clicked " + std::to_string(c.clicked);
        EXPECT_EQ(boxes(*page), c.shown) << name;
        EXPECT_TRUE(page->isModified()) << name;
        EXPECT_TRUE(sent().empty()) << "nothing is said before Apply: " << name;

        EXPECT_TRUE(page->OnApply());
        EXPECT_EQ(store_.GetConnectMode(), c.mode) << name;
        EXPECT_EQ(store_.GetDefaultPstn(), c.defaultPstn) << name;
        EXPECT_EQ(sent(), (std::vector<std::pair<ChangeCode, platform::LParam>>{{ChangeCode::kSettingsChanged, 290}}))
            << name;
        EXPECT_FALSE(page->isModified()) << name;
        // Applied once: a second Apply without a click says nothing more.
        EXPECT_TRUE(page->OnApply());
        EXPECT_EQ(sent().size(), 1u) << name;
    }
}

TEST_F(DialModePageTest, WithoutAClickNothingIsWrittenOrSent) {
    for (const char* settings : {"[CONNECT]\nMODE=0\n[VM]\nDEFAULTPSTN=1\n", "[CONNECT]\nMODE=1\n[VM]\nDEFAULTPSTN=0\n"}) {
        notifier_.sent.clear();
        const auto page = openPage(settings);
        const std::string before = settingsBytes();
        // The defaults cannot be chosen while both lines are off.
        if (page->bothMode()->GetCheck() == 0) click(page->pstnDefault());
        EXPECT_FALSE(page->isModified()) << settings;
        EXPECT_TRUE(page->OnApply()) << settings;
        EXPECT_EQ(settingsBytes(), before) << settings;
        EXPECT_TRUE(sent().empty()) << settings;
    }
}

TEST_F(DialModePageTest, SavingKeepsWhatOthersWroteMeanwhile) {
    const auto page = openPage("[CONNECT]\nMODE=0\n[VM]\nDEFAULTPSTN=0\nRING2VM=3\n");
    click(page->bothMode());
    // The middleware rewrites the file while the page is open.
    writeSettings("[CONNECT]\nMODE=0\nOTHER=7\n[VM]\nDEFAULTPSTN=0\nRING2VM=5\n");
    ASSERT_TRUE(page->OnApply());
    const std::string bytes = settingsBytes();
    EXPECT_NE(bytes.find("RING2VM=5"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("OTHER=7"), std::string::npos) << bytes;
    EXPECT_EQ(store_.GetConnectMode(), 1);
}

}  // namespace
}  // namespace kolm::manager::testing
