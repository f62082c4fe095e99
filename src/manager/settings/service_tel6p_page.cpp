/*
 * Builds the telephone-line page, which covers the PC voicemail's ring count and folder and
 * whether the answering machine is enabled with a password. load() merges the stored voicemail and
 * answering-machine ring counts into the one count the edit shows, and save() writes that count
 * back to whichever of the two is enabled. Clicks update the members and mark the page modified.
 * OnApply() rereads the widgets, checks the folder when voicemail is on, and saves only if
 * something changed.
 */
#include "service_tel6p_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "settings/ring_count_edit.h"
#include "settings/service_page_controls.h"
#include "settings/skin_check_box.h"
#include "settings/voicemail_folder_row.h"

namespace kolm::manager {

namespace {
}  // namespace

CServiceTel6PPage::CServiceTel6PPage(SettingsServices& services, QWidget* parent)
    : CSettingsPropertyPage(services, parent),
      title_(MakeTextLabel(services, this, "IDS_TITLE_CALLFORWARD")),
      ringsBefore_(MakeTextLabel(services, this, "IDS_STATIC_INCOMECALL1")),
      ringEdit_(new CRingCountEdit(kRingEditId, kRingUpDownId, this)),
      ringsAfter_(MakeTextLabel(services, this, "IDS_STATIC_INCOMECALL2")),
      pcVoicemailBox_(MakeOptionBox(services, this, kPcVoicemailId, 1, "IDS_CHECK_CALLFORWARD4P")),
      folderRow_(new CVoicemailFolderRow(services, {kFolderEditId, kDefaultFolderId, kBrowseId}, this)),
      passwordLabel_(MakeTextLabel(services, this, "IDS_PASSWORD")),
      passwordBox_(MakeOptionBox(services, this, kPasswordOnId, 1, "IDS_CHECK_PASSWORD")),
      setPasswordButton_(new QPushButton(text("IDS_TITLE_SETPASS"), this)) {
    PaintWhite(this);
    setPasswordButton_->setObjectName(QStringLiteral("control%1").arg(kSetPasswordId));
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    passwordLabel_->setFont(bold);
    ringsBefore_->setWordWrap(false);
    ringsAfter_->setWordWrap(false);
    pcVoicemailBox_->setMultiLine(true);
    passwordBox_->setMultiLine(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title_);
    auto* ringRow = new QHBoxLayout;
    ringRow->addWidget(ringsBefore_);
    ringRow->addWidget(ringEdit_);
    ringRow->addWidget(ringsAfter_);
    ringRow->addStretch(1);
    layout->addLayout(ringRow);
    layout->addWidget(pcVoicemailBox_);
    auto* folder = new QVBoxLayout;
    folder->setContentsMargins(kServiceGroupIndent, 0, 0, 0);
    folder->addWidget(folderRow_);
    layout->addLayout(folder);
    layout->addSpacing(16);
    layout->addWidget(passwordLabel_);
    layout->addWidget(passwordBox_);
    auto* passwordRow = new QHBoxLayout;
    passwordRow->setContentsMargins(kServiceGroupIndent, 0, 0, 0);
    passwordRow->addWidget(setPasswordButton_);
    passwordRow->addStretch(1);
    layout->addLayout(passwordRow);
    layout->addStretch(1);

    // Both checkbox handlers copy the box state into a member at once, although OnApply() and
    // save() still read the boxes again.
    connect(pcVoicemailBox_, &QAbstractButton::clicked, this, [this] {
        pcVoicemail_ = pcVoicemailBox_->GetCheck() != 0;
        changed();
    });
    connect(passwordBox_, &QAbstractButton::clicked, this, [this] {
        passwordOn_ = passwordBox_->GetCheck() != 0;
        changed();
    });
    connect(setPasswordButton_, &QPushButton::clicked, this, [this] { setPassword(); });
    folderRow_->setChangedHandler([this] { changed(); });
    ringEdit_->setChangedHandler([this](int rings) {
        rings_ = rings;
        changed();
    });
}

// The page reloads on each showing, replacing whatever the widgets held.
void CServiceTel6PPage::OnSetActive() {
    load();
    ringEdit_->setRings(rings_);
    passwordBox_->SetCheck(passwordOn_ ? 1 : 0);
    pcVoicemailBox_->SetCheck(pcVoicemail_ ? 1 : 0);
    folderRow_->setFolder(vmFolder_);
}

void CServiceTel6PPage::load() {
    ProfileStore& file = store();
    pcVoicemail_ = file.GetVoiceMail() != 0;
    const int ringsVm = file.Ring2VM(kRingsWhenUnset);
    const int ringsAm = file.Ring2AM();
    vmFolder_ = file.GetVmFolder().value_or(QString());
    const AnsweringMachineSetting machine = file.GetAnsweringMachine();
    passwordOn_ = machine.enabled != 0;
    password_ = machine.password;
    // One count serves both: the answering machine and the voicemail take the call together.
    if (passwordOn_ && pcVoicemail_) {
        // Example: with voicemail at 4 rings, the answering machine at 6 and both enabled, the
        // edit shows 6; with only one enabled its own count is used, and with neither the
        // voicemail count is used.
        rings_ = std::max(ringsVm, ringsAm);
    } else {
        rings_ = passwordOn_ ? ringsAm : ringsVm;
    }
    rings_ = CRingCountEdit::Clamped(rings_);
    dirty_ = false;
    SetModified(false);
}

// passwordOn_ is first synced with the box. If askPassword() returns no value, the old password
// stays and the page is not marked modified.
void CServiceTel6PPage::setPassword() {
    passwordOn_ = passwordBox_->GetCheck() != 0;
    const std::optional<int> chosen = services().dialogs.askPassword(this, password_);
    if (!chosen) return;
    password_ = *chosen;
    changed();
}

void CServiceTel6PPage::changed() {
    dirty_ = true;
    SetModified(true);
}

bool CServiceTel6PPage::OnApply() {
    pcVoicemail_ = pcVoicemailBox_->GetCheck() != 0;
    vmFolder_ = folderRow_->folder();
    rings_ = ringEdit_->rings();
    // The folder is checked only when voicemail is on, so an unusable folder does not block
    // applying with voicemail off.
    if (pcVoicemail_) {
        if (const auto problem = VoicemailFolderProblem(vmFolder_)) {
            showError(*problem);
            folderRow_->edit()->setFocus();
            return false;
        }
    }
    if (dirty_) {
        save();
        notify(shared::ChangeCode::kSettingsChanged);
        dirty_ = false;
    }
    SetModified(false);
    return true;
}

// The ring count and folder are written only while voicemail is on, so turning it off keeps the
// previous values in the store. The password is written together with the enabled flag in every
// case.
void CServiceTel6PPage::save() {
    ProfileStore& file = store();
    file.SetVoiceMail(pcVoicemail_ ? 1 : 0);
    if (pcVoicemail_) {
        file.SetRing2VM(rings_);
        file.SetVmFolder(vmFolder_);
    }
    passwordOn_ = passwordBox_->GetCheck() != 0;
    file.SetAnsweringMachine({password_, passwordOn_ ? 1 : 0});
    // After a save with both enabled, the two stored ring counts are equal.
    if (passwordOn_) file.SetRing2AM(rings_);
}

}  // namespace kolm::manager
