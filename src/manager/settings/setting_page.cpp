/*
 * Builds and runs the telephone set-up page of the settings sheet. The constructor lays out the
 * ring group, the greeting recorder and device picker (those two only with voicemail), the
 * start-up options and, without voicemail, a support link. OnSetActive reads the stored values
 * through loadValues and fills the controls. Each control's handler updates the page's copy,
 * raises one of four changed flags and marks the page modified. OnApply writes only the flagged
 * values in save, then notifyChanges tells the middleware once per flag; the filling_ flag keeps
 * the page's own combo fills from counting as user choices.
 */
#include "setting_page.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "frame/skin/skin_button.h"
#include "frame/skin/static_link.h"
#include "pages/info_page.h"
#include "pages/page_skin.h"
#include "settings/file_utility.h"
#include "settings/ring_list_dlg.h"
#include "settings/skin_check_box.h"
#include "settings/skin_slider.h"
#include "shared/settings_keys.h"

namespace kolm::manager {

namespace fs = std::filesystem;
namespace ini = shared::ini;

namespace {
constexpr const char* kGreetingFolder = "AM Greeting";
constexpr const char* kOwnGreetingFile = "MyGreeting.WAV";
constexpr const char* kDefaultGreetingFile = "DEFAULT.WAV";
constexpr const char* kBeepFile = "bibi.wav";
const QString kSettingSkin = QStringLiteral("Setting/");

// Turns a path into the QString form in which the store keeps the greeting file.
QString Text(const fs::path& path) { return QString::fromStdString(path.string()); }

// Used by showButtonStates to switch the play and record buttons between their idle and pause
// looks, each look with its own tip.
void SetButtonLook(CSkinButton* button, const SkinFolders& folders, const QString& normal, const QString& pressed,
                   const QString& over, const QString& caption) {
    button->SetButtonImages({}, SkinFile(folders, kSettingSkin, normal), SkinFile(folders, kSettingSkin, pressed),
                            SkinFile(folders, kSettingSkin, over), {}, {});
    // The images say what the button does; the text is its tip.
    button->SetButtonTip(caption);
}

// The control's number, as the other pages tag theirs.
void TagControl(QWidget* widget, int id) {
    widget->setProperty("controlId", id);
    widget->setObjectName(QStringLiteral("control%1").arg(id));
}

CSkinCheckBox* MakeOptionBox(QWidget* parent, int style, const SkinFolders& folders, const QString& caption, int id) {
    auto* box = new CSkinCheckBox(parent);
    box->SetStyle(style, folders);
    box->setText(caption);
    TagControl(box, id);
    return box;
}

// The index of `name` in `names`, compared ignoring case and blanks at the ends; -1 when absent.
int FindName(const QStringList& names, const QString& name) {
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Both sides are trimmed, so " Speakers " matches "speakers"; when a name repeats, the
        // first index wins.
        if (names[i].trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    }
    return -1;
}
}  // namespace

// The ring folder and both greeting paths come from the install folder; the greeting folder is
// created below. The default runner shows the ring-list dialog modally, and setRingListRunner can
// replace it.
CSettingPage::CSettingPage(SettingsServices& services, QWidget* parent)
    : CSettingsPropertyPage(services, parent),
      ringFolder_(RingFolder(services.pages.host.installFolder())),
      ownGreeting_(services.pages.host.installFolder() / kGreetingFolder / kOwnGreetingFile),
      defaultGreetingPath_(services.pages.host.installFolder() / kGreetingFolder / kDefaultGreetingFile),
      ringListRunner_([](CRingListDlg& dialog) { return dialog.exec(); }) {
    // The palette colour is only painted because the widget fills its own background.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    CFileUtility::CreateFolderChain(services.pages.host.installFolder(), {QString::fromLatin1(kGreetingFolder)});

    // The build helpers other than buildRingGroup add their groups through layout(), so this
    // layout must exist before they run; the ring group is added right after, which keeps it on
    // top.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    buildRingGroup();
    layout->addWidget(ringGroup_);
    if (services.start.hasVoicemail) {
        buildGreetingGroup();
        buildDeviceGroup();
    }
    buildStartGroup();
    // The support link sits below the start-up group and only appears on pages without voicemail.
    if (!services.start.hasVoicemail) buildLink();
    layout->addStretch(1);
    // Without the ring group and the start-up title (other products) the check boxes move up.
    ringGroup_->setVisible(services.start.zembra);
    // Other products show the start-up options without their title.
    if (!services.start.zembra) startGroup_->setTitle(QString());

    // The recorder exists only with both a telephone system and voicemail, the same condition
    // under which the greeting controls are built. Its listener redraws the play and record
    // buttons when its state changes and moves the progress slider (0..200) on each tick.
    if (TelephoneSetupSystem* system = services.telephone; system != nullptr && services.start.hasVoicemail) {
        const fs::path install = services.pages.host.installFolder();
        recorder_ = std::make_unique<GreetingRecorder>(
            *system, store(), services.pages.notifier, GreetingRecorder::Files{ownGreeting_, install / kBeepFile},
            GreetingRecorder::Listener{[this] { showButtonStates(); },
                                       [this](int tick) {
                                           if (progress_ != nullptr) progress_->setValue(tick);
                                       }});
        // From here on, the window hands every message to the recorder; the destructor clears the
        // handler so no message reaches a destroyed page.
        system->setMessageHandler([this](const platform::Message& message) { return recorder_->onMessage(message); });
    }
}

CSettingPage::~CSettingPage() {
    // The handler is cleared only when this page installed it, which happened only if a recorder
    // was made.
    if (recorder_ && services().telephone != nullptr) services().telephone->setMessageHandler({});
}

void CSettingPage::buildRingGroup() {
    ringGroup_ = new QGroupBox(text(services().start.zembra ? "IDS_TITLE_RING" : "IDS_TITLE_DIALRING"), this);
    auto* row = new QHBoxLayout(ringGroup_);
    row->addWidget(new QLabel(text("IDS_CALLOUT"), ringGroup_));
    ringCombo_ = new QComboBox(ringGroup_);
    TagControl(ringCombo_, kRingComboId);
    ringCombo_->setMinimumContentsLength(14);
    ringCombo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    row->addWidget(ringCombo_, 1);
    editRings_ = new QPushButton(text("IDS_EDIT_RINGTONE"), ringGroup_);
    TagControl(editRings_, kEditRingsId);
    row->addWidget(editRings_);
    defaultRing_ = new QPushButton(text("IDS_DEFAULT"), ringGroup_);
    TagControl(defaultRing_, kDefaultRingId);
    row->addWidget(defaultRing_);
    // Each selection change goes through OnRingSelected, which ignores the changes that
    // fillRingCombo and OnDefaultRing cause.
    connect(ringCombo_, &QComboBox::currentIndexChanged, this, [this](int index) { OnRingSelected(index); });
    connect(editRings_, &QPushButton::clicked, this, [this] { OnEditRingList(); });
    connect(defaultRing_, &QPushButton::clicked, this, [this] { OnDefaultRing(); });
}

void CSettingPage::buildGreetingGroup() {
    const SkinFolders folders = services().pages.host.skinFolders();
    auto* group = new QGroupBox(text("IDS_TITLE_GREETING"), this);
    auto* column = new QVBoxLayout(group);
    defaultGreeting_ = MakeOptionBox(group, 0, folders, text("IDS_DEFGREETING"), kDefaultGreetingId);
    ownGreetingBox_ = MakeOptionBox(group, 0, folders, text("IDS_MYGREETING"), kOwnGreetingId);
    column->addWidget(defaultGreeting_);
    column->addWidget(ownGreetingBox_);
    // The two greeting boxes are separate check boxes, so OnGreetingType checks one and unchecks
    // the other itself.
    connect(defaultGreeting_, &QAbstractButton::clicked, this, [this] { OnGreetingType(0); });
    connect(ownGreetingBox_, &QAbstractButton::clicked, this, [this] { OnGreetingType(1); });

    recordControls_ = new QWidget(group);
    auto* row = new QHBoxLayout(recordControls_);
    row->setContentsMargins(18, 0, 0, 0);
    progress_ = new CSkinSlider(Qt::Horizontal, recordControls_);
    TagControl(progress_, kProgressId);
    // The slider only shows progress: it is read-only, runs 0..kProgressRange and is moved by the
    // recorder's tick listener.
    progress_->setRange(0, kProgressRange);
    progress_->setReadOnly(true);
    progress_->setThumb(ResourceBitmap(services().pages.host.installFolder(), kProgressThumbBitmap), 10);
    row->addWidget(progress_, 1);
    // Makes one skin button from a base name in the Setting skin folder and appends it to the row,
    // so the buttons appear as stop, play, record.
    const auto button = [this, row, &folders](int id, const char* base) {
        CSkinButton* made = MakeSkinButton(recordControls_, folders, {kSettingSkin, QString::fromLatin1(base), false},
                                           {}, id);
        row->addWidget(made);
        return made;
    };
    stop_ = button(kStopId, "stop");
    play_ = button(kPlayId, "play");
    record_ = button(kRecordId, "record");
    // Only stop gets its tip here; play and record get theirs together with their images in
    // showButtonStates.
    stop_->SetButtonTip(text("IDS_STOP"));
    column->addWidget(recordControls_);
    connect(stop_, &QAbstractButton::clicked, this, [this] {
        // Without a recorder (no telephone system) the three buttons do nothing.
        if (recorder_) recorder_->Stop();
    });
    connect(play_, &QAbstractButton::clicked, this, [this] {
        if (recorder_) recorder_->Play();
    });
    connect(record_, &QAbstractButton::clicked, this, [this] {
        if (recorder_) recorder_->Record();
    });
    // recorder_ is still null while the constructor runs this, so both buttons start with their
    // idle play and record looks.
    showButtonStates();
    layout()->addWidget(group);
}

void CSettingPage::buildDeviceGroup() {
    auto* group = new QGroupBox(text("IDS_TITLE_SETAUDIODEVICE"), this);
    auto* row = new QHBoxLayout(group);
    row->addWidget(new QLabel(text("IDS_SETAUDIODEVICE"), group));
    deviceCombo_ = new QComboBox(group);
    TagControl(deviceCombo_, kDeviceComboId);
    deviceCombo_->setMinimumContentsLength(16);
    deviceCombo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    row->addWidget(deviceCombo_, 1);
    // OnDeviceSelected only records the choice; the system switches to it on Apply, in
    // notifyChanges.
    connect(deviceCombo_, &QComboBox::currentIndexChanged, this, [this](int index) { OnDeviceSelected(index); });
    layout()->addWidget(group);
}

void CSettingPage::buildStartGroup() {
    const SkinFolders folders = services().pages.host.skinFolders();
    startGroup_ = new QGroupBox(text("IDS_TITLE_APSETTING"), this);
    auto* column = new QVBoxLayout(startGroup_);
    autoStart_ = MakeOptionBox(startGroup_, 1, folders, text("IDS_AUTOSTARTAP"), kAutoStartId);
    powerScheme_ = MakeOptionBox(startGroup_, 1, folders, text("IDS_POWERSCHEME"), kPowerSchemeId);
    powerScheme_->setMultiLine(true);
    // The long texts wrap within the page instead of widening it.
    powerScheme_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    autoStart_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // This starting height is two lines plus 4 px; fitPowerSchemeHeight corrects it once the box
    // has a real width, called from the event filter installed next.
    powerScheme_->setFixedHeight(2 * powerScheme_->fontMetrics().height() + 4);
    powerScheme_->installEventFilter(this);
    column->addWidget(autoStart_);
    column->addWidget(powerScheme_);
    connect(autoStart_, &QAbstractButton::clicked, this, [this] { OnAutoStart(); });
    connect(powerScheme_, &QAbstractButton::clicked, this, [this] { OnPowerScheme(); });
    layout()->addWidget(startGroup_);
}

void CSettingPage::buildLink() {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(text("IDS_LINKTO"), this));
    MainWindowHost& host = services().pages.host;
    link_ = new CStaticLink(
        QString::fromLatin1(CInfoPage::kVendorAddress.data(), static_cast<qsizetype>(CInfoPage::kVendorAddress.size())),
        false, [&host](const QString& target) { return host.openAddress(target); }, DesktopBeeper(), this);
    link_->setText(text("IDS_SUPPORT_LINK"));
    row->addWidget(link_);
    row->addStretch(1);
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
}

