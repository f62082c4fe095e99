#pragma once

#include <QComboBox>
#include <QPersistentModelIndex>
#include <QSet>
#include <QStringList>
#include <QTreeWidget>
#include <functional>
#include <map>

#include "frame/skin/control_services.h"
#include "frame/skin/filtered_edit.h"

namespace kolm::manager {

// Widens each column of a report list to the larger of its current width, its longest cell text
// and its header; columns never shrink. Redrawing is suspended while the widths change.
void FitColumns(QTreeWidget& list);

// How an in-place edit ended.
struct CellEdit {
    int row = -1;
    int column = -1;
    QString text;            // the new text when committed, else the cell's text as it was
    bool committed = false;  // the cell now shows `text`
};

// What the list asks of and tells its owner.
struct EditListHandlers {
    // The choices of a drop-down column.
    std::function<QStringList(int column)> choicesFor;
    // Every end of an edit, after a committed text has been set in the cell.
    std::function<void(const CellEdit&)> editEnded;
};

// A report list (one row per top-level item) whose cells are edited in place on a double click on
// the current row: a text field (digits only in numeric columns, limited in length) or, in
// drop-down columns, a choice box. Enter, a click elsewhere, scrolling or any other loss of focus
// commits; Esc cancels. An empty text is not committed in columns that refuse it.
class CEditList : public QTreeWidget {
public:
    explicit CEditList(QWidget* parent = nullptr, Beeper beeper = DesktopBeeper());
    ~CEditList() override;

    void setHandlers(EditListHandlers handlers) { handlers_ = std::move(handlers); }
    void setInPlaceEditing(bool allowed) { editingAllowed_ = allowed; }

    void setColumnNumeric(int column, bool numeric);
    void setColumnMaxLength(int column, int maxLength);
    void setColumnReadOnly(int column, bool readOnly);
    void setColumnDropDown(int column, bool dropDown);
    void setColumnRefusesEmpty(int column, bool refusesEmpty);

    // Opens the editor over a cell, after scrolling it into view. False, and nothing opens, for a
    // row or column that does not exist, a read-only column, a column narrower than 10 pixels, or a
    // list that does not allow editing.
    bool beginEdit(int row, int column);
    // Ends the running edit, committing or cancelling it; nothing happens when none runs.
    void endEdit(bool commit);

    bool isEditing() const { return editing_; }
    // The open editor (a CFilteredEdit or a QComboBox), or null.
    QWidget* activeEditor() const;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    class TextEditor;
    class ChoiceEditor;
    struct ColumnRules {
        bool numeric = false;
        int maxLength = 0;  // 0: no limit of our own
        bool readOnly = false;
        bool dropDown = false;
        bool refusesEmpty = false;
    };

    ColumnRules& rules(int column) { return columns_[column]; }
    ColumnRules rulesOf(int column) const;
    QRect cellRect(int row, int column);
    void scrollCellIntoView(int row, int column);
    TextEditor& textEditor();
    ChoiceEditor& choiceEditor();

    EditListHandlers handlers_;
    Beeper beeper_;
    std::map<int, ColumnRules> columns_;
    bool editingAllowed_ = true;
    bool editing_ = false;
    QPersistentModelIndex editCell_;
    QWidget* editor_ = nullptr;  // the open one of the two below
    TextEditor* textEditor_ = nullptr;
    ChoiceEditor* choiceEditor_ = nullptr;
};

}  // namespace kolm::manager
