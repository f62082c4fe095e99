#pragma once

#include <QDialog>
#include <functional>

#include "frame/window/main_window_host.h"

class QPushButton;

namespace kolm::manager {

class CFilteredEdit;

// The answering machine's password box: the new password and its confirmation, four digits each,
// both masked; Reset fills both with the factory password. OK takes the password only when the new
// one has four digits and the confirmation matches it exactly; otherwise it says which is wrong and
// stays open. The password is never put anywhere but into the two edits and the result.
class CSetPasswordDlg : public QDialog {
public:
    static constexpr int kNewPasswordId = 1004;
    static constexpr int kConfirmPasswordId = 1015;
    static constexpr int kResetId = 1000;
    static constexpr int kDigits = 4;
    static constexpr int kLargestPassword = 9999;
    static constexpr int kFactoryPassword = 7261;

    // `notice` shows a plain box under the program's title over the dialog.
    using Notice = std::function<void(QWidget* over, const QString& text)>;

    CSetPasswordDlg(const MainWindowHost& host, int value, Notice notice, QWidget* parent = nullptr);

    // The confirmed password after OK; the value given before.
    int value() const { return value_; }

    CFilteredEdit* newPasswordEdit() const { return newPassword_; }
    CFilteredEdit* confirmPasswordEdit() const { return confirmPassword_; }
    QPushButton* resetButton() const { return reset_; }

    // The password as the edits show it: four digits with leading zeros ("%.4d").
    static QString PasswordText(int value);

    void accept() override;

private:
    void reset();

    Notice notice_;
    int value_;
    CFilteredEdit* newPassword_;
    CFilteredEdit* confirmPassword_;
    QPushButton* reset_;
};

}  // namespace kolm::manager
