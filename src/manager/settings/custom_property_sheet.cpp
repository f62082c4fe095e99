/*
 * Implements the modal settings sheet: a skinned tab strip over a stack of pages, with OK, Cancel
 * and Apply below, and an optional wizard button. Tab changes made by the user go through
 * showPage, which loads the page and records its index in shown_. OK, Apply and the optional
 * main-window button all run applyPages over those recorded pages, and reject cancels them. Each
 * page reports its modified state back through a handler, which re-enables or disables Apply. The
 * switching_ flag keeps tab changes made by the code itself from loading pages a second time.
 */
#include "custom_property_sheet.h"

#include <QHBoxLayout>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "pages/page_skin.h"
#include "settings/dial_mode_page.h"
#include "settings/settings_property_page.h"
#include "settings/skin_tab_ctrl.h"

namespace kolm::manager {

namespace {
// The wizard sits at the left end of the button row, somewhat wider than the others.
constexpr int kWizardExtraWidth = 15;
}  // namespace

bool CCustomPropertySheet::StartDetached(const std::filesystem::path& program) {
    // The program itself, no arguments, no shell: nothing in the path is interpreted.
    return QProcess::startDetached(QString::fromStdString(program.string()), {});
}

CCustomPropertySheet::CCustomPropertySheet(MainWindowHost& host, QWidget* parent, ProgramStarter starter)
    : QDialog(parent), host_(host), starter_(std::move(starter)) {
    const auto ui = [&host](const char* key) { return host.uiString(QString::fromLatin1(key)); };
    setWindowTitle(ui("IDS_SHEET"));

    tabs_ = new CSkinTabCtrl(this);
    // The tab strip draws each tab in three slices, with caps of kTabCapWidth at both ends, from
    // the two resource bitmaps.
    tabs_->SetThreeSlice(true, kTabCapWidth, kTabCapWidth);
    tabs_->SetBitmaps(ResourceBitmap(host.installFolder(), kNormalTabBitmap),
                      ResourceBitmap(host.installFolder(), kSelectedTabBitmap));
    stack_ = new QStackedWidget(this);
    stack_->setFrameShape(QFrame::Box);
    // Changes made by the code itself set switching_, so only the user's tab clicks load a page
    // here.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        if (!switching_) showPage(index, true);
    });

    wizard_ = new QPushButton(ui("IDS_WIZARD"), this);
    wizard_->setObjectName(QString::number(kWizardButtonId));
    wizard_->setMinimumWidth(wizard_->sizeHint().width() + kWizardExtraWidth);
    wizard_->setVisible(false);
    connect(wizard_, &QPushButton::clicked, this, [this] { startWizard(); });
    ok_ = new QPushButton(ui("IDS_OK"), this);
    ok_->setDefault(true);
    cancel_ = new QPushButton(ui("IDS_CANCEL"), this);
    apply_ = new QPushButton(ui("IDS_APPLY"), this);
    // Apply stays disabled until a page reports itself modified.
    apply_->setEnabled(false);
    connect(ok_, &QPushButton::clicked, this, [this] {
        // OK closes the sheet only when every shown page accepted its values.
        if (applyPages()) accept();
    });
    connect(cancel_, &QPushButton::clicked, this, &CCustomPropertySheet::reject);
    connect(apply_, &QPushButton::clicked, this, [this] { applyPages(); });

    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("buttons"));
    buttons->addWidget(wizard_);
    buttons->addStretch();
    for (QPushButton* button : {ok_, cancel_, apply_}) buttons->addWidget(button);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(tabs_);
    layout->addWidget(stack_, 1);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // A fixed-size constraint sizes the sheet to its content and keeps the user from resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The wizard is a separate program that may or may not be installed beside the manager.
    std::error_code error;
    // The error_code overload makes a missing or unreadable path give false instead of throwing,
    // which hides the button.
    wizard_->setVisible(std::filesystem::is_regular_file(wizardPath(), error));
}

CCustomPropertySheet::~CCustomPropertySheet() = default;

std::filesystem::path CCustomPropertySheet::wizardPath() const {
    return host_.installFolder() / std::string(kWizardProgram);
}

