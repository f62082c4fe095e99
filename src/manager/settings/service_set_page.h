#pragma once

#include <QString>
#include <QStringList>

#include "settings/settings_property_page.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace kolm::manager {

class CFilteredEdit;
class CRingCountEdit;
class CSkinButton;
class CSkinCheckBox;
class CVoicemailFolderRow;

// "Unanswered calls" of the handset with a telephone-line gateway: unanswered Skype calls are
// forwarded after a number of rings either to the PC voicemail or to a SkypeOut number, and only for
// the contacts the user permits (two lists, moved between with the arrow buttons). Forwarding to the
// SkypeOut number wins when the file asks for both.
class CServiceSetPage : public CSettingsPropertyPage {
public:
    static constexpr int kRingEditId = 3072;
    static constexpr int kRingUpDownId = 3073;
    static constexpr int kForwardId = 3074;
    static constexpr int kToVoicemailId = 3075;
    static constexpr int kFolderEditId = 3077;
    static constexpr int kDefaultFolderId = 3076;
    static constexpr int kBrowseId = 3078;
    static constexpr int kToSkypeOutId = 3079;
    static constexpr int kNumberId = 3080;
    static constexpr int kHelpId = 1002;
    static constexpr int kBlockId = 3083;
    static constexpr int kPermitId = 3084;
    static constexpr int kPermittedListId = 3081;
    static constexpr int kBlockedListId = 3082;

    explicit CServiceSetPage(SettingsServices& services, QWidget* parent = nullptr);

    void OnSetActive() override;
    bool OnApply() override;

private:
    enum Target { kNone = -1, kVoicemail = 0, kSkypeOut = 1 };

    void load();
    void loadContacts();
    void fillLists();
    void enableForwarding();
    void forwardClicked();
    void targetClicked(Target target);
    void move(QListWidget* from, bool permit);
    void changed();
    void save();

    bool pcVoicemail_ = false;
    bool callOut_ = false;
    bool forwardOn_ = false;
    Target target_ = kNone;
    int rings_ = 5;
    QString vmFolder_;
    QString callNumber_;
    QStringList contacts_;
    QStringList allowed_;  // "1" permitted, "0" blocked, parallel to contacts_
    bool contactsChanged_ = false;
    bool dirty_ = false;

    QLabel* title_;
    QLabel* ringsBefore_;
    CRingCountEdit* ringEdit_;
    QLabel* ringsAfter_;
    CSkinCheckBox* forwardBox_;
    CSkinCheckBox* toVoicemailBox_;
    CVoicemailFolderRow* folderRow_;
    CSkinCheckBox* toSkypeOutBox_;
    CFilteredEdit* numberEdit_;
    CSkinButton* helpButton_;
    QLabel* manageLabel_;
    QLabel* permittedLabel_;
    QLabel* blockedLabel_;
    QListWidget* permittedList_;
    QListWidget* blockedList_;
    QPushButton* blockButton_;
    QPushButton* permitButton_;
    QLabel* forwardedNote_;
};

}  // namespace kolm::manager
