/*
 * Provides a report list whose cells are edited in place, and a helper that widens its columns.
 * beginEdit checks the column's rules and ends any running edit. It then scrolls the cell into
 * view and places one of two lazily created editors over it. The editor commits or cancels through
 * endEdit on Enter, Esc or focus loss, and the list itself commits on a mouse press or scroll.
 * endEdit writes the text back when allowed and always reports the outcome through the owner's
 * editEnded handler.
 */
#include "frame/skin/edit_list.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <utility>

namespace kolm::manager {
namespace {

// Columns narrower than this are too small to type in.
constexpr int kMinEditableColumnWidth = 10;
// The choice box never lists more entries at once.
constexpr int kMaxVisibleChoices = 10;
// Room around a cell's text (both sides together), as the list draws it.
constexpr int kCellTextPadding = 12;

}  // namespace

// What both in-place editors do with keys and focus: Enter commits, Esc cancels, and losing the
// focus commits (unless it went to the editor's own popup).
template <typename Editor>
class InPlaceEditor : public Editor {
public:
    template <typename... EditorArguments>
    explicit InPlaceEditor(CEditList& list, EditorArguments&&... arguments)
        : Editor(std::forward<EditorArguments>(arguments)...), list_(list) {}

protected:
    // Enter and Esc are consumed here and never reach the base editor or the list.
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            list_.endEdit(true);
            return;
        case Qt::Key_Escape:
            list_.endEdit(false);
            return;
        default:
            Editor::keyPressEvent(event);
        }
    }
    void focusOutEvent(QFocusEvent* event) override {
        Editor::focusOutEvent(event);
        // Opening the choice box's own drop-down moves focus with PopupFocusReason; committing
        // then would close the edit before an entry could be picked.
        if (event->reason() != Qt::PopupFocusReason) list_.endEdit(true);
    }

    CEditList& list_;
};

// The in-place text field.
class CEditList::TextEditor : public InPlaceEditor<CFilteredEdit> {
public:
    // The field is a child of the list's viewport, so its geometry is in viewport coordinates, the
    // same as cellRect.
    TextEditor(CEditList& list, Beeper beeper) : InPlaceEditor(list, list.viewport(), std::move(beeper)) {
        setContextMenuPolicy(Qt::NoContextMenu);
        setFrame(false);
    }
};

// The in-place choice box: closing its drop-down list commits too.
class CEditList::ChoiceEditor : public InPlaceEditor<QComboBox> {
public:
    explicit ChoiceEditor(CEditList& list) : InPlaceEditor(list, list.viewport()) {
        setMaxVisibleItems(kMaxVisibleChoices);
    }

    // The list picks its entry only after it has closed, so the commit waits for the event loop.
    void hidePopup() override {
        QComboBox::hidePopup();
        // Queued to run on the same editor; a direct endEdit here would read currentText before
        // the picked entry is applied.
        QMetaObject::invokeMethod(this, [this] { list_.endEdit(true); }, Qt::QueuedConnection);
    }
};

void FitColumns(QTreeWidget& list) {
    const bool updates = list.updatesEnabled();
    list.setUpdatesEnabled(false);
    for (int column = 0; column < list.columnCount(); ++column) {
        // Starts from the header's own size hint so the header text is never cut off.
        int widest = list.header()->sectionSizeHint(column);
        for (int row = 0; row < list.topLevelItemCount(); ++row) {
            const QTreeWidgetItem* item = list.topLevelItem(row);
            const QFontMetrics metrics(item->font(column));
            int width = metrics.horizontalAdvance(item->text(column)) + kCellTextPadding;
            // Example: text 80 pixels wide gives 92; with a 16-pixel icon it gives 92 + 16 + 6 =
            // 114.
            if (!item->icon(column).isNull()) width += list.iconSize().width() + kCellTextPadding / 2;
            widest = std::max(widest, width);
        }
        // Only widens; a column already wider than its contents keeps its width.
        if (widest > list.columnWidth(column)) list.setColumnWidth(column, widest);
    }
    list.setUpdatesEnabled(updates);
}

CEditList::CEditList(QWidget* parent, Beeper beeper) : QTreeWidget(parent), beeper_(std::move(beeper)) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

CEditList::~CEditList() {
    // The editors' focus handlers must not reach back into a half-destroyed list.
    editing_ = false;
    delete textEditor_;
    delete choiceEditor_;
}

void CEditList::setColumnNumeric(int column, bool numeric) { rules(column).numeric = numeric; }
// A negative length is stored as 0, which means no limit of the list's own.
void CEditList::setColumnMaxLength(int column, int maxLength) { rules(column).maxLength = std::max(maxLength, 0); }
void CEditList::setColumnReadOnly(int column, bool readOnly) { rules(column).readOnly = readOnly; }
void CEditList::setColumnDropDown(int column, bool dropDown) { rules(column).dropDown = dropDown; }
void CEditList::setColumnRefusesEmpty(int column, bool refusesEmpty) { rules(column).refusesEmpty = refusesEmpty; }

CEditList::ColumnRules CEditList::rulesOf(int column) const {
    // Unlike rules(), this does not insert an entry; a column that was never configured reads as
    // all defaults.
    const auto found = columns_.find(column);
    return found == columns_.end() ? ColumnRules{} : found->second;
}

// Null whenever no edit runs, even though editor_ may still point at a hidden editor until endEdit
// clears it.
QWidget* CEditList::activeEditor() const { return editing_ ? editor_ : nullptr; }

CEditList::TextEditor& CEditList::textEditor() {
    // Created on first use and reused for every later edit; it is deleted in the destructor.
    if (textEditor_ == nullptr) textEditor_ = new TextEditor(*this, beeper_);
    return *textEditor_;
}

