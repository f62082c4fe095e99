/*
 * Builds the call-forwarding page for the gateway handset and moves its settings between the
 * profile store and the widgets. OnSetActive() calls load() to turn the stored voicemail and
 * call-out flags into one target and one ring count, then fills the widgets and the two contact
 * lists. Clicks only adjust the checkboxes and mark the page modified. OnApply() reads every
 * widget back and validates the chosen target. It then writes the contact permissions and the
 * forwarding settings as two separate batches, each followed by its own change notice. allowed_
 * runs parallel to contacts_, and each list item carries its index into both.
 */
#include "service_set_page.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "frame/skin/filtered_edit.h"
#include "frame/skin/skin_button.h"
#include "settings/ring_count_edit.h"
#include "settings/service_page_controls.h"
#include "settings/skin_check_box.h"
#include "settings/voicemail_folder_row.h"
#include "shared/ini_document.h"
#include "shared/settings_keys.h"

namespace kolm::manager {

namespace {

// These are the two values written for each contact under the call-out section; fillLists()
// compares against kBlocked, so anything else shows as permitted.
const QString kPermitted = QStringLiteral("1");
const QString kBlocked = QStringLiteral("0");

// Extended selection lets move() shift several contacts with one arrow click.
QListWidget* ContactList(QWidget* parent, int id) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QStringLiteral("control%1").arg(id));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setMinimumHeight(90);
    return list;
}

QPushButton* ArrowButton(QWidget* parent, int id, const char* text) {
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    button->setObjectName(QStringLiteral("control%1").arg(id));
    button->setFixedWidth(48);
    return button;
}

// A contact is permitted unless its entry reads as 0, as the middleware reads it: a missing or
// empty entry is permitted.
QString AllowedValue(const std::optional<QString>& stored) {
    if (!stored) return kPermitted;
    // Example: a stored " 0 " trims to "0" and parses to 0, giving kBlocked, while "1" or "2" give
    // kPermitted; the result is always one of the two constants, so fillLists() can compare
    // exactly.
    return shared::ParseProfileInt(stored->trimmed().toStdString()) == 0 ? kBlocked : kPermitted;
}

}  // namespace

