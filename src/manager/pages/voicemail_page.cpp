/*
 * Backs the voicemail page: VoicemailModel turns VoicemailRow entries into icons and cells, and
 * CVoiceMailPage fills it on reload() from ListVoicemailFiles, the store's read flags and the
 * contacts. Playback runs on the shared wave player; the end or stop of a message calls markHeard,
 * which renames the file, sets the store's read flag and the row, and refreshes the menu button's
 * look. playing_ holds the base name in play, so rows are found again by name after renames and
 * deletions, and routing_ records that the middleware was switched to the handset line and must be
 * switched back.
 */
#include "voicemail_page.h"

#include <QDateTime>
#include <QPainter>
#include <QPixmap>
#include <QTableView>
#include <system_error>

#include "frame/skin/skin_button.h"
#include "frame/skin/text_label.h"
#include "pages/handset_playback.h"
#include "pages/page_skin.h"
#include "pages/plain_file.h"
#include "pages/save_message_dlg.h"

namespace kolm::manager {

namespace {


// Each button's id, skin folder, image name and caption key; the delete image comes from the
// phonebook's skin folder.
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
    // The envelope is drawn on a 16 by 16 pixmap left transparent around it.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // An unheard message is drawn blue on a pale blue fill, a heard one grey on white.
    const QColor colour = heard ? QColor(0x80, 0x80, 0x80) : QColor(0x1F, 0x5F, 0xB8);
    painter.setPen(QPen(colour, 1.2));
    painter.setBrush(heard ? QColor(Qt::white) : QColor(0xD6, 0xE4, 0xF8));
    painter.drawRect(QRectF(1.5, 3.5, 13, 9));
    // The line from the top corners down to the middle draws the flap.
    painter.drawPolyline(QPolygonF({QPointF(1.5, 3.5), QPointF(8, 9), QPointF(14.5, 3.5)}));
    return QIcon(pixmap);
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

QString VoicemailTimeText(std::int64_t secondsSince1970) {
    const QDateTime local = QDateTime::fromSecsSinceEpoch(secondsSince1970).toLocalTime();
    const QDate date = local.date();
    const int hour = local.time().hour();
    // Only hours above 12 lose 12: hour 15 shows as 03 PM, noon as 12 PM and midnight as 00 AM.
    const int dialHour = hour > 12 ? hour - 12 : hour;
    return QStringLiteral("%1/%2/%3  %4:%5%6")
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.year() % 100, 2, 10, QLatin1Char('0'))
        .arg(dialHour, 2, 10, QLatin1Char('0'))
        .arg(local.time().minute(), 2, 10, QLatin1Char('0'))
        .arg(hour >= 12 ? QStringLiteral("PM") : QStringLiteral("AM"));
}

// Each icon is the installation's row image or, when that is missing, the drawn envelope; index 0
// is unheard and index 1 heard, as iconOf expects.
VoicemailModel::VoicemailModel(const MainWindowHost& host, QObject* parent)
    : PersonRowsModel(host, QString(),
                      {ResourceRowIcon(host.installFolder(), kRowBitmaps[0], [] { return DrawnRowIcon(false); }),
                       ResourceRowIcon(host.installFolder(), kRowBitmaps[1], [] { return DrawnRowIcon(true); })},
                      parent) {}

int VoicemailModel::iconOf(int index) const { return row(index).heard ? 1 : 0; }

QVariant VoicemailModel::valueOf(int index) const { return row(index).heard; }

PersonCells VoicemailModel::cellsOf(int index) const {
    const VoicemailRow& message = row(index);
    // The first cell is passed empty; the name, the caller's handle and the time text follow.
    return {QString(), message.name, Text(message.file.handle), message.time};
}

CVoiceMailPage::CVoiceMailPage(PageServices& services, QWidget* parent)
    : ManagerPage(parent),
      services_(services),
      caption_(MakePageCaption(this, services.host.uiString(QStringLiteral("IDS_VOICEMAIL")))),
      model_(new VoicemailModel(services.host, this)),
      list_(new QTableView(this)),
      buttons_(this, services.host, kButtons) {
    connect(buttons_.button(kPlayId), &QAbstractButton::clicked, this, [this] { play(); });
    connect(buttons_.button(kStopId), &QAbstractButton::clicked, this, [this] { stop(); });
    connect(buttons_.button(kSaveId), &QAbstractButton::clicked, this, [this] { saveSelected(); });
    connect(buttons_.button(kDeleteId), &QAbstractButton::clicked, this, [this] { deleteSelected(); });
    connect(buttons_.button(kDeleteAllId), &QAbstractButton::clicked, this, [this] { deleteAll(); });

    SetUpPersonList(*list_, kListId, *model_, false);
    // A double-click runs the same play() as the button, with its rules for a selected row.
    connect(list_, &QAbstractItemView::doubleClicked, this, [this] { play(); });
}

void CVoiceMailPage::resizeEvent(QResizeEvent* event) {
    ManagerPage::resizeEvent(event);
    const int listTop = LayOutCaptionAndButtons(*this, *caption_, buttons_.inOrder());
    // The list fills the room below the caption and buttons, kPageGap from every edge.
    list_->setGeometry(kPageGap, listTop, width() - 2 * kPageGap, height() - listTop - kPageGap);
    // As on the call history page: tenths of the list for the names, the rest for the time.
    FitPersonColumns(*list_, {1, 6, 6, QStringLiteral("0000")});
}

void CVoiceMailPage::showPage() {
    // Reloading before showing makes the page appear with a fresh scan of the current user's
    // folder.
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
    // The user name is a single folder under the vm folder; any name refused above gives an empty
    // path, which disables listing, playing and saving.
    return std::filesystem::path(vmFolder->toStdString()) / user.toStdString();
}

void CVoiceMailPage::reload() {
    // The folder is taken anew on each reload, so a change of user switches folders.
    folder_ = messageFolder();
    // Contacts are loaded once, on first need, so callers' names can be looked up.
    if (!services_.contacts.loaded()) services_.contacts.load(services_.store);
    std::vector<VoicemailRow> rows;
    QStringList names;
    if (!folder_.empty()) {
        for (VoicemailFile& file : ListVoicemailFiles(folder_)) {
            VoicemailRow row;
            row.time = VoicemailTimeText(file.lastWrite);
            if (const Contact* contact = services_.contacts.find(Text(file.handle))) row.name = contact->name;
            // names grows in the same order as rows, so the store's flags[i] belongs to rows[i].
            names << Text(file.baseName);
            row.file = std::move(file);
            rows.push_back(std::move(row));
        }
    }
    const std::vector<int> flags = services_.store.ReadFlags(names);
    // The loop stops at the shorter list, so a message without a flag stays unheard.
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
    // The look callback is optional; without it only the list reflects unheard messages.
    if (services_.sound.voicemailLook) services_.sound.voicemailLook(anyUnheard());
}

int CVoiceMailPage::selectedRow() const {
    const QModelIndex current = list_->currentIndex();
    // A current index that is not also selected counts as no selection: Play then plays all
    // unheard messages, while Delete and Save do nothing.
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
    // Stopping a message part way through marks it heard and ends any play-all.
    if (player != nullptr && player->playing()) stopPlayer();
    const PlaybackDevice device = services_.sound.device ? services_.sound.device() : PlaybackDevice{};
    if (PlaysThroughHandsetLine(device, services_.store)) {
        // The handset plays through its own line, which the middleware switches over.
        routing_ = true;
        services_.notifier.NotifyMiddleware(shared::ChangeCode::kLineDialMode, 1);
    }
    // Every Play asks the middleware to stop its responding tone before a message starts.
    services_.notifier.NotifyMiddleware(shared::ChangeCode::kStopRespondingTone, 0);
    const int row = selectedRow();
    if (row < 0) {
        // playAll_ stays true only when some unheard message actually started.
        playAll_ = playNextUnheard(0);
        return;
    }
    playRow(row);
}

bool CVoiceMailPage::playRow(int row) {
    SharedWavePlayer* player = services_.sound.player;
    const PlaybackDevice device = services_.sound.device ? services_.sound.device() : PlaybackDevice{};
    // A missing player, a device id below zero or no folder means nothing plays.
    if (player == nullptr || device.id < 0 || folder_.empty()) return false;
    const VoicemailRow& message = model_->rows()[static_cast<std::size_t>(row)];
    // The callback handed to the player is how the end of a message reaches playbackEnded.
    if (!player->play(folder_ / message.file.fileName(), device.name.toStdString(), [this] { playbackEnded(); })) {
        return false;
    }
    // playing_ is set only after the player accepted the file.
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
    // The row is found before markHeard, which renames the message and would make the old base
    // name unfindable.
    const std::string ended = std::exchange(playing_, {});
    const int row = rowOf(ended);
    markHeard(ended);
    if (!playAll_) return;
    // Play-all goes on with the next unheard message after the one that ended.
    playAll_ = playNextUnheard(row < 0 ? 0 : row + 1);
    // With no unheard message left, the handset line is switched back.
    if (!playAll_) endRouting();
}

void CVoiceMailPage::markHeard(const std::string& baseName) {
    const int row = rowOf(baseName);
    if (row < 0) return;
    // The row is changed in place, so the renamed base name is what later lookups by name find.
    VoicemailRow& message = model_->rows()[static_cast<std::size_t>(row)];
    if (message.heard) return;
    const HeardResult renamed = MarkVoicemailHeard(folder_, message.file);
    // The row takes the name the rename left, so a failed rename keeps the old name while the
    // message still counts as heard.
    message.file.baseName = renamed.baseName;
    services_.notifier.NotifyMiddleware(shared::ChangeCode::kRecordedMessagesReviewed, 0);
    message.heard = true;
    // The read flag is stored under the base name the file has now.
    services_.store.SetReadFlag(Text(message.file.baseName), 1);
    model_->rowChanged(row);
    updateLook();
}

void CVoiceMailPage::stopPlayer() {
    SharedWavePlayer* player = services_.sound.player;
    if (player != nullptr && player->playing()) player->stop();
    playAll_ = false;
    // playing_ is emptied before marking, so the stopped message is marked heard only here.
    const std::string stopped = std::exchange(playing_, {});
    // A message stopped part way was listened to.
    if (!stopped.empty()) markHeard(stopped);
}

void CVoiceMailPage::endRouting() {
    // Switches back only what play() switched on.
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
    // The message being deleted is stopped without being marked heard, and play-all ends.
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
    // The row is looked up again by name after the question instead of reusing the earlier index,
    // and a message no longer listed is left alone.
    const int now = rowOf(baseName);
    if (now < 0) return;
    const std::filesystem::path file = folder_ / model_->rows()[static_cast<std::size_t>(now)].file.fileName();
    std::error_code error;
    // Only the message file itself goes: never a folder, nor what a link points to.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error)) ||
        !std::filesystem::remove(file, error)) {
        return;
    }
    // A file that could not be removed keeps its row; otherwise only its row leaves the list.
    std::vector<VoicemailRow> rows = model_->rows();
    rows.erase(rows.begin() + now);
    model_->setRows(std::move(rows));
    updateLook();
    services_.notifier.NotifyMiddleware(shared::ChangeCode::kRecordedMessagesReviewed, 0);
    services_.notifier.NotifyMiddleware(shared::ChangeCode::kRecordedMessagesChanged, 0);
}