CEditList::ChoiceEditor& CEditList::choiceEditor() {
    if (choiceEditor_ == nullptr) choiceEditor_ = new ChoiceEditor(*this);
    return *choiceEditor_;
}

QRect CEditList::cellRect(int row, int column) {
    const QRect rowRect = visualItemRect(topLevelItem(row));
    QRect cell(header()->sectionViewportPosition(column), rowRect.top(), columnWidth(column), rowRect.height());
    // Clips the cell at the viewport's right edge, so an editor for a partly hidden wide column
    // stays inside the visible area.
    cell.setRight(std::min(cell.right(), viewport()->width() - 1));
    return cell;
}

void CEditList::scrollCellIntoView(int row, int column) {
    scrollToItem(topLevelItem(row));
    const int left = header()->sectionViewportPosition(column);
    const int right = left + columnWidth(column);
    QScrollBar* bar = horizontalScrollBar();
    // A column left of the view scrolls right by its overhang. One past the right edge scrolls
    // left by its overhang, but never by more than its left position, so its left edge stays
    // visible. Example: viewport 200 wide, column at 150 with width 100, overhang 50, so the view
    // shifts 50.
    if (left < 0) {
        bar->setValue(bar->value() + left);
    } else if (right > viewport()->width()) {
        bar->setValue(bar->value() + std::min(left, right - viewport()->width()));
    }
}

bool CEditList::beginEdit(int row, int column) {
    if (!editingAllowed_ || row < 0 || row >= topLevelItemCount() || column < 0 || column >= columnCount()) {
        return false;
    }
    const ColumnRules columnRules = rulesOf(column);
    if (columnRules.readOnly || columnWidth(column) < kMinEditableColumnWidth || isColumnHidden(column)) return false;
    // Commits any edit already running before the editors are reused for the new cell.
    endEdit(true);

    scrollCellIntoView(row, column);
    QTreeWidgetItem* item = topLevelItem(row);
    const QString cellText = item->text(column);
    const QRect cell = cellRect(row, column);

    if (columnRules.dropDown) {
        ChoiceEditor& choices = choiceEditor();
        choices.clear();
        if (handlers_.choicesFor) choices.addItems(handlers_.choicesFor(column));
        // A cell text that is not among the choices gives index -1, so no entry is shown selected
        // and an immediate commit would carry empty text.
        choices.setCurrentIndex(choices.findText(cellText, Qt::MatchExactly));
        editor_ = &choices;
    } else {
        TextEditor& edit = textEditor();
        edit.setValidCharacters(columnRules.numeric ? kDigits : QString());
        // 32767 is QLineEdit's default maximum, so a column without a limit gets the standard
        // field.
        edit.setMaxLength(columnRules.maxLength > 0 ? columnRules.maxLength : 32767);
        edit.setText(cellText);
        edit.selectAll();
        editor_ = &edit;
    }
    // A persistent index follows the cell if rows are inserted or removed during the edit, and
    // becomes invalid if its row is removed.
    editCell_ = QPersistentModelIndex(indexFromItem(item, column));
    editing_ = true;
    editor_->setGeometry(cell);
    editor_->show();
    editor_->setFocus(Qt::OtherFocusReason);
    return true;
}

void CEditList::endEdit(bool commit) {
    if (!editing_) return;
    // Cleared before hiding: hiding the focused editor sends it a focus-out, and its handler calls
    // endEdit again, which must then return at once.
    editing_ = false;
    QWidget* editor = editor_;
    editor_ = nullptr;
    // The text is read before hiding, while the editor still holds what the user entered.
    const QString text = editor == choiceEditor_ ? choiceEditor_->currentText() : textEditor_->text();
    const bool editorHadFocus = editor->hasFocus();
    editor->hide();
    // Focus returns to the list only if the editor had it, so an edit ended by a click into
    // another widget leaves focus there.
    if (editorHadFocus) setFocus(Qt::OtherFocusReason);

    QTreeWidgetItem* item = editCell_.isValid() ? itemFromIndex(editCell_) : nullptr;
    if (item == nullptr) return;  // the row went away while it was edited
    CellEdit result{indexOfTopLevelItem(item), editCell_.column(), item->text(editCell_.column()), false};
    // An empty text in a column that refuses empty is reported as not committed, and the cell
    // keeps its old text.
    if (commit && (!text.isEmpty() || !rulesOf(result.column).refusesEmpty)) {
        item->setText(result.column, text);
        result.text = text;
        result.committed = true;
    }
    // The handler runs for commits and cancels alike; result.committed tells which.
    if (handlers_.editEnded) handlers_.editEnded(result);
}

void CEditList::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    QTreeWidgetItem* item = itemAt(position);
    const int column = header()->logicalIndexAt(position.x());
    const bool plainClick = (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) == 0;
    // Editing starts only for a plain left double click on the row that is already current; every
    // other double click gets the base behaviour.
    if (event->button() == Qt::LeftButton && item != nullptr && column >= 0 && plainClick && item == currentItem() &&
        beginEdit(indexOfTopLevelItem(item), column)) {
        event->accept();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}

void CEditList::mousePressEvent(QMouseEvent* event) {
    // Commits before the base class handles the press, which may change the current row or
    // selection.
    endEdit(true);
    QTreeWidget::mousePressEvent(event);
}

void CEditList::scrollContentsBy(int dx, int dy) {
    // The editor was positioned once over the cell, so scrolling would leave it over the wrong
    // place; the edit is committed first.
    endEdit(true);
    QTreeWidget::scrollContentsBy(dx, dy);
}

}  // namespace kolm::manager
