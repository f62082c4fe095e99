/*
 * Builds the switch rows and the two quick panels of the main settings page, and keeps the panels'
 * values in step with the settings file and the middleware. A row only shows a value and passes
 * its toggle's clicks to a handler that the panel installs; the panel owns the booleans. Load()
 * reads the store into those booleans, and Refresh() pushes them to the rows. Each click handler
 * flips a value and clears the switches it excludes, then saveAndRefresh() redraws, writes the
 * store and notifies the middleware. Switches that need a number or a password ask for it first
 * through the dialog service and stay unchanged if none is given.
 */
#include "quick_panels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include "frame/skin/filtered_edit.h"
#include "frame/skin/skin_button.h"
#include "frame/skin/skin_files.h"
#include "pages/page_skin.h"
#include "settings/service_page_controls.h"
#include "settings/skin_check_box.h"

namespace kolm::manager {

namespace {

using shared::ChangeCode;

// The same grey is used for the labels of unusable switches and for the fallback dot of the
// unavailable state.
const QColor kDisabledLabel(0xC8, 0xC8, 0xC8);
constexpr int kIndicatorSize = 16;
constexpr int kToggleWidth = 90;
constexpr int kToggleHeight = 24;
constexpr int kRowIndent = 22;
// Serves both as the input box's length limit and as the bound that UsableNumber() checks, so the
// two agree.
constexpr int kMaxNumberLength = 32;

QString Text(const SettingsServices& services, const char* key) {
    return services.pages.host.uiString(QString::fromLatin1(key));
}

// The indicator picture of the installation, or a plain dot of the state's colour without it.
QPixmap IndicatorPicture(const SettingsServices& services, CQuickSwitchRow::Indicator state) {
    // The file is chosen from the state; if the installation's Res folder has no usable image, a
    // dot is drawn in its place.
    const char* file = state == CQuickSwitchRow::Indicator::kOn    ? "indicator_on.bmp"
                       : state == CQuickSwitchRow::Indicator::kOff ? "indicator_off.bmp"
                                                                   : "indicator_unavailable.bmp";
    const std::filesystem::path path = services.pages.host.installFolder() / "Res" / file;
    const QImage image = LoadSkinImage(QString::fromStdString(path.string()));
    if (!image.isNull()) return QPixmap::fromImage(image);
    QPixmap dot(kIndicatorSize, kIndicatorSize);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(state == CQuickSwitchRow::Indicator::kOn    ? QColor(0x2E, 0xB8, 0x2E)
                     : state == CQuickSwitchRow::Indicator::kOff ? QColor(0x90, 0x90, 0x90)
                                                                 : kDisabledLabel);
    // The circle is inset by 3 on each side: with a size of 16 it is 10 across, from 3 to 13, on a
    // transparent background.
    painter.drawEllipse(QRectF(3, 3, kIndicatorSize - 6, kIndicatorSize - 6));
    return dot;
}

void SetLabelColour(QLabel* label, const QColor& colour) {
    // Only WindowText is changed, on a copy of the label's palette, so the label's other colours
    // stay as they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// A typed number as the panels take it: "+" and digits, not longer than a number field.
bool UsableNumber(const QString& number) {
    // An empty text, or one of 33 or more characters, is rejected whatever it holds; otherwise
    // every character must be in kDialDigits.
    if (number.isEmpty() || number.size() > kMaxNumberLength) return false;
    return std::all_of(number.begin(), number.end(), [](QChar c) { return kDialDigits.contains(c); });
}

CSkinCheckBox* GroupBox(const SettingsServices& services, QWidget* parent, int id, const char* key) {
    CSkinCheckBox* box = MakeOptionBox(services, parent, id, 1, key);
    // Painting the box with the parent's window colour makes it blend into the panel; the bold
    // font marks it as a group heading.
    box->setBackground(parent->palette().color(QPalette::Window));
    QFont bold = box->font();
    bold.setBold(true);
    box->setFont(bold);
    return box;
}

}  // namespace

// ---- one switch -----------------------------------------------------------------------------------

CQuickSwitchRow::CQuickSwitchRow(const SettingsServices& services, int id, const char* labelKey, QWidget* parent)
    : QWidget(parent),
      services_(services),
      light_(new QLabel(this)),
      label_(new QLabel(Text(services, labelKey), this)),
      toggle_(new CSkinButton(this, CheckMode::Toggle)) {
    // Names are derived from the id, e.g. 3007 gives "row3007" and "control3007".
    setObjectName(QStringLiteral("row%1").arg(id));
    toggle_->setObjectName(QStringLiteral("control%1").arg(id));
    const SkinFolders folders = services.pages.host.skinFolders();
    const QString common = QStringLiteral("Common/");
    toggle_->SetButtonImages({}, SkinFile(folders, common, QStringLiteral("button002_n.bmp")),
                             SkinFile(folders, common, QStringLiteral("button002_d.bmp")),
                             SkinFile(folders, common, QStringLiteral("button002_o.bmp")),
                             SkinFile(folders, common, QStringLiteral("button002_disable.bmp")), {});
    toggle_->setFixedSize(kToggleWidth, kToggleHeight);
    light_->setFixedSize(kIndicatorSize, kIndicatorSize);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(light_);
    layout->addWidget(label_, 1);
    layout->addWidget(toggle_);
    // The panel decides the value; the button's own flip is only put right by showValue().
    connect(toggle_, &QAbstractButton::clicked, this, [this] {
        if (clicked_) clicked_();
    });
    // Until the panel first calls Refresh(), the row shows off and usable.
    showValue(false, true);
}

void CQuickSwitchRow::showValue(bool on, bool enabled) {
    // Being unusable outranks the value: a disabled row shows unavailable even when `on` is true.
    indicator_ = !enabled ? Indicator::kUnavailable : on ? Indicator::kOn : Indicator::kOff;
    light_->setPixmap(IndicatorPicture(services_, indicator_));
    SetLabelColour(label_, enabled ? QColor(Qt::black) : kDisabledLabel);
    toggle_->setCheck(on);
    // The text names the action a click would take, so a row that is on shows the "off" string.
    toggle_->setText(Text(services_, on ? "IDS_OFF" : "IDS_ON"));
    toggle_->setEnabled(enabled);
}

// ---- the standard handset's panel ---------------------------------------------------------------

CQuickServicePanel::CQuickServicePanel(SettingsServices& services, QWidget* parent)
    : QWidget(parent),
      services_(services),
      pcVoicemailRow_(new CQuickSwitchRow(services, kPcVoicemailId, "IDS_STATIC_VM_4P", this)),
      skypeHeading_(new QLabel(Text(services, "IDS_AUTO_TRANSFER"), this)),
      skypeForwardRow_(new CQuickSwitchRow(services, kSkypeForwardId, "IDS_SKYPE_CALL_FORWARD", this)),
      skypeVoicemailRow_(new CQuickSwitchRow(services, kSkypeVoicemailId, "IDS_SKYPE_VM", this)) {
    QFont bold = skypeHeading_->font();
    bold.setBold(true);
    skypeHeading_->setFont(bold);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pcVoicemailRow_);
    layout->addSpacing(4);
    layout->addWidget(skypeHeading_);
    auto* skype = new QVBoxLayout;
    // Indents the two Skype rows by 22 under their bold heading.
    skype->setContentsMargins(kRowIndent, 0, 0, 0);
    skype->addWidget(skypeForwardRow_);
    skype->addWidget(skypeVoicemailRow_);
    layout->addLayout(skype);
    pcVoicemailRow_->setClickHandler([this] { togglePcVoicemail(); });
    skypeForwardRow_->setClickHandler([this] { toggleSkypeForward(); });
    skypeVoicemailRow_->setClickHandler([this] { toggleSkypeVoicemail(); });
}

// Any other id gives null.
CQuickSwitchRow* CQuickServicePanel::row(int id) const {
    switch (id) {
    case kPcVoicemailId: return pcVoicemailRow_;
    case kSkypeForwardId: return skypeForwardRow_;
    case kSkypeVoicemailId: return skypeVoicemailRow_;
    default: return nullptr;
    }
}

// Normalises what the file holds, without writing it back. Services the account lacks are forced
// off, and an active Skype service forces the PC voicemail off. E.g. VoiceMail 1, VoicemailEnable
// 1 and HasVoicemail 1 give Skype voicemail on and PC voicemail off.
void CQuickServicePanel::Load() {
    ProfileStore& file = services_.pages.store;
    pcVoicemail_ = file.GetVoiceMail() != 0;
    skypeVoicemail_ = file.GetVoicemailEnable() != 0;
    // A missing call-forward entry is read as a default-constructed setting.
    const CallForwardSetting forward = file.GetCallForward().value_or(CallForwardSetting{});
    skypeForward_ = forward.enabled;
    forwardNumber_ = forward.target;
    hasSkypeOut_ = file.GetHasSkypeOut() != 0;
    hasSkypeVoicemail_ = file.GetHasVoicemail() != 0;
    if (!hasSkypeOut_) skypeForward_ = false;
    if (!hasSkypeVoicemail_) skypeVoicemail_ = false;
    skypeService_ = skypeForward_ || skypeVoicemail_;
    if (skypeService_ && pcVoicemail_) pcVoicemail_ = false;
}

void CQuickServicePanel::Refresh() {
    // Skype's services take a call before the PC could, so the PC voicemail waits while one is on;
    // switching a Skype service on takes over from the PC voicemail.
    pcVoicemailRow_->showValue(pcVoicemail_, !skypeForward_ && !skypeVoicemail_);
    // The Skype rows are usable only while the account has the matching service, whatever their
    // values.
    skypeForwardRow_->showValue(skypeForward_, hasSkypeOut_);
    skypeVoicemailRow_->showValue(skypeVoicemail_, hasSkypeVoicemail_);
    // The heading turns grey only when neither Skype service is available.
    SetLabelColour(skypeHeading_, hasSkypeOut_ || hasSkypeVoicemail_ ? QColor(Qt::black) : kDisabledLabel);
}

void CQuickServicePanel::togglePcVoicemail() {
    pcVoicemail_ = !pcVoicemail_;
    // Turning the PC voicemail on switches both Skype services off; turning it off changes nothing
    // else.
    if (pcVoicemail_) skypeForward_ = skypeVoicemail_ = false;
    saveAndRefresh();
}

void CQuickServicePanel::toggleSkypeVoicemail() {
    skypeVoicemail_ = !skypeVoicemail_;
    if (skypeVoicemail_) pcVoicemail_ = false;
    saveAndRefresh();
}

void CQuickServicePanel::toggleSkypeForward() {
    if (!haveForwardNumber()) {
        // No number could be had: Refresh() puts the toggle's own flipped look back to the
        // unchanged value.
        Refresh();
        return;
    }
    skypeForward_ = !skypeForward_;
    if (skypeForward_) pcVoicemail_ = false;
    saveAndRefresh();
}

bool CQuickServicePanel::haveForwardNumber() {
    ProfileStore& file = services_.pages.store;
    const std::optional<CallForwardSetting> stored = file.GetCallForward();
    // The box is shown only when the stored setting is neither enabled nor has a target; an
    // enabled setting with an empty target counts as having a number.
    if (stored && (stored->enabled || !stored->target.isEmpty())) return true;
    TextRequest request;
    request.title = Text(services_, "IDS_SKYPEOUT_TITLE");
    request.label = Text(services_, "IDS_NUMBER_ASSIGNMENT");
    request.maxLength = kMaxNumberLength;
    request.validCharacters = kDialDigits;
    request.allowEmpty = false;
    request.errorText = Text(services_, "IDS_SKYPE_FORWARD_ERROR");
    request.showHelpButton = true;
    request.helpFile = ServiceHelpPath(services_, "OfflineCallForward.html");
    request.helpSizeMode = 1;
    const std::optional<QString> entered = services_.pages.dialogs.askText(this, request);
    // Cancelling, or entering text that UsableNumber() rejects, stores nothing and leaves the
    // switch as it was.
    if (!entered || !UsableNumber(*entered)) return false;
    forwardNumber_ = *entered;
    // Keeps the stored enabled flag, which is false when there was no setting; the new flag is
    // written afterwards by saveAndRefresh().
    file.SetCallForward({stored && stored->enabled, forwardNumber_});
    return true;
}

void CQuickServicePanel::saveAndRefresh() {
    // Redraws before writing, so the rows show the new values even before the store and the
    // middleware see them.
    Refresh();
    ProfileStore& file = services_.pages.store;
    MiddlewareNotifier& middleware = services_.pages.notifier;
    file.SetVoiceMail(pcVoicemail_ ? 1 : 0);
    file.SetVoicemailEnable(skypeVoicemail_ ? 1 : 0);
    // Each voicemail or call-forward write is followed by its own change notice; a general
    // settings notice is sent last.
    middleware.NotifyMiddleware(ChangeCode::kVoicemailEnableChanged, 0);
    file.SetCallForward({skypeForward_, forwardNumber_});
    middleware.NotifyMiddleware(ChangeCode::kCallForwardChanged, 0);
    middleware.NotifyMiddleware(ChangeCode::kSettingsChanged, 0);
}

// ---- the gateway handset's panel ----------------------------------------------------------------

CQuickDivertPanel::CQuickDivertPanel(SettingsServices& services, QWidget* parent)
    : QWidget(parent),
      services_(services),
      voipGroup_(GroupBox(services, this, kVoipGroupId, "IDS_CALLDIVERT_VOIP")),
      voipVoicemailRow_(new CQuickSwitchRow(services, kVoipVoicemailId, "IDS_BUTTON_START_VOICEMAIL", this)),
      voipCallOutRow_(new CQuickSwitchRow(services, kVoipCallOutId, "IDS_REDIAL_VOIP", this)),
      pstnGroup_(GroupBox(services, this, kPstnGroupId, "IDS_CALLDIVERT_PSTN")),
      pstnVoicemailRow_(new CQuickSwitchRow(services, kPstnVoicemailId, "IDS_BUTTON_START_VOICEMAIL", this)),
      passwordRow_(new CQuickSwitchRow(services, kPasswordId, "IDS_REDIAL_PSTN", this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adds a group's check box, then its two rows in a layout indented by 22 beneath it.
    const auto group = [layout](CSkinCheckBox* box, CQuickSwitchRow* first, CQuickSwitchRow* second) {
        layout->addWidget(box);
        auto* rows = new QVBoxLayout;
        rows->setContentsMargins(kRowIndent, 0, 0, 0);
        rows->addWidget(first);
        rows->addWidget(second);
        layout->addLayout(rows);
    };
    group(voipGroup_, voipVoicemailRow_, voipCallOutRow_);
    layout->addSpacing(4);
    group(pstnGroup_, pstnVoicemailRow_, passwordRow_);
    // The handlers read the box's check after the click to learn the group's new state.
    connect(voipGroup_, &QAbstractButton::clicked, this, [this] { voipGroupClicked(); });
    connect(pstnGroup_, &QAbstractButton::clicked, this, [this] { pstnGroupClicked(); });
    voipVoicemailRow_->setClickHandler([this] { toggleVoipVoicemail(); });
    voipCallOutRow_->setClickHandler([this] { toggleVoipCallOut(); });
    pstnVoicemailRow_->setClickHandler([this] { togglePstnVoicemail(); });
    passwordRow_->setClickHandler([this] { togglePassword(); });
}

CQuickSwitchRow* CQuickDivertPanel::row(int id) const {
    switch (id) {
    case kVoipVoicemailId: return voipVoicemailRow_;
    case kVoipCallOutId: return voipCallOutRow_;
    case kPstnVoicemailId: return pstnVoicemailRow_;
    case kPasswordId: return passwordRow_;
    default: return nullptr;
    }
}

// The file has one voicemail switch, so both voicemail rows start from it. A group starts on when
// any of its switches is on, and the SkypeOut call-out outranks the VoIP voicemail. E.g. VoiceMail
// 1 and CallOut 1 give VoIP voicemail off, call-out on and PSTN voicemail on, so both groups start
// on.
void CQuickDivertPanel::Load() {
    ProfileStore& file = services_.pages.store;
    voipVoicemail_ = file.GetVoiceMail() != 0;
    voipCallOut_ = file.GetCallOut() != 0;
    pstnVoicemail_ = voipVoicemail_;
    const AnsweringMachineSetting machine = file.GetAnsweringMachine();
    passwordOn_ = machine.enabled != 0;
    password_ = machine.password;
    pstnOn_ = pstnVoicemail_ || passwordOn_;
    // The SkypeOut number takes Skype calls before the PC voicemail could.
    if (voipVoicemail_ && voipCallOut_) voipVoicemail_ = false;
    voipOn_ = voipVoicemail_ || voipCallOut_;
}

void CQuickDivertPanel::Refresh() {
    // A group is forced on when any of its switches is on, but Refresh() never turns one off; only
    // the group clicks do that.
    if (voipVoicemail_ || voipCallOut_) voipOn_ = true;
    if (pstnVoicemail_ || passwordOn_) pstnOn_ = true;
    voipGroup_->SetCheck(voipOn_ ? 1 : 0);
    pstnGroup_->SetCheck(pstnOn_ ? 1 : 0);
    // The two VoIP switches exclude each other: a row is usable while its group is on and either
    // the row is on or the other row is off. With call-out on, the voicemail row is unavailable.
    voipVoicemailRow_->showValue(voipVoicemail_, voipOn_ && (voipVoicemail_ || !voipCallOut_));
    voipCallOutRow_->showValue(voipCallOut_, voipOn_ && (voipCallOut_ || !voipVoicemail_));
    pstnVoicemailRow_->showValue(pstnVoicemail_, pstnOn_);
    passwordRow_->showValue(passwordOn_, pstnOn_);
}

void CQuickDivertPanel::voipGroupClicked() {
    voipOn_ = voipGroup_->GetCheck() != 0;
    // The PSTN voicemail is cleared too, because it shares the file's voicemail switch with the
    // VoIP voicemail.
    if (!voipOn_) voipCallOut_ = voipVoicemail_ = pstnVoicemail_ = false;
    saveAndRefresh();
}

void CQuickDivertPanel::pstnGroupClicked() {
    pstnOn_ = pstnGroup_->GetCheck() != 0;
    // For the same reason, switching the PSTN group off also clears the VoIP voicemail.
    if (!pstnOn_) passwordOn_ = pstnVoicemail_ = voipVoicemail_ = false;
    saveAndRefresh();
}

void CQuickDivertPanel::toggleVoipVoicemail() {
    voipVoicemail_ = !voipVoicemail_;
    if (voipVoicemail_) voipCallOut_ = false;
    // Both voicemail rows mirror the file's single voicemail switch.
    pstnVoicemail_ = voipVoicemail_;
    saveAndRefresh();
}

void CQuickDivertPanel::toggleVoipCallOut() {
    if (!haveCallOutNumber()) {
        Refresh();
        return;
    }
    voipCallOut_ = !voipCallOut_;
    if (voipCallOut_) voipVoicemail_ = false;
    saveAndRefresh();
}

void CQuickDivertPanel::togglePstnVoicemail() {
    pstnVoicemail_ = !pstnVoicemail_;
    // Turning the PSTN voicemail off also clears the VoIP voicemail. Turning it on copies across
    // only while call-out is off, since call-out excludes the VoIP voicemail; with call-out on,
    // the VoIP voicemail stays off.
    if (!pstnVoicemail_ || !voipCallOut_) voipVoicemail_ = pstnVoicemail_;
    saveAndRefresh();
}

void CQuickDivertPanel::togglePassword() {
    if (!havePassword()) {
        Refresh();
        return;
    }
    passwordOn_ = !passwordOn_;
    saveAndRefresh();
}

bool CQuickDivertPanel::haveCallOutNumber() {
    ProfileStore& file = services_.pages.store;
    // The box is shown only when call-out is off and no number is stored.
    if (file.GetCallOut() != 0 || !file.GetCallNum().isEmpty()) return true;
    TextRequest request;
    request.title = Text(services_, "IDS_RADIO_SKYPEOUT");
    request.label = Text(services_, "IDS_REDIAL_VOIP");
    request.maxLength = kMaxNumberLength;
    request.validCharacters = kDialDigits;
    request.allowEmpty = false;
    request.errorText = QStringLiteral("Can't input empty!");
    request.showHelpButton = true;
    request.helpFile = ServiceHelpPath(services_, "AutoCallForward.html");
    request.helpSizeMode = 1;
    const std::optional<QString> entered = services_.pages.dialogs.askText(this, request);
    if (!entered || !UsableNumber(*entered)) return false;
    // The number is stored at once; the call-out flag itself is written later by saveAndRefresh().
    file.SetCallNum(*entered);
    return true;
}

bool CQuickDivertPanel::havePassword() {
    ProfileStore& file = services_.pages.store;
    const AnsweringMachineSetting stored = file.GetAnsweringMachine();
    // A password of 0 counts as none; the box is shown only when the machine is disabled and has
    // no password.
    if (stored.enabled != 0 || stored.password != 0) return true;
    const std::optional<int> chosen = services_.dialogs.askPassword(this, password_);
    if (!chosen) return false;
    password_ = *chosen;
    // Keeps the stored enabled flag; the flag that applies is written by saveAndRefresh() after
    // the toggle.
    file.SetAnsweringMachine({password_, stored.enabled});
    return true;
}

void CQuickDivertPanel::saveAndRefresh() {
    Refresh();
    ProfileStore& file = services_.pages.store;
    // Only the PSTN voicemail value goes to the file's shared voicemail switch, and only the
    // general settings notice is sent.
    file.SetVoiceMail(pstnVoicemail_ ? 1 : 0);
    file.SetCallOut(voipCallOut_ ? 1 : 0);
    file.SetAnsweringMachine({password_, passwordOn_ ? 1 : 0});
    services_.pages.notifier.NotifyMiddleware(ChangeCode::kSettingsChanged, 0);
}

}  // namespace kolm::manager
