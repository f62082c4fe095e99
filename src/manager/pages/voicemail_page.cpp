#include "voicemail_page.h"

#include <QBitmap>
#include <QDateTime>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QTableView>
#include <system_error>

#include "frame/skin/skin_button.h"
#include "frame/skin/text_label.h"
#include "pages/page_skin.h"
#include "pages/plain_file.h"
#include "pages/save_message_dlg.h"

namespace kolm::manager {

namespace {

constexpr int kCaptionHeight = 30;
constexpr int kButtonSize = 26;
constexpr int kGap = 6;

struct PageButton {
    int id;
    const char* folder;
    const char* base;
    const char* tip;
};
constexpr std::array<PageButton, 5> kButtons = {{
    {CVoiceMailPage::kDeleteId, "Phonebook/", "delete", "IDS_DELETE"},
    {CVoiceMailPage::kDeleteAllId, "VoiceMail/", "delete_all", "IDS_DELETEALL"},
    {CVoiceMailPage::kSaveId, "VoiceMail/", "save", "IDS_SAVEAS"},
    {CVoiceMailPage::kPlayId, "VoiceMail/", "play", "IDS_PLAY"},
    {CVoiceMailPage::kStopId, "VoiceMail/", "stop", "IDS_STOP"},
}};

// The row images of the installation: unheard, heard; black stands for the transparent parts.
constexpr std::array<int, 2> kRowBitmaps = {183, 174};

// Drawn when the installation lacks a row image: an envelope, filled for an unheard message.
QIcon DrawnRowIcon(bool heard) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = heard ? QColor(0x80, 0x80, 0x80) : QColor(0x1F, 0x5F, 0xB8);
    painter.setPen(QPen(colour, 1.2));
    painter.setBrush(heard ? QColor(Qt::white) : QColor(0xD6, 0xE4, 0xF8));
    painter.drawRect(QRectF(1.5, 3.5, 13, 9));
    painter.drawPolyline(QPolygonF({QPointF(1.5, 3.5), QPointF(8, 9), QPointF(14.5, 3.5)}));
    return QIcon(pixmap);
}

QIcon RowIcon(const std::filesystem::path& installFolder, bool heard) {
    const QImage bitmap = ResourceBitmap(installFolder, kRowBitmaps[heard ? 1 : 0]);
    if (bitmap.isNull()) return DrawnRowIcon(heard);
    QPixmap pixmap = QPixmap::fromImage(bitmap);
    pixmap.setMask(pixmap.createMaskFromColor(Qt::black));
    return QIcon(pixmap);
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

QString VoicemailTimeText(std::int64_t secondsSince1970) {
    const QDateTime local = QDateTime::fromSecsSinceEpoch(secondsSince1970).toLocalTime();
    const QDate date = local.date();
    const int hour = local.time().hour();
    const int dialHour = hour > 12 ? hour - 12 : hour;
    return QStringLiteral("%1/%2/%3  %4:%5%6")
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.year() % 100, 2, 10, QLatin1Char('0'))
        .arg(dialHour, 2, 10, QLatin1Char('0'))
        .arg(local.time().minute(), 2, 10, QLatin1Char('0'))
        .arg(hour >= 12 ? QStringLiteral("PM") : QStringLiteral("AM"));
}

VoicemailModel::VoicemailModel(const MainWindowHost& host, QObject* parent)
    : QAbstractTableModel(parent),
      host_(host),
      icons_{RowIcon(host.installFolder(), false), RowIcon(host.installFolder(), true)} {}

void VoicemailModel::setRows(std::vector<VoicemailRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void VoicemailModel::rowChanged(int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); }

int VoicemailModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int VoicemailModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 5; }

QVariant VoicemailModel::data(const QModelIndex& index, int role) const {
    if (index.row() < 0 || index.row() >= rowCount()) return {};
    const VoicemailRow& row = rows_[static_cast<std::size_t>(index.row())];
    if (role == Qt::DecorationRole && index.column() == 0) return icons_[row.heard ? 1 : 0];
    if (role == Qt::UserRole && index.column() == 0) return row.heard;
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    switch (index.column()) {
        case 1: return role == Qt::DisplayRole ? QVariant(QString::number(index.row() + 1)) : QVariant();
        case 2: return row.name.isEmpty() ? Text(row.file.handle) : row.name;
        case 3: return Text(row.file.handle);
        case 4: return row.time;
        default: return {};
    }
}

