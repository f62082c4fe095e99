#include "dial_mode_page.h"

#include <QPainter>

#include "pages/page_skin.h"
#include "settings/skin_check_box.h"

namespace kolm::manager {

namespace {
// The page's own size: the lower illustration ends 458 pixels down.
constexpr QSize kPageSize{380, 464};
// Where the two illustrations are drawn, each from its bitmap less a one-pixel border.
const QRect kPhoneModePictureRect(QPoint(90, 24), QPoint(362, 198));
const QRect kBothLinesPictureRect(QPoint(90, 284), QPoint(362, 458));
}  // namespace

CDialModePage::CDialModePage(SettingsServices& services, QWidget* parent) : CSettingsPropertyPage(services, parent) {
    setMinimumSize(kPageSize);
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

void CDialModePage::resizeEvent(QResizeEvent*) {
    const QRect client = rect();
    const int l = client.left();
    const int t = client.top();
    const int r = client.right() + 1;
    const auto place = [](CSkinCheckBox* box, int left, int top, int right, int bottom) {
        box->setGeometry(left, top, right - left, bottom - top);
    };
    place(phoneMode_, l + 10, t + 2, r - 10, t + 34);
    place(bothMode_, l + 10, t + 209, r - 10, t + 241);
    place(skypeDefault_, l + 25, t + 243, r - 15, t + 273);
    place(pstnDefault_, l + 25, t + 275, r - 15, t + 305);
}

void CDialModePage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const auto draw = [&painter](const QImage& picture, const QRect& where) {
        if (picture.width() > 2 && picture.height() > 2) {
            painter.drawImage(where, picture, picture.rect().adjusted(1, 1, -1, -1));
        }
    };
    draw(phoneModePicture_, kPhoneModePictureRect);
    draw(bothLinesPicture_, kBothLinesPictureRect);
}

void CDialModePage::Load() {
    const int defaultPstn = store().GetDefaultPstn();
    mode_ = store().GetConnectMode();
    phoneModeInit_ = 0;
    skypeDefaultInit_ = 0;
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
    const bool both = bothMode_->GetCheck() != 0;
    if (both) phoneMode_->SetCheck(0);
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
    case kPstnDefaultId: choice = {0, 1, 0}; break;
    case kSkypeDefaultId: choice = {0, 1, 1}; break;
    default: return;
    }
    phoneMode_->SetCheck(choice.phone);
    bothMode_->SetCheck(choice.both);
    skypeDefault_->SetCheck(choice.skype);
    Update();
    dirty_ = true;
    SetModified(true);
}

void CDialModePage::Save() {
    const int both = bothMode_->GetCheck() != 0 ? 1 : 0;
    const int selected = both != 0 ? skypeDefault_->GetCheck() : phoneMode_->GetCheck();
    store().SetDefaultPstn(selected == 0 ? 1 : 0);
    store().SetConnectMode(both);
}

bool CDialModePage::OnApply() {
    if (dirty_) {
        Save();
        notify(shared::ChangeCode::kSettingsChanged, kNoticeArgument);
        dirty_ = false;
    }
    SetModified(false);
    return true;
}

}  // namespace kolm::manager
