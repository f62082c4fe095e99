#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <memory>

#include "settings/greeting_recorder.h"
#include "settings/ring_tone_list.h"
#include "settings/settings_property_page.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace kolm::manager {

class CRingListDlg;
class CSkinButton;
class CSkinCheckBox;
class CSkinSlider;
class CStaticLink;

// The telephone set-up page of the settings sheet: the call-out ring (chosen from the ring list,
// which its dialog edits), the answering machine's greeting with an in-place recorder and player,
// the device the manager plays its sound on, the middleware's start at log-on and the power option.
class CSettingPage final : public CSettingsPropertyPage {
public:
    static constexpr int kRingComboId = 3093;
    static constexpr int kEditRingsId = 3094;
    static constexpr int kDefaultRingId = 3095;
    static constexpr int kDefaultGreetingId = 3096;
    static constexpr int kOwnGreetingId = 3097;
    static constexpr int kProgressId = 3098;
    static constexpr int kStopId = 3099;
    static constexpr int kPlayId = 3100;
    static constexpr int kRecordId = 3101;
    static constexpr int kDeviceComboId = 3102;
    static constexpr int kAutoStartId = 3105;
    static constexpr int kPowerSchemeId = 3125;
    static constexpr int kProgressRange = 200;
    static constexpr int kProgressThumbBitmap = 159;

    CSettingPage(SettingsServices& services, QWidget* parent = nullptr);
    ~CSettingPage() override;

    void OnSetActive() override;
    bool OnApply() override;
    void OnCancel() override;
    void OnDevicesChanged() override { OnDeviceChange(); }

    // The controls' events.
    void OnRingSelected(int index);
    void OnEditRingList();
    void OnDefaultRing();
    void OnGreetingType(int type);
    void OnAutoStart();
    void OnPowerScheme();
    void OnDeviceSelected(int index);
    // Sound devices came or went.
    void OnDeviceChange();

    // Runs the ring-list dialog and gives its result (QDialog::Accepted or Rejected). Tests put a
    // script in place of the modal run.
    using RingListRunner = std::function<int(CRingListDlg& dialog)>;
    void setRingListRunner(RingListRunner runner) { ringListRunner_ = std::move(runner); }

    const RingToneList& rings() const { return rings_; }
    int selectedRing() const { return selectedRing_; }
    int greetingType() const { return greetingType_; }
    const QString& playDevice() const { return playDevice_; }
    GreetingRecorder* recorder() const { return recorder_.get(); }
    const std::filesystem::path& ringFolder() const { return ringFolder_; }
    const std::filesystem::path& ownGreeting() const { return ownGreeting_; }

    QComboBox* ringCombo() const { return ringCombo_; }
    QPushButton* editRingsButton() const { return editRings_; }
    QPushButton* defaultRingButton() const { return defaultRing_; }
    QGroupBox* ringGroup() const { return ringGroup_; }
    CSkinCheckBox* defaultGreetingBox() const { return defaultGreeting_; }
    CSkinCheckBox* ownGreetingBox() const { return ownGreetingBox_; }
    CSkinSlider* progress() const { return progress_; }
    CSkinButton* stopButton() const { return stop_; }
    CSkinButton* playButton() const { return play_; }
    CSkinButton* recordButton() const { return record_; }
    QComboBox* deviceCombo() const { return deviceCombo_; }
    CSkinCheckBox* autoStartBox() const { return autoStart_; }
    CSkinCheckBox* powerSchemeBox() const { return powerScheme_; }
    CStaticLink* supportLink() const { return link_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The wrapped power option takes the lines its text needs at the page's width.
    void fitPowerSchemeHeight();
    void buildRingGroup();
    void buildGreetingGroup();
    void buildDeviceGroup();
    void buildStartGroup();
    void buildLink();
    void loadValues();
    void fillRingCombo();
    void fillDeviceCombo();
    void showRecordControls(bool shown);
    void showButtonStates();
    void save();
    void notifyChanges();

    const std::filesystem::path ringFolder_;
    const std::filesystem::path ownGreeting_;
    const std::filesystem::path defaultGreetingPath_;
    RingListRunner ringListRunner_;

    RingToneList rings_;
    int selectedRing_ = 0;
    int greetingType_ = 0;
    int autoStartAp_ = 1;
    int autoStartSkype_ = 1;
    int powerPolicy_ = 0;
    QString playDevice_;
    bool greetingChanged_ = false;
    bool ringChanged_ = false;
    bool powerChanged_ = false;
    bool deviceChanged_ = false;
    // While the boxes are filled, their selection signals are no user's choice.
    bool filling_ = false;
    std::unique_ptr<GreetingRecorder> recorder_;

    QGroupBox* ringGroup_ = nullptr;
    QComboBox* ringCombo_ = nullptr;
    QPushButton* editRings_ = nullptr;
    QPushButton* defaultRing_ = nullptr;
    CSkinCheckBox* defaultGreeting_ = nullptr;
    CSkinCheckBox* ownGreetingBox_ = nullptr;
    QWidget* recordControls_ = nullptr;
    CSkinSlider* progress_ = nullptr;
    CSkinButton* stop_ = nullptr;
    CSkinButton* play_ = nullptr;
    CSkinButton* record_ = nullptr;
    QComboBox* deviceCombo_ = nullptr;
    QGroupBox* startGroup_ = nullptr;
    CSkinCheckBox* autoStart_ = nullptr;
    CSkinCheckBox* powerScheme_ = nullptr;
    CStaticLink* link_ = nullptr;
};

}  // namespace kolm::manager
