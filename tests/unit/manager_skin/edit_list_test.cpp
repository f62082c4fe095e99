/*
 * Drives a CEditList of three contacts through real mouse and key events to check in-place cell
 * editing: which cells open an editor, how Enter, Esc and clicks elsewhere end an edit, and how
 * columns are fitted to their text. The fixture sets each column's rules once in SetUp and
 * installs two handlers. One supplies the drop-down choices and the other records each finished
 * edit into ends_, so every test can check both the cell text and the CellEdit reported for it.
 * Looping tests clear ends_ per case because the list and its recorder outlive each case.
 */
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

#include "frame/skin/edit_list.h"
#include "qt_support.h"

namespace kolm::manager {
namespace {

using testing::QtTest;

// Indices follow the order of the header labels set in SetUp; each column rule below (numeric,
// drop-down, read-only, refuses empty) is attached to one of them.
enum Column { kName = 0, kNumber = 1, kGroup = 2, kHandle = 3 };

class EditListTest : public QtTest {
protected:
    void SetUp() override {
        list_.setColumnCount(4);
        list_.setHeaderLabels({"Name", "Number", "Group", "Handle"});
        for (const char* name : {"alice", "bob", "carol"}) {
            list_.addTopLevelItem(new QTreeWidgetItem(QStringList{name, "12", "Friends", QString(name) + "_h"}));
        }
        // The Number column takes digits only, at most four, so longer or mixed typed text is
        // trimmed by the editor as it is typed rather than refused at commit.
        list_.setColumnNumeric(kNumber, true);
        list_.setColumnMaxLength(kNumber, 4);
        list_.setColumnDropDown(kGroup, true);
        list_.setColumnReadOnly(kHandle, true);
        list_.setColumnRefusesEmpty(kName, true);
        // The first handler returns the same three choices whatever column asks; the second
        // appends every ended edit, committed or not, so tests can count edits as well as inspect
        // them.
        list_.setHandlers({[](int) { return QStringList{"Family", "Friends", "Work"}; },
                           [this](const CellEdit& edit) { ends_.push_back(edit); }});
        list_.resize(400, 200);
        // Fixed 90-pixel columns put each cell centre at a known x, for example column 1 at 90 +
        // 45 = 135 while the header is not scrolled.
        for (int column = 0; column < 4; ++column) list_.setColumnWidth(column, 90);
        list_.show();
        // Activating the window lets the list and its editors take focus as they would for a user.
        QApplication::setActiveWindow(&list_);
    }

    // The header's viewport position is used rather than column times width, so the point stays
    // right after a test changes one column's width.
    QPoint CellCentre(int row, int column) {
        const QRect rowRect = list_.visualItemRect(list_.topLevelItem(row));
        return {list_.header()->sectionViewportPosition(column) + list_.columnWidth(column) / 2, rowRect.center().y()};
    }

    // A double click as the user makes it: the first click makes the row current.
    void DoubleClick(int row, int column, Qt::KeyboardModifiers modifiers = {}) {
        // The single click selects the row; the double click that follows opens the editor on the
        // cell under the point.
        QTest::mouseClick(list_.viewport(), Qt::LeftButton, modifiers, CellCentre(row, column));
        QTest::mouseDClick(list_.viewport(), Qt::LeftButton, modifiers, CellCentre(row, column));
    }

    // Null when no editor is open or when the open one is not a line edit, such as the combo box
    // of the drop-down column.
    QLineEdit* TextEditor() { return qobject_cast<QLineEdit*>(list_.activeEditor()); }
    QString Cell(int row, int column) { return list_.topLevelItem(row)->text(column); }

