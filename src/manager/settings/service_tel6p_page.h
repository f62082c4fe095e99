#pragma once

#include <QString>

#include "settings/settings_property_page.h"

class QLabel;
class QPushButton;

namespace kolm::manager {

class CRingCountEdit;
class CSkinCheckBox;
class CVoicemailFolderRow;

// "Telephone line" of the handset with a telephone-line gateway: after how many rings the PC
// voicemail takes unanswered calls and where it records them, and whether the answering machine's
// line menu asks callers for the four-digit password (set in the password box). The password is
// stored only in the multiplied form the middleware reads (AMPRODUCT) and shown nowhere but masked
// in the password box.
class CServiceTel6PPage : public CSettingsPropertyPage {
public:
    static constexpr int kRingEditId = 3086;
    static constexpr int kRingUpDownId = 3085;
    static constexpr int kPcVoicemailId = 3087;
    static constexpr int kFolderEditId = 3089;
    static constexpr int kDefaultFolderId = 3088;
    static constexpr int kBrowseId = 3090;
    static constexpr int kPasswordOnId = 3091;
    static constexpr int kSetPasswordId = 3092;

    explicit CServiceTel6PPage(SettingsServices& services, QWidget* parent = nullptr);

    void OnSetActive() override;
    bool OnApply() override;

private:
    void load();
    void setPassword();
    void changed();
    void save();

    bool pcVoicemail_ = false;
    int rings_ = 5;
    QString vmFolder_;
    bool passwordOn_ = false;
    int password_ = 0;
    bool dirty_ = false;

    QLabel* title_;
    QLabel* ringsBefore_;
    CRingCountEdit* ringEdit_;
    QLabel* ringsAfter_;
    CSkinCheckBox* pcVoicemailBox_;
    CVoicemailFolderRow* folderRow_;
    QLabel* passwordLabel_;
    CSkinCheckBox* passwordBox_;
    QPushButton* setPasswordButton_;
};

}  // namespace kolm::manager