void CCustomPropertySheet::AddPage(CSettingsPropertyPage* page, const QString& title) {
    pages_.push_back(page);
    titles_.push_back(title);
    stack_->addWidget(page);
    switching_ = true;
    // The first addTab makes tab 0 current and emits currentChanged; the guard keeps that page
    // from loading before the sheet is shown.
    tabs_->addTab(title);
    switching_ = false;
    tabs_->SetTitles(titles_);
    // Any page's change re-checks every page, so Apply reflects the whole sheet.
    page->setModifiedHandler([this](bool) { refreshApply(); });
}

QPushButton* CCustomPropertySheet::offerMainWindow(const QString& text) {
    // The button is created once; later calls only change its text.
    if (openMainWindow_ == nullptr) {
        openMainWindow_ = new QPushButton(text, this);
        openMainWindow_->setMinimumWidth(openMainWindow_->sizeHint().width() + kWizardExtraWidth);
        connect(openMainWindow_, &QPushButton::clicked, this, [this] {
            if (applyPages()) done(MainWindowHost::kOpenMainWindow);
        });
        // Index 1 puts it right after the wizard button and before the stretch; if the row is not
        // found, the button is left out of the layout.
        if (auto* row = findChild<QHBoxLayout*>(QStringLiteral("buttons"))) row->insertWidget(1, openMainWindow_);
    }
    openMainWindow_->setText(text);
    return openMainWindow_;
}

CSettingsPropertyPage* CCustomPropertySheet::page(int index) const {
    // Out-of-range indexes give null, which showPage relies on to ignore them.
    if (index < 0 || index >= pageCount()) return nullptr;
    return pages_[static_cast<std::size_t>(index)];
}

int CCustomPropertySheet::currentIndex() const { return tabs_->currentIndex(); }

void CCustomPropertySheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The initial page is chosen on the first show only, and not at all on an empty sheet.
    if (opened_ || pages_.empty()) return;
    opened_ = true;
    // The initial index is clamped into range: with 3 pages, 7 becomes 2 and -1 becomes 0.
    setCurrentPage(std::clamp(initialPage_, 0, pageCount() - 1));
}

void CCustomPropertySheet::setCurrentPage(int index) { showPage(index, true); }

void CCustomPropertySheet::showPage(int index, bool load) {
    CSettingsPropertyPage* target = page(index);
    if (target == nullptr) return;
    switching_ = true;
    tabs_->setCurrentIndex(index);
    switching_ = false;
    stack_->setCurrentWidget(target);
    if (load) {
        // Recording the index here is what makes apply and cancel reach this page; OnSetActive
        // runs every time the page is chosen.
        shown_.insert(index);
        target->OnSetActive();
    }
}

bool CCustomPropertySheet::applyPages() {
    // std::set iterates in ascending order, so pages apply in tab order; pages before a refusing
    // one stay applied.
    for (const int index : shown_) {
        if (!page(index)->OnApply()) {
            // The refusing page comes to the front as the user left it.
            showPage(index, false);
            return false;
        }
    }
    // Modified flags are cleared only after every shown page accepted.
    for (const int index : shown_) page(index)->SetModified(false);
    refreshApply();
    return true;
}

void CCustomPropertySheet::reject() {
    // Esc and the window's close button also end here, so every shown page gets OnCancel before
    // the dialog closes.
    for (const int index : shown_) page(index)->OnCancel();
    QDialog::reject();
}

void CCustomPropertySheet::refreshApply() {
    // Apply is enabled when any page is modified, whether it was shown or not.
    apply_->setEnabled(std::any_of(pages_.begin(), pages_.end(),
                                   [](const CSettingsPropertyPage* page) { return page->isModified(); }));
}

void CCustomPropertySheet::startWizard() {
    // Whether it started or not, the sheet stays as it is and reads nothing back.
    if (starter_) starter_(wizardPath());
}

void CCustomPropertySheet::settingsReloaded() {
    // Only the dial mode shows values the middleware may have put back; other pages keep the input.
    if (auto* dialMode = dynamic_cast<CDialModePage*>(page(currentIndex()))) dialMode->OnSetActive();
}

void CCustomPropertySheet::devicesChanged() {
    // Every page is told, including pages that were never shown.
    for (int index = 0; index < pageCount(); ++index) page(index)->OnDevicesChanged();
}

}  // namespace kolm::manager
