/*
 * Builds the dial page. It has a caption, three labelled rows (country combo with help, country
 * code with Apply, number with Clear), a 3×4 keypad, and a call-control bar at the bottom. The bar
 * reads the number through number() whenever it needs it. Choosing a country fills the code field,
 * and Apply writes "00" plus that code into the number field. Each keypad key inserts its
 * character and tells the middleware. The constructor fills the buttons_ and labels_ maps, and
 * resizeEvent relies on every key in them being present.
 */
#include "dial_page.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "frame/skin/filtered_edit.h"
#include "frame/skin/skin_button.h"
#include "frame/skin/text_label.h"
#include "pages/call_control_bar.h"
#include "pages/modal_page_dialogs.h"
#include "pages/page_skin.h"

namespace kolm::manager {

using shared::ChangeCode;

// Row-major keypad order. resizeEvent puts entry i at column i % 3 and row i / 3, so "0" (index
// 10) sits in the bottom row between star and sharp.
const std::array<KeypadKey, 12> kKeypadKeys = {{
    {3047, "1", '1'},
    {3048, "2", '2'},
    {3049, "3", '3'},
    {3050, "4", '4'},
    {3051, "5", '5'},
    {3052, "6", '6'},
    {3053, "7", '7'},
    {3054, "8", '8'},
    {3055, "9", '9'},
    {3056, "star", '*'},
    {3046, "0", '0'},
    {3057, "sharp", '#'},
}};

namespace {
constexpr int kKeyWidth = 56;
constexpr int kKeyHeight = 38;
constexpr int kKeyGap = 8;
constexpr int kRowHeight = 24;
const QString kCommon = QStringLiteral("Common/");
}  // namespace

QString CountryEntryText(const Country& country, bool traditionalChinese) {
    return traditionalChinese ? QStringLiteral("%1 %2").arg(country.name, country.description) : country.name;
}

// The bar gets a lambda, not a copy of the text, so it always sees what is in the number field at
// the moment it calls.
CDialPage::CDialPage(PageServices& services, bool traditionalChinese, QWidget* parent)
    : ManagerPage(parent),
      services_(services),
      countries_(services.store.GetCountries()),
      caption_(new CTextLabel(this)),
      countryList_(new QComboBox(this)),
      countryCode_(new QLineEdit(this)),
      number_(new CFilteredEdit(this)),
      bar_(new CCallControlBar(
          services, [this] { return number(); }, this)) {
    // Looks a UI string key up through the host.
    const auto ui = [this](const char* key) { return services_.host.uiString(QString::fromLatin1(key)); };
    caption_->setLabelText(ui("IDS_VOIPDIAL"));
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setBackgroundColour(QColor(224, 223, 228));
    caption_->setFaceName(QStringLiteral("Arial"));
    caption_->setFontPointSize(12);
    for (const char* key : {"IDS_RECEIVINGCOUNTRY", "IDS_COUNTRYCODE", "IDS_DIALNO"}) {
        auto* label = new QLabel(ui(key), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        labels_[QString::fromLatin1(key)] = label;
    }
    // The "control<id>" object names let the widgets be found by their numeric ids.
    countryList_->setObjectName(QStringLiteral("control%1").arg(kCountryId));
    countryList_->setMaxVisibleItems(15);
    for (const Country& country : countries_) countryList_->addItem(CountryEntryText(country, traditionalChinese));
    // Starts with no country chosen. This is set before the connect below, so it triggers no
    // chooseCountry.
    countryList_->setCurrentIndex(-1);
    connect(countryList_, &QComboBox::currentIndexChanged, this, [this](int index) { chooseCountry(index); });
    countryCode_->setObjectName(QStringLiteral("control%1").arg(kCountryCodeId));
    number_->setObjectName(QStringLiteral("control%1").arg(kNumberId));
    // The number field accepts only digits, plus, star and sharp.
    number_->setValidCharacters(QStringLiteral("+0123456789*#"));

    const SkinFolders folders = services_.host.skinFolders();
    buttons_[kHelpId] = MakeSkinButton(this, folders, {kCommon, QStringLiteral("help hint")}, ui("IDS_HELP"), kHelpId);
    for (const int id : {kApplyId, kClearId}) {
        // Apply and Clear share the "button002" skin and get their text afterwards. resizeEvent
        // aligns them by their fixed 70×24 size.
        CSkinButton* button = MakeSkinButton(this, folders, {kCommon, QStringLiteral("button002"), true}, {}, id, 0);
        button->setText(ui(id == kApplyId ? "IDS_IMPLEMENT" : "IDS_CLEAR"));
        button->setFixedSize(70, 24);
        buttons_[id] = button;
    }
    connect(buttons_[kHelpId], &QAbstractButton::clicked, this, [this] { openHelp(); });
    connect(buttons_[kApplyId], &QAbstractButton::clicked, this, [this] { applyCountryCode(); });
    connect(buttons_[kClearId], &QAbstractButton::clicked, this, [this] { clearNumber(); });
    for (const KeypadKey& key : kKeypadKeys) {
        CSkinButton* button =
            MakeSkinButton(this, folders, {QStringLiteral("Dial/"), QString::fromLatin1(key.file)}, {}, key.id, 0);
        button->setFixedSize(kKeyWidth, kKeyHeight);
        button->setFocusPolicy(Qt::NoFocus);
        // Each key's character is captured by value, so the lambda does not depend on the table
        // entry.
        connect(button, &QAbstractButton::clicked, this, [this, c = key.character] { pressKey(QLatin1Char(c)); });
        buttons_[key.id] = button;
    }
}

// Null for an id with no button.
CSkinButton* CDialPage::button(int id) const {
    const auto found = buttons_.find(id);
    return found == buttons_.end() ? nullptr : found->second;
}

void CDialPage::resizeEvent(QResizeEvent* event) {
    ManagerPage::resizeEvent(event);
    caption_->setGeometry(0, 0, width(), kPageCaptionHeight);
    const int labelWidth = 130;
    // Field column: 10 + 130 + 6 = 146. For a width of 400, right is 390 and the combo is 390 − 26
    // − 6 − 146 = 212 wide, leaving room for the help button.
    const int fieldLeft = 10 + labelWidth + 6;
    const int right = width() - 10;
    int y = kPageCaptionHeight + 12;
    labels_[QStringLiteral("IDS_RECEIVINGCOUNTRY")]->setGeometry(10, y, labelWidth, kRowHeight);
    buttons_[kHelpId]->move(right - 26, y - 1);
    countryList_->setGeometry(fieldLeft, y, right - 26 - 6 - fieldLeft, kRowHeight);
    y += kRowHeight + 8;
    labels_[QStringLiteral("IDS_COUNTRYCODE")]->setGeometry(10, y, labelWidth, kRowHeight);
    buttons_[kApplyId]->move(right - buttons_[kApplyId]->width(), y);
    countryCode_->setGeometry(fieldLeft, y, 80, kRowHeight);
    y += kRowHeight + 8;
    labels_[QStringLiteral("IDS_DIALNO")]->setGeometry(10, y, labelWidth, kRowHeight);
    buttons_[kClearId]->move(right - buttons_[kClearId]->width(), y);
    number_->setGeometry(fieldLeft, y, right - buttons_[kClearId]->width() - 6 - fieldLeft, kRowHeight);
    y += kRowHeight + 14;
    // The pad is 3·56 + 2·8 = 184 wide and centred horizontally.
    const int padWidth = 3 * kKeyWidth + 2 * kKeyGap;
    const int padLeft = (width() - padWidth) / 2;
    for (std::size_t i = 0; i < kKeypadKeys.size(); ++i) {
        const int column = static_cast<int>(i % 3);
        const int row = static_cast<int>(i / 3);
        buttons_[kKeypadKeys[i].id]->move(padLeft + column * (kKeyWidth + kKeyGap), y + row * (kKeyHeight + kKeyGap));
    }
    // The bar is pinned to the page's bottom edge whatever the page height.
    bar_->setGeometry(0, height() - CCallControlBar::kHeight, width(), CCallControlBar::kHeight);
}

void CDialPage::showPage() {
    bar_->refreshMute();
    show();
    update();
}

void CDialPage::pageNotice(PageNotice notice) {
    // Two independent checks: a notice refreshes either the mute state or the enabled state.
    if (notice == PageNotice::MuteChanged) bar_->refreshMute();
    if (notice == PageNotice::CallActiveChanged) bar_->refreshEnabled();
}

void CDialPage::pressKey(QChar key) {
    // As a key stroke: at the caret, replacing a selection, within the field's limits.
    number_->insert(QString(key));
    // Sent after every keypad key, always with 0 as its value.
    services_.notifier.NotifyMiddleware(ChangeCode::kSendDtmf, 0);
}

void CDialPage::chooseCountry(int index) {
    // Ignores -1, which the combo reports when it has no current item, and any index past the
    // list.
    if (index < 0 || index >= static_cast<int>(countries_.size())) return;
    countryCode_->setText(countries_[static_cast<std::size_t>(index)].code);
}

void CDialPage::applyCountryCode() {
    // Replaces the whole number: code "44" gives "0044". The focus then moves to the field and the
    // caret to its end without selecting.
    number_->setText(QStringLiteral("00") + countryCode_->text());
    number_->setFocus();
    number_->end(false);
}

void CDialPage::clearNumber() { number_->clear(); }

void CDialPage::openHelp() {
    // Opens CountryCode.html from the help folder in the small size mode 0.
    OpenHelp(services_, this, QStringLiteral("CountryCode.html"),
             services_.host.uiString(QStringLiteral("IDS_COUNTRYCODE")), 0);
}

QString CDialPage::number() const { return number_->text(); }

}  // namespace kolm::manager
