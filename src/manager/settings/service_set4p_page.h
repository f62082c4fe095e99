#pragma once

#include <QString>

#include "settings/settings_property_page.h"

class QLabel;
class QPushButton;

namespace kolm::manager {

class CFilteredEdit;
class CRingCountEdit;
class CSkinButton;
class CSkinCheckBox;
class CVoicemailFolderRow;

// "Unanswered calls" of the standard handset: unanswered Skype calls go either to the PC voicemail
// (answered after a number of rings and recorded into a folder) or to Skype's own services (Skype
// call forwarding to a number, Skype voicemail, or both), as far as the user's Skype account offers
// them. Skype's services win over the PC voicemail when the file asks for both.
class CServiceSet4PPage : public CSettingsPropertyPage {
public:
    static constexpr int kPcVoicemailId = 3120;
    static constexpr int kRingEditId = 3072;
    static constexpr int kRingUpDownId = 3073;
    static constexpr int kFolderEditId = 3077;
    static constexpr int kDefaultFolderId = 3076;
    static constexpr int kBrowseId = 3078;
    static constexpr int kSkypeServicesId = 3121;
    static constexpr int kSkypeForwardId = 3122;
    static constexpr int kForwardNumberId = 1006;
    static constexpr int kHelpId = 3124;
    static constexpr int kSkypeVoicemailId = 3123;
    static constexpr int kCheckSkypeVoicemailId = 1003;

    explicit CServiceSet4PPage(SettingsServices& services, QWidget* parent = nullptr);

    void OnSetActive() override;
    bool OnApply() override;

private:
    void load();
    void display();
    void applyRules();
    void choosePcVoicemail();
    void chooseSkypeServices();
    void changed();
    void save();

    bool pcVoicemail_ = false;
    int rings_ = 5;
    QString vmFolder_;
    bool skypeService_ = false;
    bool skypeForward_ = false;
    QString forwardNumber_;
    bool skypeVoicemail_ = false;
    bool hasSkypeOut_ = false;
    bool hasSkypeVoicemail_ = false;
    bool dirty_ = false;

    CSkinCheckBox* pcVoicemailBox_;
    QLabel* pcVoicemailTitle_;
    QLabel* ringsBefore_;
    CRingCountEdit* ringEdit_;
    QLabel* ringsAfter_;
    CVoicemailFolderRow* folderRow_;
    CSkinCheckBox* skypeServicesBox_;
    CSkinCheckBox* skypeForwardBox_;
    QLabel* numberLabel_;
    CFilteredEdit* numberEdit_;
    CSkinButton* helpButton_;
    QLabel* forwardNotice_;
    CSkinCheckBox* skypeVoicemailBox_;
    QPushButton* checkSkypeVoicemail_;
};

}  // namespace kolm::manager
