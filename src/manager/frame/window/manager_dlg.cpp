/*
 * Builds and runs the manager's top-level dialog. The constructor installs the loop's window
 * procedure, admits the raise message on the bus and starts the middleware link; unless in
 * settings-only mode, it then builds the menu column, the pages and the balance strip. Loop
 * messages go through windowProc to the link, the sound notices, the phonebook timer and the raise
 * request, in that order. The link's notices arrive through notice and go to the pages, the
 * balance label or the status icon. Pages come from a PageFactory and may be absent, so each page
 * lookup tolerates null.
 */
#include "manager_dlg.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>

#include "frame/window/balance_text.h"
#include "frame/window/page_table.h"
#include "frame/window/status_icon.h"
#include "frame/window/status_icon_image.h"
#include "frame/window/unbuilt_page.h"

namespace kolm::manager {

using shared::ChangeCode;

namespace {

const QColor kBackground(225, 225, 225);
// The page area and the menu column within the window.
constexpr int kColumnLeft = 13;
constexpr int kColumnTop = 30;
constexpr int kColumnWidth = 60;
constexpr int kColumnHeight = 392;
// The page area keeps this right margin; help is placed against it too.
constexpr int kPageRight = 13;
// The strip below them.
constexpr int kStripTop = 429;
constexpr int kStripHeight = 26;
constexpr int kTopUpHeight = 24;
constexpr int kStripGap = 6;
constexpr int kTopUpWidth = 90;

QString Text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

// The returned factory keeps a reference to host, so host must outlive it.
PageFactory UnbuiltPages(const MainWindowHost& host) {
    return [&host](PageKind kind, QWidget* parent) -> std::unique_ptr<ManagerPage> {
        return std::make_unique<UnbuiltPage>(host.uiString(Text(PageEntryOf(kind).tooltipKey)), parent);
    };
}

CManagerDlg::CManagerDlg(Context context)
    : loop_(context.loop),
      bus_(context.bus),
      settingsOnly_(context.host.settingsOnly()),
      window_(context.window),
      host_(context.host),
      data_(context.data),
      pageFactory_(context.pages ? std::move(context.pages) : UnbuiltPages(context.host)),
      soundNotices_(std::move(context.soundNotices)),
      link_(context.bus, *this, context.host.settingsOnly()),
      phonebookReload_(context.loop, kPhonebookTimer, kPhonebookDelay, [this] {
          // Runs when the one-shot fires after kPhonebookDelay; nothing happens when the factory
          // made no phonebook page.
          if (ManagerPage* phonebook = page(PageKind::Phonebook)) phonebook->reload();
      }),
      trace_(context.trace) {
    // One icon per status index, 0 to 9; refreshStatusIcon picks among them.
    for (int i = 0; i < static_cast<int>(statusIcons_.size()); ++i) {
        statusIcons_[static_cast<std::size_t>(i)] = StatusIconImage(i);
    }
    setWindowTitle(host_.uiString(QStringLiteral("IDS_TITLE")) + QStringLiteral(" ------ "));
    if (const QString about = host_.uiString(QStringLiteral("IDS_ABOUTBOX")); !about.isEmpty()) {
        // The desktop gives this window no system menu of its own: the about command sits in the
        // window's context menu instead.
        auto* action = new QAction(about, this);
        connect(action, &QAction::triggered, this,
                [this] { host_.runSettingsSheet(MainWindowHost::SheetStart::InformationPage); });
        addAction(action);
        setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    setWindowIcon(statusIcons_[0]);
    // Installed before link_.start broadcasts, so an attach answer that comes back through the
    // loop already finds windowProc; the lambda holds this, hence the reset in the destructor.
    loop_.setWindowProc([this](const platform::Message& message) { return windowProc(message); });
    bus_.admitFromOtherPrograms(window_, shared::kRaiseManagerWindow);
    link_.start(window_);
    if (!settingsOnly_) buildMainForm();
}

void CManagerDlg::buildMainForm() {
    userName_ = data_.currentUser();
    // The title becomes IDS_TITLE + " ------ " + the user name, or keeps the dashes alone when
    // nobody is signed in.
    if (!userName_.isEmpty()) setWindowTitle(windowTitle() + QLatin1Char(' ') + userName_);
    startSettings_ = data_.startSettings();

    move(0, 0);
    setFixedSize(kSize);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kBackground);
    setPalette(palette);
    setAutoFillBackground(true);

    // The strip comes before the pages; the status icon is then set from the connect status read
    // through data_.
    buildStrip();
    buildPages();
    refreshStatusIcon();
}

CManagerDlg::~CManagerDlg() { loop_.setWindowProc({}); }

int CManagerDlg::run() {
    // Settings-only and the sheet did not ask for the main window: the program ends with 1 and the
    // dialog never runs.
    if (settingsOnly_ && !runSettingsSheetAlone()) return 1;
    return exec();
}

bool CManagerDlg::runSettingsSheetAlone() {
    if (host_.runSettingsSheet(MainWindowHost::SheetStart::FirstPage) != MainWindowHost::kOpenMainWindow) {
        link_.sayGoodbye();
        return false;
    }
    trace_.line("the settings sheet asks for the main window");
    // Cleared before building, so paintEvent starts drawing the frames.
    settingsOnly_ = false;
    link_.showPages();
    buildMainForm();
    return true;
}

void CManagerDlg::raiseWindow() {
    // In settings-only mode the empty dialog stays hidden; only a modal box above it is raised.
    if (!settingsOnly_) {
        showNormal();
        raise();
        activateWindow();
    }
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != this) {
        modal->raise();
        modal->activateWindow();
    }
}

std::int64_t CManagerDlg::windowProc(const platform::Message& message) {
    // Everything the handlers take, and every other message, answers 0.
    if (link_.handle(message)) return 0;
    if (soundNotices_ && soundNotices_(message)) return 0;
    if (phonebookReload_.onTimer(message)) return 0;
    // Only the attached middleware may pull the manager to the front.
    if (message.id == shared::kRaiseManagerWindow) {
        if (link_.sentByMiddleware(message.sender)) {
            trace_.line("the middleware asks for the window: brought to the front");
            raiseWindow();
        } else {
            trace_.line("a request to come forward from another program ignored");
        }
        return 0;
    }
    // A close asked inside the program (a stop signal of the session); other programs ask with 1826.
    // A box open above the window (the settings-only sheet) closes with it.
    if (message.id == platform::msg::kClose && message.sender == 0) closeEveryWindow();
    return 0;
}

void CManagerDlg::buildStrip() {
    depositLabel_ = new QLabel(host_.uiString(QStringLiteral("IDS_DEPOSIT")), this);
    // Placeholder text "EUR 0.00" to size the label; refreshBalance at the end replaces it.
    balanceLabel_ = new QLabel(Text(BalanceText({}, 0.0)), this);
    for (QLabel* label : {depositLabel_, balanceLabel_}) {
        label->adjustSize();
        label->setFixedHeight(kStripHeight);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    QFont bold = balanceLabel_->font();
    bold.setBold(true);
    // Bold widens the text, so the balance label is sized again after the font change.
    balanceLabel_->setFont(bold);
    balanceLabel_->adjustSize();
    balanceLabel_->setFixedHeight(kStripHeight);
    depositLabel_->move(kColumnLeft, kStripTop);
    balanceLabel_->move(depositLabel_->geometry().right() + kStripGap, kStripTop);

    const SkinFolders skin = host_.skinFolders();
    const auto makeButton = [&](int id, const char* base, const char* textKey, bool caption) {
        auto* button = new CSkinButton(this);
        button->setObjectName(QString::number(id));
        const QString text = host_.uiString(QString::fromLatin1(textKey));
        button->SetButtonTip(text);
        if (caption) button->setText(text);
        const QString folder = skin.skinFolder + QStringLiteral("Common/");
        const auto file = [&](const char* suffix) {
            return ResolveSkinFile(skin, folder + QString::fromLatin1(base) + QString::fromLatin1(suffix));
        };
        button->SetButtonImages({}, file("_n.bmp"), file("_d.bmp"), file("_o.bmp"), {}, {});
        stripButtons_.emplace(id, button);
        return button;
    };
    CSkinButton* topUp = makeButton(kTopUpId, "button002", "IDS_TOPUP_SERVICE", true);
    CSkinButton* newEvent = makeButton(kNewEventId, "event", "IDS_NEW_EVENT", false);
    CSkinButton* help = makeButton(kHelpId, "information", "IDS_PHONE_SHORTCUT_DEFINITION", false);
    // The image stretches between its end caps, so a long caption only widens the button.
    const int topUpWidth = std::max(kTopUpWidth, QFontMetrics(topUp->font()).horizontalAdvance(topUp->text()) + 24);
    // One pixel lower and 2 px shorter than the strip, the top-up button sits centred in the 26 px
    // band.
    topUp->setGeometry(balanceLabel_->geometry().right() + 2 * kStripGap, kStripTop + 1, topUpWidth, kTopUpHeight);
    newEvent->setGeometry(topUp->geometry().right() + kStripGap, kStripTop, kStripHeight, kStripHeight);
    // Help is pinned to the right edge: 560 - 13 - 26 = 521, so balance changes never move it.
    help->setGeometry(kSize.width() - kPageRight - kStripHeight, kStripTop, kStripHeight, kStripHeight);

    connect(topUp, &QAbstractButton::clicked, this, [this] { host_.openAddress(Text(kTopUpAddress)); });
    connect(newEvent, &QAbstractButton::clicked, this,
            [this] { NotifyMiddleware(ChangeCode::kOpenSkypeOwnStatus); });
    connect(help, &QAbstractButton::clicked, this, [this] { showHelp(); });
    refreshBalance();
}

void CManagerDlg::buildPages() {
    menuBar_ = new CMainMenuBar(
        host_.skinFolders(), [this](const QString& key) { return host_.uiString(key); },
        [this](PageKind kind) { switchToPage(kind); }, this);
    menuBar_->setGeometry(menuFrame());
    for (const PageKind kind : kPageKinds) {
        std::unique_ptr<ManagerPage> page = pageFactory_(kind, this);
        // A kind the factory gives no page for gets no page; page() then returns nullptr for it.
        if (!page) continue;
        page->setObjectName(QString::number(PageEntryOf(kind).pageId));
        page->setGeometry(pageFrame());
        // Only the phonebook starts visible, matching the menu's selection below.
        page->setVisible(kind == PageKind::Phonebook);
        pages_.emplace(kind, std::move(page));
    }
    menuBar_->select(PageKind::Phonebook);
}

QRect CManagerDlg::menuFrame() const { return {kColumnLeft, kColumnTop, kColumnWidth, kColumnHeight}; }

QRect CManagerDlg::pageFrame() const {
    // 13 + 60 + 1 = 74: one pixel to the right of the column, so the page area is 473 by 392
    // starting at (74, 30).
    const int left = kColumnLeft + kColumnWidth + 1;
    return {left, kColumnTop, kSize.width() - kPageRight - left, kColumnHeight};
}

ManagerPage* CManagerDlg::page(PageKind kind) const {
    const auto it = pages_.find(kind);
    return it == pages_.end() ? nullptr : it->second.get();
}

ManagerPage* CManagerDlg::visiblePage() const {
    for (const auto& [kind, page] : pages_) {
        // The first shown page in PageKind order; nullptr when all are hidden or none exist.
        if (!page->isHidden()) return page.get();
    }
    return nullptr;
}

CSkinButton* CManagerDlg::stripButton(int id) const {
    const auto it = stripButtons_.find(id);
    return it == stripButtons_.end() ? nullptr : it->second;
}

void CManagerDlg::switchToPage(PageKind kind) {
    // Playback stops even when the switch does nothing.
    host_.stopPlayback();
    ManagerPage* target = page(kind);
    if (target == nullptr || !target->isHidden()) return;
    // showPage runs before the others hide, and the menu selection follows last.
    target->showPage();
    for (const auto& [other, page] : pages_) {
        if (other != kind) page->hide();
    }
    if (menuBar_ != nullptr) menuBar_->select(kind);
}

void CManagerDlg::SetVoicemailButtonState(bool unheard) {
    if (menuBar_ != nullptr) menuBar_->setVoicemailUnheard(unheard);
}

void CManagerDlg::refreshBalance() {
    // Null until buildStrip runs, as in settings-only mode.
    if (balanceLabel_ == nullptr) return;
    const QString text = Text(BalanceText(data_.currency().toStdString(), data_.balance()));
    balanceLabel_->setText(text);
    // Example: the text grows 10 px wider than the label, so the label gains 10 px and the top-up
    // and new-event buttons shift 10 px right; a shrink moves them left.
    const int delta = QFontMetrics(balanceLabel_->font()).horizontalAdvance(text) - balanceLabel_->width();
    if (delta == 0) return;
    balanceLabel_->resize(balanceLabel_->width() + delta, balanceLabel_->height());
    for (const int id : {kTopUpId, kNewEventId}) {
        if (CSkinButton* button = stripButton(id)) button->move(button->x() + delta, button->y());
    }
}

void CManagerDlg::refreshStatusIcon() {
    statusIconIndex_ = StatusIconIndexForCode(data_.connectStatus());
    setWindowIcon(statusIcons_[static_cast<std::size_t>(statusIconIndex_)]);
}

void CManagerDlg::onDeviceInterface(const platform::DeviceInterfaceEvent& event) {
    // Other device classes are ignored.
    if (event.interfaceClass != platform::DeviceInterfaceClass::Audio) return;
    host_.refreshPlaybackDevice();
    if (ManagerPage* settings = page(PageKind::Settings)) settings->pageNotice(PageNotice::AudioDevicesChanged);
}

void CManagerDlg::showHelp() {
    const QString folder = host_.helpFolder();
    // Without a help folder an empty file name goes to the host.
    host_.showHelp(folder.isEmpty() ? QString() : folder + QStringLiteral("PhoneShortcutDefinition.html"),
                   host_.uiString(QStringLiteral("IDS_PHONE_SHORTCUT_DEFINITION")));
}

void CManagerDlg::middlewareAttached() { WriteAttachDefaults(data_, host_.installFolder(), link_); }

void CManagerDlg::notice(ManagerNotice notice) {
    const auto reload = [this](PageKind kind) {
        if (ManagerPage* target = page(kind)) target->reload();
    };
    switch (notice) {
    case ManagerNotice::SettingsReloaded:
        if (ManagerPage* settings = page(PageKind::Settings)) settings->pageNotice(PageNotice::SettingsReloaded);
        host_.settingsReloaded();
        return;
    case ManagerNotice::CloseRequested: closeEveryWindow(); return;
    // The phonebook reloads through the one-shot after kPhonebookDelay rather than at once.
    case ManagerNotice::ContactsChanged: phonebookReload_.trigger(); return;
    case ManagerNotice::RecordedMessagesChanged: reload(PageKind::Voicemail); return;
    case ManagerNotice::CallHistoryChanged: reload(PageKind::CallHistory); return;
    case ManagerNotice::BalanceChanged: refreshBalance(); return;
    case ManagerNotice::ConnectStatusChanged: refreshStatusIcon(); return;
    case ManagerNotice::MuteChanged: tellCallBars(PageNotice::MuteChanged); return;
    case ManagerNotice::CallActiveChanged: tellCallBars(PageNotice::CallActiveChanged); return;
    }
}

void CManagerDlg::tellCallBars(PageNotice notice) {
    // The pages that carry a call-control bar.
    for (const PageKind kind : {PageKind::Phonebook, PageKind::CallHistory, PageKind::Dial}) {
        if (ManagerPage* target = page(kind)) target->pageNotice(notice);
    }
}

void CManagerDlg::closeEveryWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Queued, so the other windows close from the event loop after this call returns; this
        // dialog closes directly.
        if (widget != this && widget->isVisible()) QMetaObject::invokeMethod(widget, &QWidget::close, Qt::QueuedConnection);
    }
    close();
}

void CManagerDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (settingsOnly_) return;
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // Just outside the column and the page area. QPainter frames a rectangle one pixel wider and
    // taller than it is.
    painter.drawRect(menuFrame().adjusted(-1, -1, 0, 0));
    painter.drawRect(pageFrame().adjusted(-1, -1, 0, 0));
}

void CManagerDlg::closeEvent(QCloseEvent* event) {
    // sayGoodbye clears the middleware handle, so when done and closeEvent both run, only the
    // first one posts.
    link_.sayGoodbye();
    QDialog::closeEvent(event);
}

void CManagerDlg::done(int result) {
    link_.sayGoodbye();
    QDialog::done(result);
}

}  // namespace kolm::manager
