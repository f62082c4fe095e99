/*
 * Implements the dial-mode settings page: phone-only mode, or both lines with the internet line or
 * the telephone line as the default. Four skinned radio-style boxes sit at fixed places over two
 * pictures. Load reads the connect mode and the default-PSTN flag into initial check values, which
 * OnSetActive puts on the boxes. Clicks go through OnOptionClicked, which sets three boxes and
 * lets Update derive the fourth and the enabled states. OnApply saves and notifies only when a
 * click came since the last apply. layoutBoxes lets a box grow with its wrapped text and moves the
 * picture below it down, and its result sets the page's minimum height.
 */
#include "dial_mode_page.h"

#include <QPainter>
#include <algorithm>

#include "pages/page_skin.h"
#include "settings/skin_check_box.h"

namespace kolm::manager {

namespace {
// Where the two illustrations are drawn, each from its bitmap less a one-pixel border; a picture
// moves down when the option box above it needs more lines than its place has.
const QRect kPhoneModePictureRect(QPoint(90, 24), QPoint(362, 198));
const QRect kBothLinesPictureRect(QPoint(90, 284), QPoint(362, 458));
// The gap in pixels between a box's bottom and the picture below it.
constexpr int kPictureGap = 3;
constexpr int kPageWidth = 380;
constexpr int kBottomMargin = 6;

// The height an option box needs for its text at its width, at least one line.
int BoxHeight(const CSkinCheckBox& box, int width) {
    // The text width is the given width less the box's non-text part, i.e. the size hint less the
    // one-line text advance: width 340, hint 200 and text 180 leave 320, and never less than 1.
    const int textWidth = std::max(1, width - box.sizeHint().width() + box.fontMetrics().horizontalAdvance(box.text()));
    // The 1000-pixel height is only a tall bound that lets word wrapping be measured.
    const QRect text = box.fontMetrics().boundingRect(QRect(0, 0, textWidth, 1000), Qt::TextWordWrap, box.text());
    // The two extra pixels go over the wrapped text's height, and the result is never less than
    // the box's own hint height.
    return std::max(box.sizeHint().height(), text.height() + 2);
}
}  // namespace

CDialModePage::CDialModePage(SettingsServices& services, QWidget* parent) : CSettingsPropertyPage(services, parent) {
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    phoneMode_ = makeBox(kPhoneModeId, "IDS_RADIO_PHONEMODE1");
    bothMode_ = makeBox(kBothModeId, "IDS_RADIO_BOTHMODE1");
    skypeDefault_ = makeBox(kSkypeDefaultId, "IDS_RADIO_SKYPEMODE");
    pstnDefault_ = makeBox(kPstnDefaultId, "IDS_RADIO_PSTNMODE");
    const std::filesystem::path install = services.pages.host.installFolder();
    phoneModePicture_ = ResourceBitmap(install, kPhoneModeBitmap);
    bothLinesPicture_ = ResourceBitmap(install, kBothLinesBitmap);
    // The minimum height comes from a layout at the page width, so wrapped texts and the pictures
    // they push down still fit.
    setMinimumSize(kPageWidth, layoutBoxes(kPageWidth) + kBottomMargin);
}

CSkinCheckBox* CDialModePage::makeBox(int id, const char* textKey) {
    auto* box = new CSkinCheckBox(this);
    box->setObjectName(QString::number(id));
    box->SetStyle(CSkinCheckBox::kRadio, services().pages.host.skinFolders());
    box->setMultiLine(true);
    box->setText(text(textKey));
    connect(box, &QAbstractButton::clicked, this, [this, id] { OnOptionClicked(id); });
    return box;
}

void CDialModePage::resizeEvent(QResizeEvent*) { layoutBoxes(width()); }

int CDialModePage::layoutBoxes(int width) {
    const int l = 0;
    const int t = 0;
    const int r = width;
    // Each box at its place, as high as its text needs: a box is opaque, so a taller one would
    // hide the top of the picture below it.
    const auto place = [](CSkinCheckBox* box, int left, int top, int right, int bottom) {
        // A box's height is capped at its slot, and the next free row below it is returned.
        box->setGeometry(left, top, right - left, std::min(bottom - top, BoxHeight(*box, right - left)));
        return box->geometry().bottom() + 1;
    };
    const int phoneBottom = place(phoneMode_, l + 10, t + 2, r - 10, t + 34);
    // A box 22 pixels high ends at 24, so the picture moves by 24 + 3 - 24 = 3, to a top of 27;
    // any box up to 19 pixels high leaves it in place.
    phoneModeRect_ = kPhoneModePictureRect.translated(0, std::max(0, phoneBottom + kPictureGap - kPhoneModePictureRect.top()));
    place(bothMode_, l + 10, t + 209, r - 10, t + 241);
    place(skypeDefault_, l + 25, t + 243, r - 15, t + 273);
    const int pstnBottom = place(pstnDefault_, l + 25, t + 275, r - 15, t + 305);
    // The lower picture follows the last default-line box the same way: a full 30-pixel slot ends
    // at 305 and moves the picture by 305 + 3 - 284 = 24.
    bothLinesRect_ = kBothLinesPictureRect.translated(0, std::max(0, pstnBottom + kPictureGap - kBothLinesPictureRect.top()));
    update();
    // The result is the first row below the lower picture.
    return bothLinesRect_.bottom() + 1;
}

void CDialModePage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const auto draw = [&painter](const QImage& picture, const QRect& where) {
        // Pictures no more than 2 pixels across are skipped, since cropping the border would leave
        // nothing; the rest are scaled into their place.
        if (picture.width() > 2 && picture.height() > 2) {
            painter.drawImage(where, picture, picture.rect().adjusted(1, 1, -1, -1));
        }
    };
    draw(phoneModePicture_, phoneModeRect_);
    draw(bothLinesPicture_, bothLinesRect_);
}

