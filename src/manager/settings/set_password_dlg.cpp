/*
 * Implements the password dialog: two masked, digit-only edits prefilled from the given value, a
 * Reset button, and OK and Cancel. OK goes to the overridden accept(), which checks the length and
 * the match. On failure it reports through notice_ and stays open; otherwise it stores the number
 * in value_ and closes.
 */
#include "set_password_dlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "frame/skin/filtered_edit.h"

namespace kolm::manager {

namespace {

constexpr int kNewPasswordLabelId = 1032;
constexpr int kConfirmPasswordLabelId = 1033;

// Each edit accepts only digits and at most kDigits characters, so accept() needs to check only
// for text that is too short.
CFilteredEdit* PasswordEdit(QWidget* parent, int id, const QString& text) {
    auto* edit = new CFilteredEdit(parent);
    edit->setObjectName(QStringLiteral("control%1").arg(id));
    edit->setValidCharacters(kolm::manager::kDigits);
    edit->setMaxLength(CSetPasswordDlg::kDigits);
    // Shown only as dots: the password is not for whoever looks at the screen.
    edit->setEchoMode(QLineEdit::Password);
    edit->setText(text);
    return edit;
}

QLabel* Label(QWidget* parent, int id, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("control%1").arg(id));
    return label;
}

}  // namespace

// Example: 42 gives "0042" and 9999 gives "9999", while -1 and 10000 both give an empty box.
QString CSetPasswordDlg::PasswordText(int value) {
    // A stored value beyond four digits is no password anyone could key: the box starts empty then.
    if (value < 0 || value > kLargestPassword) return {};
    return QString::asprintf("%.4d", value);
}

CSetPasswordDlg::CSetPasswordDlg(const MainWindowHost& host, int value, Notice notice, QWidget* parent)
    : QDialog(parent),
      notice_(std::move(notice)),
      value_(value),
      newPassword_(PasswordEdit(this, kNewPasswordId, PasswordText(value))),
      confirmPassword_(PasswordEdit(this, kConfirmPasswordId, PasswordText(value))),
      reset_(new QPushButton(host.uiString(QStringLiteral("IDS_RESET_PASS")), this)) {
    setWindowTitle(host.uiString(QStringLiteral("IDS_TITLE_SETPASS")));
    reset_->setObjectName(QStringLiteral("control%1").arg(kResetId));
    // Reset never becomes the default button when it has focus, so pressing Enter does not press
    // it.
    reset_->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    fields->addWidget(Label(this, kNewPasswordLabelId, host.uiString(QStringLiteral("IDS_SET_PASS"))), 0, 0);
    fields->addWidget(newPassword_, 0, 1);
    fields->addWidget(Label(this, kConfirmPasswordLabelId, host.uiString(QStringLiteral("IDS_CONFIRM_PASS"))), 1, 0);
    fields->addWidget(confirmPassword_, 1, 1);
    fields->setColumnStretch(1, 1);
    layout->addLayout(fields);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(reset_, QDialogButtonBox::ResetRole);
    buttons->addButton(host.uiString(QStringLiteral("IDS_OK")), QDialogButtonBox::AcceptRole);
    buttons->addButton(host.uiString(QStringLiteral("IDS_CANCEL")), QDialogButtonBox::RejectRole);
    // accepted goes to the override so validation runs, while rejected goes straight to
    // QDialog::reject() and leaves value_ as it was given.
    connect(buttons, &QDialogButtonBox::accepted, this, &CSetPasswordDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(reset_, &QPushButton::clicked, this, [this] { reset(); });
    layout->addWidget(buttons);
    setMinimumWidth(300);
    // Focus and selection start in the new-password edit, so typing replaces the prefilled digits.
    newPassword_->setFocus();
    newPassword_->selectAll();
}

// Reset fills both edits but does not close the dialog; OK is still needed, and it passes because
// the two edits now match.
void CSetPasswordDlg::reset() {
    newPassword_->setText(PasswordText(kFactoryPassword));
    confirmPassword_->setText(PasswordText(kFactoryPassword));
}

void CSetPasswordDlg::accept() {
    const QString typed = newPassword_->text();
    const QString confirmed = confirmPassword_->text();
    // Text shorter than four digits fails this check, and with no notice_ set the dialog simply
    // stays open.
    if (typed.size() < kDigits) {
        if (notice_) notice_(this, QStringLiteral("Please type 4 digits!"));
        return;
    }
    if (typed != confirmed) {
        if (notice_) notice_(this, QStringLiteral("Incorrect confirm password. Please re-type it again!"));
        return;
    }
    // Example: "0042" gives 42, and PasswordText(42) turns it back into "0042".
    value_ = typed.toInt();
    QDialog::accept();
}

}  // namespace kolm::manager
