/*
 * Shared parts of the person-list pages. PageButtons builds skinned buttons from a table.
 * PersonListModel is a five-column table filled from its row hooks (rowCount, valueOf, iconOf,
 * cellsOf). Helper functions set up the table view, size its columns from shares of its width and
 * lay out a caption above a row of buttons.
 */
#include "page_list.h"

#include <QBitmap>
#include <QHeaderView>
#include <QPixmap>
#include <QTableView>
#include <algorithm>

#include "frame/skin/text_label.h"
#include "frame/window/main_window_host.h"
#include "pages/page_skin.h"

namespace kolm::manager {

namespace {
}  // namespace

// byId_ serves lookups, while inOrder_ keeps the table's order. A repeated id keeps the later
// button in byId_, but both stay in inOrder_.
PageButtons::PageButtons(QWidget* page, const MainWindowHost& host, std::span<const PageButton> table) {
    const SkinFolders folders = host.skinFolders();
    for (const PageButton& entry : table) {
        CSkinButton* button =
            MakeSkinButton(page, folders, {QString::fromLatin1(entry.folder), QString::fromLatin1(entry.base)},
                           host.uiString(QString::fromLatin1(entry.tip)), entry.id, kPageButtonSize);
        byId_[entry.id] = button;
        inOrder_.push_back(button);
    }
}

CSkinButton* PageButtons::button(int id) const {
    const auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : found->second;
}

PersonListModel::PersonListModel(const MainWindowHost& host, QString firstHeaderKey, std::vector<QIcon> icons,
                                 QObject* parent)
    : QAbstractTableModel(parent), host_(host), firstHeaderKey_(std::move(firstHeaderKey)), icons_(std::move(icons)) {}

// A flat table: any valid parent has no children.
int PersonListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

// Repaints every column of the row.
void PersonListModel::rowChanged(int row) { emit dataChanged(index(row, 0), index(row, kColumns - 1)); }

QVariant PersonListModel::data(const QModelIndex& index, int role) const {
    if (index.row() < 0 || index.row() >= rowCount()) return {};
    if (index.column() == 0) {
        // Column 0 carries the row's value under UserRole and its icon under DecorationRole. An
        // icon index outside icons_ shows nothing.
        if (role == Qt::UserRole) return valueOf(index.row());
        const int icon = iconOf(index.row());
        if (role != Qt::DecorationRole || icon < 0 || icon >= static_cast<int>(icons_.size())) return {};
        return icons_[static_cast<std::size_t>(icon)];
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    // An empty first-header key makes column 1 a running number from 1 with a blank header.
    const bool counted = firstHeaderKey_.isEmpty();
    if (index.column() == 1 && counted) {
        // A running number needs no tooltip.
        return role == Qt::DisplayRole ? QVariant(QString::number(index.row() + 1)) : QVariant();
    }
    const PersonCells cells = cellsOf(index.row());
    switch (index.column()) {
        case 1: return cells.first;
        // The name column falls back to the account when the name is empty.
        case 2: return cells.name.isEmpty() ? cells.account : cells.name;
        case 3: return cells.account;
        case 4: return cells.time;
        default: return {};
    }
}

QVariant PersonListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case 1: return firstHeaderKey_.isEmpty() ? QString() : host_.uiString(firstHeaderKey_);
        case 2: return host_.uiString(QStringLiteral("IDS_NICKNAME"));
        case 3: return host_.uiString(QStringLiteral("IDS_ACCOUNT_NAME"));
        case 4: return host_.uiString(QStringLiteral("IDS_TIME"));
        default: return QString();
    }
}

// A missing bitmap uses the drawn icon instead. Otherwise black pixels become transparent.
QIcon ResourceRowIcon(const std::filesystem::path& installFolder, int id, const std::function<QIcon()>& drawn) {
    const QImage bitmap = ResourceBitmap(installFolder, id);
    if (bitmap.isNull()) return drawn();
    QPixmap pixmap = QPixmap::fromImage(bitmap);
    pixmap.setMask(pixmap.createMaskFromColor(Qt::black));
    return QIcon(pixmap);
}