    CEditList list_{nullptr, [] {}};
    std::vector<CellEdit> ends_;
};

TEST_F(EditListTest, EnterCommitsEscCancels) {
    const struct {
        const char* name;
        int row;
        int column;
        QString typed;  // replaces the selected cell text
        Qt::Key endKey;
        QString expectedCell;
        bool committed;
    } cases[] = {
        {"enter commits", 1, kName, "robert", Qt::Key_Return, "robert", true},
        {"esc leaves the cell as it was", 2, kName, "zed", Qt::Key_Escape, "carol", false},
        {"numeric column keeps digits up to its length", 0, kNumber, "98a765", Qt::Key_Enter, "9876", true},
        {"empty text not committed where refused", 0, kName, "", Qt::Key_Return, "alice", false},
    };
    // Each case opens a fresh editor, empties it with Delete, types, then ends with the case's
    // key. In the numeric case "98a765": 9 and 8 go in, the letter is filtered out, 7 fills the
    // fourth place, and 6 and 5 are past the length of four, leaving 9876.
    for (const auto& c : cases) {
        ends_.clear();
        DoubleClick(c.row, c.column);
        QLineEdit* editor = TextEditor();
        ASSERT_NE(editor, nullptr) << c.name;
        // The editor opens with the whole cell text selected, which is why one Delete empties it
        // before typing.
        EXPECT_EQ(editor->selectedText(), Cell(c.row, c.column)) << c.name;
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, c.typed);
        QTest::keyClick(editor, c.endKey);
        EXPECT_FALSE(list_.isEditing()) << c.name;
        EXPECT_FALSE(editor->isVisible()) << c.name;
        EXPECT_EQ(Cell(c.row, c.column), c.expectedCell) << c.name;
        // Exactly one CellEdit per edit, also for Esc and for refused empty text, where it reports
        // the unchanged cell text with committed false.
        ASSERT_EQ(ends_.size(), 1u) << c.name;
        EXPECT_EQ(ends_[0].row, c.row) << c.name;
        EXPECT_EQ(ends_[0].column, c.column) << c.name;
        EXPECT_EQ(ends_[0].text, c.expectedCell) << c.name;
        EXPECT_EQ(ends_[0].committed, c.committed) << c.name;
    }
}

TEST_F(EditListTest, ClickingElsewhereInTheListCommits) {
    DoubleClick(0, kName);
    ASSERT_NE(TextEditor(), nullptr);
    QTest::keyClicks(TextEditor(), "alicia");
    // The click lands on another row and column, which ends the edit as a commit rather than
    // discarding it.
    QTest::mouseClick(list_.viewport(), Qt::LeftButton, {}, CellCentre(2, kNumber));
    EXPECT_FALSE(list_.isEditing());
    EXPECT_EQ(Cell(0, kName), "alicia");
    ASSERT_EQ(ends_.size(), 1u);
    EXPECT_TRUE(ends_[0].committed);
}

TEST_F(EditListTest, DropDownColumnOffersTheOwnersChoices) {
    DoubleClick(1, kGroup);
    // The drop-down column opens a combo box filled from the choices handler instead of a line
    // edit.
    auto* combo = qobject_cast<QComboBox*>(list_.activeEditor());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 3);
    // The combo starts on the cell's current value, so Down from Friends moves to Work in the
    // three-item list.
    EXPECT_EQ(combo->currentText(), "Friends");
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(Cell(1, kGroup), "Work");

    DoubleClick(2, kGroup);
    combo = qobject_cast<QComboBox*>(list_.activeEditor());
    ASSERT_NE(combo, nullptr);
    QTest::keyClick(combo, Qt::Key_Up);
    // Up moves to Family, but Esc discards it and the cell keeps Friends; both edits are still
    // reported, the first committed and the second not.
    QTest::keyClick(combo, Qt::Key_Escape);
    EXPECT_EQ(Cell(2, kGroup), "Friends");
    ASSERT_EQ(ends_.size(), 2u);
    EXPECT_TRUE(ends_[0].committed);
    EXPECT_FALSE(ends_[1].committed);
}

TEST_F(EditListTest, CellsThatCannotBeEditedOpenNoEditor) {
    // Without a zero minimum section size the header would not let the column shrink to 9 pixels,
    // and the width rule would go untested.
    list_.header()->setMinimumSectionSize(0);
    list_.setColumnWidth(kNumber, 9);
    EXPECT_FALSE(list_.beginEdit(0, kHandle)) << "read-only column";
    EXPECT_FALSE(list_.beginEdit(0, kNumber)) << "narrower than 10 pixels";
    EXPECT_FALSE(list_.beginEdit(5, kName)) << "no such row";
    EXPECT_FALSE(list_.beginEdit(0, 7)) << "no such column";
    // Editing is switched back on straight away, so the double clicks below fail only because of
    // the held modifier.
    list_.setInPlaceEditing(false);
    EXPECT_FALSE(list_.beginEdit(0, kName)) << "editing switched off";
    list_.setInPlaceEditing(true);

    DoubleClick(1, kName, Qt::ShiftModifier);
    EXPECT_FALSE(list_.isEditing()) << "shift held";
    DoubleClick(1, kName, Qt::ControlModifier);
    EXPECT_FALSE(list_.isEditing()) << "control held";
    // None of the refused attempts reports an ended edit.
    EXPECT_TRUE(ends_.empty());
}

TEST_F(EditListTest, ColumnFitWidensToContentAndHeaderButNeverNarrows) {
    list_.setColumnWidth(kName, 20);
    // A column already wider than its content keeps its width, because fitting only widens.
    list_.setColumnWidth(kNumber, 300);
    list_.topLevelItem(1)->setText(kName, "a rather long nickname indeed");
    list_.headerItem()->setText(kGroup, "A header much wider than any group");
    // Group's widest text is now its header label, which checks that the header is measured as
    // well as the cells.
    list_.setColumnWidth(kGroup, 10);

    FitColumns(list_);
    const QFontMetrics metrics(list_.font());
    EXPECT_GE(list_.columnWidth(kName), metrics.horizontalAdvance("a rather long nickname indeed"));
    EXPECT_EQ(list_.columnWidth(kNumber), 300);
    EXPECT_GE(list_.columnWidth(kGroup), metrics.horizontalAdvance("A header much wider than any group"));

    // A second fit on already fitted columns must leave their widths unchanged.
    const int fitted = list_.columnWidth(kName);
    FitColumns(list_);
    EXPECT_EQ(list_.columnWidth(kName), fitted);
}

}  // namespace
}  // namespace kolm::manager
