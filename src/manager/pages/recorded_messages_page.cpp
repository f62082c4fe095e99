/*
 * Lists the .wav recordings of the voice-reserve folder as rows. Each row gets the time and caller
 * the store keeps for it and, when the caller is a known contact, that contact's handle and name;
 * the rows then go to the model. The page's buttons and a double click act on the selected row.
 * Play stops any sound that is playing, may switch the handset's line over, and passes a callback
 * that gives the line back when the message ends. Stop and both deletions also give the line back,
 * through stopAndRelease. A deleted file leaves the disk before its row leaves the model.
 */
#include "recorded_messages_page.h"

#include <QPainter>
#include <QPixmap>
#include <QTableView>
#include <algorithm>
#include <system_error>

#include "frame/skin/skin_button.h"
#include "frame/skin/text_label.h"
#include "pages/handset_playback.h"
#include "pages/page_skin.h"
#include "pages/voicemail_files.h"

namespace kolm::manager {

namespace {


constexpr std::array<PageButton, 4> kButtons = {{
    {CRecordedMessagesPage::kDeleteId, "Phonebook/", "delete", "IDS_DELETE"},
    {CRecordedMessagesPage::kDeleteAllId, "VoiceMail/", "delete_all", "IDS_DELETEALL"},
    {CRecordedMessagesPage::kPlayId, "VoiceMail/", "play", "IDS_PLAY"},
    {CRecordedMessagesPage::kStopId, "VoiceMail/", "stop", "IDS_STOP"},
}};

// The row images of the installation: a Skype caller, a telephone-line caller.
constexpr std::array<int, 2> kRowBitmaps = {173, 174};

// Drawn when the installation lacks a row image: a speech bubble for a Skype caller, a telephone
// receiver for a caller on the telephone line.
QIcon DrawnCallerIcon(bool telephoneLine) {
    // A 16 by 16 pixmap cleared to transparent, so only the strokes drawn below show in the icon.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (telephoneLine) {
        painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 3.0, Qt::SolidLine, Qt::RoundCap));
        // Qt measures arc angles in sixteenths of a degree, so this arc starts at 200 degrees and
        // runs counterclockwise for 140, ending at 340.
        painter.drawArc(QRectF(3, 3, 10, 10), 200 * 16, 140 * 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x40, 0x40, 0x40));
        // Two small rounded blocks, one near each end of the arc.
        painter.drawRoundedRect(QRectF(1, 9, 5, 4), 1.5, 1.5);
        painter.drawRoundedRect(QRectF(10, 9, 5, 4), 1.5, 1.5);
    } else {
        // An outlined, filled ellipse, with a triangle hanging below its left side as the bubble's
        // tail.
        painter.setPen(QPen(QColor(0x00, 0x78, 0xC8), 1.0));
        painter.setBrush(QColor(0x00, 0xAF, 0xF0));
        painter.drawEllipse(QRectF(1.5, 1.5, 13, 11));
        painter.drawPolygon(QPolygonF({QPointF(4, 11), QPointF(3, 15), QPointF(8, 12)}));
    }
    return QIcon(pixmap);
}

// The recordings of `folder`: regular files (no links) whose extension is ".wav" in any case, by
// name without regard to case. A missing or unreadable folder has none.
std::vector<RecordedMessageRow> ListRecordings(const QString& folder) {
    std::vector<RecordedMessageRow> rows;
    std::error_code error;
    // The error_code overloads keep a missing or unreadable folder from throwing: the loop either
    // never starts or stops at the first failed step.
    std::filesystem::directory_iterator it(folder.toStdString(), error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        // is_regular_file follows links, so only the separate is_symlink test keeps linked files
        // out. An error from either check skips just that entry, because the next increment resets
        // the error.
        if (!it->is_regular_file(error) || it->is_symlink(error)) continue;
        const QString fileName = QString::fromStdString(it->path().filename().string());
        // The length test keeps out a file named only ".wav", which would otherwise get an empty
        // name.
        if (fileName.size() <= 4 || !fileName.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive)) continue;
        // The name drops the four characters of the extension, e.g. "Greeting.WAV" gives
        // "Greeting". Time, account and display name stay empty here and are filled in by reload.
        rows.push_back({fileName.chopped(4), fileName, {}, {}, {}});
        // The cap counts files in the order the folder yields them, before sorting. With more
        // recordings than kMaxListedMessages, the ones kept are not necessarily the first by name.
        if (rows.size() >= kMaxListedMessages) break;
    }
    // Case-insensitive order by full file name, e.g. "b.wav" comes before "C.wav".
    std::sort(rows.begin(), rows.end(), [](const RecordedMessageRow& a, const RecordedMessageRow& b) {
        return a.fileName.compare(b.fileName, Qt::CaseInsensitive) < 0;
    });
    return rows;
}

