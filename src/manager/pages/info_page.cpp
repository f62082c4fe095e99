/*
 * Lays out the information page at fixed positions. The logo bitmap is at the top, three text rows
 * are stepped 25 pixels apart below it, then comes a link to the vendor address, and a handset
 * picture sits beneath everything. The program version is the fixed Pavrin string when
 * replacesProductName is set, otherwise the store's model version.
 */
#include "info_page.h"

#include <QLabel>

#include "frame/skin/static_link.h"
#include "pages/page_skin.h"

namespace kolm::manager {

namespace {
constexpr int kRowLeft = 30;
constexpr int kRowRight = 430;
constexpr int kRowStep = 25;
constexpr int kInfoRowHeight = 20;
constexpr int kLogoBitmap = 162;
constexpr int kSettingsOnlyLogoBitmap = 186;
constexpr int kHandsetBitmap = 181;
const QRect kHandsetRect(QPoint(262, 210), QPoint(472, 440));
}  // namespace

CInfoPage::CInfoPage(MainWindowHost& host, ProfileStore& store, Options options, QWidget* parent) : QWidget(parent) {
    const auto ui = [&host](const char* key) { return host.uiString(QString::fromLatin1(key)); };
    auto* logo = new QLabel(this);
    // The settings-only sheet shows a different logo bitmap.
    const QImage logoImage =
        ResourceBitmap(host.installFolder(), options.settingsOnly ? kSettingsOnlyLogoBitmap : kLogoBitmap);
    logo->setPixmap(QPixmap::fromImage(logoImage));
    logo->setGeometry(0, 0, logoImage.width(), logoImage.height());

    const QString version =
        options.replacesProductName
            ? QString::fromLatin1(kPavrinVersion.data(), static_cast<qsizetype>(kPavrinVersion.size()))
            : store.GetModelVersion(ModelLine::kZembra);
    // Rows start 5 pixels below the logo. A 100-pixel logo puts the rows at 105, 130 and 155 and
    // the link at 180.
    int top = logoImage.height() + 5;
    program_ = row(ui("IDS_PROG_VERSION") + QLatin1Char(' ') + version, top);
    top += kRowStep;
    firmware_ = row(ui("IDS_FIRMWARE_VERSION") + QLatin1Char(' ') + store.GetMcuVersionText(), top);
    top += kRowStep;
    row(ui("IDS_COPYRIGHT"), top);
    top += kRowStep;
    const QString address = QString::fromLatin1(kVendorAddress.data(), static_cast<qsizetype>(kVendorAddress.size()));
    link_ = new CStaticLink(
        address, false, [&host](const QString& target) { return host.openAddress(target); }, DesktopBeeper(), this);
    link_->setText(address);
    link_->setGeometry(kRowLeft, top, link_->sizeHint().width(), kInfoRowHeight);

    auto* handset = new QLabel(this);
    handset->setPixmap(QPixmap::fromImage(ResourceBitmap(host.installFolder(), kHandsetBitmap)));
    handset->setGeometry(kHandsetRect);
    // Lowered beneath its siblings so text overlapping the picture stays visible.
    handset->lower();
}

QLabel* CInfoPage::row(const QString& text, int top) {
    auto* label = new QLabel(text, this);
    // Every row spans 400 pixels from x = 30.
    label->setGeometry(kRowLeft, top, kRowRight - kRowLeft, kInfoRowHeight);
    return label;
}

QString CInfoPage::programVersionText() const { return program_->text(); }
QString CInfoPage::firmwareVersionText() const { return firmware_->text(); }

}  // namespace kolm::manager