// Every widget is created here so the layout below can place it; the widgets only receive their
// values later, in OnSetActive().
CServiceSetPage::CServiceSetPage(SettingsServices& services, QWidget* parent)
    : CSettingsPropertyPage(services, parent),
      title_(MakeTextLabel(services, this, "IDS_TITLE_CALLFORWARD")),
      ringsBefore_(MakeTextLabel(services, this, "IDS_STATIC_INCOMECALL1")),
      ringEdit_(new CRingCountEdit(kRingEditId, kRingUpDownId, this)),
      ringsAfter_(MakeTextLabel(services, this, "IDS_STATIC_INCOMECALL2")),
      forwardBox_(MakeOptionBox(services, this, kForwardId, 1, "IDS_CHECK_CALLFORWARD")),
      toVoicemailBox_(MakeOptionBox(services, this, kToVoicemailId, 0, "IDS_RADIO_VM")),
      folderRow_(new CVoicemailFolderRow(services, {kFolderEditId, kDefaultFolderId, kBrowseId}, this)),
      toSkypeOutBox_(MakeOptionBox(services, this, kToSkypeOutId, 0, "IDS_RADIO_SKYPEOUT")),
      numberEdit_(MakeNumberEdit(this, kNumberId)),
      helpButton_(MakeHelpButton(services, this, kHelpId)),
      manageLabel_(MakeTextLabel(services, this, "IDS_MANAGECONTACT")),
      permittedLabel_(MakeTextLabel(services, this, "IDS_PERMITTED_LIST")),
      blockedLabel_(MakeTextLabel(services, this, "IDS_BLOCKED_LIST")),
      permittedList_(ContactList(this, kPermittedListId)),
      blockedList_(ContactList(this, kBlockedListId)),
      blockButton_(ArrowButton(this, kBlockId, "--->")),
      permitButton_(ArrowButton(this, kPermitId, "<---")),
      forwardedNote_(MakeTextLabel(services, this, "IDS_AUTOFORWARDUSER")) {
    PaintWhite(this);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    ringsBefore_->setWordWrap(false);
    ringsAfter_->setWordWrap(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title_);
    auto* ringRow = new QHBoxLayout;
    ringRow->addWidget(ringsBefore_);
    ringRow->addWidget(ringEdit_);
    ringRow->addWidget(ringsAfter_);
    ringRow->addStretch(1);
    layout->addLayout(ringRow);
    layout->addWidget(forwardBox_);
    // Each nested layout adds kServiceGroupIndent, so the folder row and the number row sit one
    // step deeper than the target boxes they belong to.
    auto* targets = new QVBoxLayout;
    targets->setContentsMargins(kServiceGroupIndent, 0, 0, 0);
    targets->addWidget(toVoicemailBox_);
    auto* folder = new QVBoxLayout;
    folder->setContentsMargins(kServiceGroupIndent, 0, 0, 0);
    folder->addWidget(folderRow_);
    targets->addLayout(folder);
    targets->addWidget(toSkypeOutBox_);
    auto* numberRow = new QHBoxLayout;
    numberRow->setContentsMargins(kServiceGroupIndent, 0, 0, 0);
    numberRow->addWidget(numberEdit_, 1);
    numberRow->addWidget(helpButton_);
    targets->addLayout(numberRow);
    layout->addLayout(targets);
    layout->addSpacing(6);
    layout->addWidget(manageLabel_);
    auto* lists = new QGridLayout;
    lists->addWidget(permittedLabel_, 0, 0);
    lists->addWidget(blockedLabel_, 0, 2);
    lists->addWidget(permittedList_, 1, 0);
    auto* arrows = new QVBoxLayout;
    arrows->addStretch(1);
    arrows->addWidget(blockButton_);
    arrows->addWidget(permitButton_);
    arrows->addStretch(1);
    lists->addLayout(arrows, 1, 1);
    lists->addWidget(blockedList_, 1, 2);
    // Column 1 holds only the arrow buttons; stretching columns 0 and 2 makes the two lists share
    // the spare width equally.
    lists->setColumnStretch(0, 1);
    lists->setColumnStretch(2, 1);
    layout->addLayout(lists, 1);
    layout->addWidget(forwardedNote_);

    // forwardClicked() and targetClicked() keep the three checkboxes consistent with each other,
    // while the edit handlers below only mark the page modified.
    connect(forwardBox_, &QAbstractButton::clicked, this, [this] { forwardClicked(); });
    connect(toVoicemailBox_, &QAbstractButton::clicked, this, [this] { targetClicked(kVoicemail); });
    connect(toSkypeOutBox_, &QAbstractButton::clicked, this, [this] { targetClicked(kSkypeOut); });
    connect(numberEdit_, &QLineEdit::textEdited, this, [this] { changed(); });
    folderRow_->setChangedHandler([this] { changed(); });
    // The ring count is copied into rings_ at once, although OnApply() reads it again from the
    // edit.
    ringEdit_->setChangedHandler([this](int rings) {
        rings_ = rings;
        changed();
    });
    connect(helpButton_, &QAbstractButton::clicked, this,
            [this] { OpenServiceHelp(this->services(), this, "AutoCallForward.html", "IDS_RADIO_SKYPEOUT"); });
    // Block moves the selected permitted contacts to the blocked list and Permit does the reverse;
    // these set contactsChanged_, not dirty_.
    connect(blockButton_, &QPushButton::clicked, this, [this] { move(permittedList_, false); });
    connect(permitButton_, &QPushButton::clicked, this, [this] { move(blockedList_, true); });
}

// The page reloads from the store each time it is shown, replacing whatever the widgets held.
void CServiceSetPage::OnSetActive() {
    load();
    ringEdit_->setRings(rings_);
    forwardBox_->SetCheck(target_ != kNone ? 1 : 0);
    toSkypeOutBox_->SetCheck(callOut_ ? 1 : 0);
    // Voicemail is ticked only when call-out is off, mirroring load()'s priority, so at most one
    // target is checked here.
    toVoicemailBox_->SetCheck(!callOut_ && pcVoicemail_ ? 1 : 0);
    folderRow_->setFolder(vmFolder_);
    numberEdit_->setText(callNumber_);
    // This has to follow the checkbox updates so that the enabled state matches the forwardOn_
    // value just loaded.
    enableForwarding();
    loadContacts();
}

