/*
 * Shows the phonebook page: four skinned buttons across the top, a search row on the right, the
 * contact table below them and a call control bar at the bottom. Commands from the context menu
 * and from in-place editing act on the selected row through PhonebookModel, which writes the store
 * and rings the middleware. The delete button also acts on that row after a confirmation, while
 * the search, add and block buttons only ring the middleware. The selection is kept by handle or
 * number across reloads, and the search remembers its last text and match, so repeated searches
 * walk on through the list.
 */
#include "phonebook_page.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableView>

#include "frame/skin/filtered_edit.h"
#include "frame/skin/skin_button.h"
#include "frame/skin/skin_menu.h"
#include "pages/call_control_bar.h"
#include "pages/page_skin.h"

namespace kolm::manager {

using shared::ChangeCode;

namespace {

const QString kSubFolder = QStringLiteral("Phonebook/");
constexpr int kMargin = 6;

// In-place editors: digits only and short for the numbers, any text for the name.
class PhonebookDelegate final : public QStyledItemDelegate {
public:
    // Gives every cell edit a filtered line edit; the model cuts the lengths again when the value
    // is set.
    PhonebookDelegate(const PhonebookModel& model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        auto* edit = new CFilteredEdit(parent);
        // Telephone and speed-dial edits take only kDigits, up to 15 and 2 characters; the name
        // edit takes any text.
        switch (model_.columnAt(index.column())) {
            case PhonebookModel::Column::Phone:
                edit->setValidCharacters(kDigits);
                edit->setMaxLength(PhonebookModel::kPhoneLength);
                break;
            case PhonebookModel::Column::SpeedDial:
                edit->setValidCharacters(kDigits);
                edit->setMaxLength(PhonebookModel::kSpeedDialLength);
                break;
            default: break;
        }
        return edit;
    }

private:
    const PhonebookModel& model_;
};

}  // namespace

// The call control bar gets a callback rather than a value, so it reads the selected handle or
// number each time it asks.
CPhonebookPage::CPhonebookPage(PageServices& services, QWidget* parent)
    : ManagerPage(parent),
      services_(services),
      model_(new PhonebookModel(services, this)),
      list_(new QTableView(this)),
      searchBy_(new QComboBox(this)),
      searchText_(new QLineEdit(this)),
      bar_(new CCallControlBar(
          services, [this] { return selection(); }, this)) {
    const SkinFolders folders = services_.host.skinFolders();
    const struct {
        int id;
        const char* base;
        bool withDisabled;
        const char* tip;
    } tops[] = {{kSearchSkypeId, "search-big", false, "IDS_BBUTTON_SEARCH_PHONEBOOK"},
                {kAddNewId, "add-new", false, "IDS_BBUTTON_ADDNEW_PHONEBOOK"},
                {kDeleteId, "delete", true, "IDS_DELETE"},
                {kBlockId, "block", false, "IDS_BLOCKUSER"}};
    // The four top buttons are made at the page button size, each with its own tooltip; only
    // delete has a disabled image.
    for (const auto& top : tops) {
        buttons_[top.id] = MakeSkinButton(this, folders, {kSubFolder, QString::fromLatin1(top.base), top.withDisabled},
                                          ui(top.tip), top.id, kPageButtonSize);
    }
    // The list search button is smaller (20 pixels) and uses the same tooltip text as the search
    // label.
    buttons_[kSearchInListId] = MakeSkinButton(this, folders, {kSubFolder, QStringLiteral("search-small")},
                                               ui("IDS_SEARCHBY"), kSearchInListId, 20);
    // Search, add and block only ring the middleware; delete goes through the confirmation in
    // removeSelected.
    connect(buttons_[kSearchSkypeId], &QAbstractButton::clicked, this,
            [this] { notify(ChangeCode::kOpenSkypeSearch); });
    connect(buttons_[kAddNewId], &QAbstractButton::clicked, this, [this] { notify(ChangeCode::kOpenSkypeAddFriend); });
    connect(buttons_[kDeleteId], &QAbstractButton::clicked, this, [this] { removeSelected(); });
    connect(buttons_[kBlockId], &QAbstractButton::clicked, this,
            [this] { notify(ChangeCode::kOpenSkypeBlockedUsers); });
    connect(buttons_[kSearchInListId], &QAbstractButton::clicked, this, [this] { search(); });

    // The label is not kept as a member: resizeEvent finds it again by this object name.
    auto* searchLabel = new QLabel(ui("IDS_SEARCHBY"), this);
    searchLabel->setObjectName(QStringLiteral("control3018"));
    searchBy_->setObjectName(QStringLiteral("control%1").arg(kSearchById));
    // Index 0 searches names and index 1 accounts; search() depends on this order.
    searchBy_->addItems({ui("IDS_NICKNAME"), ui("IDS_ACCOUNT_NAME")});
    searchBy_->setCurrentIndex(0);
    connect(searchText_, &QLineEdit::returnPressed, this, [this] { search(); });

    list_->setObjectName(QStringLiteral("control%1").arg(kListId));
    list_->setModel(model_);
    list_->setItemDelegate(new PhonebookDelegate(*model_, list_));
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing starts on a double click, the edit key or a click on a selected row.
    list_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::SelectedClicked);
    list_->setAlternatingRowColors(true);
    list_->setShowGrid(false);
    list_->setWordWrap(false);
    list_->setTextElideMode(Qt::ElideRight);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list_->verticalHeader()->setDefaultSectionSize(20);
    list_->horizontalHeader()->setHighlightSections(false);
    // The columns share the list's width; long texts are cut with an ellipsis instead.
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Right clicks open the page's own skinned menu at the click point.
    connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { showContextMenu(at); });
    // Fixed row heights and column widths keep a list of thousands of friends quick.
    list_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The phonebook is the page the window opens on: it is filled before it is first seen.
    reload();
}