QVariant VoicemailModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case 2: return host_.uiString(QStringLiteral("IDS_NICKNAME"));
        case 3: return host_.uiString(QStringLiteral("IDS_ACCOUNT_NAME"));
        case 4: return host_.uiString(QStringLiteral("IDS_TIME"));
        default: return QString();
    }
}

CVoiceMailPage::CVoiceMailPage(PageServices& services, QWidget* parent)
    : ManagerPage(parent),
      services_(services),
      caption_(new CTextLabel(this)),
      model_(new VoicemailModel(services.host, this)),
      list_(new QTableView(this)) {
    caption_->setLabelText(services_.host.uiString(QStringLiteral("IDS_VOICEMAIL")));
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setBackgroundColour(QColor(224, 223, 228));
    caption_->setFaceName(QStringLiteral("Arial"));
    caption_->setFontPointSize(12);
    const SkinFolders folders = services_.host.skinFolders();
    for (const PageButton& entry : kButtons) {
        CSkinButton* button =
            MakeSkinButton(this, folders, {QString::fromLatin1(entry.folder), QString::fromLatin1(entry.base)},
                           services_.host.uiString(QString::fromLatin1(entry.tip)), entry.id, kButtonSize);
        buttons_[entry.id] = button;
    }
    connect(buttons_[kPlayId], &QAbstractButton::clicked, this, [this] { play(); });
    connect(buttons_[kStopId], &QAbstractButton::clicked, this, [this] { stop(); });
    connect(buttons_[kSaveId], &QAbstractButton::clicked, this, [this] { saveSelected(); });
    connect(buttons_[kDeleteId], &QAbstractButton::clicked, this, [this] { deleteSelected(); });
    connect(buttons_[kDeleteAllId], &QAbstractButton::clicked, this, [this] { deleteAll(); });

    list_->setObjectName(QStringLiteral("control%1").arg(kListId));
    list_->setModel(model_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setShowGrid(true);
    list_->setWordWrap(false);
    list_->setTextElideMode(Qt::ElideRight);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list_->verticalHeader()->setDefaultSectionSize(20);
    list_->horizontalHeader()->setHighlightSections(false);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->horizontalHeader()->setStretchLastSection(true);
    connect(list_, &QAbstractItemView::doubleClicked, this, [this] { play(); });
}

CSkinButton* CVoiceMailPage::button(int id) const {
    const auto found = buttons_.find(id);
    return found == buttons_.end() ? nullptr : found->second;
}

void CVoiceMailPage::resizeEvent(QResizeEvent* event) {
    ManagerPage::resizeEvent(event);
    caption_->setGeometry(0, 0, width(), kCaptionHeight);
    int x = kGap;
    const int buttonsTop = kCaptionHeight + 1 + kGap;
    for (const PageButton& entry : kButtons) {
        buttons_[entry.id]->move(x, buttonsTop);
        x += kButtonSize + kGap;
    }
    const int listTop = buttonsTop + kButtonSize + kGap;
    list_->setGeometry(kGap, listTop, width() - 2 * kGap, height() - listTop - kGap);
    // As on the call history page: tenths of the list for the names, the rest for the time.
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

void CVoiceMailPage::showPage() {
    reload();
    show();
}

std::filesystem::path CVoiceMailPage::messageFolder() const {
    const std::optional<QString> vmFolder = services_.store.GetVmFolder();
    const QString user = services_.store.GetCurrentUser();
    // A user name is one folder's name, never a way out of the message folder.
    if (!vmFolder || user.isEmpty() || user.contains(QLatin1Char('/')) || user == QLatin1String(".") ||
        user == QLatin1String("..")) {
        return {};
    }
    return std::filesystem::path(vmFolder->toStdString()) / user.toStdString();
}

void CVoiceMailPage::reload() {
    folder_ = messageFolder();
    if (!services_.contacts.loaded()) services_.contacts.load(services_.store);
    std::vector<VoicemailRow> rows;
    QStringList names;
    if (!folder_.empty()) {
        for (VoicemailFile& file : ListVoicemailFiles(folder_)) {
            VoicemailRow row;
            row.time = VoicemailTimeText(file.lastWrite);
            if (const Contact* contact = services_.contacts.find(Text(file.handle))) row.name = contact->name;
            names << Text(file.baseName);
            row.file = std::move(file);
            rows.push_back(std::move(row));
        }
    }
    const std::vector<int> flags = services_.store.ReadFlags(names);
    for (std::size_t i = 0; i < rows.size() && i < flags.size(); ++i) rows[i].heard = flags[i] != 0;
    model_->setRows(std::move(rows));
    updateLook();
}

bool CVoiceMailPage::anyUnheard() const {
    for (const VoicemailRow& row : model_->rows()) {
        if (!row.heard) return true;
    }
    return false;
}

void CVoiceMailPage::updateLook() {
    if (services_.sound.voicemailLook) services_.sound.voicemailLook(anyUnheard());
}

int CVoiceMailPage::selectedRow() const {
    const QModelIndex current = list_->currentIndex();
    if (!current.isValid() || !list_->selectionModel()->isRowSelected(current.row(), {})) return -1;
    return current.row() < model_->rowCount() ? current.row() : -1;
}

int CVoiceMailPage::rowOf(const std::string& baseName) const {
    const auto& rows = model_->rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].file.baseName == baseName) return static_cast<int>(i);
    }
    return -1;
}