void CServiceSetPage::load() {
    ProfileStore& file = store();
    pcVoicemail_ = file.GetVoiceMail() != 0;
    callOut_ = file.GetCallOut() != 0;
    forwardOn_ = true;
    // Call-out wins over voicemail: with both flags set, target_ is kSkypeOut and the ring count
    // comes from the call-out entry.
    if (callOut_) {
        target_ = kSkypeOut;
        rings_ = file.Ring2CallOut(kRingsWhenUnset);
    } else if (pcVoicemail_) {
        target_ = kVoicemail;
        rings_ = file.Ring2VM(kRingsWhenUnset);
    } else {
        forwardOn_ = false;
        target_ = kNone;
        rings_ = file.Ring2VM(kRingsWhenUnset);
    }
    // Applies CRingCountEdit's own limits to whatever count was stored before setRings() receives
    // it.
    rings_ = CRingCountEdit::Clamped(rings_);
    vmFolder_ = file.GetVmFolder().value_or(QString());
    callNumber_ = file.GetCallNum();
    // A fresh load counts as unmodified for both the contacts and the forwarding settings.
    contactsChanged_ = false;
    dirty_ = false;
    SetModified(false);
}

void CServiceSetPage::loadContacts() {
    ProfileStore& file = store();
    const QString user = file.GetCurrentUser();
    contacts_ = file.GetFriendHandles(user);
    allowed_.clear();
    // allowed_ is filled in the same order as contacts_, which keeps the two lists index-aligned.
    for (const QString& handle : contacts_) {
        allowed_.push_back(AllowedValue(file.GetContactValue(user, handle, shared::ini::section::kAllowCallOut)));
    }
    fillLists();
}

// Both lists are rebuilt from scratch, and each item stores its index into contacts_ under
// Qt::UserRole, because items are recreated on every refill. Example: contacts a, b, c with
// allowed 1, 0, 1 give permitted items a(0) and c(2) and the blocked item b(1).
void CServiceSetPage::fillLists() {
    permittedList_->clear();
    blockedList_->clear();
    for (qsizetype i = 0; i < contacts_.size(); ++i) {
        QListWidget* list = allowed_[i] == kBlocked ? blockedList_ : permittedList_;
        auto* item = new QListWidgetItem(contacts_[i], list);
        item->setData(Qt::UserRole, static_cast<int>(i));
    }
}

// The target boxes and every dependent widget are enabled only while forwarding is on; forwardBox_
// itself stays enabled so forwarding can be turned back on.
void CServiceSetPage::enableForwarding() {
    toVoicemailBox_->Enable(forwardOn_ ? 1 : 0);
    toSkypeOutBox_->Enable(forwardOn_ ? 1 : 0);
    for (QWidget* part :
         {static_cast<QWidget*>(ringsBefore_), static_cast<QWidget*>(ringEdit_), static_cast<QWidget*>(ringsAfter_),
          static_cast<QWidget*>(folderRow_), static_cast<QWidget*>(numberEdit_), static_cast<QWidget*>(helpButton_),
          static_cast<QWidget*>(manageLabel_), static_cast<QWidget*>(permittedLabel_),
          static_cast<QWidget*>(blockedLabel_), static_cast<QWidget*>(permittedList_),
          static_cast<QWidget*>(blockedList_), static_cast<QWidget*>(blockButton_),
          static_cast<QWidget*>(permitButton_), static_cast<QWidget*>(forwardedNote_)}) {
        part->setEnabled(forwardOn_);
    }
}

// Turning forwarding off unticks both targets, and turning it on with neither ticked picks
// voicemail, so enabling forwarding leaves a target ticked.
void CServiceSetPage::forwardClicked() {
    forwardOn_ = forwardBox_->GetCheck() != 0;
    if (!forwardOn_) {
        toVoicemailBox_->SetCheck(0);
        toSkypeOutBox_->SetCheck(0);
    } else if (toVoicemailBox_->GetCheck() == 0 && toSkypeOutBox_->GetCheck() == 0) {
        toVoicemailBox_->SetCheck(1);
    }
    enableForwarding();
    changed();
}

// The two targets act as radio buttons: the clicked box ends up ticked even if the click had just
// unticked it, and the other box is cleared.
void CServiceSetPage::targetClicked(Target target) {
    toVoicemailBox_->SetCheck(target == kVoicemail ? 1 : 0);
    toSkypeOutBox_->SetCheck(target == kSkypeOut ? 1 : 0);
    changed();
}