QString CPhonebookPage::ui(const char* key) const { return services_.host.uiString(QString::fromLatin1(key)); }

CSkinButton* CPhonebookPage::button(int id) const {
    const auto found = buttons_.find(id);
    return found == buttons_.end() ? nullptr : found->second;
}

void CPhonebookPage::resizeEvent(QResizeEvent* event) {
    ManagerPage::resizeEvent(event);
    // The top buttons step 32 pixels from the left margin (x 6, 38, 70, 102); x ends at 134, where
    // the label may start.
    int x = kMargin;
    for (const int id : {kSearchSkypeId, kAddNewId, kDeleteId, kBlockId}) {
        buttons_[id]->move(x, kMargin);
        x += kPageButtonSize + kMargin;
    }
    const int right = width() - kMargin;
    // The row middle is 19; the 20-pixel search button, the 22-pixel edits and the 20-pixel label
    // are centred on it, placed from the right edge inward with 4-pixel gaps.
    const int rowMiddle = kMargin + kPageButtonSize / 2;
    buttons_[kSearchInListId]->move(right - 20, rowMiddle - 10);
    const int textWidth = 110;
    searchText_->setGeometry(right - 20 - 4 - textWidth, rowMiddle - 11, textWidth, 22);
    const int comboWidth = 100;
    searchBy_->setGeometry(searchText_->x() - 4 - comboWidth, rowMiddle - 11, comboWidth, 22);
    if (auto* label = findChild<QLabel*>(QStringLiteral("control3018"))) {
        // The label takes whatever is left between the last top button and the combo,
        // right-aligned; it gets no width when the two meet.
        const int labelWidth = std::max(0, searchBy_->x() - 4 - x);
        label->setGeometry(x, rowMiddle - 10, labelWidth, 20);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // The list fills from below the button row (y 38) down to the call control bar, which spans
    // the bottom of the page.
    const int listTop = kMargin * 2 + kPageButtonSize;
    const int barTop = height() - CCallControlBar::kHeight;
    list_->setGeometry(kMargin, listTop, width() - 2 * kMargin, barTop - listTop);
    bar_->setGeometry(0, barTop, width(), CCallControlBar::kHeight);
    // Status icon W/20, then the text columns share the rest.
    const int listWidth = ColumnSpace(*list_);
    // Example: 600 pixels of column space give a 30-pixel icon column and a rest of 570.
    const int icon = std::max(20, listWidth / 20);
    list_->setColumnWidth(0, icon);
    const int rest = listWidth - icon;
    // The number columns are as wide as their headers need, the names share what is left.
    const auto fitted = [this](PhonebookModel::Column column, int share) {
        const QString header = model_->headerData(model_->columnOf(column), Qt::Horizontal, Qt::DisplayRole).toString();
        return std::max(share, list_->horizontalHeader()->fontMetrics().horizontalAdvance(header) + 16);
    };
    // The speed dial gets an eighth of the rest (71 of 570) unless its header plus 16 pixels needs
    // more.
    const int speed = fitted(PhonebookModel::Column::SpeedDial, rest / 8);
    // A telephone number of twelve digits is seen whole.
    const int twelveDigits = list_->fontMetrics().horizontalAdvance(QStringLiteral("000000000000")) + 12;
    // Without a gateway the telephone column takes no width.
    const int phone = services_.gateway ? fitted(PhonebookModel::Column::Phone, std::max(rest / 5, twelveDigits)) : 0;
    // The name gets half of what remains and the account the other half plus the remainder of the
    // division, so the columns add up to the column space: without a gateway, 570 - 71 = 499 gives
    // 249 and 250.
    const int name = (rest - speed - phone) / 2;
    list_->setColumnWidth(model_->columnOf(PhonebookModel::Column::Nickname), name);
    list_->setColumnWidth(model_->columnOf(PhonebookModel::Column::Account), rest - speed - phone - name);
    if (services_.gateway) list_->setColumnWidth(model_->columnOf(PhonebookModel::Column::Phone), phone);
    list_->setColumnWidth(model_->columnOf(PhonebookModel::Column::SpeedDial), speed);
}

void CPhonebookPage::showPage() {
    // Reloading on each showing picks up changes made while the page was hidden; the bar's mute
    // state is refreshed as well.
    reload();
    bar_->refreshMute();
    show();
}

void CPhonebookPage::reload() {
    // The selection value is read before the reset, which clears the view's selection.
    const QString selected = selection();
    model_->reload();
    // The contact the user was on stays selected across the middleware's refreshes.
    for (int row = 0; !selected.isEmpty() && row < model_->rowCount(); ++row) {
        if (model_->selectionValue(row) == selected) {
            selectRow(row);
            break;
        }
    }
}

void CPhonebookPage::pageNotice(PageNotice notice) {
    // Other notices are ignored by this page.
    if (notice == PageNotice::MuteChanged) bar_->refreshMute();
    if (notice == PageNotice::CallActiveChanged) bar_->refreshEnabled();
}

void CPhonebookPage::notify(ChangeCode code) { services_.notifier.NotifyMiddleware(code, 0); }

int CPhonebookPage::selectedRow() const {
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    // -1 when nothing is selected; contactAt(-1) is null, which stops each command.
    return rows.isEmpty() ? -1 : rows.front().row();
}

void CPhonebookPage::selectRow(int row) {
    list_->clearSelection();
    // Column 1 is the name in both layouts, so the current cell is always a text cell.
    const QModelIndex cell = model_->index(row, 1);
    list_->setCurrentIndex(cell);
    // The whole row is selected and scrolled to the middle of the view.
    list_->selectionModel()->select(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list_->scrollTo(cell, QAbstractItemView::PositionAtCenter);
}

QString CPhonebookPage::selection() const { return model_->selectionValue(selectedRow()); }

QList<int> CPhonebookPage::menuCommands() const {
    // No selection, no menu: contextMenu returns null and showContextMenu does nothing.
    if (selectedRow() < 0) return {};
    QList<int> commands = {kCallContact,   kViewProfile,  kRename,        kAssignSpeedDial,
                           kRemoveContact, kBlockContact, kUnblockContact};
    // Setting the telephone number is offered only with a gateway, as the last item.
    if (services_.gateway) commands.push_back(kSetPhoneNumber);
    return commands;
}

void CPhonebookPage::showContextMenu(const QPoint& position) {
    const std::unique_ptr<CSkinMenu> menu = contextMenu();
    if (!menu) return;
    // A result of 0 means no item was picked.
    if (const int picked = menu->track(list_->viewport()->mapToGlobal(position)); picked != 0) runCommand(picked);
}

std::unique_ptr<CSkinMenu> CPhonebookPage::contextMenu() {
    const QList<int> commands = menuCommands();
    if (commands.isEmpty()) return nullptr;
    static constexpr struct {
        int command;
        const char* key;
    } kTexts[] = {{kCallContact, "IDS_CALLCONTACT"},
                  {kViewProfile, "IDS_VIEWPROFILE"},
                  {kRename, "IDS_RENAME"},
                  {kAssignSpeedDial, "IDS_ASSIGNSPEEDNO"},
                  {kRemoveContact, "IDS_REMOVECONTACT"},
                  {kBlockContact, "IDS_BLOCKCONTACT"},
                  {kUnblockContact, "IDS_UNBLOCKCONTACT"},
                  {kSetPhoneNumber, "IDS_SETREDIALNO"}};
    auto menu = std::make_unique<CSkinMenu>();
    menu->SetFont(QFont(QStringLiteral("Tahoma"), 8));
    // Black text on white, grey when disabled, a lilac highlight in a light grey frame.
    menu->SetColours(ColourFromBgr(0x000000), ColourFromBgr(0xFFFFFF), ColourFromBgr(0x606060), ColourFromBgr(0xC7B7BB),
                     ColourFromBgr(0xE6E6E6));
    bool first = true;
    // A separator goes between consecutive items, none before the first; each command's text is
    // looked up in kTexts.
    for (const int command : commands) {
        if (!first) menu->AppendItem(CSkinMenu::Separator, 0, {});
        first = false;
        for (const auto& text : kTexts) {
            if (text.command == command) menu->AppendItem(CSkinMenu::Plain, command, ui(text.key));
        }
    }
    return menu;
}

void CPhonebookPage::askForValue(int row, const QString& labelKey, PhonebookModel::Column column) {
    const Contact* contact = model_->contactAt(row);
    const bool speedDial = column == PhonebookModel::Column::SpeedDial;
    TextRequest request;
    request.title = services_.host.uiString(labelKey);
    // The label reads "<text> (<handle>) :", with the same key as the title.
    request.label = QStringLiteral("%1 (%2) :").arg(services_.host.uiString(labelKey), contact->handle);
    request.initialText = speedDial ? contact->speedDial : contact->phone;
    request.maxLength = speedDial ? PhonebookModel::kSpeedDialLength : PhonebookModel::kPhoneLength;
    request.validCharacters = kDigits;
    // Cancel leaves the value as it was; an entered value, empty included, is passed to the model,
    // which truncates it and strips the telephone number's leading zeros.
    const std::optional<QString> value = services_.dialogs.askText(this, request);
    if (!value) return;
    if (speedDial) {
        model_->setSpeedDial(row, *value);
    } else {
        model_->setPhone(row, *value);
    }
}

void CPhonebookPage::runCommand(int command) {
    // Works on the row selected now; a missing contact ends the command here.
    const int row = selectedRow();
    const Contact* contact = model_->contactAt(row);
    if (contact == nullptr) return;
    switch (command) {
        case kCallContact:
            // The value is written to the store first, then the middleware is rung with the
            // matching code.
            services_.store.MakeACall(model_->selectionValue(row));
            notify(ChangeCode::kMakeCall);
            return;
        case kViewProfile:
            services_.store.DisplayFriendHandle(model_->selectionValue(row));
            notify(ChangeCode::kShowFriend);
            return;
        case kRename: {
            TextRequest request;
            request.title = ui("IDS_RENAME");
            // This prompt text is fixed English, not a looked-up key.
            request.label = QStringLiteral("%1 (%2) :").arg(QStringLiteral("Please rename nickname"), contact->handle);
            request.initialText = contact->name;
            const std::optional<QString> name = services_.dialogs.askText(this, request);
            // An empty name keeps the old one.
            if (name && !name->isEmpty()) model_->rename(row, *name);
            return;
        }
        case kAssignSpeedDial:
            askForValue(row, QStringLiteral("IDS_STATIC_SPEEDDIAL"), PhonebookModel::Column::SpeedDial);
            return;
        case kSetPhoneNumber:
            // The gateway is checked here as well as in the menu list.
            if (services_.gateway) askForValue(row, QStringLiteral("IDS_PHONENO"), PhonebookModel::Column::Phone);
            return;
        case kRemoveContact: removeSelected(); return;
        case kBlockContact: model_->setBlocked(row, true); return;
        case kUnblockContact: model_->setBlocked(row, false); return;
        default: return;
    }
}

void CPhonebookPage::removeSelected() {
    const int row = selectedRow();
    if (model_->contactAt(row) == nullptr) return;
    // Nothing is removed unless the user answers Yes.
    if (!services_.dialogs.confirm(this, ui("IDS_TITLE_DELUSER"), ui("IDS_DELFRIEND_Q"))) return;
    model_->removeContact(row);
}

void CPhonebookPage::search() {
    const QString text = searchText_->text();
    if (text.isEmpty()) return;
    // A new text restarts from row 0; the same text again goes on after the last match.
    if (text != lastSearch_) {
        lastSearch_ = text;
        lastFound_ = 0;
    }
    // Combo index 1 searches the account column, any other index the name column.
    const int column = model_->columnOf(searchBy_->currentIndex() == 1 ? PhonebookModel::Column::Account
                                                                       : PhonebookModel::Column::Nickname);
    const int rows = model_->rowCount();
    // Matching is a case-insensitive substring test on the shown text.
    const QString wanted = text.toLower();
    const auto matches = [&](int row) {
        return model_->index(row, column).data().toString().toLower().contains(wanted);
    };
    // From the row after the last match to the end, then from the top round to the last match.
    for (int step = 1; step <= rows; ++step) {
        // With 5 rows and lastFound_ 0, rows 1, 2, 3, 4 and then 0 are tried; with no rows the
        // loop never runs, so the modulo never sees zero.
        const int row = (lastFound_ + step) % rows;
        if (matches(row)) {
            // The match is remembered so the next search starts after it; when nothing matches,
            // the selection and lastFound_ stay as they were.
            lastFound_ = row;
            selectRow(row);
            return;
        }
    }
}

}  // namespace kolm::manager