void CDialModePage::Load() {
    const int defaultPstn = store().GetDefaultPstn();
    mode_ = store().GetConnectMode();
    phoneModeInit_ = 0;
    skypeDefaultInit_ = 0;
    // In both-lines mode a default-PSTN value of 0 checks the internet default; in phone mode it
    // checks phone mode. E.g. mode 1 with default-PSTN 1 leaves both unchecked, and Update then
    // checks the telephone-line box.
    if (mode_ != 0) {
        skypeDefaultInit_ = defaultPstn == 0 ? 1 : 0;
    } else {
        phoneModeInit_ = defaultPstn == 0 ? 1 : 0;
    }
}

void CDialModePage::OnSetActive() {
    Load();
    phoneMode_->SetCheck(phoneModeInit_);
    bothMode_->SetCheck(mode_ != 0 ? 1 : 0);
    skypeDefault_->SetCheck(skypeDefaultInit_);
    Update();
}

void CDialModePage::Update() {
    // Both-lines mode and phone mode exclude each other.
    const bool both = bothMode_->GetCheck() != 0;
    if (both) phoneMode_->SetCheck(0);
    // The telephone-line box is checked exactly when both-lines mode is on and the internet
    // default is off, so the two default boxes act as a pair.
    pstnDefault_->SetCheck(both && skypeDefault_->GetCheck() == 0 ? 1 : 0);
    skypeDefault_->Enable(both ? 1 : 0);
    pstnDefault_->Enable(both ? 1 : 0);
    for (CSkinCheckBox* box : {phoneMode_, bothMode_, skypeDefault_, pstnDefault_}) box->update();
}

void CDialModePage::OnOptionClicked(int id) {
    // What each option means for the three choices; the telephone-line default follows from them.
    struct Choice {
        int phone;
        int both;
        int skype;
    };
    Choice choice{};
    switch (id) {
    case kPhoneModeId: choice = {1, 0, 0}; break;
    case kBothModeId:
    // A telephone-line click is both-lines mode with the internet default off; Update then checks
    // the telephone-line box.
    case kPstnDefaultId: choice = {0, 1, 0}; break;
    case kSkypeDefaultId: choice = {0, 1, 1}; break;
    // An unknown id changes nothing and does not mark the page modified.
    default: return;
    }
    phoneMode_->SetCheck(choice.phone);
    bothMode_->SetCheck(choice.both);
    skypeDefault_->SetCheck(choice.skype);
    Update();
    // dirty_ outlives the modified flag, which the sheet clears on every apply, and decides
    // whether OnApply saves.
    dirty_ = true;
    SetModified(true);
}

void CDialModePage::Save() {
    const int both = bothMode_->GetCheck() != 0 ? 1 : 0;
    // This inverts Load. Both-lines mode with the telephone-line default stores 1, and so does
    // phone mode with its box unchecked.
    const int selected = both != 0 ? skypeDefault_->GetCheck() : phoneMode_->GetCheck();
    store().SetDefaultPstn(selected == 0 ? 1 : 0);
    store().SetConnectMode(both);
}

bool CDialModePage::OnApply() {
    if (dirty_) {
        Save();
        // The notice goes out only after the values are stored.
        notify(shared::ChangeCode::kSettingsChanged, kNoticeArgument);
        dirty_ = false;
    }
    // The page never refuses, so it cannot hold the sheet open.
    SetModified(false);
    return true;
}

}  // namespace kolm::manager
