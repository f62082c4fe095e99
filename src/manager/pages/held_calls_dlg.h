#pragma once

#include <QDialog>
#include <vector>

#include "pages/page_services.h"

class QTreeWidget;

namespace kolm::manager {

// Lists the held calls (number, name, account) and lets the user pick one to resume.
class CHeldCallsDlg : public QDialog {
public:
    static constexpr int kListId = 3029;
    static constexpr int kResumeId = 3030;

    CHeldCallsDlg(const MainWindowHost& host, const std::vector<HeldCallRow>& calls, QWidget* parent);

    // The row that held the selection mark when Resume was pressed; -1 when none did.
    int chosenRow() const { return chosenRow_; }
    QTreeWidget* list() const { return list_; }
    void resume();

private:
    QTreeWidget* list_;
    int chosenRow_ = -1;
};

}  // namespace kolm::manager
