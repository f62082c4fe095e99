#include "call_history_page.h"

#include <QBitmap>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QTableView>

#include "frame/skin/skin_button.h"
#include "frame/skin/text_label.h"
#include "pages/call_control_bar.h"
#include "pages/page_skin.h"

namespace kolm::manager {

namespace {

constexpr int kCaptionHeight = 30;
constexpr int kButtonSize = 26;
constexpr int kGap = 6;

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
    const QPointF along = (head - tail) / 3.0;
    painter.drawLine(head, head - QPointF(along.x(), 0));
    painter.drawLine(head, head - QPointF(0, along.y()));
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
        if (type.compare(kTypes[static_cast<std::size_t>(i)], Qt::CaseInsensitive) == 0) kind = i;
    }
    if (kind >= 0 && handle.startsWith(QLatin1Char('+'))) kind += 3;
    return kind;
}

bool FilterShows(CallFilter filter, int kind) {
    if (filter == CallFilter::All) return true;
    return kind >= 0 && kind % 3 == static_cast<int>(filter);
}

namespace {

QIcon KindIcon(const std::filesystem::path& installFolder, int kind) {
    const QImage bitmap = ResourceBitmap(installFolder, kKindBitmaps[static_cast<std::size_t>(kind)]);
    if (bitmap.isNull()) return DrawnKindIcon(kind);
    QPixmap pixmap = QPixmap::fromImage(bitmap);
    pixmap.setMask(pixmap.createMaskFromColor(Qt::black));
    return QIcon(pixmap);
}

}  // namespace

CallHistoryModel::CallHistoryModel(const MainWindowHost& host, QObject* parent)
    : QAbstractTableModel(parent), host_(host) {
    for (int kind = 0; kind < static_cast<int>(kindIcons_.size()); ++kind) {
        kindIcons_[static_cast<std::size_t>(kind)] = KindIcon(host.installFolder(), kind);
    }
}

void CallHistoryModel::setRows(std::vector<CallHistoryRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int CallHistoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CallHistoryModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 5; }

QVariant CallHistoryModel::data(const QModelIndex& index, int role) const {
    if (index.row() < 0 || index.row() >= rowCount()) return {};
    const CallHistoryRow& row = rows_[static_cast<std::size_t>(index.row())];
    if (role == Qt::DecorationRole && index.column() == 0) {
        // An unknown type shows no image.
        if (row.kind < 0 || row.kind >= static_cast<int>(kindIcons_.size())) return {};
        return kindIcons_[static_cast<std::size_t>(row.kind)];
    }
    if (role == Qt::UserRole && index.column() == 0) return row.kind;
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    switch (index.column()) {
        case 1: return role == Qt::DisplayRole ? QVariant(QString::number(index.row() + 1)) : QVariant();
        case 2: return row.name.isEmpty() ? row.handle : row.name;
        case 3: return row.handle;
        case 4: return row.time;
        default: return {};
    }
}

QVariant CallHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case 2: return host_.uiString(QStringLiteral("IDS_NICKNAME"));
        case 3: return host_.uiString(QStringLiteral("IDS_ACCOUNT_NAME"));
        case 4: return host_.uiString(QStringLiteral("IDS_TIME"));
        default: return QString();
    }
}

