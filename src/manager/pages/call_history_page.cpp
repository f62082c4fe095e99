/*
 * Lists the call history from the store, joined with the contacts and filtered by call kind.
 * CallKind turns a stored type and handle into a kind from 0 to 5, FilterShows keeps only the
 * kinds the chosen filter button allows, and CallHistoryModel shows each kept row. Each reload
 * rebuilds every row from the store, loading the contacts first when they are not loaded yet. The
 * call-control bar below the list reads the selected row's handle only when one of its buttons is
 * clicked.
 */
#include "call_history_page.h"

#include <QPainter>
#include <QPixmap>
#include <QTableView>

#include "frame/skin/skin_button.h"
#include "frame/skin/text_label.h"
#include "pages/call_control_bar.h"
#include "pages/page_skin.h"

namespace kolm::manager {

namespace {


// One filter button: command id, image base under CallHistory/, tooltip key, and the filter it
// selects.
struct FilterButton {
    int id;
    const char* base;
    const char* tip;
    CallFilter filter;
};
constexpr std::array<FilterButton, 4> kFilterButtons = {{
    {3034, "received", "IDS_RECEIVED", CallFilter::Received},
    {3033, "dialled", "IDS_DIALED", CallFilter::Dialled},
    {3032, "missed", "IDS_MISSED", CallFilter::Missed},
    {3031, "all", "IDS_EALL", CallFilter::All},
}};

// The row images of the installation, kinds 0..5, black standing for the transparent parts.
constexpr std::array<int, 6> kKindBitmaps = {144, 143, 142, 169, 170, 171};

// Drawn when the installation lacks a row image: an arrow in the kind's colour; a call with a
// telephone number carries a small mark beside it.
QIcon DrawnKindIcon(int kind) {
    // Kinds 3..5 reuse the colour and arrow of kinds 0..2; for example, kind 4 is drawn like a
    // dialled call, plus the number mark.
    const int base = kind % 3;
    static const std::array<QColor, 3> kColours = {QColor(0x2E, 0x8B, 0x3A), QColor(0x1F, 0x5F, 0xB8),
                                                   QColor(0xC0, 0x30, 0x30)};
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kColours[static_cast<std::size_t>(base)], 2, Qt::SolidLine, Qt::RoundCap));
    // Received and missed point in, dialled points out.
    const QPointF tail = base == 1 ? QPointF(3, 13) : QPointF(12, 4);
    const QPointF head = base == 1 ? QPointF(12, 4) : QPointF(3, 13);
    painter.drawLine(tail, head);
    // The arrowhead is two short strokes back from the head, each a third of the shaft's length
    // along one axis.
    const QPointF along = (head - tail) / 3.0;
    painter.drawLine(head, head - QPointF(along.x(), 0));
    painter.drawLine(head, head - QPointF(0, along.y()));
    // Missed calls get one more short stroke across the lower right corner.
    if (base == 2) painter.drawLine(QPointF(9, 13), QPointF(14, 8));
    if (kind >= 3) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x40, 0x40, 0x40));
        painter.drawRoundedRect(QRectF(10, 10, 6, 6), 1.5, 1.5);
    }
    return QIcon(pixmap);
}

}  // namespace

int CallKind(const QString& type, const QString& handle) {
    static const std::array<QString, 4> kTypes = {QStringLiteral("RECEIVED"), QStringLiteral("DIALLED"),
                                                  QStringLiteral("MISSED"), QStringLiteral("ALL")};
    int kind = -1;
    for (int i = 0; i < static_cast<int>(kTypes.size()); ++i) {
        // The match ignores case, and the loop has no break, so the last matching word wins.
        if (type.compare(kTypes[static_cast<std::size_t>(i)], Qt::CaseInsensitive) == 0) kind = i;
    }
    // For example, "dialled" with the handle "+4412" gives 1 + 3 = 4, while an unknown type stays
    // -1 even when the handle starts with '+'.
    if (kind >= 0 && handle.startsWith(QLatin1Char('+'))) kind += 3;
    return kind;
}

bool FilterShows(CallFilter filter, int kind) {
    if (filter == CallFilter::All) return true;
    // Compares the kind modulo 3 with the enum's value, so Missed (2) shows kinds 2 and 5; kind -1
    // is listed only under All.
    return kind >= 0 && kind % 3 == static_cast<int>(filter);
}

namespace {

// One icon per kind, in kind order, so an icon's position is its kind; each gets DrawnKindIcon as
// the fallback for a missing resource image.
std::vector<QIcon> KindIcons(const std::filesystem::path& installFolder) {
    std::vector<QIcon> icons;
    for (int kind = 0; kind < static_cast<int>(kKindBitmaps.size()); ++kind) {
        icons.push_back(ResourceRowIcon(installFolder, kKindBitmaps[static_cast<std::size_t>(kind)],
                                        [kind] { return DrawnKindIcon(kind); }));
    }
    return icons;
}

}  // namespace

