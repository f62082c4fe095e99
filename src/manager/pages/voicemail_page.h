#pragma once

#include <vector>

#include "frame/window/manager_page.h"
#include "pages/page_list.h"
#include "pages/page_services.h"
#include "pages/voicemail_files.h"

class QTableView;

namespace kolm::manager {

class CSkinButton;
class CTextLabel;

// A message as the voicemail page lists it.
struct VoicemailRow {
    VoicemailFile file;
    QString name;  // the friend's name; empty when the caller is no friend
    QString time;  // the file's last write as the list shows it
    bool heard = false;
};

// "MM/DD/YY  hh:mmAM" in local time, on a 12-hour dial, as the message list shows a time.
QString VoicemailTimeText(std::int64_t secondsSince1970);

// The messages in list order: image (unheard/heard), running number, name, handle, time.
class VoicemailModel : public PersonRowsModel<VoicemailRow> {
public:
    explicit VoicemailModel(const MainWindowHost& host, QObject* parent = nullptr);

protected:
    int iconOf(int row) const override;
    QVariant valueOf(int row) const override;
    PersonCells cellsOf(int row) const override;
};

// The answering machine's messages for the signed-in user: listed newest first with the callers'
// names, played on the chosen playback device (one, or every unheard one in turn), marked heard once
// played, copied into the voice-reserve folder, deleted. Keeps the main menu's voicemail button in
// its unheard look while any message is unheard.
class CVoiceMailPage final : public ManagerPage {
public:
    static constexpr int kPlayId = 3058;
    static constexpr int kStopId = 3059;
    static constexpr int kSaveId = 3060;
    static constexpr int kDeleteId = 3061;
    static constexpr int kDeleteAllId = 3062;
    static constexpr int kListId = 3063;

    CVoiceMailPage(PageServices& services, QWidget* parent);

    void showPage() override;
    void reload() override;
    void pageNotice(PageNotice) override {}

    // The buttons' actions.
    void play();
    void stop();
    void deleteSelected();
    void deleteAll();
    void saveSelected();

    // The message folder of the signed-in user; empty when there is none.
    std::filesystem::path messageFolder() const;
    // The base name of the message playing; empty when none plays.
    const std::string& playingMessage() const { return playing_; }
    bool playingAll() const { return playAll_; }
    bool handsetRouting() const { return routing_; }
    bool anyUnheard() const;

    VoicemailModel* model() const { return model_; }
    QTableView* list() const { return list_; }
    CSkinButton* button(int id) const { return buttons_.button(id); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int selectedRow() const;
    int rowOf(const std::string& baseName) const;
    // Plays the message of `row`; false when nothing could be played.
    bool playRow(int row);
    // Plays the first unheard message from `row` on; false when none is left.
    bool playNextUnheard(int row);
    void playbackEnded();
    void markHeard(const std::string& baseName);
    void stopPlayer();
    void endRouting();
    void updateLook();

    PageServices& services_;
    CTextLabel* caption_;
    VoicemailModel* model_;
    QTableView* list_;
    PageButtons buttons_;
    std::filesystem::path folder_;
    std::string playing_;
    bool playAll_ = false;
    bool routing_ = false;
};

}  // namespace kolm::manager
