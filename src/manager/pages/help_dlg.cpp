/*
 * Dialog with a text browser above a right-aligned OK button. setHelp sets the title, resizes to a
 * size mode around the current centre and loads a local file by its absolute path. Automatic link
 * opening is off, so the anchorClicked handler decides where each link goes.
 */
#include "help_dlg.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>

#include "frame/window/main_window_host.h"

namespace kolm::manager {

namespace {
constexpr int kMargin = 10;
constexpr int kBottomRoom = 70;
constexpr int kOkHeight = 25;
constexpr int kOkWidth = 72;
constexpr int kOkAboveBottom = 64;
}  // namespace

CHelpDlg::CHelpDlg(const MainWindowHost& host, QWidget* parent)
    : QDialog(parent), browser_(new QTextBrowser(this)), ok_(new QPushButton(this)) {
    browser_->setObjectName(QStringLiteral("control%1").arg(kBrowserId));
    browser_->setFrameShape(QFrame::NoFrame);
    browser_->setOpenExternalLinks(false);
    // With both off, every click reaches the handler below. Links with schemes other than local,
    // relative, http and https do nothing.
    browser_->setOpenLinks(false);
    // Only local pages open in place; the rest are the desktop browser's business.
    connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url.isLocalFile() || url.isRelative()) {
            // A relative link is resolved against the page shown, so it stays in that page's
            // folder.
            browser_->setSource(browser_->source().resolved(url));
        } else if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) {
            QDesktopServices::openUrl(url);
        }
    });
    ok_->setText(host.uiString(QStringLiteral("IDS_OK")));
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    resize(SizeOf(0));
}

QSize CHelpDlg::SizeOf(int sizeMode) {
    switch (sizeMode) {
        case 1: return {405, 300};
        case 2: return {455, 425};
        default: return {405, 200};
    }
}

void CHelpDlg::setHelp(const QString& title, int sizeMode, const QString& file) {
    setWindowTitle(title);
    // The centre is read before resizing, so the dialog grows or shrinks about the same point.
    // Mode 2, for example, becomes 455×425.
    const QPoint centre = geometry().center();
    resize(SizeOf(sizeMode));
    move(centre - QPoint(width() / 2, height() / 2));
    browser_->setSource(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
    // An empty document after loading is what a missing or unreadable file leaves.
    if (browser_->document()->isEmpty()) {
        // A missing page shows as the browser's own word for it.
        browser_->setHtml(QStringLiteral("<p>%1</p>").arg(tr("The page cannot be displayed.")));
    }
}

void CHelpDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // For 405×200 the browser area is (10, 10, 385, 120). Its right edge is 394, so OK sits at x =
    // 395 − 72 = 323, y = 200 − 64 = 136.
    const QRect area(kMargin, kMargin, width() - 2 * kMargin, height() - kMargin - kBottomRoom);
    browser_->setGeometry(area);
    ok_->setGeometry(area.right() + 1 - kOkWidth, height() - kOkAboveBottom, kOkWidth, kOkHeight);
}

}  // namespace kolm::manager
