/*
 * Covers three label widgets. CStaticLink and CTextLabel open a target through an injected opener
 * when clicked. CTextLabel's gradient and CPictureLabel's capped bitmap are checked by rendering
 * them and reading pixels. In the LinkTest fixture, Opener records every target it is given and
 * returns a chosen success, and Beep counts beeps, so a test can see what a click tried to open
 * and whether a failure was signalled.
 */
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

#include "frame/skin/picture_label.h"
#include "frame/skin/static_link.h"
#include "frame/skin/text_label.h"
#include "qt_support.h"

namespace kolm::manager {
namespace {

using testing::PixelAt;
using testing::QtTest;
using testing::Rendered;
using testing::Solid;

class LinkTest : public QtTest {
protected:
    // The result flag lets a case make the opener report failure.
    DesktopOpener Opener(bool result) {
        return [this, result](const QString& target) {
            opened_.push_back(target);
            return result;
        };
    }
    Beeper Beep() {
        return [this] { ++beeps_; };
    }
    std::vector<QString> opened_;
    int beeps_ = 0;
};

TEST_F(LinkTest, ClickOpensTheTargetAndMarksTheLinkVisitedOnlyOnSuccess) {
    const struct {
        const char* name;
        QString target;
        bool mail;
        bool opens;
        QString expectedTarget;
    } cases[] = {
        {"own target", "https://example.org/support", false, true, "https://example.org/support"},
        {"shown text as target", "", false, true, "www.example.org"},
        {"mail link", "help@example.org", true, true, "mailto:help@example.org"},
        {"opener fails", "https://example.org/", false, false, "https://example.org/"},
    };
    // An empty target makes the link open its shown text, and the mail flag prefixes "mailto:".
    // Only a successful open marks the link visited and changes its colour; a failed one beeps
    // once and leaves it unvisited.
    for (const auto& c : cases) {
        opened_.clear();
        beeps_ = 0;
        CStaticLink link(c.target, c.mail, Opener(c.opens), Beep());
        link.setText("www.example.org");
        // Sizing the link to its hint makes the click at (2, 2) land on the link text.
        link.resize(link.sizeHint());
        EXPECT_EQ(link.linkColour(), CStaticLink::kUnvisitedColour) << c.name;
        QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_EQ(opened_, std::vector<QString>{c.expectedTarget}) << c.name;
        EXPECT_EQ(link.visited(), c.opens) << c.name;
        EXPECT_EQ(link.linkColour(), c.opens ? CStaticLink::kVisitedColour : CStaticLink::kUnvisitedColour) << c.name;
        EXPECT_EQ(beeps_, c.opens ? 0 : 1) << c.name;
    }
}

TEST_F(LinkTest, TextLabelClickNotifiesOrOpensByItsLinkMode) {
    const struct {
        const char* name;
        CTextLabel::LinkMode mode;
        QString target;
        bool notify;
        std::vector<QString> opened;
        int notices;
    } cases[] = {
        {"no link", CTextLabel::LinkMode::None, "", false, {}, 0},
        {"open the target", CTextLabel::LinkMode::Open, "https://example.org", false, {"https://example.org"}, 0},
        {"open the text", CTextLabel::LinkMode::Open, "", false, {"sales@example.org"}, 0},
        {"mail the text", CTextLabel::LinkMode::Mail, "", false, {"mailto:sales@example.org"}, 0},
        {"notify wins", CTextLabel::LinkMode::Open, "https://example.org", true, {}, 1},
    };
    // Open uses the target or, when that is empty, the label text, and Mail prefixes "mailto:" to
    // the text. With notify set, the click handler is called and nothing is opened, whatever the
    // mode.
    for (const auto& c : cases) {
        opened_.clear();
        int notices = 0;
        CTextLabel label(nullptr, Opener(true));
        label.setLabelText("sales@example.org");
        label.resize(150, 20);
        label.setLink(c.mode, c.target, c.notify);
        // Every case gets a handler, so the counter shows whether the click was passed on to it or
        // went to the opener.
        label.setClickHandler([&notices] { ++notices; });
        QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(opened_, c.opened) << c.name;
        EXPECT_EQ(notices, c.notices) << c.name;
    }
}

TEST_F(QtTest, TextLabelGradientRunsFromStartToEndColour) {
    CTextLabel label;
    label.resize(40, 10);
    // The gradient runs left to right: on a 40-pixel width, column 20 is about halfway, so each
    // channel is half its end value, 200 / 2 = 100 and 100 / 2 = 50.
    label.setBackgroundColour(QColor(0, 0, 0), QColor(200, 100, 0), 5);
    const QImage shot = Rendered(label);
    EXPECT_EQ(PixelAt(shot, 0, 5), QColor(0, 0, 0));
    EXPECT_EQ(PixelAt(shot, 20, 5), QColor(100, 50, 0));
    EXPECT_EQ(PixelAt(shot, 39, 5), QColor(200, 100, 0));
}

TEST_F(QtTest, PictureLabelKeepsItsCapsAndStartsFourPixelsLeft) {
    // The white, auto-filled parent gives the label something to show through while it has no
    // bitmap.
    QWidget parent;
    parent.resize(100, 40);
    parent.setAutoFillBackground(true);
    parent.setPalette(QPalette(Qt::white));
    CPictureLabel label(&parent);
    label.setGeometry(0, 0, 60, 20);
    // With no bitmap the label reports itself transparent; setting one makes it opaque.
    EXPECT_TRUE(label.isTransparent());

    // Left cap of 5 (+1 shown) red-ish columns, a green middle, a right cap of 5 blue columns.
    QImage bitmap = Solid(30, 20, QColor(0, 128, 0));
    // Columns 0 to 5 get distinct red shades and columns 25 to 29 distinct blue shades, so every
    // cap column can be matched by its colour.
    for (int x = 0; x < 6; ++x) {
        for (int y = 0; y < 20; ++y) bitmap.setPixelColor(x, y, QColor(40 * x + 10, 0, 0));
    }
    for (int x = 25; x < 30; ++x) {
        for (int y = 0; y < 20; ++y) bitmap.setPixelColor(x, y, QColor(0, 0, 40 * (x - 25) + 10));
    }
    label.setBitmap(bitmap);
    label.setCaps(5, 5);
    EXPECT_FALSE(label.isTransparent());

    const QImage shot = Rendered(label);
    // The label is 60 wide and the bitmap is drawn four pixels to the left, so x 0 shows bitmap
    // column 4 and x 1 shows column 5. The right cap stays unscaled at the right edge, so x 55 to
    // 59 show columns 25 to 29, and x 30 falls in the stretched green middle.
    EXPECT_EQ(PixelAt(shot, 0, 10), bitmap.pixelColor(4, 10));  // drawn from x = -4
    EXPECT_EQ(PixelAt(shot, 1, 10), bitmap.pixelColor(5, 10));
    EXPECT_EQ(PixelAt(shot, 30, 10), QColor(0, 128, 0));
    EXPECT_EQ(PixelAt(shot, 55, 10), bitmap.pixelColor(25, 10));
    EXPECT_EQ(PixelAt(shot, 59, 10), bitmap.pixelColor(29, 10));
}

}  // namespace
}  // namespace kolm::manager
