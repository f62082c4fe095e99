/*
 * Tests the call-history page and the free functions it uses to classify calls. The fixture writes
 * a settings file with four calls, then builds and shows a page over the shared PageTest services.
 * It reads the page's model back, either column by column or as row kinds. Tests press filter
 * buttons, rewrite the settings and reload, or select a row and call it through the call bar. They
 * then check what reached the recording notifier and the settings file.
 */
#include "pages/call_history_page.h"

#include <QTableView>

#include "frame/skin/skin_button.h"
#include "page_test_support.h"
#include "pages/call_control_bar.h"

namespace kolm::manager {
namespace {

using shared::ChangeCode;
using testing::PageTest;

// Four calls: a missed call from a number, a dialled call to a friend written in other case, a
// received call and a missed call from a Skype name (lower-case type).
constexpr std::string_view kHistory =
    "[CURRENTUSER]\nLOGINNAME=me\n"
    "[FRIENDHANDLES]\nme_COUNT=1\nme_KEY0=Bob.Smith\n[DISPLAYNAME]\nme_Bob.Smith=Bob\n"
    "[CALLHISTORY]\nme_CALLCOUNT=4\n"
    "me_CALLHANDLE0=+4930123\nme_CALLTIMESTAMP0=1183302300\nme_CALLTYPE0=MISSED\n"
    "me_CALLHANDLE1=bob.smith\nme_CALLTIMESTAMP1=1183302400\nme_CALLTYPE1=DIALLED\n"
    "me_CALLHANDLE2=carol\nme_CALLTIMESTAMP2=1183302500\nme_CALLTYPE2=RECEIVED\n"
    "me_CALLHANDLE3=dave\nme_CALLTIMESTAMP3=1183302600\nme_CALLTYPE3=missed\n"
    "[VM]\nMAKEACALL=\n";

class CallHistoryPageTest : public PageTest {
protected:
    // Writes the settings before the page exists, so the first load sees them; a test may pass its
    // own text to cover broken or user-less files.
    void make(std::string_view settings = kHistory) {
        writeSettings(settings);
        page_ = std::make_unique<CCallHistoryPage>(services_, nullptr);
        page_->resize(473, 392);
        page_->showPage();
    }
    // Collects the display text of one model column in row order. As the tests below expect,
    // column 1 holds the row number, 2 the shown name and 3 the handle.
    QStringList column(int column) const {
        QStringList result;
        for (int row = 0; row < page_->model()->rowCount(); ++row) {
            result << page_->model()->index(row, column).data().toString();
        }
        return result;
    }
    // Kinds come from the model's rows rather than the view, so they follow the active filter, as
    // the filter test shows.
    std::vector<int> kinds() const {
        std::vector<int> result;
        for (const CallHistoryRow& row : page_->model()->rows()) result.push_back(row.kind);
        return result;
    }

