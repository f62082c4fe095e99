#pragma once

#include <QDialog>
#include <QIcon>
#include <filesystem>

#include "settings/ring_tone_list.h"
#include "settings/settings_services.h"

class QTableWidget;

namespace kolm::manager {

class CSkinButton;

// The ring-list dialog: the rings with their number, file and size; a click on a row's icon plays
// it on the manager's playback device, Add copies a WAV file of the user's into the ring folder's
// temp folder, Delete takes an added ring off the list. Its edits reach the page only on OK.
class CRingListDlg final : public QDialog {
public:
    static constexpr int kListId = 1007;
    static constexpr int kDeleteId = 1001;
    static constexpr int kAddId = 1019;
    static constexpr std::int64_t kMaxRingKB = 1024;
    static constexpr int kMaxRings = 21;
    // Rows up to this one never enable the delete button.
    static constexpr int kLastFixedRow = 5;
    static constexpr const char* kListFullText =
        "Warning: The total number of list exceeds the allowance amount.  \r\nPlease delete some entries in order "
        "to add in more selection.";
    static constexpr const char* kSelectionGoneText = "Please select a ring tone after removing some rings";
    static constexpr const char* kPickUpTip = "Pick up";

    CRingListDlg(SettingsServices& services, std::filesystem::path ringFolder, RingToneList list, int selected,
                 QWidget* parent = nullptr);
    ~CRingListDlg() override;

    // A click on a row: selects it and, in the icon column, plays the ring.
    void OnRowClicked(int row, int column);
    void OnAdd();
    void OnDelete();
    // OK: closes unless the selected ring is gone (the user is told).
    void accept() override;
    void reject() override;

    const RingToneList& list() const { return list_; }
    int selected() const { return selected_; }
    bool changed() const { return changed_; }
    bool handsetAudioHeld() const { return handsetAudioHeld_; }

    QTableWidget* listView() const { return listView_; }
    CSkinButton* deleteButton() const { return deleteButton_; }
    CSkinButton* addButton() const { return addButton_; }

private:
    QString text(const char* key) const;
    void fillRow(int row);
    void renumberRows();
    void stopPlayer();
    void releaseHandsetAudio();
    bool playDeviceIsHandset() const;
    PlaybackDevice playbackDevice() const;

    SettingsServices& services_;
    const std::filesystem::path ringFolder_;
    RingToneList list_;
    int selected_;
    bool changed_ = false;
    bool handsetAudioHeld_ = false;
    QIcon ringIcon_;
    QTableWidget* listView_ = nullptr;
    CSkinButton* deleteButton_ = nullptr;
    CSkinButton* addButton_ = nullptr;
};

// Whether `name` is the handset's own sound device (kHandsetPlaybackDevice, ignoring case).
bool IsHandsetAudioDevice(const QString& name);

}  // namespace kolm::manager