// Watches only the power box's resizes and always passes the event on to the base class.
bool CSettingPage::eventFilter(QObject* watched, QEvent* event) {
    // A new width of the power option may need another number of lines (its height alone does not).
    if (watched == powerScheme_ && event->type() == QEvent::Resize &&
        static_cast<QResizeEvent*>(event)->size().width() != static_cast<QResizeEvent*>(event)->oldSize().width()) {
        fitPowerSchemeHeight();
    }
    return CSettingsPropertyPage::eventFilter(watched, event);
}

void CSettingPage::fitPowerSchemeHeight() {
    // The box's text starts after its image and a small gap: what its one-line size has beyond the text.
    const QFontMetrics metrics = powerScheme_->fontMetrics();
    // Example: a size hint of 250 px with the text alone 220 px gives imageSpace 30; at a box
    // width of 150 the text wraps in 120 px (never less than 40).
    const int imageSpace = powerScheme_->sizeHint().width() - metrics.size(Qt::TextSingleLine, powerScheme_->text()).width();
    const int textWidth = std::max(40, powerScheme_->width() - imageSpace);
    const QRect needed = metrics.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, powerScheme_->text());
    // The height is the wrapped text's height, at least one line, plus 4 px.
    powerScheme_->setFixedHeight(std::max(needed.height(), metrics.height()) + 4);
}

