/*
 * A service page with two exclusive choices: PC voicemail, with its ring count and folder, or
 * Skype services, with forwarding to a number and Skype voicemail. The page's state lives in its
 * members. load() reads the store, display() pushes the values into the controls, and applyRules()
 * derives which boxes are checked and which parts are enabled. Every user edit goes through
 * changed(), which sets dirty_. OnApply() reads the controls back, checks them, and saves and
 * notifies the middleware only when something changed. Each activation reloads, so edits that were
 * never applied are dropped.
 */
#include "service_set4p_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "frame/skin/filtered_edit.h"
#include "frame/skin/skin_button.h"
#include "settings/ring_count_edit.h"
#include "settings/service_page_controls.h"
#include "settings/skin_check_box.h"
#include "settings/voicemail_folder_row.h"

namespace kolm::manager {

namespace {
}  // namespace

// Every part is created in the initialiser list, so all of them exist before the layout and the
// connections below.
CServiceSet4PPage::CServiceSet4PPage(SettingsServices& services, QWidget* parent)
    : CSettingsPropertyPage(services, parent),
      pcVoicemailBox_(MakeOptionBox(services, this, kPcVoicemailId, 0, "IDS_ORVANE_VALUEADDED_SERVICE")),
      pcVoicemailTitle_(MakeTextLabel(services, this, "IDS_STATIC_VM_4P")),
      ringsBefore_(MakeTextLabel(services, this, "IDS_STATIC_INCOMECALL1")),
      ringEdit_(new CRingCountEdit(kRingEditId, kRingUpDownId, this)),
      ringsAfter_(MakeTextLabel(services, this, "IDS_STATIC_INCOMECALL2")),
      folderRow_(new CVoicemailFolderRow(services, {kFolderEditId, kDefaultFolderId, kBrowseId}, this)),
      skypeServicesBox_(MakeOptionBox(services, this, kSkypeServicesId, 0, "IDS_SKYPE_VALUEADDED_SERVICE")),
      skypeForwardBox_(MakeOptionBox(services, this, kSkypeForwardId, 1, "IDS_SKYPE_FORWARDING")),
      numberLabel_(MakeTextLabel(services, this, "IDS_NUMBER_ASSIGNMENT")),
      numberEdit_(MakeNumberEdit(this, kForwardNumberId)),
      helpButton_(MakeHelpButton(services, this, kHelpId)),
      forwardNotice_(MakeTextLabel(services, this, "IDS_SKYPE_FORWARDING_NOTICE")),
      skypeVoicemailBox_(MakeOptionBox(services, this, kSkypeVoicemailId, 1, "IDS_TRANSFER_SKYPEVM")),
      checkSkypeVoicemail_(new QPushButton(text("IDS_CHECK_SKYPEVM"), this)) {
    PaintWhite(this);
    checkSkypeVoicemail_->setObjectName(QStringLiteral("control%1").arg(kCheckSkypeVoicemailId));
    // The labels around the ring edit stay unwrapped so the ring row reads as one line.
    ringsBefore_->setWordWrap(false);
    ringsAfter_->setWordWrap(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcVoicemailBox_);
    auto* pcGroup = new QVBoxLayout;
    pcGroup->setContentsMargins(kServiceGroupIndent, 0, 0, 0);
    pcGroup->addWidget(pcVoicemailTitle_);
    auto* ringRow = new QHBoxLayout;
    ringRow->addWidget(ringsBefore_);
    ringRow->addWidget(ringEdit_);
    ringRow->addWidget(ringsAfter_);
    ringRow->addStretch(1);
    pcGroup->addLayout(ringRow);
    pcGroup->addWidget(folderRow_);
    layout->addLayout(pcGroup);
    layout->addSpacing(12);
    layout->addWidget(skypeServicesBox_);
    auto* skypeGroup = new QVBoxLayout;
    skypeGroup->setContentsMargins(kServiceGroupIndent, 0, 0, 0);
    skypeGroup->addWidget(skypeForwardBox_);
    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(numberLabel_);
    numberRow->addWidget(numberEdit_, 1);
    numberRow->addWidget(helpButton_);
    skypeGroup->addLayout(numberRow);
    skypeGroup->addWidget(forwardNotice_);
    skypeGroup->addSpacing(6);
    skypeGroup->addWidget(skypeVoicemailBox_);
    auto* checkRow = new QHBoxLayout;
    checkRow->addWidget(checkSkypeVoicemail_);
    checkRow->addStretch(1);
    skypeGroup->addLayout(checkRow);
    layout->addLayout(skypeGroup);
    layout->addStretch(1);

    // The two radio boxes go through their own choose*() methods, which switch the groups. The
    // remaining controls only mark the page as changed.
    connect(pcVoicemailBox_, &QAbstractButton::clicked, this, [this] { choosePcVoicemail(); });
    connect(skypeServicesBox_, &QAbstractButton::clicked, this, [this] { chooseSkypeServices(); });
    connect(skypeForwardBox_, &QAbstractButton::clicked, this, [this] { changed(); });
    connect(skypeVoicemailBox_, &QAbstractButton::clicked, this, [this] { changed(); });
    connect(numberEdit_, &QLineEdit::textEdited, this, [this] { changed(); });
    folderRow_->setChangedHandler([this] { changed(); });
    // The count is kept in rings_ at once; OnApply() reads it from the edit again anyway.
    ringEdit_->setChangedHandler([this](int rings) {
        rings_ = rings;
        changed();
    });
    connect(helpButton_, &QAbstractButton::clicked, this,
            [this] { OpenServiceHelp(this->services(), this, "OfflineCallForward.html", "IDS_SKYPEOUT_TITLE"); });
    connect(checkSkypeVoicemail_, &QPushButton::clicked, this,
            [this] { notify(shared::ChangeCode::kOpenSkypeCallHistory); });
}

void CServiceSet4PPage::OnSetActive() {
    // Loads before displaying, because display() only shows the members that load() fills.
    load();
    display();
}

void CServiceSet4PPage::load() {
    ProfileStore& file = store();
    pcVoicemail_ = file.GetVoiceMail() != 0;
    // Falls back to 5 rings when the file has no number, then clamps to 1..30, so a stored 0
    // becomes 1.
    rings_ = CRingCountEdit::Clamped(file.Ring2VM(kRingsWhenUnset));
    skypeVoicemail_ = file.GetVoicemailEnable() != 0;
    // A missing forwarding setting counts as the default CallForwardSetting.
    const CallForwardSetting forward = file.GetCallForward().value_or(CallForwardSetting{});
    skypeForward_ = forward.enabled;
    forwardNumber_ = forward.target;
    hasSkypeOut_ = file.GetHasSkypeOut() != 0;
    hasSkypeVoicemail_ = file.GetHasVoicemail() != 0;
    // An option the account lacks is switched off even when the file has it on.
    if (!hasSkypeOut_) skypeForward_ = false;
    if (!hasSkypeVoicemail_) skypeVoicemail_ = false;
    // The Skype radio is on exactly when forwarding or Skype voicemail is on.
    skypeService_ = skypeForward_ || skypeVoicemail_;
    // Skype forwards or takes the call before the PC could answer it.
    if (skypeService_ && pcVoicemail_) pcVoicemail_ = false;
    vmFolder_ = file.GetVmFolder().value_or(QString());
    // Loading counts as unmodified, so nothing is saved until the user edits.
    dirty_ = false;
    SetModified(false);
}

void CServiceSet4PPage::display() {
    ringEdit_->setRings(rings_);
    folderRow_->setFolder(vmFolder_);
    numberEdit_->setText(forwardNumber_);
    skypeForwardBox_->SetCheck(skypeForward_ ? 1 : 0);
    skypeVoicemailBox_->SetCheck(skypeVoicemail_ ? 1 : 0);
    // applyRules() runs last because it depends on the members that the lines above have just
    // shown.
    applyRules();
}

// The PC parts are enabled only with PC voicemail. The Skype radio is enabled when either Skype
// feature exists, and each Skype sub-option also needs both its feature and the Skype radio.
void CServiceSet4PPage::applyRules() {
    pcVoicemailBox_->SetCheck(pcVoicemail_ ? 1 : 0);
    skypeServicesBox_->SetCheck(skypeService_ ? 1 : 0);
    for (QWidget* part : {static_cast<QWidget*>(pcVoicemailTitle_), static_cast<QWidget*>(ringsBefore_),
                          static_cast<QWidget*>(ringEdit_), static_cast<QWidget*>(ringsAfter_),
                          static_cast<QWidget*>(folderRow_)}) {
        part->setEnabled(pcVoicemail_);
    }
    skypeServicesBox_->Enable(hasSkypeOut_ || hasSkypeVoicemail_ ? 1 : 0);
    const bool forwarding = hasSkypeOut_ && skypeService_;
    skypeForwardBox_->Enable(forwarding ? 1 : 0);
    for (QWidget* part : {static_cast<QWidget*>(numberLabel_), static_cast<QWidget*>(numberEdit_),
                          static_cast<QWidget*>(helpButton_), static_cast<QWidget*>(forwardNotice_)}) {
        part->setEnabled(forwarding);
    }
    const bool voicemail = hasSkypeVoicemail_ && skypeService_;
    skypeVoicemailBox_->Enable(voicemail ? 1 : 0);
    checkSkypeVoicemail_->setEnabled(voicemail);
}

void CServiceSet4PPage::choosePcVoicemail() {
    // Clicking the radio that is already chosen changes nothing.
    if (pcVoicemail_) return;
    pcVoicemail_ = true;
    // Choosing the PC clears both Skype options, in the members and in their boxes.
    skypeService_ = skypeForward_ = skypeVoicemail_ = false;
    skypeForwardBox_->SetCheck(0);
    skypeVoicemailBox_->SetCheck(0);
    applyRules();
    changed();
}

void CServiceSet4PPage::chooseSkypeServices() {
    // Choosing Skype leaves both sub-options unchecked, so Apply will refuse until one is checked.
    if (skypeService_) return;
    skypeService_ = true;
    pcVoicemail_ = false;
    applyRules();
    changed();
}

void CServiceSet4PPage::changed() {
    dirty_ = true;
    SetModified(true);
}

// The controls are read before any check. The folder is checked first (only with PC voicemail),
// then that at least one Skype option is on, then that forwarding has a number; any failure
// returns false and the page stays modified.
bool CServiceSet4PPage::OnApply() {
    vmFolder_ = folderRow_->folder();
    forwardNumber_ = numberEdit_->text();
    skypeForward_ = skypeForwardBox_->GetCheck() != 0;
    skypeVoicemail_ = skypeVoicemailBox_->GetCheck() != 0;
    rings_ = ringEdit_->rings();
    if (pcVoicemail_) {
        if (const auto problem = VoicemailFolderProblem(vmFolder_)) {
            showError(*problem);
            folderRow_->edit()->setFocus();
            return false;
        }
    }
    if (skypeService_ && !skypeForward_ && !skypeVoicemail_) {
        showError(text("IDS_SKYPE_VALUEADDED_ERROR"));
        return false;
    }
    if (skypeService_ && skypeForward_ && forwardNumber_.isEmpty()) {
        showError(text("IDS_SKYPE_FORWARD_ERROR"));
        numberEdit_->setFocus();
        return false;
    }
    // Saves and notifies only after a real edit, but the modified mark is cleared either way.
    if (dirty_) {
        save();
        notify(shared::ChangeCode::kSettingsChanged);
        dirty_ = false;
    }
    SetModified(false);
    return true;
}

// With PC voicemail off, the stored ring count and folder are left as they were. Call out is set
// to 0 either way, and both Skype settings are always written, each followed by its own
// notification.
void CServiceSet4PPage::save() {
    ProfileStore& file = store();
    if (pcVoicemail_) {
        file.SetVoiceMail(1);
        file.SetCallOut(0);
        file.SetRing2VM(rings_);
        file.SetVmFolder(vmFolder_);
    } else {
        file.SetVoiceMail(0);
        file.SetCallOut(0);
    }
    file.SetVoicemailEnable(skypeVoicemail_ ? 1 : 0);
    notify(shared::ChangeCode::kVoicemailEnableChanged);
    file.SetCallForward({skypeForward_, forwardNumber_});
    notify(shared::ChangeCode::kCallForwardChanged);
}

}  // namespace kolm::manager
