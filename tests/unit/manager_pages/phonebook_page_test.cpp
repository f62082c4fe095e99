/*
 * Tests the phonebook page built over a settings file that each test writes first: the order and
 * icons of the loaded friends, the extra telephone column behind the gateway flag, in-place edits
 * with their stored values and change codes, editor limits, search, menu commands and their
 * dialogs, confirmed removal, the top buttons, reloads and a large list. The fixture's make writes
 * the settings, sets the gateway flag on services_, and then builds and shows a fresh page. The
 * helpers read cells through the model's columnOf, so tests look columns up by kind rather than
 * position and hold with or without the gateway column. Change codes rung on the notifier and the
 * bytes of the settings file are the two observable effects that most tests check.
 */
#include "pages/phonebook_page.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QCoreApplication>
#include <QTest>

#include "frame/skin/filtered_edit.h"
#include "frame/skin/skin_button.h"
#include "page_test_support.h"

namespace kolm::manager {
namespace {

using shared::ChangeCode;
using testing::PageTest;

// Every per-friend key is prefixed with the login name "me", as me_<handle>. The three friends
// differ in status and blocked flag so that sorting and icons can be told apart. Only alice has a
// speed dial and only carol a cell phone. The empty MAKEACALL key under VM is the slot the call
// command writes to.
constexpr std::string_view kFriends =
    "[CURRENTUSER]\nLOGINNAME=me\n"
    "[FRIENDHANDLES]\nme_COUNT=3\nme_KEY0=alice\nme_KEY1=Bob\nme_KEY2=carol\n"
    "[DISPLAYNAME]\nme_alice=alice\nme_Bob=Bob\nme_carol=carol\n"
    "[ONLINESTATUS]\nme_alice=ONLINE\nme_Bob=OFFLINE\nme_carol=AWAY\n"
    "[ISBLOCKED]\nme_alice=0\nme_Bob=1\nme_carol=0\n"
    "[SPEEDDIAL]\nme_alice=12\n[CELLPHONE]\nme_carol=5551234\n[VM]\nMAKEACALL=\n";

class PhonebookPageTest : public PageTest {
protected:
    // Each call replaces page_, so one test can rebuild the page with other settings. Gateway
    // false gives 4 columns and true gives 5. The fixed size gives the view real geometry, which
    // the double-click test relies on through visualRect.
    void make(std::string_view settings = kFriends, bool gateway = false) {
        writeSettings(settings);
        services_.gateway = gateway;
        page_ = std::make_unique<CPhonebookPage>(services_, nullptr);
        page_->resize(473, 392);
        page_->showPage();
    }
    // columnOf maps a logical column to its current index.
    QString cell(int row, PhonebookModel::Column column) const {
        return page_->model()->index(row, page_->model()->columnOf(column)).data().toString();
    }
    QStringList accounts() const {
        QStringList result;
        for (int row = 0; row < page_->model()->rowCount(); ++row) result << cell(row, PhonebookModel::Column::Account);
        return result;
    }
    // Rows are sorted rather than kept in file order, so tests find a contact by handle. The
    // result is -1 when the handle is absent, since QStringList::indexOf returns -1.
    int rowOf(const QString& handle) const { return static_cast<int>(accounts().indexOf(handle)); }

