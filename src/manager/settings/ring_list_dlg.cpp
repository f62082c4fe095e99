/*
 * A ring-choice dialog that works on its own copy of the ring list and keeps each table row at the
 * same index as its list entry. Row clicks set the selection and, in the icon column, stop any
 * preview and play the ring on the current playback device. Playing through the handset line first
 * asks the middleware for that line and records that it is held. Add and Delete change the list
 * and table together and set the changed flag. OK and Cancel both stop the player and give the
 * line back, and the caller then reads list(), selected() and changed().
 */
#include "ring_list_dlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "frame/skin/skin_button.h"
#include "pages/handset_playback.h"
#include "pages/page_skin.h"
#include "pages/plain_file.h"
#include "settings/file_utility.h"
#include <string>

namespace kolm::manager {

namespace fs = std::filesystem;

namespace {
// Clicks in this column play the row's ring.
constexpr int kIconColumn = 0;
// The widths of the icon, number, description and size columns add up to 495, which the minimum
// width below is built from.
constexpr int kColumnWidths[] = {20, 80, 290, 105};
constexpr int kRingIcon = 161;
constexpr int kIconSize = 17;
}  // namespace

bool IsHandsetAudioDevice(const QString& name) {
    return name.compare(QLatin1String(kHandsetPlaybackDevice.data(), static_cast<qsizetype>(kHandsetPlaybackDevice.size())),
                        Qt::CaseInsensitive) == 0;
}

// Rows are filled from `list` in order, so row i always shows list_ entry i.
CRingListDlg::CRingListDlg(SettingsServices& services, fs::path ringFolder, RingToneList list, int selected,
                           QWidget* parent)
    : QDialog(parent), services_(services), ringFolder_(std::move(ringFolder)), list_(std::move(list)),
      selected_(selected) {
    setWindowTitle(text("IDS_CALLOUT"));
    // This resolves to <install>/Res/icon161.png.
    ringIcon_ = QIcon(QString::fromStdString(
        (services_.pages.host.installFolder() / "Res" / ("icon" + std::to_string(kRingIcon) + ".png")).string()));
    const SkinFolders folders = services_.pages.host.skinFolders();

    listView_ = new QTableWidget(0, 4, this);
    listView_->setProperty("controlId", kListId);
    listView_->setObjectName(QStringLiteral("control%1").arg(kListId));
    listView_->setHorizontalHeaderLabels(
        {QString(), text("IDS_RINGLIST_ITEM"), text("IDS_RINGLIST_DESCRIPTION"), text("IDS_RINGLIST_SIZE")});
    listView_->verticalHeader()->hide();
    listView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    listView_->setSelectionMode(QAbstractItemView::SingleSelection);
    listView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listView_->setShowGrid(true);
    listView_->setIconSize(QSize(kIconSize, kIconSize));
    listView_->horizontalHeader()->setStretchLastSection(true);
    listView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listView_->verticalHeader()->setDefaultSectionSize(listView_->fontMetrics().height() + 6);
    int width = 0;
    for (int column = 0; column < 4; ++column) {
        listView_->setColumnWidth(column, kColumnWidths[column]);
        width += kColumnWidths[column];
    }
    // The minimum width is 495 plus both frame sides, the width of a vertical scroll bar and 2.
    // With a scroll bar showing, all columns still fit, which matters because the horizontal bar
    // is always off.
    listView_->setMinimumSize(width + 2 * listView_->frameWidth() + listView_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2,
                              260);
    listView_->setRowCount(list_.size());
    for (int row = 0; row < list_.size(); ++row) fillRow(row);
    // An out-of-range `selected` leaves no row chosen, and OK then refuses until a row is clicked.
    if (selected_ >= 0 && selected_ < list_.size()) {
        listView_->selectRow(selected_);
        // Setting the current cell makes currentRow() match the selection, which OnDelete reads.
        listView_->setCurrentCell(selected_, 1);
    }
    connect(listView_, &QTableWidget::cellClicked, this, [this](int row, int column) { OnRowClicked(row, column); });

    deleteButton_ = MakeSkinButton(this, folders, {QStringLiteral("Phonebook/"), QStringLiteral("delete"), true},
                                   text("IDS_DELETE"), kDeleteId);
    // The button stays disabled until a row past kLastFixedRow is clicked.
    deleteButton_->setEnabled(false);
    connect(deleteButton_, &QAbstractButton::clicked, this, [this] { OnDelete(); });
    addButton_ = MakeSkinButton(this, folders, {QStringLiteral("Phonebook/"), QStringLiteral("add-new"), false},
                                QString(), kAddId);
    connect(addButton_, &QAbstractButton::clicked, this, [this] { OnAdd(); });

    auto* ok = new QPushButton(text("IDS_OK"), this);
    ok->setDefault(true);
    // This connects to the overriding accept(), so OK also stops the preview and releases the
    // handset line.
    connect(ok, &QPushButton::clicked, this, &CRingListDlg::accept);
    auto* cancel = new QPushButton(text("IDS_CANCEL"), this);
    connect(cancel, &QPushButton::clicked, this, &CRingListDlg::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(addButton_);
    buttons->addWidget(deleteButton_);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(listView_);
    layout->addLayout(buttons);
}

CRingListDlg::~CRingListDlg() = default;

QString CRingListDlg::text(const char* key) const { return services_.pages.host.uiString(QString::fromLatin1(key)); }

// The tip depends on the device at the time the row is filled, so rows added later follow the
// device of that moment.
void CRingListDlg::fillRow(int row) {
    const bool pickUpTip = playDeviceIsHandset();
    const auto cell = [this, row, pickUpTip](int column, const QString& value) {
        auto* item = new QTableWidgetItem(value);
        item->setTextAlignment(Qt::AlignCenter);
        // The handset plays the preview once it is picked up: the tip says so.
        if (pickUpTip) item->setToolTip(QString::fromLatin1(kPickUpTip));
        listView_->setItem(row, column, item);
        return item;
    };
    cell(kIconColumn, QString())->setIcon(ringIcon_);
    // Row 0 reads "Default" and every other row shows its own index.
    cell(1, row == 0 ? QStringLiteral("Default") : QString::number(row));
    cell(2, list_.names[row]);
    cell(3, QStringLiteral("%1 KB").arg(list_.sizesKB[static_cast<std::size_t>(row)]));
}

// Starts at row 1 so "Default" stays; after row 7 is removed, the old row 8 reads 7.
void CRingListDlg::renumberRows() {
    for (int row = 1; row < listView_->rowCount(); ++row) {
        if (QTableWidgetItem* item = listView_->item(row, 1)) item->setText(QString::number(row));
    }
}

// The sound service's device callback is optional; without it an empty PlaybackDevice{} is used.
PlaybackDevice CRingListDlg::playbackDevice() const {
    const PageSound& sound = services_.pages.sound;
    return sound.device ? sound.device() : PlaybackDevice{};
}

bool CRingListDlg::playDeviceIsHandset() const { return IsHandsetAudioDevice(playbackDevice().name); }

void CRingListDlg::stopPlayer() {
    SharedWavePlayer* player = services_.pages.sound.player;
    if (player != nullptr && player->playing()) player->stop();
}

// The flag makes the middleware get kLineDialMode 0 at most once for each time the line was taken.
void CRingListDlg::releaseHandsetAudio() {
    if (!handsetAudioHeld_) return;
    handsetAudioHeld_ = false;
    services_.pages.notifier.NotifyMiddleware(shared::ChangeCode::kLineDialMode, 0);
}

// Any column selects the row. Rows 0 to 5 never enable Delete, and only the icon column goes on to
// play.
void CRingListDlg::OnRowClicked(int row, int column) {
    if (row < 0 || row >= list_.size()) return;
    selected_ = row;
    deleteButton_->setEnabled(row > kLastFixedRow);
    if (column != kIconColumn) return;

    // Stops the running preview first, so a new click replaces it rather than overlapping it.
    stopPlayer();
    const fs::path file = RingToneFile(ringFolder_, list_, row);
    const PlaybackDevice device = playbackDevice();
    // Marks the line as held so that accept() or reject() later sends the matching kLineDialMode
    // 0.
    if (PlaysThroughHandsetLine(device, services_.pages.store)) {
        // The handset plays through its line, which the middleware hands over until OK or Cancel.
        handsetAudioHeld_ = true;
        services_.pages.notifier.NotifyMiddleware(shared::ChangeCode::kLineDialMode, 1);
    }
    services_.pages.notifier.NotifyMiddleware(shared::ChangeCode::kStopRespondingTone, 0);
    SharedWavePlayer* player = services_.pages.sound.player;
    // Nothing is played when the device id is negative or there is no player, though the
    // notifications above have already gone out.
    if (device.id >= 0 && player != nullptr) player->play(file, device.name.toStdString(), {});
}

void CRingListDlg::OnAdd() {
    const std::optional<QString> picked = services_.dialogs.openFile(this, QStringLiteral("(*.wav *.WAV)"));
    // No value means the pick was cancelled, and nothing changes.
    if (!picked) return;
    if (picked->isEmpty()) {
        changed_ = true;
        return;
    }
    // Only the name of the picked file goes into the ring folder, whatever path it came with.
    const fs::path source(picked->toStdString());
    const QString name = QString::fromStdString(source.filename().string());
    // A name that is not a plain file name is dropped without any message.
    if (!IsPlainFileName(name)) return;
    const std::int64_t sizeKB = CFileUtility::FileSizeKB(source);
    // Size is checked before room: a 1025 KB file gets the size warning even when the list is
    // already full.
    if (sizeKB > kMaxRingKB) {
        services_.dialogs.warning(this, text("IDS_FILESIZE_EXCEED_TITLE"), text("IDS_FILESIZE_EXCEED"));
        return;
    }
    // The limit of 21 counts shipped and added rings together.
    if (list_.size() >= kMaxRings) {
        services_.dialogs.notice(this, QString::fromLatin1(kListFullText));
        return;
    }
    // Makes sure the temp folder exists before the copy is started.
    CFileUtility::CreateFolderChain(ringFolder_, {QString::fromLatin1(kAddedRingFolder)});
    const fs::path target = ringFolder_ / kAddedRingFolder / name.toStdString();
    if (services_.pages.sound.copyFile) {
        services_.pages.sound.copyFile(source, target);
    } else {
        CopyFileInBackground(source, target);
    }
    // The new ring goes at the end, so its row index stays equal to its list index.
    list_.append(name, sizeKB);
    const int row = list_.size() - 1;
    listView_->insertRow(row);
    fillRow(row);
    changed_ = true;
}

// Works on the table's current row, not on selected_, and only added rings pass the isAdded()
// test.
void CRingListDlg::OnDelete() {
    const int row = listView_->currentRow();
    if (row < 0 || row >= list_.size() || !list_.isAdded(row)) return;
    if (!services_.dialogs.askYesNo(this, text("IDS_TITLE_DELRINGTONE"), text("IDS_DELRINGTONE_Q"))) return;
    SharedWavePlayer* player = services_.pages.sound.player;
    const QString playing = QString::fromStdString(player != nullptr ? player->file().string() : std::string());
    const QString file = QString::fromStdString(RingToneFile(ringFolder_, list_, row).string());
    // The preview is stopped only when the player is playing this ring's file, compared ignoring
    // case.
    if (player != nullptr && player->playing() && playing.compare(file, Qt::CaseInsensitive) == 0) player->stop();
    // The copied file stays in the temp folder: another list entry may still name it.
    list_.remove(row);
    // The list entry and the table row are removed at the same index to keep them aligned.
    listView_->removeRow(row);
    renumberRows();
    changed_ = true;
}

// The player and the line are released even when OK is refused and the dialog stays open.
void CRingListDlg::accept() {
    stopPlayer();
    releaseHandsetAudio();
    if (selected_ < 0 || selected_ >= list_.size()) {
        services_.dialogs.notice(this, QString::fromLatin1(kSelectionGoneText));
        return;
    }
    QDialog::accept();
}

void CRingListDlg::reject() {
    stopPlayer();
    releaseHandsetAudio();
    QDialog::reject();
}

}  // namespace kolm::manager
