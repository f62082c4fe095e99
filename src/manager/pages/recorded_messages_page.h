#pragma once

#include <vector>

#include "frame/window/manager_page.h"
#include "pages/page_list.h"
#include "pages/page_services.h"

class QTableView;

namespace kolm::manager {

class CSkinButton;
class CTextLabel;

// A message kept in the voice-reserve folder, with what the reserve folder's section says of it.
struct RecordedMessageRow {
    QString name;      // the file name without its ".wav" extension
    QString fileName;  // the file name as it is on disk
    QString time;      // empty without a TIME entry
    QString account;   // empty without an ACCOUNT entry; as the phonebook spells it when a friend's
    QString displayName;  // the friend's name; empty when the account is no friend's
};

// Whether an account is a telephone-line caller's rather than a Skype user's.
bool IsTelephoneLineAccount(const QString& account);

// The kept messages in file name order: image (Skype or telephone line), file name, name, account,
// time.
class RecordedMessagesModel : public PersonRowsModel<RecordedMessageRow> {
public:
    explicit RecordedMessagesModel(const MainWindowHost& host, QObject* parent = nullptr);

protected:
    int iconOf(int row) const override;
    QVariant valueOf(int row) const override;
    PersonCells cellsOf(int row) const override;
};

// The messages the user kept in the voice-reserve folder, with who left them and when: played on
// the chosen playback device, stopped, deleted one by one or all at once.
class CRecordedMessagesPage final : public ManagerPage {
public:
    static constexpr int kPlayId = 3064;
    static constexpr int kStopId = 3065;
    static constexpr int kDeleteId = 3066;
    static constexpr int kDeleteAllId = 3067;
    static constexpr int kListId = 3068;

    CRecordedMessagesPage(PageServices& services, QWidget* parent);

    void showPage() override;
    void reload() override;
    void pageNotice(PageNotice) override {}

    // The buttons' actions.
    void play();
    void stop();
    void deleteSelected();
    void deleteAll();

    // The voice-reserve folder the list was read from; empty without a program folder.
    const QString& messageFolder() const { return folder_; }
    // The handset's line is switched over for playing.
    bool handsetAudioHeld() const { return handsetAudioHeld_; }

    RecordedMessagesModel* model() const { return model_; }
    QTableView* list() const { return list_; }
    CSkinButton* button(int id) const { return buttons_.button(id); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int selectedRow() const;
    std::filesystem::path pathOf(const RecordedMessageRow& message) const;
    // Stops the shared player if it plays, then gives the handset's line back when it was taken.
    void stopAndRelease();
    void releaseHandsetAudio();
    void removeRow(int row);

    PageServices& services_;
    CTextLabel* caption_;
    RecordedMessagesModel* model_;
    QTableView* list_;
    PageButtons buttons_;
    QString folder_;
    bool handsetAudioHeld_ = false;
};

}  // namespace kolm::manager
