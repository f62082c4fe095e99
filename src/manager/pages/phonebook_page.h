#pragma once

#include <QString>
#include <map>
#include <memory>

#include "frame/window/manager_page.h"
#include "pages/page_services.h"
#include "pages/phonebook_model.h"

class QComboBox;
class QLineEdit;
class QTableView;

namespace kolm::manager {

class CCallControlBar;
class CSkinButton;
class CSkinMenu;

// The signed-in user's friends: search, in-place editing, the context menu's contact actions and
// the call-control bar on the selected contact.
class CPhonebookPage final : public ManagerPage {
public:
    static constexpr int kSearchSkypeId = 3014;
    static constexpr int kAddNewId = 3015;
    static constexpr int kDeleteId = 3016;
    static constexpr int kBlockId = 3017;
    static constexpr int kSearchById = 3019;
    static constexpr int kSearchInListId = 3020;
    static constexpr int kListId = 3021;

    enum Command {
        kCallContact = 42768,
        kViewProfile = 42769,
        kRename = 42770,
        kAssignSpeedDial = 42771,
        kRemoveContact = 42772,
        kBlockContact = 42773,
        kUnblockContact = 42774,
        kSetPhoneNumber = 42775,
    };

    CPhonebookPage(PageServices& services, QWidget* parent);

    void showPage() override;
    void reload() override;
    void pageNotice(PageNotice notice) override;

    // Runs a context-menu command on the selected contact.
    void runCommand(int command);
    // The context menu's commands for the selection (none without one).
    QList<int> menuCommands() const;
    // The context menu for the selection; null without one.
    std::unique_ptr<CSkinMenu> contextMenu();
    // Searches the list for the text of the search field by the search-by choice.
    void search();
    void removeSelected();

    int selectedRow() const;
    void selectRow(int row);
    QString selection() const;

    PhonebookModel* model() const { return model_; }
    QTableView* list() const { return list_; }
    QLineEdit* searchText() const { return searchText_; }
    QComboBox* searchBy() const { return searchBy_; }
    CCallControlBar* callBar() const { return bar_; }
    CSkinButton* button(int id) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showContextMenu(const QPoint& position);
    void askForValue(int row, const QString& labelKey, PhonebookModel::Column column);
    void notify(shared::ChangeCode code);
    QString ui(const char* key) const;

    PageServices& services_;
    PhonebookModel* model_;
    QTableView* list_;
    QComboBox* searchBy_;
    QLineEdit* searchText_;
    CCallControlBar* bar_;
    std::map<int, CSkinButton*> buttons_;
    QString lastSearch_;
    int lastFound_ = 0;
};

}  // namespace kolm::manager