void CVoiceMailPage::deleteAll() {
    // An empty list returns before anything is stopped or asked.
    if (model_->rowCount() == 0) return;
    // Playback and routing end before the question, even when the user then declines.
    stop();
    if (!services_.dialogs.confirm(this, services_.host.uiString(QStringLiteral("IDS_TITLE_DELVMALL")),
                                   services_.host.uiString(QStringLiteral("IDS_DELVM_QALL")))) {
        return;
    }
    // Each file goes only when it is a regular file; failures are ignored and the list is emptied
    // regardless.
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
    // The row is copied, so the message stays at hand however the list changes while the dialog is
    // open.
    const VoicemailRow message = model_->rows()[static_cast<std::size_t>(row)];
    const QString reserve = services_.store.VoiceReserveFolder();
    if (reserve.isEmpty()) return;
    std::error_code error;
    // The reserve folder is made before the dialog lists its recordings; a failure here is
    // ignored.
    std::filesystem::create_directories(reserve.toStdString(), error);
    const std::optional<QString> name = services_.dialogs.askMessageName(this, reserve, RecordingNames(reserve),
                                                                         Text(message.file.baseName));
    // A cancelled dialog, or a name that IsPlainFileName rejects, saves nothing.
    if (!name || !IsPlainFileName(*name)) return;
    const std::filesystem::path from = folder_ / message.file.fileName();
    // The copy always ends in ".WAV", whatever case the source extension has.
    const std::filesystem::path to = std::filesystem::path(reserve.toStdString()) / (name->toStdString() + ".WAV");
    // A copyFile callback, when set, is used in place of CopyFileInBackground.
    if (services_.sound.copyFile) {
        services_.sound.copyFile(from, to);
    } else {
        CopyFileInBackground(from, to);
    }
    // The store records the saved name with the message's time text and handle without looking at
    // the copy's result.
    services_.store.SetReservedMessage(reserve, *name, {message.time, Text(message.file.handle)});
}

}  // namespace kolm::manager