CCallHistoryPage::CCallHistoryPage(PageServices& services, QWidget* parent)
    : ManagerPage(parent),
      services_(services),
      caption_(new CTextLabel(this)),
      model_(new CallHistoryModel(services.host, this)),
      list_(new QTableView(this)),
      bar_(new CCallControlBar(
          services, [this] { return selection(); }, this)) {
    caption_->setLabelText(services_.host.uiString(QStringLiteral("IDS_CALLRECORD")));
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setBackgroundColour(QColor(224, 223, 228));
    caption_->setFaceName(QStringLiteral("Arial"));
    caption_->setFontPointSize(12);
    const SkinFolders folders = services_.host.skinFolders();
    for (const FilterButton& entry : kFilterButtons) {
        CSkinButton* button =
            MakeSkinButton(this, folders, {QStringLiteral("CallHistory/"), QString::fromLatin1(entry.base)},
                           services_.host.uiString(QString::fromLatin1(entry.tip)), entry.id, kButtonSize);
        connect(button, &QAbstractButton::clicked, this, [this, filter = entry.filter] { chooseFilter(filter); });
        buttons_[entry.id] = button;
    }
    list_->setObjectName(QStringLiteral("control%1").arg(kListId));
    list_->setModel(model_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setShowGrid(true);
    list_->setWordWrap(false);
    list_->setTextElideMode(Qt::ElideRight);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list_->verticalHeader()->setDefaultSectionSize(20);
    list_->horizontalHeader()->setHighlightSections(false);
    // The columns share the list's width; long texts are cut with an ellipsis instead.
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->horizontalHeader()->setStretchLastSection(true);
}

CSkinButton* CCallHistoryPage::button(int id) const {
    const auto found = buttons_.find(id);
    return found == buttons_.end() ? nullptr : found->second;
}

void CCallHistoryPage::resizeEvent(QResizeEvent* event) {
    ManagerPage::resizeEvent(event);
    caption_->setGeometry(0, 0, width(), kCaptionHeight);
    int x = kGap;
    const int buttonsTop = kCaptionHeight + 1 + kGap;
    for (const FilterButton& entry : kFilterButtons) {
        buttons_[entry.id]->move(x, buttonsTop);
        x += kButtonSize + kGap;
    }
    const int listTop = buttonsTop + kButtonSize + kGap;
    const int barTop = height() - CCallControlBar::kHeight;
    list_->setGeometry(kGap, listTop, width() - 2 * kGap, barTop - listTop);
    bar_->setGeometry(0, barTop, width(), CCallControlBar::kHeight);
    // Tenths of the list for the names; the numbers column is kept wide enough for three digits.
    const int w = ColumnSpace(*list_);
    const int u = w / 10;
    const int image = std::max(u / 2, 22);
    const int number = std::max(u / 2, list_->fontMetrics().horizontalAdvance(QStringLiteral("0000")));
    list_->setColumnWidth(0, image);
    list_->setColumnWidth(1, number);
    list_->setColumnWidth(2, 3 * u);
    list_->setColumnWidth(3, 3 * u);
    list_->setColumnWidth(4, std::max(w - image - number - 6 * u, 0));
}

void CCallHistoryPage::showPage() {
    reload();
    bar_->refreshMute();
    show();
}

void CCallHistoryPage::reload() {
    ++reloads_;
    if (!services_.contacts.loaded()) services_.contacts.load(services_.store);
    std::vector<CallHistoryRow> rows;
    for (const CallHistoryEntry& entry : services_.store.GetCallHistory()) {
        CallHistoryRow row;
        row.handle = entry.handle;
        if (const Contact* contact = services_.contacts.find(entry.handle)) {
            row.handle = contact->handle;
            row.name = contact->name;
        }
        row.kind = CallKind(entry.type, entry.handle);
        if (!FilterShows(filter_, row.kind)) continue;
        row.time = entry.timeText;
        rows.push_back(std::move(row));
    }
    model_->setRows(std::move(rows));
}

void CCallHistoryPage::pageNotice(PageNotice notice) {
    if (notice == PageNotice::MuteChanged) bar_->refreshMute();
    if (notice == PageNotice::CallActiveChanged) bar_->refreshEnabled();
}

void CCallHistoryPage::chooseFilter(CallFilter filter) {
    if (filter == filter_) return;
    filter_ = filter;
    reload();
}

QString CCallHistoryPage::selection() const {
    const QModelIndex current = list_->currentIndex();
    if (model_->rowCount() == 0 || !current.isValid()) return {};
    return model_->index(current.row(), 3).data().toString();
}

}  // namespace kolm::manager