// ---- values ----------------------------------------------------------------------------------------

void CSettingPage::OnSetActive() {
    // The page's copies are overwritten with the stored values each time the page becomes current.
    loadValues();
    if (services().start.hasVoicemail) {
        // The greeting boxes, the recorder row and the device list exist only with voicemail.
        defaultGreeting_->SetCheck(greetingType_ == 0 ? 1 : 0);
        ownGreetingBox_->SetCheck(greetingType_ == 1 ? 1 : 0);
        showRecordControls(greetingType_ == 1);
        fillDeviceCombo();
    }
    fillRingCombo();
    autoStart_->SetCheck(autoStartAp_);
    powerScheme_->SetCheck(powerPolicy_);
}

void CSettingPage::loadValues() {
    // Each getter gives an optional; when the store has no entry, the field keeps its value, at
    // first the defaults (auto-start 1, policy 0).
    if (const auto value = store().GetApSetting(ini::key::kAutoStartAp)) autoStartAp_ = *value;
    if (const auto value = store().GetApSetting(ini::key::kAutoStartSkype)) autoStartSkype_ = *value;
    if (const auto value = store().GetPowerScheme(ini::key::kPolicy)) powerPolicy_ = *value;
    LoadedRingTones loaded = LoadRingTones(store(), ringFolder_);
    rings_ = std::move(loaded.list);
    selectedRing_ = loaded.selected;
    greetingType_ = store().GetGreeting().type;
    if (TelephoneSetupSystem* system = services().telephone) {
        // With a telephone system the current device comes from it; otherwise it is the stored
        // name, or empty.
        playDevice_ = system->playbackDevice().name;
    } else {
        playDevice_ = store().GetPlayDev().value_or(QString());
    }
}