// Each selected contact's entry is updated through its stored index, and indices outside allowed_
// are ignored. The lists are then rebuilt so the moved contacts appear on the other side. Only
// contactsChanged_ is set, so applying after this alone writes the contacts but not the forwarding
// settings.
void CServiceSetPage::move(QListWidget* from, bool permit) {
    const QList<QListWidgetItem*> selected = from->selectedItems();
    // With nothing selected, the page is not marked modified.
    if (selected.isEmpty()) return;
    for (const QListWidgetItem* item : selected) {
        const int index = item->data(Qt::UserRole).toInt();
        if (index >= 0 && index < allowed_.size()) allowed_[index] = permit ? kPermitted : kBlocked;
    }
    fillLists();
    contactsChanged_ = true;
    SetModified(true);
}

void CServiceSetPage::changed() {
    dirty_ = true;
    SetModified(true);
}

// All widgets are read back before validation. Every failed check returns false before anything is
// written to the store.
bool CServiceSetPage::OnApply() {
    forwardOn_ = forwardBox_->GetCheck() != 0;
    // Voicemail is tested first, but targetClicked() keeps at most one of the two boxes ticked
    // anyway.
    target_ = toVoicemailBox_->GetCheck() != 0 ? kVoicemail : toSkypeOutBox_->GetCheck() != 0 ? kSkypeOut : kNone;
    vmFolder_ = folderRow_->folder();
    callNumber_ = numberEdit_->text();
    rings_ = ringEdit_->rings();
    if (forwardOn_) {
        // With forwarding on, a target is required; SkypeOut also needs a number and voicemail a
        // usable folder, and each failure moves focus to the field concerned.
        if (target_ == kNone) {
            services().dialogs.notice(
                this, QStringLiteral("Please select call forwarding to \"Voice mail\" or \"Skypeout\""));
            return false;
        }
        if (target_ == kSkypeOut && callNumber_.isEmpty()) {
            showError(QStringLiteral("Warning: Call divert phone number is missing! Please write it!"));
            numberEdit_->setFocus();
            return false;
        }
        if (target_ == kVoicemail) {
            if (const auto problem = VoicemailFolderProblem(vmFolder_)) {
                showError(*problem);
                folderRow_->edit()->setFocus();
                return false;
            }
        }
    } else {
        // With forwarding off, the target is forced to kNone, so save() clears both flags whatever
        // the boxes showed.
        target_ = kNone;
    }
    // Contacts are written before the forwarding settings, and each batch gets its own change
    // notice.
    if (contactsChanged_) {
        // Every contact's entry in one write (thousands of contacts are one rewrite of the file, not
        // thousands), then one notice.
        std::vector<std::pair<QString, QString>> entries;
        entries.reserve(static_cast<std::size_t>(contacts_.size()));
        for (qsizetype i = 0; i < contacts_.size(); ++i) entries.emplace_back(contacts_[i], allowed_[i]);
        store().SetContactValues({}, shared::ini::section::kAllowCallOut, entries);
        // A user without contacts produces no contacts notice.
        if (!entries.empty()) notify(shared::ChangeCode::kContactsChanged);
        contactsChanged_ = false;
    }
    if (dirty_) {
        save();
        notify(shared::ChangeCode::kSettingsChanged);
        dirty_ = false;
    }
    SetModified(false);
    return true;
}

// SkypeOut writes only the call-out flag and its ring count, leaving the stored voicemail flag and
// folder as they were; load() checks call-out first, so the page still shows SkypeOut. The
// voicemail branch clears call-out explicitly so the next load picks voicemail.
void CServiceSetPage::save() {
    ProfileStore& file = store();
    if (forwardOn_ && target_ == kSkypeOut) {
        file.SetCallOut(1);
        file.SetRing2CallOut(rings_);
    } else if (forwardOn_ && target_ == kVoicemail) {
        file.SetVoiceMail(1);
        file.SetCallOut(0);
        file.SetRing2VM(rings_);
        file.SetVmFolder(vmFolder_);
    } else {
        file.SetVoiceMail(0);
        file.SetCallOut(0);
    }
    // The number is stored in every case, so it survives switching to voicemail or turning
    // forwarding off.
    file.SetCallNum(callNumber_);
}

}  // namespace kolm::manager
