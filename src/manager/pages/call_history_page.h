#pragma once

#include <map>
#include <vector>

#include "frame/window/manager_page.h"
#include "pages/page_list.h"
#include "pages/page_services.h"

class QTableView;

namespace kolm::manager {

class CCallControlBar;
class CSkinButton;
class CTextLabel;

// The kind of a recorded call: 0 received, 1 dialled, 2 missed (3 more for a telephone number
// rather than a Skype name: 3..5); -1 for a type the history does not know.
int CallKind(const QString& type, const QString& handle);

enum class CallFilter { Received = 0, Dialled = 1, Missed = 2, All = 3 };

// Whether a call of `kind` is listed under `filter`.
bool FilterShows(CallFilter filter, int kind);

struct CallHistoryRow {
    int kind = -1;
    QString name;    // the contact's name; empty when the handle is no friend's
    QString handle;  // as the phonebook spells it when it is a friend's
    QString time;
};

// The rows of the call history in the file's order, counted from 1.
class CallHistoryModel : public PersonRowsModel<CallHistoryRow> {
public:
    explicit CallHistoryModel(const MainWindowHost& host, QObject* parent = nullptr);

protected:
    int iconOf(int row) const override;
    QVariant valueOf(int row) const override;
    PersonCells cellsOf(int row) const override;
};

// The recorded calls with a received/dialled/missed filter and the call-control bar on the
// selected row.
class CCallHistoryPage final : public ManagerPage {
public:
    static constexpr int kListId = 3040;

    CCallHistoryPage(PageServices& services, QWidget* parent);

    void showPage() override;
    void reload() override;
    void pageNotice(PageNotice notice) override;

    // A filter button: reloads only when the filter changes.
    void chooseFilter(CallFilter filter);
    CallFilter filter() const { return filter_; }
    int reloadCount() const { return reloads_; }

    // The handle of the row holding the selection mark; empty without one.
    QString selection() const;

    CallHistoryModel* model() const { return model_; }
    QTableView* list() const { return list_; }
    CCallControlBar* callBar() const { return bar_; }
    CSkinButton* button(int id) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PageServices& services_;
    CallFilter filter_ = CallFilter::All;
    int reloads_ = 0;
    CTextLabel* caption_;
    CallHistoryModel* model_;
    QTableView* list_;
    CCallControlBar* bar_;
    std::map<int, CSkinButton*> buttons_;
};

}  // namespace kolm::manager