CTextLabel* MakePageCaption(QWidget* page, const QString& text) {
    auto* caption = new CTextLabel(page);
    caption->setLabelText(text);
    caption->setAlignment(Qt::AlignCenter);
    caption->setBackgroundColour(QColor(224, 223, 228));
    caption->setFaceName(QStringLiteral("Arial"));
    caption->setFontPointSize(12);
    return caption;
}

// severalRows switches to extended selection, otherwise single.
void SetUpPersonList(QTableView& list, int id, QAbstractItemModel& model, bool severalRows) {
    list.setObjectName(QStringLiteral("control%1").arg(id));
    list.setModel(&model);
    list.setSelectionBehavior(QAbstractItemView::SelectRows);
    list.setSelectionMode(severalRows ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    list.setEditTriggers(QAbstractItemView::NoEditTriggers);
    list.setShowGrid(true);
    list.setWordWrap(false);
    list.setTextElideMode(Qt::ElideRight);
    list.verticalHeader()->hide();
    list.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list.verticalHeader()->setDefaultSectionSize(20);
    list.horizontalHeader()->setHighlightSections(false);
    // The columns share the list's width; long texts are cut with an ellipsis instead.
    list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list.horizontalHeader()->setStretchLastSection(true);
}

namespace {
// Room for the header's sort and section margins around its text.
constexpr int kHeaderPadding = 16;
}  // namespace

void FitPersonColumns(QTableView& list, const PersonColumnShares& shares) {
    const int w = ColumnSpace(list);
    // Worked example: w = 400 gives unit 20 and image = max(20, 22) = 22. With name and account
    // shares of 5, a 120-pixel name header makes name 120, so taken = 20. A first share of 6 then
    // gives max(120 − 20, firstLeast).
    const int unit = w / 20;
    const int image = std::max(unit, 22);
    // A header longer than its share (the Chinese account header) widens its column; the first
    // column gives up the room, as its texts are cut with an ellipsis anyway.
    const auto headerWidth = [&list](int column) {
        const QString text = list.model() == nullptr ? QString()
                                                     : list.model()->headerData(column, Qt::Horizontal).toString();
        return list.horizontalHeader()->fontMetrics().horizontalAdvance(text) + kHeaderPadding;
    };
    const int name = std::max(shares.name * unit, headerWidth(2));
    const int account = std::max(shares.account * unit, headerWidth(3));
    // The extra width the headers claimed beyond their shares, which the first column gives back.
    const int taken = name + account - (shares.name + shares.account) * unit;
    const int firstLeast = std::max(list.fontMetrics().horizontalAdvance(shares.firstAtLeast), headerWidth(1));
    const int first = std::max(shares.first * unit - taken, firstLeast);
    list.setColumnWidth(0, image);
    list.setColumnWidth(1, first);
    list.setColumnWidth(2, name);
    list.setColumnWidth(3, account);
    // The last column takes what is left, and never less than zero.
    list.setColumnWidth(4, std::max(w - image - first - name - account, 0));
}

int LayOutCaptionAndButtons(QWidget& page, CTextLabel& caption, const std::vector<QWidget*>& buttons) {
    caption.setGeometry(0, 0, page.width(), kPageCaptionHeight);
    // Buttons start one pixel plus a gap below the caption and run left to right with a gap after
    // each.
    const int top = kPageCaptionHeight + 1 + kPageGap;
    int x = kPageGap;
    int bottom = top;
    for (QWidget* button : buttons) {
        button->move(x, top);
        x += button->width() + kPageGap;
        bottom = std::max(bottom, top + button->height());
    }
    // Returns the y where content below may start: the tallest button's bottom plus a gap, or top
    // plus a gap when there are no buttons.
    return bottom + kPageGap;
}

}  // namespace kolm::manager
