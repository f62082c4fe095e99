#pragma once

#include <QImage>

#include "settings/settings_property_page.h"

namespace kolm::manager {

class CSkinCheckBox;

// The sheet's page for how the handset dials: through Skype only, or through Skype and the
// telephone line with one of the two as the default. Stored as [CONNECT] MODE (1: both lines) and
// [VM] DEFAULTPSTN (1: the telephone line is the default). The values are written, and the
// middleware told, only after the user clicked one of the options.
class CDialModePage final : public CSettingsPropertyPage {
public:
    static constexpr int kPhoneModeId = 3113;
    static constexpr int kPstnDefaultId = 3114;
    static constexpr int kBothModeId = 3115;
    static constexpr int kSkypeDefaultId = 3116;
    // What the settings-changed notice carries from this page.
    static constexpr platform::LParam kNoticeArgument = 290;
    static constexpr int kPhoneModeBitmap = 179;
    static constexpr int kBothLinesBitmap = 180;

    explicit CDialModePage(SettingsServices& services, QWidget* parent = nullptr);

    void OnSetActive() override;
    bool OnApply() override;

    // The user's click on an option box, by its id (the boxes call this themselves).
    void OnOptionClicked(int id);

    CSkinCheckBox* phoneMode() const { return phoneMode_; }
    CSkinCheckBox* bothMode() const { return bothMode_; }
    CSkinCheckBox* skypeDefault() const { return skypeDefault_; }
    CSkinCheckBox* pstnDefault() const { return pstnDefault_; }
    bool dirty() const { return dirty_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Load();
    void Save();
    void Update();
    CSkinCheckBox* makeBox(int id, const char* textKey);
    // Places the option boxes for the page's width and the pictures below them; the height used.
    int layoutBoxes(int width);

    CSkinCheckBox* phoneMode_ = nullptr;
    CSkinCheckBox* bothMode_ = nullptr;
    CSkinCheckBox* skypeDefault_ = nullptr;
    CSkinCheckBox* pstnDefault_ = nullptr;
    QImage phoneModePicture_;
    QImage bothLinesPicture_;
    QRect phoneModeRect_;
    QRect bothLinesRect_;
    int mode_ = 0;
    int phoneModeInit_ = 0;
    int skypeDefaultInit_ = 0;
    bool dirty_ = false;
};

}  // namespace kolm::manager