void CSettingPage::fillRingCombo() {
    // clear and addItems emit currentIndexChanged, which OnRingSelected must ignore while this is
    // set.
    filling_ = true;
    ringCombo_->clear();
    ringCombo_->addItems(rings_.names);
    // A selection outside the list shows nothing: with 3 rings and selectedRing_ 5, the index
    // becomes -1.
    ringCombo_->setCurrentIndex(selectedRing_ < rings_.size() ? selectedRing_ : -1);
    filling_ = false;
}

void CSettingPage::fillDeviceCombo() {
    if (deviceCombo_ == nullptr) return;
    filling_ = true;
    deviceCombo_->clear();
    TelephoneSetupSystem* system = services().telephone;
    // Without a system the list is empty, so the fallback below runs only when a system exists.
    const QStringList devices = system != nullptr ? system->playbackDevices() : QStringList();
    deviceCombo_->addItems(devices);
    const int found = FindName(devices, playDevice_);
    if (found >= 0) {
        deviceCombo_->setCurrentIndex(found);
    } else if (!devices.isEmpty()) {
        // The saved device is gone: the first one takes its place at once, for every page.
        deviceCombo_->setCurrentIndex(0);
        playDevice_ = devices.front();
        // The first device, index 0, is set and stored at once, without Apply and without marking
        // the page modified.
        system->setPlaybackDevice(playDevice_, 0);
        store().SetPlayDev(playDevice_);
    }
    filling_ = false;
}

