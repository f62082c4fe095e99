/*
 * Builds the main settings page in its constructor at fixed coordinates: a header, a quick panel
 * for unanswered calls, the speaker volume row and the support link row, each row under a
 * separator that paintEvent draws together with the slider's track. The slider writes through
 * HandsetSpeakerVolume and refreshVolume reads back from it. reload, pageNotice and the sheet's
 * return keep the quick panel and the slider current. The advanced button runs the settings sheet
 * at the page held in sheetPageIndex_.
 */
#include "main_set_page.h"

#include <QLabel>
#include <QPainter>

#include "frame/skin/skin_button.h"
#include "frame/skin/static_link.h"
#include "frame/skin/text_label.h"
#include "pages/info_page.h"
#include "pages/page_skin.h"
#include "settings/custom_property_sheet.h"
#include "settings/handset_speaker_volume.h"
#include "settings/quick_panels.h"
#include "settings/skin_slider.h"

namespace kolm::manager {

namespace {
// The page as the main window's page area gives it.
constexpr QSize kPageSize{473, 392};
const QColor kHeaderColour(0xE4, 0xDF, 0xE0);
const QColor kLabelColour(0xE1, 0xE1, 0xE1);
const QColor kSeparatorColour(0x95, 0xA0, 0x9D);
constexpr int kHeaderHeight = 30;
constexpr int kPanelTop = 36;
constexpr int kGatewayPanelBottom = 166;
constexpr int kPanelBottom = 156;
// The volume row and the link row below the panel, each under a separator.
constexpr int kRowLeft = 20;
constexpr int kSliderLeft = 130;
constexpr int kSliderWidth = 162;
constexpr int kSliderHeight = 24;
constexpr int kRowGap = 12;
constexpr int kSliderTrackWidth = 170;

// The length is passed explicitly, as a string_view need not end in a null.
QString Latin(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }
}  // namespace

CMainSetPage::CMainSetPage(SettingsServices& services, HandsetSpeakerVolume* volume, QWidget* parent)
    : ManagerPage(parent), services_(services), volume_(volume), sheetPageIndex_(SheetPageIndexOf(services.start)) {
    MainWindowHost& host = services.pages.host;
    const auto ui = [&host](const char* key) { return host.uiString(QString::fromLatin1(key)); };
    const std::filesystem::path install = host.installFolder();
    resize(kPageSize);
    const QRect client(QPoint(0, 0), kPageSize);
    const int l = client.left();
    const int t = client.top();
    // r and b are one past the last pixel, so widths come out as r − l: 473 here.
    const int r = client.right() + 1;
    const int b = client.bottom() + 1;

    header_ = new CTextLabel(this);
    header_->setLabelText(ui("IDS_MAINSET"));
    header_->setAlignment(Qt::AlignCenter);
    header_->setBackgroundColour(kHeaderColour);
    header_->setBold(true);
    header_->setFontPointSize(12);
    header_->setGeometry(l, t, r - l, kHeaderHeight);
    auto* line = new QLabel(this);
    line->setAutoFillBackground(true);
    QPalette white = line->palette();
    white.setColor(QPalette::Window, Qt::white);
    line->setPalette(white);
    line->setGeometry(l, t + kHeaderHeight, r - l, 1);

    // Without a gateway the panel ends at 156, so the first separator lies at 162 and the volume
    // row starts at 174.
    const int panelBottom = t + (services.start.gateway ? kGatewayPanelBottom : kPanelBottom);
    buildQuickPanel(QRect(QPoint(l, t + kPanelTop), QPoint(r - 1, panelBottom - 1)));

    // The volume row.
    separators_[0] = panelBottom + kRowGap / 2;
    const int volumeTop = separators_[0] + kRowGap;
    volumeLabel_ = new CTextLabel(this);
    volumeLabel_->setLabelText(ui("IDS_VOLUME_CONTROL"));
    volumeLabel_->setBackgroundColour(kLabelColour);
    volumeLabel_->adjustSize();
    volumeLabel_->move(l + kRowLeft, volumeTop + (kSliderHeight - volumeLabel_->height()) / 2);
    slider_ = new CSkinSlider(Qt::Horizontal, this);
    slider_->setObjectName(QString::number(kVolumeSliderId));
    slider_->setRange(0, 100);
    slider_->setThumb(ResourceBitmap(install, kThumbBitmap), 10);
    // The slider starts at 130 or 12 pixels after the label, whichever is further right, so a long
    // label does not run into it.
    const int sliderLeft = std::max(l + kSliderLeft, volumeLabel_->geometry().right() + kRowGap);
    slider_->setGeometry(sliderLeft, volumeTop, kSliderWidth, kSliderHeight);
    // Every move of the slider sets the volume at once through volumeMoved.
    slider_->setScrollHandler([this](int, int position) { volumeMoved(position); });
    sliderTrack_ = ResourceBitmap(install, kSliderTrackBitmap);
    wedge_ = new QLabel(this);
    const QImage wedge = ResourceBitmap(install, kVolumeWedgeBitmap);
    wedge_->setPixmap(QPixmap::fromImage(wedge));
    wedge_->setGeometry(sliderLeft - 4, volumeTop + kSliderHeight + 2, wedge.width(), wedge.height());

    // The support row.
    separators_[1] = wedge_->geometry().bottom() + kRowGap;
    const int linkTop = separators_[1] + kRowGap;
    linkTo_ = new QLabel(ui("IDS_LINKTO"), this);
    linkTo_->adjustSize();
    linkTo_->move(l + kRowLeft, linkTop);
    const QString address = Latin(CInfoPage::kVendorAddress);
    link_ = new CStaticLink(
        address, false, [&host](const QString& target) { return host.openAddress(target); }, DesktopBeeper(), this);
    link_->setText(ui("IDS_SUPPORT_LINK"));
    link_->setToolTip(address);
    link_->setGeometry(l + kRowLeft, linkTo_->geometry().bottom() + 4, link_->sizeHint().width(),
                       link_->sizeHint().height());

    advanced_ = MakeSkinButton(this, host.skinFolders(), {QStringLiteral("Common/"), QStringLiteral("button002")},
                               QString(), kAdvancedSettingsId, 0);
    advanced_->setText(ui("IDS_ADVANCED_SETTINGS"));
    // 130 by 24, 10 pixels from the right edge and the bottom: at 333, 358 on the 473 × 392 page.
    advanced_->setGeometry(r - 140, b - 34, 130, 24);
    connect(advanced_, &QAbstractButton::clicked, this, [this] { OpenSettingsSheet(sheetPageIndex_.initial); });

    // The slider starts at the handset's current volume when the handset is there.
    refreshVolume();
}

CMainSetPage::~CMainSetPage() = default;

void CMainSetPage::buildQuickPanel(const QRect& where) {
    // The quick settings of unanswered calls: the diversion switches on a gateway handset, else the
    // voicemail and forwarding switches; both are read again whenever the page or the sheet may
    // have changed what they show.
    if (services_.start.gateway) {
        auto* panel = new CQuickDivertPanel(services_, this);
        // Both panels reload the same way; the lambda holds the panel so reload need not know
        // which type it is.
        reloadQuickPanel_ = [panel] {
            panel->Load();
            panel->Refresh();
        };
        quickPanel_ = panel;
    } else {
        auto* panel = new CQuickServicePanel(services_, this);
        reloadQuickPanel_ = [panel] {
            panel->Load();
            panel->Refresh();
        };
        quickPanel_ = panel;
    }
    quickPanel_->setGeometry(where);
    reloadQuickPanel_();
}

void CMainSetPage::reload() {
    if (reloadQuickPanel_) reloadQuickPanel_();
    refreshVolume();
}

void CMainSetPage::pageNotice(PageNotice notice) {
    switch (notice) {
    case PageNotice::SettingsReloaded:
        // Passed on only while a sheet is open.
        if (openSheet_ != nullptr) openSheet_->settingsReloaded();
        return;
    case PageNotice::AudioDevicesChanged:
        // The handset may have come or gone: look for its mixer afresh.
        if (volume_ != nullptr) volume_->close();
        refreshVolume();
        return;
    case PageNotice::MuteChanged:
    case PageNotice::CallActiveChanged: return;
    }
}

void CMainSetPage::OpenSettingsSheet(int initialPage) {
    RunSettingsSheet(services_, initialPage, this, {}, [this](CCustomPropertySheet* sheet) { openSheet_ = sheet; });
    // Once RunSettingsSheet returns, the quick panel is read again, as the sheet may have changed
    // what it shows.
    if (reloadQuickPanel_) reloadQuickPanel_();
}

void CMainSetPage::refreshVolume() {
    if (volume_ == nullptr) return;
    const std::optional<int> volume = volume_->volume();
    if (!volume) return;
    // The slider's own setting coming back stays where the user put it: the way back to a
    // position is coarser than the way there.
    if (VolumeForSliderPosition(slider_->value()) == *volume) return;
    // The slider's signals are held back while it is set from the mixer.
    const QSignalBlocker quiet(slider_);
    slider_->setValue(SliderPositionForVolume(*volume));
    slider_->update();
}

void CMainSetPage::volumeMoved(int position) {
    if (volume_ != nullptr) volume_->setSliderPosition(position);
}

void CMainSetPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!sliderTrack_.isNull()) {
        const QRect slider = slider_->geometry();
        // The track sits 4 pixels left of and 2 below the slider and is 170 wide, matching the
        // wedge's offset under it.
        painter.drawImage(QRect(slider.left() - 4, slider.top() + 2, kSliderTrackWidth, sliderTrack_.height()),
                          sliderTrack_);
    }
    for (const int y : separators_) {
        painter.setPen(kSeparatorColour);
        // Each separator is a grey line with a white one under it, inset 10 pixels on both sides.
        painter.drawLine(10, y, width() - 11, y);
        painter.setPen(Qt::white);
        painter.drawLine(10, y + 1, width() - 11, y + 1);
    }
}

}  // namespace kolm::manager