    std::unique_ptr<CCallHistoryPage> page_;
};

// Each row gives type, handle and expected kind. The type matches in any letter case. A handle
// starting with a plus gives the number kinds 3 to 5, so MISSED with +49 gives 5. ALL with a name
// handle also gives 3. An unknown type such as BUSY gives -1 for either handle.
TEST(CallKindTest, TypeAndHandleGiveTheKind) {
    const struct {
        const char* type;
        const char* handle;
        int kind;
    } cases[] = {{"RECEIVED", "bob", 0}, {"dialled", "bob", 1},  {"Missed", "bob", 2},
                 {"ALL", "bob", 3},      {"RECEIVED", "+49", 3}, {"DIALLED", "+49", 4},
                 {"MISSED", "+49", 5},   {"BUSY", "bob", -1},    {"BUSY", "+49", -1}};
    for (const auto& entry : cases) EXPECT_EQ(CallKind(entry.type, entry.handle), entry.kind) << entry.type;
    // An unknown kind -1 is shown under All but not under Received.
    EXPECT_TRUE(FilterShows(CallFilter::Missed, 5));
    EXPECT_FALSE(FilterShows(CallFilter::Received, -1));
    EXPECT_TRUE(FilterShows(CallFilter::All, -1));
}

// The list keeps the file's order. bob.smith matches the friend Bob.Smith despite the case, so
// column 2 shows Bob and column 3 the friend's own spelling; strangers show their handle in both.
// Kinds 5, 1, 0, 2 come from MISSED on a number, DIALLED and RECEIVED on names, and lower-case
// missed on a name.
TEST_F(CallHistoryPageTest, ListsTheFileOrderWithFriendsNames) {
    make();
    EXPECT_EQ(column(1), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(column(2), (QStringList{"+4930123", "Bob", "carol", "dave"}));
    EXPECT_EQ(column(3), (QStringList{"+4930123", "Bob.Smith", "carol", "dave"}));
    EXPECT_EQ(kinds(), (std::vector<int>{5, 1, 0, 2}));
    EXPECT_FALSE(column(4).front().isEmpty());
}

// The missed filter keeps both missed kinds, 5 for the number and 2 for dave, and renumbers the
// remaining rows from 1.
TEST_F(CallHistoryPageTest, FilterShowsOneKindAndNumbersItsRows) {
    make();
    page_->button(3032)->click();  // missed
    EXPECT_EQ(column(3), (QStringList{"+4930123", "dave"}));
    EXPECT_EQ(kinds(), (std::vector<int>{5, 2}));
    EXPECT_EQ(column(1), (QStringList{"1", "2"}));
    page_->button(3034)->click();  // received
    EXPECT_EQ(column(3), (QStringList{"carol"}));
}

// Pressing the filter already shown must not bump the reload counter; switching to another filter
// reloads exactly once.
TEST_F(CallHistoryPageTest, PressingTheShownFilterAgainDoesNotReload) {
    make();
    const int before = page_->reloadCount();
    page_->button(3031)->click();  // all, already shown
    EXPECT_EQ(page_->reloadCount(), before);
    page_->button(3033)->click();
    EXPECT_EQ(page_->reloadCount(), before + 1);
}

// Erasing the 29 characters of the third call's timestamp line leaves entry 2 incomplete. Reading
// stops there, so the complete entry 3 for dave is dropped too.
TEST_F(CallHistoryPageTest, StopsAtTheFirstIncompleteEntry) {
    std::string settings(kHistory);
    settings.erase(settings.find("me_CALLTIMESTAMP2=1183302500\n"), 29);
    make(settings);
    EXPECT_EQ(column(3), (QStringList{"+4930123", "Bob.Smith"}));
}

// Replacing the 14 characters of me_CALLCOUNT=4 with a count of 1 and reloading shows only the
// first call, so reload reads the file anew.
TEST_F(CallHistoryPageTest, ReloadReadsTheFileAgain) {
    make();
    std::string settings(kHistory);
    settings.replace(settings.find("me_CALLCOUNT=4"), 14, "me_CALLCOUNT=1");
    writeSettings(settings);
    page_->reload();
    EXPECT_EQ(column(3), (QStringList{"+4930123"}));
}

// With no selected row the call bar sends nothing. After row 1 is selected it sends one kMakeCall
// and writes MAKEACALL with the friend's spelling Bob.Smith, not the call record's bob.smith.
TEST_F(CallHistoryPageTest, CallButtonCallsTheRowWithTheMark) {
    make();
    page_->callBar()->callSelection();
    EXPECT_TRUE(sent().empty());
    page_->list()->setCurrentIndex(page_->model()->index(1, 2));
    page_->callBar()->callSelection();
    EXPECT_EQ(codes(), std::vector<ChangeCode>{ChangeCode::kMakeCall});
    EXPECT_NE(settingsBytes().find("MAKEACALL=Bob.Smith"), std::string::npos);
}

// Without a CURRENTUSER section, keys prefixed with an empty user name are not read, so the list
// is empty and calling sends nothing.
TEST_F(CallHistoryPageTest, NoUserGivesAnEmptyList) {
    make("[CALLHISTORY]\n_CALLCOUNT=1\n_CALLHANDLE0=x\n_CALLTIMESTAMP0=1\n_CALLTYPE0=MISSED\n");
    EXPECT_EQ(page_->model()->rowCount(), 0);
    page_->callBar()->callSelection();
    EXPECT_TRUE(sent().empty());
}

}  // namespace
}  // namespace kolm::manager
