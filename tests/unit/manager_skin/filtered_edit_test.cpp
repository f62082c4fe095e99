/*
 * Checks that CFilteredEdit keeps only characters from its valid set when typing and pasting, and
 * beeps through the injected handler for each refused keystroke. Each case resets the valid set,
 * the text and the beep count on the one fixture edit, so cases do not leak into each other. An
 * empty set switches filtering off.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "frame/skin/filtered_edit.h"
#include "qt_support.h"

namespace kolm::manager {
namespace {

using testing::QtTest;

class FilteredEditTest : public QtTest {
protected:
    // The injected beeper counts its calls, so tests can tell how many keystrokes were refused.
    CFilteredEdit edit_{nullptr, [this] { ++beeps_; }};
    int beeps_ = 0;
};

TEST_F(FilteredEditTest, TypingKeepsOnlyValidCharactersAndBeepsForTheRest) {
    const struct {
        const char* name;
        QString valid;
        QString initial;
        QString typed;
        int backspaces;
        QString expected;
        int beeps;
    } cases[] = {
        {"digits", kDigits, "", "0123456789", 0, "0123456789", 0},
        {"letter refused", kDigits, "12", "a", 0, "12", 1},
        {"mixed", kDigits, "", "1a2 b+3", 0, "123", 4},
        {"plus allowed in dial set", kDialDigits, "", "+49x1", 0, "+491", 1},
        {"backspace always works", kDigits, "123", "", 2, "1", 0},
        {"empty set takes everything", "", "", "a+1 z", 0, "a+1 z", 0},
    };
    // In "1a2 b+3" the two letters, the space and the plus are refused, giving 123 and four beeps;
    // Backspace is never filtered, so two of them turn 123 into 1.
    for (const auto& c : cases) {
        edit_.setValidCharacters(c.valid);
        edit_.setText(c.initial);
        // Moves the cursor to the end without selecting, so typed text is appended to the initial
        // text instead of replacing it.
        edit_.end(false);
        beeps_ = 0;
        QTest::keyClicks(&edit_, c.typed);
        for (int i = 0; i < c.backspaces; ++i) QTest::keyClick(&edit_, Qt::Key_Backspace);
        EXPECT_EQ(edit_.text(), c.expected) << c.name;
        EXPECT_EQ(beeps_, c.beeps) << c.name;
    }
}

TEST_F(FilteredEditTest, PasteInsertsTheClipboardOnlyWhenEveryCharacterIsValid) {
    const struct {
        const char* name;
        QString valid;
        QString clipboard;
        QString expected;  // after pasting into "9|9" with the cursor in the middle
    } cases[] = {
        {"digits only", kDigits, "123", "91239"},
        {"one letter spoils it", kDigits, "12a3", "99"},
        {"trailing line break spoils it", kDigits, "123\n", "99"},
        {"plus in dial set", kDialDigits, "+44", "9+449"},
        {"plus not in digit set", kDigits, "+44", "99"},
        {"unfiltered", "", "a b", "9a b9"},
    };
    // Each case pastes twice into "99" with the cursor between the digits, once by Ctrl+V and once
    // through pasteFiltered. A clipboard with any invalid character, even a trailing line break,
    // inserts nothing, and unlike typing it gives no beep.
    for (const auto& c : cases) {
        edit_.setValidCharacters(c.valid);
        edit_.setText("99");
        edit_.setCursorPosition(1);
        QGuiApplication::clipboard()->setText(c.clipboard);
        beeps_ = 0;
        QTest::keyClick(&edit_, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit_.text(), c.expected) << c.name << " (keyboard)";
        EXPECT_EQ(beeps_, 0) << c.name;

        edit_.setText("99");
        edit_.setCursorPosition(1);
        edit_.pasteFiltered();
        EXPECT_EQ(edit_.text(), c.expected) << c.name << " (menu)";
    }
}

TEST_F(FilteredEditTest, PasteRespectsTheLengthLimit) {
    edit_.setValidCharacters(kDigits);
    edit_.setMaxLength(4);
    edit_.setText("");
    QGuiApplication::clipboard()->setText("123456");
    QTest::keyClick(&edit_, Qt::Key_V, Qt::ControlModifier);
    // Six pasted digits under a four-character limit are cut to the first four rather than
    // refused.
    EXPECT_EQ(edit_.text(), "1234");
}

}  // namespace
}  // namespace kolm::manager