void CSettingPage::showRecordControls(bool shown) {
    if (recordControls_ != nullptr) recordControls_->setVisible(shown);
}

void CSettingPage::showButtonStates() {
    // The greeting controls are never built without voicemail, so there are no buttons to update.
    if (play_ == nullptr) return;
    const SkinFolders folders = services().pages.host.skinFolders();
    const bool playing = recorder_ && recorder_->playing();
    const bool recording = recorder_ && recorder_->recording();
    if (playing) {
        SetButtonLook(play_, folders, "pause_play_n.bmp", "pause_play_d.bmp", "pause_play_o.bmp", text("IDS_PAUSE"));
    } else {
        SetButtonLook(play_, folders, "play_n.bmp", "play_d.bmp", "play_o.bmp", text("IDS_PLAY"));
    }
    if (recording) {
        // While recording, one pause-record image serves the normal, pressed and hover states
        // alike.
        SetButtonLook(record_, folders, "pause_record_n.bmp", "pause_record_n.bmp", "pause_record_n.bmp",
                      text("IDS_PAUSE"));
    } else {
        SetButtonLook(record_, folders, "record_n.bmp", "record_d.bmp", "record_o.bmp", text("IDS_RECORD"));
    }
}

// ---- events ----------------------------------------------------------------------------------------

void CSettingPage::OnRingSelected(int index) {
    // Skips the page's own fills and the -1 that clear() reports.
    if (filling_ || index < 0) return;
    selectedRing_ = index;
    ringChanged_ = true;
    SetModified();
}

void CSettingPage::OnDefaultRing() {
    // The selection always resets to the first ring; with an empty list the combo shows nothing,
    // yet selectedRing_ is still 0.
    selectedRing_ = 0;
    filling_ = true;
    ringCombo_->setCurrentIndex(rings_.size() > 0 ? 0 : -1);
    filling_ = false;
    ringChanged_ = true;
    SetModified();
}

void CSettingPage::OnEditRingList() {
    CRingListDlg dialog(services(), ringFolder_, rings_, selectedRing_, this);
    // Any result but Accepted leaves the list and the selection untouched.
    if (ringListRunner_(dialog) != QDialog::Accepted) return;
    // The list is taken back on every accept, but the page is marked modified only when the
    // selection moved or the dialog reports a change.
    rings_ = dialog.list();
    if (dialog.selected() != selectedRing_ || dialog.changed()) {
        selectedRing_ = dialog.selected();
        fillRingCombo();
        ringChanged_ = true;
        SetModified();
    }
}