// Returns false when the entry is not a regular file of its own or when remove reports that
// nothing was deleted.
bool RemoveFile(const std::filesystem::path& file) {
    std::error_code error;
    // Only the message file itself goes: never a folder, nor what a link points to.
    return std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error)) &&
           std::filesystem::remove(file, error);
}

}  // namespace

// A case-sensitive prefix test: "PSTN..." is a telephone-line account, "pstn..." is not.
bool IsTelephoneLineAccount(const QString& account) { return account.startsWith(QLatin1String("PSTN")); }

// Icon slot 0 is the Skype caller and slot 1 the telephone-line caller. Each slot takes the
// installation's image and falls back to the drawn icon; iconOf picks the slot per row.
RecordedMessagesModel::RecordedMessagesModel(const MainWindowHost& host, QObject* parent)
    : PersonRowsModel(host, QStringLiteral("IDS_FILENAME"),
                      {ResourceRowIcon(host.installFolder(), kRowBitmaps[0], [] { return DrawnCallerIcon(false); }),
                       ResourceRowIcon(host.installFolder(), kRowBitmaps[1], [] { return DrawnCallerIcon(true); })},
                      parent) {}

int RecordedMessagesModel::iconOf(int index) const { return IsTelephoneLineAccount(row(index).account) ? 1 : 0; }

// The row's value is the same telephone-line test, given as a bool.
QVariant RecordedMessagesModel::valueOf(int index) const { return IsTelephoneLineAccount(row(index).account); }

// The cells in the order the model shows them after the image: file name without extension,
// display name, account, time.
PersonCells RecordedMessagesModel::cellsOf(int index) const {
    const RecordedMessageRow& message = row(index);
    return {message.name, message.displayName, message.account, message.time};
}

CRecordedMessagesPage::CRecordedMessagesPage(PageServices& services, QWidget* parent)
    : ManagerPage(parent),
      services_(services),
      caption_(MakePageCaption(this, services.host.uiString(QStringLiteral("IDS_MESSAGE_MANAGEMENT")))),
      model_(new RecordedMessagesModel(services.host, this)),
      list_(new QTableView(this)),
      buttons_(this, services.host, kButtons) {
    // Each button and a double click on a row reach the same public actions the page exposes.
    connect(buttons_.button(kPlayId), &QAbstractButton::clicked, this, [this] { play(); });
    connect(buttons_.button(kStopId), &QAbstractButton::clicked, this, [this] { stop(); });
    connect(buttons_.button(kDeleteId), &QAbstractButton::clicked, this, [this] { deleteSelected(); });
    connect(buttons_.button(kDeleteAllId), &QAbstractButton::clicked, this, [this] { deleteAll(); });
    SetUpPersonList(*list_, kListId, *model_, false);
    connect(list_, &QAbstractItemView::doubleClicked, this, [this] { play(); });
}

void CRecordedMessagesPage::resizeEvent(QResizeEvent* event) {
    ManagerPage::resizeEvent(event);
    // LayOutCaptionAndButtons returns the y below the caption and buttons. The list fills the
    // rest, with kPageGap left on the left, right and bottom.
    const int listTop = LayOutCaptionAndButtons(*this, *caption_, buttons_.inOrder());
    list_->setGeometry(kPageGap, listTop, width() - 2 * kPageGap, height() - listTop - kPageGap);
    // The file name is what the user chose to know the message by: it gets the most room.
    FitPersonColumns(*list_, {6, 4, 4, QStringLiteral("MMMMMMMM")});
}

void CRecordedMessagesPage::showPage() {
    // The folder and rows are read again each time the page is shown, so recordings added while it
    // was hidden appear.
    reload();
    show();
}

void CRecordedMessagesPage::reload() {
    // Read on every reload. An empty folder gives an empty list without touching the disk.
    folder_ = services_.store.VoiceReserveFolder();
    // The contacts are loaded once, on first need, to match callers to friends.
    if (!services_.contacts.loaded()) services_.contacts.load(services_.store);
    std::vector<RecordedMessageRow> rows = folder_.isEmpty() ? std::vector<RecordedMessageRow>{} : ListRecordings(folder_);
    for (RecordedMessageRow& message : rows) {
        const ReservedMessageInfo info = services_.store.GetReservedMessage(folder_, message.name);
        message.time = info.time;
        message.account = info.account;
        // Without a stored account there is nobody to look up, so the row keeps an empty account
        // and display name.
        if (message.account.isEmpty()) continue;
        if (const Contact* contact = services_.contacts.find(message.account)) {
            // The account takes the phonebook's spelling of the handle, so it matches the friend
            // list.
            message.account = contact->handle;
            message.displayName = contact->name;
        }
    }
    model_->setRows(std::move(rows));
}