void CVoiceMailPage::play() {
    SharedWavePlayer* player = services_.sound.player;
    if (player != nullptr && player->playing()) stopPlayer();
    const PlaybackDevice device = services_.sound.device ? services_.sound.device() : PlaybackDevice{};
    if (device.name.compare(QLatin1String(kHandsetDevice.data(), static_cast<qsizetype>(kHandsetDevice.size())),
                            Qt::CaseInsensitive) == 0 &&
        services_.store.GetDefaultPstn() != 0) {
        // The handset plays through its own line, which the middleware switches over.
        routing_ = true;
        services_.notifier.NotifyMiddleware(shared::ChangeCode::kLineDialMode, 1);
    }
    services_.notifier.NotifyMiddleware(shared::ChangeCode::kStopRespondingTone, 0);
    const int row = selectedRow();
    if (row < 0) {
        playAll_ = playNextUnheard(0);
        return;
    }
    playRow(row);
}

bool CVoiceMailPage::playRow(int row) {
    SharedWavePlayer* player = services_.sound.player;
    const PlaybackDevice device = services_.sound.device ? services_.sound.device() : PlaybackDevice{};
    if (player == nullptr || device.id < 0 || folder_.empty()) return false;
    const VoicemailRow& message = model_->rows()[static_cast<std::size_t>(row)];
    if (!player->play(folder_ / message.file.fileName(), device.name.toStdString(), [this] { playbackEnded(); })) {
        return false;
    }
    playing_ = message.file.baseName;
    return true;
}

bool CVoiceMailPage::playNextUnheard(int row) {
    const auto& rows = model_->rows();
    for (int i = std::max(row, 0); i < static_cast<int>(rows.size()); ++i) {
        // A message that cannot be played (a broken file) is passed over.
        if (!rows[static_cast<std::size_t>(i)].heard && playRow(i)) return true;
    }
    return false;
}

void CVoiceMailPage::playbackEnded() {
    const std::string ended = std::exchange(playing_, {});
    const int row = rowOf(ended);
    markHeard(ended);
    if (!playAll_) return;
    // Play-all goes on with the next unheard message after the one that ended.
    playAll_ = playNextUnheard(row < 0 ? 0 : row + 1);
    if (!playAll_) endRouting();
}

void CVoiceMailPage::markHeard(const std::string& baseName) {
    const int row = rowOf(baseName);
    if (row < 0) return;
    VoicemailRow& message = model_->rows()[static_cast<std::size_t>(row)];
    if (message.heard) return;
    const HeardResult renamed = MarkVoicemailHeard(folder_, message.file);
    message.file.baseName = renamed.baseName;
    services_.notifier.NotifyMiddleware(shared::ChangeCode::kRecordedMessagesReviewed, 0);
    message.heard = true;
    services_.store.SetReadFlag(Text(message.file.baseName), 1);
    model_->rowChanged(row);
    updateLook();
}