// Type 0 is the default greeting and 1 the own one; the recorder row is shown only for 1.
void CSettingPage::OnGreetingType(int type) {
    defaultGreeting_->SetCheck(type == 0 ? 1 : 0);
    ownGreetingBox_->SetCheck(type == 1 ? 1 : 0);
    showRecordControls(type == 1);
    greetingChanged_ = true;
    SetModified();
}

void CSettingPage::OnAutoStart() {
    // Auto-start has no flag of its own: save writes it together with the greeting under
    // greetingChanged_.
    greetingChanged_ = true;
    SetModified();
}

void CSettingPage::OnPowerScheme() {
    powerChanged_ = true;
    SetModified();
}

void CSettingPage::OnDeviceSelected(int index) {
    if (filling_ || index < 0) return;
    const QString chosen = deviceCombo_->itemText(index);
    // Picking the current device again, even in another case, is no change.
    if (chosen.compare(playDevice_, Qt::CaseInsensitive) == 0) return;
    playDevice_ = chosen;
    deviceChanged_ = true;
    SetModified();
}

void CSettingPage::OnDeviceChange() {
    // The recorder forgets its devices before the list is rebuilt from the system.
    if (recorder_) recorder_->ForgetDevices();
    fillDeviceCombo();
}

// ---- Apply -----------------------------------------------------------------------------------------

void CSettingPage::save() {
    // Only the flagged groups are written, so untouched controls cause no writes.
    if (ringChanged_) SaveRingTones(store(), ringFolder_, rings_, selectedRing_);
    if (powerChanged_) store().SetPowerScheme(ini::key::kPolicy, powerScheme_->GetCheck());
    if (greetingChanged_) {
        // The start-up box is read here; the Skype value is written back as it was loaded.
        autoStartAp_ = autoStart_->GetCheck();
        store().SetApSetting(ini::key::kAutoStartAp, autoStartAp_);
        store().SetApSetting(ini::key::kAutoStartSkype, autoStartSkype_);
        // The desktop starts the middleware at log-on only through its autostart entry.
        if (services().telephone != nullptr) services().telephone->setMiddlewareAutostart(autoStartAp_ != 0);
        // A checked default box gives 0; anything else gives 1, including when the box was never
        // built. The stored path follows the type.
        greetingType_ = defaultGreeting_ != nullptr && defaultGreeting_->GetCheck() != 0 ? 0 : 1;
        store().SetGreeting({Text(greetingType_ == 1 ? ownGreeting_ : defaultGreetingPath_), greetingType_});
    }
    // Only the name is stored here; the system is switched in notifyChanges.
    if (deviceChanged_) store().SetPlayDev(playDevice_);
}

void CSettingPage::notifyChanges() {
    // std::exchange reads and clears each flag, so every change is notified once per Apply.
    if (std::exchange(greetingChanged_, false)) notify(shared::ChangeCode::kSettingsChanged);
    if (std::exchange(ringChanged_, false)) notify(shared::ChangeCode::kRingTonesChanged);
    if (std::exchange(powerChanged_, false)) notify(shared::ChangeCode::kPowerSchemeChanged);
    if (std::exchange(deviceChanged_, false)) {
        if (TelephoneSetupSystem* system = services().telephone) {
            // The id is the device's index in the current list, or -1 when it is no longer listed.
            system->setPlaybackDevice(playDevice_, FindName(system->playbackDevices(), playDevice_));
        }
        notify(shared::ChangeCode::kPlayDeviceChanged);
    }
}

bool CSettingPage::OnApply() {
    save();
    // A busy player is stopped before the middleware hears of the changes.
    if (recorder_ && recorder_->playerBusy()) recorder_->Stop();
    notifyChanges();
    SetModified(false);
    // Nothing on this page is validated, so Apply always succeeds.
    return true;
}

void CSettingPage::OnCancel() {
    // Cancel writes nothing; it only stops the recorder when it is busy.
    if (recorder_ && recorder_->busy()) recorder_->Stop();
}

}  // namespace kolm::manager
