#pragma once

#include <QImage>
#include <functional>

#include "frame/window/manager_page.h"
#include "settings/settings_services.h"
#include "settings/sheet_pages.h"

class QLabel;

namespace kolm::manager {

class CCustomPropertySheet;
class CSkinButton;
class CSkinSlider;
class CStaticLink;
class CTextLabel;
class HandsetSpeakerVolume;

// The settings view of the main window: the quick settings of unanswered calls, the handset's
// speaker volume, the support link and the button that opens the detailed settings sheet.
class CMainSetPage final : public ManagerPage {
public:
    static constexpr int kAdvancedSettingsId = 3011;
    static constexpr int kVolumeSliderId = 3108;
    static constexpr int kThumbBitmap = 159;
    static constexpr int kSliderTrackBitmap = 164;
    static constexpr int kVolumeWedgeBitmap = 165;

    // `volume` null: there is no mixer to reach and the slider stays where it is.
    CMainSetPage(SettingsServices& services, HandsetSpeakerVolume* volume, QWidget* parent = nullptr);
    ~CMainSetPage() override;

    void showPage() override { show(); }
    void reload() override;
    void pageNotice(PageNotice notice) override;

    // Runs the settings sheet at a tab, then shows the quick settings afresh.
    void OpenSettingsSheet(int initialPage);
    const SheetPageIndex& sheetPageIndex() const { return sheetPageIndex_; }

    // The handset's volume changed (its mixer told so): the slider follows.
    void refreshVolume();
    // The sheet while it runs, else null.
    CCustomPropertySheet* openSheet() const { return openSheet_; }

    CSkinSlider* volumeSlider() const { return slider_; }
    CSkinButton* advancedButton() const { return advanced_; }
    CStaticLink* supportLink() const { return link_; }
    QWidget* quickPanel() const { return quickPanel_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildQuickPanel(const QRect& where);
    void volumeMoved(int position);

    SettingsServices& services_;
    HandsetSpeakerVolume* volume_;
    SheetPageIndex sheetPageIndex_;
    CCustomPropertySheet* openSheet_ = nullptr;

    CTextLabel* header_ = nullptr;
    QWidget* quickPanel_ = nullptr;
    // Shows the quick panel's settings afresh (after the sheet may have changed them).
    std::function<void()> reloadQuickPanel_;
    CTextLabel* volumeLabel_ = nullptr;
    CSkinSlider* slider_ = nullptr;
    QLabel* wedge_ = nullptr;
    QLabel* linkTo_ = nullptr;
    CStaticLink* link_ = nullptr;
    CSkinButton* advanced_ = nullptr;
    QImage sliderTrack_;
    int separators_[2] = {0, 0};
};

}  // namespace kolm::manager
