/*
 * Stacks the information page, a wrapping note and a right-aligned button row in a vertical layout
 * that fixes the dialog's size. With settingsOnly, an extra default button ends the dialog with
 * kOpenMainWindow. Otherwise OK is the default button, and OK always accepts.
 */
#include "info_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "pages/info_page.h"

namespace kolm::manager {

namespace {
// The information page's own drawing area (its logo, rows and the handset picture).
constexpr QSize kPageSize{480, 440};
}  // namespace

CInfoSheet::CInfoSheet(MainWindowHost& host, ProfileStore& store, bool settingsOnly, QWidget* parent)
    : QDialog(parent) {
    const auto ui = [&host](const char* key) { return host.uiString(QString::fromLatin1(key)); };
    setWindowTitle(ui(settingsOnly ? "IDS_MAINSET" : "IDS_TITLE"));

    // replacesProductName is always true here, so the sheet shows the fixed Pavrin version.
    page_ = new CInfoPage(host, store, {settingsOnly, true}, this);
    page_->setFixedSize(kPageSize);
    note_ = new QLabel(ui("IDS_SETTINGS_UNAVAILABLE"), this);
    note_->setWordWrap(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    if (settingsOnly) {
        openManager_ = new QPushButton(ui("IDS_OPEN_MANAGER"), this);
        openManager_->setDefault(true);
        connect(openManager_, &QPushButton::clicked, this, [this] { done(MainWindowHost::kOpenMainWindow); });
        buttons->addWidget(openManager_);
    }
    close_ = new QPushButton(ui("IDS_OK"), this);
    close_->setDefault(!settingsOnly);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(page_);
    layout->addWidget(note_);
    layout->addLayout(buttons);
    // SetFixedSize gives the dialog its layout's size hint and stops the user resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace kolm::manager