void CVoiceMailPage::stopPlayer() {
    SharedWavePlayer* player = services_.sound.player;
    if (player != nullptr && player->playing()) player->stop();
    playAll_ = false;
    const std::string stopped = std::exchange(playing_, {});
    // A message stopped part way was listened to.
    if (!stopped.empty()) markHeard(stopped);
}

void CVoiceMailPage::endRouting() {
    if (!routing_) return;
    routing_ = false;
    services_.notifier.NotifyMiddleware(shared::ChangeCode::kLineDialMode, 0);
}

void CVoiceMailPage::stop() {
    stopPlayer();
    endRouting();
}

void CVoiceMailPage::deleteSelected() {
    const int row = selectedRow();
    if (row < 0) return;
    const std::string baseName = model_->rows()[static_cast<std::size_t>(row)].file.baseName;
    if (playing_ == baseName) {
        SharedWavePlayer* player = services_.sound.player;
        if (player != nullptr) player->stop();
        playing_.clear();
        playAll_ = false;
        endRouting();
    }
    if (!services_.dialogs.confirm(this, services_.host.uiString(QStringLiteral("IDS_TITLE_DELVM")),
                                   services_.host.uiString(QStringLiteral("IDS_DELVM_Q")))) {
        return;
    }
    const int now = rowOf(baseName);
    if (now < 0) return;
    const std::filesystem::path file = folder_ / model_->rows()[static_cast<std::size_t>(now)].file.fileName();
    std::error_code error;
    // Only the message file itself goes: never a folder, nor what a link points to.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error)) ||
        !std::filesystem::remove(file, error)) {
        return;
    }
    std::vector<VoicemailRow> rows = model_->rows();
    rows.erase(rows.begin() + now);
    model_->setRows(std::move(rows));
    updateLook();
    services_.notifier.NotifyMiddleware(shared::ChangeCode::kRecordedMessagesReviewed, 0);
    services_.notifier.NotifyMiddleware(shared::ChangeCode::kRecordedMessagesChanged, 0);
}

void CVoiceMailPage::deleteAll() {
    if (model_->rowCount() == 0) return;
    stop();
    if (!services_.dialogs.confirm(this, services_.host.uiString(QStringLiteral("IDS_TITLE_DELVMALL")),
                                   services_.host.uiString(QStringLiteral("IDS_DELVM_QALL")))) {
        return;
    }
    for (const VoicemailRow& row : model_->rows()) {
        const std::filesystem::path file = folder_ / row.file.fileName();
        std::error_code error;
        if (std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error))) {
            std::filesystem::remove(file, error);
        }
    }
    model_->setRows({});
    updateLook();
    services_.notifier.NotifyMiddleware(shared::ChangeCode::kRecordedMessagesReviewed, 0);
    services_.notifier.NotifyMiddleware(shared::ChangeCode::kRecordedMessagesChanged, 0);
}


void CVoiceMailPage::saveSelected() {
    const int row = selectedRow();
    if (row < 0 || folder_.empty()) return;
    const VoicemailRow message = model_->rows()[static_cast<std::size_t>(row)];
    const QString reserve = services_.store.VoiceReserveFolder();
    if (reserve.isEmpty()) return;
    std::error_code error;
    std::filesystem::create_directories(reserve.toStdString(), error);
    const std::optional<QString> name = services_.dialogs.askMessageName(this, reserve, RecordingNames(reserve),
                                                                         Text(message.file.baseName));
    if (!name || !IsPlainFileName(*name)) return;
    const std::filesystem::path from = folder_ / message.file.fileName();
    const std::filesystem::path to = std::filesystem::path(reserve.toStdString()) / (name->toStdString() + ".WAV");
    if (services_.sound.copyFile) {
        services_.sound.copyFile(from, to);
    } else {
        CopyFileInBackground(from, to);
    }
    services_.store.SetReservedMessage(reserve, *name, {message.time, Text(message.file.handle)});
}

}  // namespace kolm::manager