    std::unique_ptr<CPhonebookPage> page_;
};

// The file order is alice, Bob, carol. alice is ONLINE and carol AWAY, so both come before Bob,
// who is OFFLINE, giving alice, carol, Bob.
TEST_F(PhonebookPageTest, ReachableContactsComeFirstThenByNameIgnoringCase) {
    make();
    EXPECT_EQ(accounts(), (QStringList{"alice", "carol", "Bob"}));
    // Row 0 is alice, whose SPEEDDIAL entry is 12.
    EXPECT_EQ(cell(0, PhonebookModel::Column::SpeedDial), "12");
    EXPECT_EQ(page_->model()->columnCount(), 4);
}

TEST_F(PhonebookPageTest, BlockedContactsShowTheBlockedIcon) {
    make();
    // Icons can't be compared directly, so both are rendered at 16 px and the images are compared.
    // Bob's blocked icon must differ from alice's online one.
    const QVariant blocked = page_->model()->index(rowOf("Bob"), 0).data(Qt::DecorationRole);
    const QVariant online = page_->model()->index(rowOf("alice"), 0).data(Qt::DecorationRole);
    ASSERT_TRUE(blocked.isValid());
    EXPECT_NE(blocked.value<QIcon>().pixmap(16).toImage(), online.value<QIcon>().pixmap(16).toImage());
}

TEST_F(PhonebookPageTest, GatewayAddsTheTelephoneColumn) {
    // With the gateway on, the Phone column reads carol's CELLPHONE entry.
    make(kFriends, true);
    EXPECT_EQ(page_->model()->columnCount(), 5);
    EXPECT_EQ(cell(rowOf("carol"), PhonebookModel::Column::Phone), "5551234");
}

// The cases run in order on the same page, so each edit sees the previous ones. The first phone
// case also checks that alice's new key lands in CELLPHONE after carol's existing entry. Typed
// 00123 is shown as 123, while 000 is kept as 000. The nickname case checks that non-ASCII UTF-8
// bytes are stored unchanged.
TEST_F(PhonebookPageTest, InPlaceEditsWriteTheFileAndRing) {
    make(kFriends, true);
    const struct {
        PhonebookModel::Column column;
        QString typed;
        QString shown;
        std::string stored;
    } cases[] = {
        {PhonebookModel::Column::Phone, "00123", "123", "[CELLPHONE]\nme_carol=5551234\nme_alice=123\n"},
        {PhonebookModel::Column::Phone, "000", "000", "me_alice=000\n"},
        {PhonebookModel::Column::SpeedDial, "7", "7", "[SPEEDDIAL]\nme_alice=7\n"},
        {PhonebookModel::Column::Nickname, "Alice \xE5\x8F\xB0", "Alice \xE5\x8F\xB0", "me_alice=Alice \xE5\x8F\xB0\n"},
    };
    // Clearing the sent list lets each edit be checked for exactly one kContactsChanged.
    for (const auto& entry : cases) {
        notifier_.sent.clear();
        const QModelIndex index = page_->model()->index(rowOf("alice"), page_->model()->columnOf(entry.column));
        ASSERT_TRUE(page_->model()->flags(index) & Qt::ItemIsEditable);
        ASSERT_TRUE(page_->model()->setData(index, entry.typed, Qt::EditRole));
        EXPECT_EQ(index.data().toString(), entry.shown);
        // On failure, the whole settings file is printed.
        EXPECT_NE(settingsBytes().find(entry.stored), std::string::npos) << settingsBytes();
        EXPECT_EQ(codes(), std::vector<ChangeCode>{ChangeCode::kContactsChanged});
    }
}

// The user's way into a cell: a double click opens its editor, Return commits what was typed.
TEST_F(PhonebookPageTest, DoubleClickedCellIsEditedInPlace) {
    make();
    QTableView& list = *page_->list();
    const QModelIndex index =
        page_->model()->index(rowOf("alice"), page_->model()->columnOf(PhonebookModel::Column::SpeedDial));
    // A double click as the user makes it: the first click makes the row current.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(index).center());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(index).center());
    // The delegate's editor is a CFilteredEdit created inside the viewport, so it is found there
    // as a child.
    auto* editor = list.viewport()->findChild<CFilteredEdit*>();
    ASSERT_NE(editor, nullptr);
    // Selecting all makes the typed digits replace the old value 12 instead of joining it.
    editor->selectAll();
    // Speed dial takes at most 2 characters, so of "345" only "34" is kept, which is the value
    // checked below.
    QTest::keyClicks(editor, "345");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the view commits the editor's text from its queue
    EXPECT_EQ(index.data().toString(), "34");
    EXPECT_NE(settingsBytes().find("me_alice=34\n"), std::string::npos) << settingsBytes();
    EXPECT_EQ(codes(), std::vector<ChangeCode>{ChangeCode::kContactsChanged});
}

// Editors are created straight from the delegate, without a click. The unique_ptr deletes each one
// at the end of its iteration. The nickname editor keeps QLineEdit's default length of 32767 and
// an empty filter.
TEST_F(PhonebookPageTest, InPlaceEditorsLimitTheNumbers) {
    make(kFriends, true);
    const struct {
        PhonebookModel::Column column;
        int maxLength;
        QString valid;
    } cases[] = {{PhonebookModel::Column::SpeedDial, 2, "0123456789"},
                 {PhonebookModel::Column::Phone, 15, "0123456789"},
                 {PhonebookModel::Column::Nickname, 32767, ""}};
    for (const auto& entry : cases) {
        const QModelIndex index = page_->model()->index(0, page_->model()->columnOf(entry.column));
        std::unique_ptr<QWidget> editor(
            page_->list()->itemDelegate()->createEditor(page_->list()->viewport(), {}, index));
        auto* edit = dynamic_cast<CFilteredEdit*>(editor.get());
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->maxLength(), entry.maxLength) << static_cast<int>(entry.column);
        EXPECT_EQ(edit->validCharacters(), entry.valid) << static_cast<int>(entry.column);
    }
}

// Search matches display names without regard to case and starts after the current selection. In
// row order alice, carol, Bob, "o" matches carol and then Bob, and the third search wraps back to
// carol. With one match ("ALI"), searching again stays on alice.
TEST_F(PhonebookPageTest, SearchFindsTheNextMatchAndWrapsAround) {
    make();
    page_->searchText()->setText("o");  // carol, Bob
    page_->search();
    EXPECT_EQ(page_->selection(), "carol");
    page_->search();
    EXPECT_EQ(page_->selection(), "Bob");
    page_->search();
    EXPECT_EQ(page_->selection(), "carol");
    page_->searchText()->setText("ALI");
    page_->search();
    EXPECT_EQ(page_->selection(), "alice");
    page_->search();  // the one match again
    EXPECT_EQ(page_->selection(), "alice");
}

// Display names are swapped against the handles: x.one is shown as "two". Search mode 0 looks at
// names and finds x.one. Mode 1 looks at handles and finds y.two, also ignoring case ("TWO").
TEST_F(PhonebookPageTest, SearchByAccountNameLooksAtTheHandles) {
    make(
        "[CURRENTUSER]\nLOGINNAME=me\n[FRIENDHANDLES]\nme_COUNT=2\nme_KEY0=x.one\nme_KEY1=y.two\n"
        "[DISPLAYNAME]\nme_x.one=two\nme_y.two=one\n");
    page_->searchText()->setText("two");
    page_->search();
    EXPECT_EQ(page_->selection(), "x.one");
    page_->searchBy()->setCurrentIndex(1);
    page_->searchText()->setText("TWO");
    page_->search();
    EXPECT_EQ(page_->selection(), "y.two");
}

// An empty search text selects nothing, so selectedRow stays -1.
TEST_F(PhonebookPageTest, EmptySearchSelectsNothing) {
    make();
    page_->search();
    EXPECT_EQ(page_->selectedRow(), -1);
}

// With no selection there are no commands. Without the gateway, setting a phone number isn't
// offered.
TEST_F(PhonebookPageTest, MenuCommandsActOnTheSelectedContact) {
    make();
    EXPECT_TRUE(page_->menuCommands().isEmpty());
    page_->selectRow(rowOf("carol"));
    EXPECT_FALSE(page_->menuCommands().contains(CPhonebookPage::kSetPhoneNumber));
    const struct {
        int command;
        ChangeCode code;
        std::string stored;
    } cases[] = {
        {CPhonebookPage::kCallContact, ChangeCode::kMakeCall, "MAKEACALL=carol"},
        {CPhonebookPage::kViewProfile, ChangeCode::kShowFriend, "carol"},
        {CPhonebookPage::kBlockContact, ChangeCode::kContactsChanged, "me_carol=1"},
        {CPhonebookPage::kUnblockContact, ChangeCode::kContactsChanged, "me_carol=0"},
    };
    // The commands act on carol in order, so unblock follows block and finds me_carol=1 to turn
    // back into 0.
    for (const auto& entry : cases) {
        notifier_.sent.clear();
        page_->runCommand(entry.command);
        EXPECT_EQ(codes(), std::vector<ChangeCode>{entry.code}) << entry.command;
        EXPECT_NE(settingsBytes().find(entry.stored), std::string::npos) << entry.command;
    }
}

// The dialog answers are consumed one per kRename: an empty string, then a null QString, then
// "Caz". The first two leave the name as it was and ring nothing, which is why sent() is still
// empty after two runs.
TEST_F(PhonebookPageTest, RenameDialogKeepsTheOldNameWhenEmptied) {
    make();
    page_->selectRow(rowOf("carol"));
    dialogs_.textAnswers = {QStringLiteral(""), QString(), QStringLiteral("Caz")};
    page_->runCommand(CPhonebookPage::kRename);
    ASSERT_EQ(dialogs_.textRequests.size(), 1u);
    EXPECT_EQ(dialogs_.textRequests[0].label, "Please rename nickname (carol) :");
    EXPECT_EQ(dialogs_.textRequests[0].initialText, "carol");
    page_->runCommand(CPhonebookPage::kRename);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(cell(rowOf("carol"), PhonebookModel::Column::Nickname), "carol");
    page_->runCommand(CPhonebookPage::kRename);
    EXPECT_EQ(cell(rowOf("carol"), PhonebookModel::Column::Nickname), "Caz");
    EXPECT_NE(settingsBytes().find("me_carol=Caz"), std::string::npos);
    // The notifier isn't cleared between runs, so this single code shows that only the third
    // rename rang.
    EXPECT_EQ(codes(), std::vector<ChangeCode>{ChangeCode::kContactsChanged});
}

TEST_F(PhonebookPageTest, SpeedDialDialogTakesTwoDigits) {
    // The label is built from the host text for IDS_STATIC_SPEEDDIAL followed by the handle.
    host_.texts = {{"IDS_STATIC_SPEEDDIAL", "Speed dial"}};
    make();
    page_->selectRow(rowOf("alice"));
    dialogs_.textAnswers = {QString("34")};
    page_->runCommand(CPhonebookPage::kAssignSpeedDial);
    ASSERT_EQ(dialogs_.textRequests.size(), 1u);
    EXPECT_EQ(dialogs_.textRequests[0].label, "Speed dial (alice) :");
    // The dialog opens on the current speed dial and is limited to 2 digits.
    EXPECT_EQ(dialogs_.textRequests[0].initialText, "12");
    EXPECT_EQ(dialogs_.textRequests[0].maxLength, 2);
    EXPECT_EQ(dialogs_.textRequests[0].validCharacters, "0123456789");
    EXPECT_NE(settingsBytes().find("me_alice=34"), std::string::npos);
    EXPECT_EQ(codes(), std::vector<ChangeCode>{ChangeCode::kContactsChanged});
}

// With the answer No, the confirmation is asked once and the list keeps its 3 rows with nothing
// sent. The second call, answered Yes, still acts on carol, who stays selected.
TEST_F(PhonebookPageTest, RemoveAsksFirst) {
    make();
    page_->selectRow(rowOf("carol"));
    dialogs_.confirmAnswer = false;
    page_->removeSelected();
    EXPECT_EQ(dialogs_.confirms.size(), 1u);
    EXPECT_EQ(page_->model()->rowCount(), 3);
    EXPECT_TRUE(sent().empty());
    dialogs_.confirmAnswer = true;
    page_->removeSelected();
    EXPECT_EQ(accounts(), (QStringList{"alice", "Bob"}));
    EXPECT_EQ(codes(), std::vector<ChangeCode>{ChangeCode::kDeleteFriend});
    EXPECT_NE(settingsBytes().find("carol"), std::string::npos);  // DELETEFRIEND names it
}

TEST_F(PhonebookPageTest, TopButtonsAskTheMiddlewareToOpenSkypesWindows) {
    make();
    // Each top button rings exactly one code of its own.
    for (const auto& [id, code] : {std::pair{CPhonebookPage::kSearchSkypeId, ChangeCode::kOpenSkypeSearch},
                                   {CPhonebookPage::kAddNewId, ChangeCode::kOpenSkypeAddFriend},
                                   {CPhonebookPage::kBlockId, ChangeCode::kOpenSkypeBlockedUsers}}) {
        notifier_.sent.clear();
        page_->button(id)->click();
        EXPECT_EQ(codes(), std::vector<ChangeCode>{code}) << id;
    }
}

TEST_F(PhonebookPageTest, ReloadKeepsTheSelectedContact) {
    make();
    page_->selectRow(rowOf("carol"));
    std::string changed(kFriends);
    // The 14 characters replaced are those of "me_Bob=OFFLINE". After the reload Bob is ONLINE and
    // moves up, pushing carol from row 1 to row 2.
    changed.replace(changed.find("me_Bob=OFFLINE"), 14, "me_Bob=ONLINE");
    writeSettings(changed);
    page_->reload();
    EXPECT_EQ(accounts(), (QStringList{"alice", "Bob", "carol"}));
    // The selection follows carol's handle, not her old row.
    EXPECT_EQ(page_->selection(), "carol");
}

TEST_F(PhonebookPageTest, TwoThousandFriendsLoad) {
    std::string settings = "[CURRENTUSER]\nLOGINNAME=me\n[FRIENDHANDLES]\nme_COUNT=2000\n";
    // Handles f0 to f1999 have no display names or statuses.
    for (int i = 0; i < 2000; ++i) settings += "me_KEY" + std::to_string(i) + "=f" + std::to_string(i) + "\n";
    make(settings);
    EXPECT_EQ(page_->model()->rowCount(), 2000);
}

}  // namespace
}  // namespace kolm::manager
