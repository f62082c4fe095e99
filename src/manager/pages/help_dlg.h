#pragma once

#include <QDialog>
#include <QSize>

class QPushButton;
class QTextBrowser;

namespace kolm::manager {

class MainWindowHost;

// Shows one of the shipped local help pages inside the program. Links to other local pages are
// followed in place; addresses outside go to the desktop's browser.
class CHelpDlg : public QDialog {
public:
    static constexpr int kBrowserId = 1023;
    // The size mode of the handset keys page the main window opens.
    static constexpr int kShortcutSizeMode = 2;

    CHelpDlg(const MainWindowHost& host, QWidget* parent);

    void setHelp(const QString& title, int sizeMode, const QString& file);
    // The window size of a size mode: 1 and 2 are the larger pages, anything else the small one.
    static QSize SizeOf(int sizeMode);

    QTextBrowser* browser() const { return browser_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTextBrowser* browser_;
    QPushButton* ok_;
};

}  // namespace kolm::manager
