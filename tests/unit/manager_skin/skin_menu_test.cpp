/*
 * Tests CSkinMenu, whose items are appended with a kind, an id, a text and an optional sound file.
 * The fixture builds four items: a plain one with a sound, a separator, a plain one with the
 * longest text, and a disabled one with a sound. It records every sound the menu asks to play. The
 * tests check the item layout, which sounds hovering plays, the painted colours, and how
 * blue-green-red values become QColor.
 */
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

#include "frame/skin/skin_menu.h"
#include "qt_support.h"

namespace kolm::manager {
namespace {

using testing::PixelAt;
using testing::QtTest;

class SkinMenuTest : public QtTest {
protected:
    // The sound callback only records each file asked for, so nothing is played during the tests.
    SkinMenuTest() : menu_([this](const QString& file) { sounds_.push_back(file); }) {
        menu_.SetFont(QFont("Tahoma", 8));
        // The colours are given as blue-green-red values. The tests below find the fourth as the
        // highlight fill, the fifth as the highlight frame and separator line, and the second as
        // the plain item background.
        menu_.SetColours(ColourFromBgr(0), ColourFromBgr(0xFFFFFF), ColourFromBgr(0x606060), ColourFromBgr(0xC7B7BB),
                         ColourFromBgr(0xE6E6E6));
        call_ = menu_.AppendItem(CSkinMenu::Plain, 42768, "Call", "call.wav");
        separator_ = menu_.AppendItem(CSkinMenu::Separator, 0, {});
        profile_ = menu_.AppendItem(CSkinMenu::Plain, 42769, "View the profile of this contact", {});
        blocked_ = menu_.AppendItem(CSkinMenu::Disabled, 42773, "Block", "block.wav");
    }

    CSkinMenu menu_;
    std::vector<QString> sounds_;
    QAction* call_;
    QAction* separator_;
    QAction* profile_;
    QAction* blocked_;
};

TEST_F(SkinMenuTest, EveryItemTakesTheWidestTextPlusPaddingSeparatorsAreSixHigh) {
    const QFontMetrics metrics(QFont("Tahoma", 8));
    // Every item is as wide as the widest text, here the profile item's, plus 30, and as high as a
    // font line plus 4; separators share that width but are 6 high.
    const QSize item(metrics.horizontalAdvance("View the profile of this contact") + 30, metrics.height() + 4);
    EXPECT_EQ(menu_.itemSize(), item);
    EXPECT_EQ(menu_.actionGeometry(call_).size(), item);
    EXPECT_EQ(menu_.actionGeometry(profile_).size(), item);
    EXPECT_EQ(menu_.actionGeometry(blocked_).size(), item);
    EXPECT_EQ(menu_.actionGeometry(separator_).size(), QSize(item.width(), 6));
    EXPECT_EQ(menu_.actionGeometry(call_).topLeft(), QPoint(0, 0));
    // Items stack from the top, so the separator, second in the menu, starts one item height down.
    EXPECT_EQ(menu_.actionGeometry(separator_).top(), item.height());
}

TEST_F(SkinMenuTest, HighlightingAnEnabledItemPlaysItsSound) {
    const struct {
        const char* name;
        QAction* action;
        std::vector<QString> sounds;
    } cases[] = {
        {"item with a sound", call_, {"call.wav"}},
        {"item without a sound stops the one playing", profile_, {""}},
        {"disabled item stays silent", blocked_, {}},
    };
    for (const auto& c : cases) {
        sounds_.clear();
        // hovered is emitted directly, as the menu would on highlighting an item. The item without
        // a sound asks for the empty file name, and the disabled item asks for nothing.
        emit menu_.hovered(c.action);
        EXPECT_EQ(sounds_, c.sounds) << c.name;
    }
    sounds_.clear();
    // With sound switched off, even the item with a sound asks for nothing.
    menu_.setSoundOn(false);
    emit menu_.hovered(call_);
    EXPECT_TRUE(sounds_.empty());
}

TEST_F(SkinMenuTest, ItemsAreDrawnInTheMenuColoursWithAFlatHighlight) {
    menu_.show();
    // Making call_ active is what makes it the highlighted item in the rendered image.
    menu_.setActiveAction(call_);
    EXPECT_EQ(menu_.activeAction(), call_);
    const QImage shot = testing::Rendered(menu_);
    const QRect call = menu_.actionGeometry(call_);
    const QRect separator = menu_.actionGeometry(separator_);
    const QRect profile = menu_.actionGeometry(profile_);
    // One point is taken 2 pixels inside the right edge and one on the top-left corner, so they
    // hit the highlight fill and its frame.
    EXPECT_EQ(PixelAt(shot, call.right() - 2, call.center().y()), QColor(0xBB, 0xB7, 0xC7)) << "highlight";
    EXPECT_EQ(PixelAt(shot, call.left(), call.top()), QColor(0xE6, 0xE6, 0xE6)) << "highlight frame";
    EXPECT_EQ(PixelAt(shot, profile.right() - 2, profile.center().y()), QColor(Qt::white)) << "plain item";
    EXPECT_EQ(PixelAt(shot, separator.center().x(), separator.top() + 3), QColor(0xE6, 0xE6, 0xE6)) << "separator";
    // The separator line stops short of the item edge, so 2 pixels in from the left shows the
    // white background.
    EXPECT_EQ(PixelAt(shot, separator.left() + 2, separator.top() + 3), QColor(Qt::white)) << "separator inset";
    menu_.hide();

    // A disabled item is never highlighted.
    menu_.setActiveAction(blocked_);
    EXPECT_NE(menu_.activeAction(), blocked_);
}

TEST(SkinMenuColourTest, ColoursAreReadAsBlueGreenRed) {
    // The lowest byte becomes red and the third byte blue, so 0x0000FF gives pure red and 0xC7B7BB
    // gives red 0xBB and blue 0xC7.
    EXPECT_EQ(ColourFromBgr(0xC7B7BB), QColor(0xBB, 0xB7, 0xC7));
    EXPECT_EQ(ColourFromBgr(0x0000FF), QColor(255, 0, 0));
}

}  // namespace
}  // namespace kolm::manager
