/*
 * Builds a one-line text prompt from a TextRequest: the label and an optional help button on top,
 * a filtered edit below, then OK and Cancel. OK goes through accept(), which keeps the dialog open
 * on an empty text unless the request allows one, and raises the warn callback instead of closing.
 */
#include "text_input_dlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "frame/skin/filtered_edit.h"
#include "pages/page_skin.h"

namespace kolm::manager {

CTextInputDlg::CTextInputDlg(const MainWindowHost& host, const TextRequest& request, Warn warn, Help help,
                             QWidget* parent)
    : QDialog(parent),
      host_(host),
      request_(request),
      warn_(std::move(warn)),
      label_(new QLabel(request.label, this)),
      edit_(new CFilteredEdit(this)) {
    setWindowTitle(request.title);
    setMinimumWidth(320);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(label_, 1);
    if (request.showHelpButton) {
        helpButton_ = MakeSkinButton(this, host.skinFolders(), {QStringLiteral("Common/"), QStringLiteral("help hint")},
                                     host.uiString(QStringLiteral("IDS_HELP")), kHelpId);
        // The help callback is moved into the click handler, so the dialog keeps no copy of it; an
        // empty callback makes the button do nothing.
        connect(helpButton_, &QAbstractButton::clicked, this, [help = std::move(help)] {
            if (help) help();
        });
        top->addWidget(helpButton_);
    }
    layout->addLayout(top);
    edit_->setValidCharacters(request.validCharacters);
    // A max length of zero or less leaves the edit's own limit as it is.
    if (request.maxLength > 0) edit_->setMaxLength(request.maxLength);
    edit_->setText(request.initialText);
    // Selecting the initial text lets the first keystroke replace it.
    edit_->selectAll();
    edit_->setFocus();
    layout->addWidget(edit_);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(host.uiString(QStringLiteral("IDS_OK")), QDialogButtonBox::AcceptRole);
    buttons->addButton(host.uiString(QStringLiteral("IDS_CANCEL")), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CTextInputDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString CTextInputDlg::text() const { return edit_->text(); }

void CTextInputDlg::accept() {
    // The warning shows only when a warn callback was given, with the request's error text and the
    // IDS_ERROR caption; either way the dialog stays open.
    if (!request_.allowEmpty && text().isEmpty()) {
        if (warn_) warn_(this, request_.errorText, host_.uiString(QStringLiteral("IDS_ERROR")));
        return;
    }
    QDialog::accept();
}

}  // namespace kolm::manager
