// Not part of the product: the demo's hand on the settings sheet, since a script cannot click in a
// window. It runs the real manager program with the arguments it is given (as the middleware
// starts it for the tray's Settings: the sheet alone), waits until the middleware has attached and
// the sheet is open, clicks one option of the dial-mode page as a user would, and presses OK:
//   settings_sheet_driver <skype-only | skype-default | line-default> <manager arguments...>
// What it did goes to standard output, one line each.
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "frame/window/manager_dlg.h"
#include "program/manager_run.h"
#include "settings/custom_property_sheet.h"
#include "settings/dial_mode_page.h"
#include "settings/skin_check_box.h"
#include "settings/skin_tab_ctrl.h"

namespace {

using namespace kolm::manager;

// The boxes a choice clicks, in order (a default needs both lines first).
std::vector<int> ClicksFor(const std::string& choice) {
    if (choice == "skype-only") return {CDialModePage::kPhoneModeId};
    if (choice == "skype-default") return {CDialModePage::kBothModeId, CDialModePage::kSkypeDefaultId};
    if (choice == "line-default") return {CDialModePage::kBothModeId, CDialModePage::kPstnDefaultId};
    return {};
}

// Checks now and then until the sheet is open over an attached manager; gives up after a while.
class SheetHand : public QObject {
public:
    SheetHand(CManagerDlg& window, std::vector<int> clicks) : window_(window), clicks_(std::move(clicks)) {
        timer_.setInterval(100);
        connect(&timer_, &QTimer::timeout, this, [this] { look(); });
        timer_.start();
    }

private:
    static constexpr int kMaxLooks = 150;

    void look() {
        auto* sheet = dynamic_cast<CCustomPropertySheet*>(QApplication::activeModalWidget());
        if (++looks_ > kMaxLooks) {
            std::cout << "settings driver: no settings sheet with the middleware attached; closing\n";
            timer_.stop();
            if (sheet != nullptr) sheet->reject();
            return;
        }
        if (sheet == nullptr || !sheet->isVisible() || window_.link().middlewareWindow() == 0) return;
        timer_.stop();
        act(*sheet);
    }

    void act(CCustomPropertySheet& sheet) {
        std::cout << "settings driver: the sheet \"" << sheet.windowTitle().toStdString() << "\" is open with the tabs";
        for (const QString& title : sheet.titles()) std::cout << " [" << title.toStdString() << "]";
        std::cout << "\n";
        for (int i = 0; i < sheet.pageCount(); ++i) {
            auto* page = dynamic_cast<CDialModePage*>(sheet.page(i));
            if (page == nullptr) continue;
            QTest::mouseClick(sheet.tabs(), Qt::LeftButton, {}, sheet.tabs()->tabRect(i).center());
            for (const int id : clicks_) {
                auto* box = page->findChild<CSkinCheckBox*>(QString::number(id));
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
                std::cout << "settings driver: clicked \"" << box->text().toStdString() << "\"\n";
            }
            break;
        }
        std::cout << "settings driver: Apply is " << (sheet.applyButton()->isEnabled() ? "active" : "inactive")
                  << "; pressing \"" << sheet.okButton()->text().toStdString() << "\"" << std::endl;
        QTest::mouseClick(sheet.okButton(), Qt::LeftButton);
    }

    CManagerDlg& window_;
    std::vector<int> clicks_;
    QTimer timer_;
    int looks_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const std::vector<int> clicks = argc > 1 ? ClicksFor(argv[1]) : std::vector<int>{};
    if (clicks.empty()) {
        std::cerr << "usage: settings_sheet_driver <skype-only | skype-default | line-default> <manager arguments...>\n";
        return 2;
    }
    std::unique_ptr<SheetHand> hand;
    return RunManager(std::vector<std::string>(argv + 2, argv + argc),
                      [&hand, &clicks](CManagerDlg& window) { hand = std::make_unique<SheetHand>(window, clicks); });
}