int CRecordedMessagesPage::selectedRow() const {
    const QModelIndex current = list_->currentIndex();
    // A current index alone is not enough: its row must also be selected, so a cleared selection
    // gives -1.
    if (!current.isValid() || !list_->selectionModel()->isRowSelected(current.row(), {})) return -1;
    // Guards against a current index left over from before setRows shrank the model.
    return current.row() < model_->rowCount() ? current.row() : -1;
}

std::filesystem::path CRecordedMessagesPage::pathOf(const RecordedMessageRow& message) const {
    // Uses fileName rather than name, so the extension and letter case on disk are kept.
    return std::filesystem::path(folder_.toStdString()) / message.fileName.toStdString();
}

void CRecordedMessagesPage::play() {
    SharedWavePlayer* player = services_.sound.player;
    // The shared player plays one sound at a time, so whatever is playing is stopped first.
    if (player != nullptr && player->playing()) player->stop();
    // Without a device callback, a default PlaybackDevice is used.
    const PlaybackDevice device = services_.sound.device ? services_.sound.device() : PlaybackDevice{};
    // handsetAudioHeld_ records the switch, so releaseHandsetAudio sends the matching
    // kLineDialMode 0 only once.
    if (PlaysThroughHandsetLine(device, services_.store)) {
        // The handset plays through its own line, which the middleware switches over.
        handsetAudioHeld_ = true;
        services_.notifier.NotifyMiddleware(shared::ChangeCode::kLineDialMode, 1);
    }
    const int row = selectedRow();
    if (row < 0) return;
    // Any responding tone is stopped before the message starts.
    services_.notifier.NotifyMiddleware(shared::ChangeCode::kStopRespondingTone, 0);
    // Nothing is played when there is no player or the device id is below zero.
    if (player == nullptr || device.id < 0) return;
    // At the end of the message the handset's line is given back, as Stop would.
    player->play(pathOf(model_->rows()[static_cast<std::size_t>(row)]), device.name.toStdString(),
                 [this] { releaseHandsetAudio(); });
}

void CRecordedMessagesPage::releaseHandsetAudio() {
    // The end-of-playback callback, stop and both deletions can all call this. Only the first call
    // after a switch notifies the middleware.
    if (!handsetAudioHeld_) return;
    handsetAudioHeld_ = false;
    services_.notifier.NotifyMiddleware(shared::ChangeCode::kLineDialMode, 0);
}

void CRecordedMessagesPage::stopAndRelease() {
    SharedWavePlayer* player = services_.sound.player;
    if (player != nullptr && player->playing()) player->stop();
    releaseHandsetAudio();
}

void CRecordedMessagesPage::stop() { stopAndRelease(); }

void CRecordedMessagesPage::removeRow(int row) {
    std::vector<RecordedMessageRow> rows = model_->rows();
    // row must be in range; callers pass an index found in the current rows.
    rows.erase(rows.begin() + row);
    model_->setRows(std::move(rows));
}

void CRecordedMessagesPage::deleteSelected() {
    const int row = selectedRow();
    if (row < 0) return;
    // Copied by value, since removeRow replaces the rows vector below.
    const RecordedMessageRow message = model_->rows()[static_cast<std::size_t>(row)];
    const std::filesystem::path file = pathOf(message);
    SharedWavePlayer* player = services_.sound.player;
    // Only playback of this very file is stopped, with the paths compared case-insensitively;
    // another message keeps playing. This runs before the confirmation, so even a cancelled delete
    // ends that playback.
    if (player != nullptr && player->playing() &&
        QString::fromStdString(player->file().string()).compare(QString::fromStdString(file.string()),
                                                                Qt::CaseInsensitive) == 0) {
        stopAndRelease();
    }
    if (!services_.dialogs.confirm(this, services_.host.uiString(QStringLiteral("IDS_TITLE_DELRM")),
                                   services_.host.uiString(QStringLiteral("IDS_DELRM_Q")))) {
        return;
    }
    // A file that cannot be deleted stays listed.
    if (!RemoveFile(file)) return;
    // The row is looked up again by file name instead of reusing row, so the entry removed is the
    // one for the deleted file.
    const auto& rows = model_->rows();
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [&](const RecordedMessageRow& r) { return r.fileName == message.fileName; });
    if (found != rows.end()) removeRow(static_cast<int>(found - rows.begin()));
}

void CRecordedMessagesPage::deleteAll() {
    // An empty list asks nothing and stops nothing.
    if (model_->rowCount() == 0) return;
    // Playback stops before the question is asked, whatever the answer.
    stopAndRelease();
    if (!services_.dialogs.confirm(this, services_.host.uiString(QStringLiteral("IDS_TITLE_DELRMALL")),
                                   services_.host.uiString(QStringLiteral("IDS_DELRM_QALL")))) {
        return;
    }
    // A file that cannot be deleted silently stays on disk; the list is emptied all the same.
    for (const RecordedMessageRow& message : model_->rows()) RemoveFile(pathOf(message));
    model_->setRows({});
}

}  // namespace kolm::manager
