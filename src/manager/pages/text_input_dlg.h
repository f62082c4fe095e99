#pragma once

#include <QDialog>
#include <functional>

#include "pages/page_services.h"

class QLabel;

namespace kolm::manager {

class CFilteredEdit;
class CSkinButton;

// Asks for one line of text, with an optional help button.
class CTextInputDlg : public QDialog {
public:
    static constexpr int kHelpId = 1002;

    // `warn` shows the warning box (text, caption); `help` opens the help for the request.
    using Warn = std::function<void(QWidget* over, const QString& text, const QString& caption)>;
    using Help = std::function<void()>;

    CTextInputDlg(const MainWindowHost& host, const TextRequest& request, Warn warn, Help help, QWidget* parent);

    QString text() const;
    CFilteredEdit* edit() const { return edit_; }
    CSkinButton* helpButton() const { return helpButton_; }

    void accept() override;

private:
    const MainWindowHost& host_;
    TextRequest request_;
    Warn warn_;
    QLabel* label_;
    CFilteredEdit* edit_;
    CSkinButton* helpButton_ = nullptr;
};

}  // namespace kolm::manager