CallHistoryModel::CallHistoryModel(const MainWindowHost& host, QObject* parent)
    : PersonRowsModel(host, QString(), KindIcons(host.installFolder()), parent) {}

// An unknown type shows no image.
int CallHistoryModel::iconOf(int index) const { return row(index).kind; }

// A row's value is its kind as well.
QVariant CallHistoryModel::valueOf(int index) const { return row(index).kind; }

// The name, handle and time come from the row; the first cell stays empty.
PersonCells CallHistoryModel::cellsOf(int index) const {
    const CallHistoryRow& call = row(index);
    return {QString(), call.name, call.handle, call.time};
}

CCallHistoryPage::CCallHistoryPage(PageServices& services, QWidget* parent)
    : ManagerPage(parent),
      services_(services),
      caption_(MakePageCaption(this, services.host.uiString(QStringLiteral("IDS_CALLRECORD")))),
      model_(new CallHistoryModel(services.host, this)),
      list_(new QTableView(this)),
      bar_(new CCallControlBar(
          services, [this] { return selection(); }, this)) {
    const SkinFolders folders = services_.host.skinFolders();
    for (const FilterButton& entry : kFilterButtons) {
        CSkinButton* button =
            MakeSkinButton(this, folders, {QStringLiteral("CallHistory/"), QString::fromLatin1(entry.base)},
                           services_.host.uiString(QString::fromLatin1(entry.tip)), entry.id, kPageButtonSize);
        connect(button, &QAbstractButton::clicked, this, [this, filter = entry.filter] { chooseFilter(filter); });
        buttons_[entry.id] = button;
    }
    SetUpPersonList(*list_, kListId, *model_, true);
}

CSkinButton* CCallHistoryPage::button(int id) const {
    const auto found = buttons_.find(id);
    return found == buttons_.end() ? nullptr : found->second;
}

void CCallHistoryPage::resizeEvent(QResizeEvent* event) {
    ManagerPage::resizeEvent(event);
    std::vector<QWidget*> row;
    for (const FilterButton& entry : kFilterButtons) row.push_back(buttons_[entry.id]);
    // The list fills the space between the filter buttons and the bar, which is pinned to the
    // bottom at kHeight.
    const int listTop = LayOutCaptionAndButtons(*this, *caption_, row);
    const int barTop = height() - CCallControlBar::kHeight;
    list_->setGeometry(kPageGap, listTop, width() - 2 * kPageGap, barTop - listTop);
    bar_->setGeometry(0, barTop, width(), CCallControlBar::kHeight);
    // Tenths of the list for the names; the numbers column is kept wide enough for three digits.
    FitPersonColumns(*list_, {1, 6, 6, QStringLiteral("0000")});
}

void CCallHistoryPage::showPage() {
    // Reloads before showing so the list matches the store, and the mute look is read again from
    // the store.
    reload();
    bar_->refreshMute();
    show();
}

void CCallHistoryPage::reload() {
    // reloads_ counts every reload, including the ones the filter buttons cause; reloadCount
    // exposes it.
    ++reloads_;
    // Contacts are loaded only when first needed, so names can be joined to the history entries
    // below.
    if (!services_.contacts.loaded()) services_.contacts.load(services_.store);
    std::vector<CallHistoryRow> rows;
    for (const CallHistoryEntry& entry : services_.store.GetCallHistory()) {
        CallHistoryRow row;
        row.handle = entry.handle;
        if (const Contact* contact = services_.contacts.find(entry.handle)) {
            // A friend's handle replaces the stored one, so the phonebook's spelling is shown.
            row.handle = contact->handle;
            row.name = contact->name;
        }
        // The kind is taken from the history's own handle, not the replacement, so the '+' test
        // sees what was recorded.
        row.kind = CallKind(entry.type, entry.handle);
        // Rows outside the filter are dropped rather than hidden, so every row in the model
        // matches the filter.
        if (!FilterShows(filter_, row.kind)) continue;
        row.time = entry.timeText;
        rows.push_back(std::move(row));
    }
    model_->setRows(std::move(rows));
}

void CCallHistoryPage::pageNotice(PageNotice notice) {
    // Only the mute and call-active notices matter to this page; every other notice is ignored.
    if (notice == PageNotice::MuteChanged) bar_->refreshMute();
    if (notice == PageNotice::CallActiveChanged) bar_->refreshEnabled();
}

void CCallHistoryPage::chooseFilter(CallFilter filter) {
    // Choosing the same filter again causes no reload, so reloadCount stays the same.
    if (filter == filter_) return;
    filter_ = filter;
    reload();
}

QString CCallHistoryPage::selection() const {
    const QModelIndex current = list_->currentIndex();
    // An empty list or no current index gives an empty string, which callSelection treats as
    // nothing to call.
    if (model_->rowCount() == 0 || !current.isValid()) return {};
    return model_->index(current.row(), 3).data().toString();
}

}  // namespace kolm::manager
