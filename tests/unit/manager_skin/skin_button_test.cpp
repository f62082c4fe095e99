/*
 * Tests the skin painting helpers and CSkinButton. The painting tests draw into white targets with
 * PaintSkinImage and compare pixels, using CappedImage to tell unscaled caps from a stretched
 * middle, and they check GreyImage against luminance weights. The button tests save solid-colour
 * BMP faces into a per-test temporary folder for the normal, pressed and over states. They then
 * read the colour at the button centre to see which face, or grey version of it, is painted after
 * mouse, key and focus events. All buttons are children of one window, and a click on any of them
 * raises clicks_.
 */
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "frame/skin/skin_button.h"
#include "frame/skin/skin_painting.h"
#include "qt_support.h"

namespace kolm::manager {
namespace {

using testing::PixelAt;
using testing::QtTest;
using testing::Rendered;
using testing::SaveBmp;
using testing::Solid;

// Each state has its own colour, so Face can tell from one pixel which image is painted.
const QColor kNormal(200, 0, 0);
const QColor kPressed(0, 200, 0);
const QColor kOver(0, 0, 200);
const QColor kSelected(200, 200, 0);
const QColor kDisabled(0, 200, 200);

// A 30 x 20 image whose cap columns each have their own colour and whose middle is uniform, so
// unscaled caps and a stretched middle can be told apart pixel by pixel.
QImage CappedImage() {
    QImage image = Solid(30, 20, QColor(0, 128, 0));
    for (int x = 0; x < kSkinCapWidth; ++x) {
        for (int y = 0; y < 20; ++y) {
            image.setPixelColor(x, y, QColor(20 * x + 5, 0, 0));
            image.setPixelColor(29 - x, y, QColor(0, 0, 20 * x + 5));
        }
    }
    return image;
}

// The painter is ended before the image is returned, so the image is no longer being painted on
// when it is copied out.
QImage Paint(int width, int height, const std::function<void(QPainter&)>& draw) {
    QImage target(width, height, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter painter(&target);
    draw(painter);
    painter.end();
    return target;
}

TEST(SkinPaintingTest, ThreeSliceKeepsTheCapsAndStretchesOnlyTheMiddle) {
    const QImage source = CappedImage();
    // The 30-pixel source goes into a 40-pixel rectangle: the caps keep their columns at both
    // edges and only the middle widens, by 10.
    const QImage painted = Paint(40, 20, [&](QPainter& p) { PaintSkinImage(p, source, QRect(0, 0, 40, 20), true); });
    for (int x = 0; x < kSkinCapWidth; ++x) {
        EXPECT_EQ(PixelAt(painted, x, 10), source.pixelColor(x, 10)) << "left cap column " << x;
        EXPECT_EQ(PixelAt(painted, 39 - x, 10), source.pixelColor(29 - x, 10)) << "right cap column " << x;
    }
    for (int x = kSkinCapWidth; x < 40 - kSkinCapWidth; ++x) {
        EXPECT_EQ(PixelAt(painted, x, 10), QColor(0, 128, 0)) << "middle column " << x;
    }
}

TEST(SkinPaintingTest, WholeImageIsScaledWhenSlicingIsOffOrNotNeeded) {
    const QImage source = CappedImage();
    // Scaled to twice its width, the first source column covers two target columns; sliced, the
    // second target column would be the second source column.
    const QImage stretched =
        Paint(60, 20, [&](QPainter& p) { PaintSkinImage(p, source, QRect(0, 0, 60, 20), false); });
    // Scaled to 60, target columns 0 and 1 both come from source column 0 and target column 2 from
    // source column 1, whose colour differs from source column 2. Target column 30 maps to source
    // column 15, in the green middle.
    EXPECT_EQ(PixelAt(stretched, 0, 10), source.pixelColor(0, 10));
    EXPECT_NE(PixelAt(stretched, 2, 10), source.pixelColor(2, 10));
    EXPECT_EQ(PixelAt(stretched, 30, 10), QColor(0, 128, 0));

    // When the target is as wide as the source, slicing moves no pixel, so the result equals the
    // source converted to the target format.
    const QImage sameWidth = Paint(30, 20, [&](QPainter& p) { PaintSkinImage(p, source, QRect(0, 0, 30, 20), true); });
    EXPECT_EQ(sameWidth, source.convertToFormat(QImage::Format_RGB32));
}

TEST(SkinPaintingTest, GreyFilterUsesTheLuminanceWeights) {
    const struct {
        QColor in;
        int grey;
    } cases[] = {
        {QColor(255, 0, 0), 76}, {QColor(0, 255, 0), 150}, {QColor(0, 0, 255), 29},
        {QColor(200, 100, 50), 124}, {QColor(255, 255, 255), 255}, {QColor(0, 0, 0), 0},
    };
    // Expected greys follow 0.299 R + 0.587 G + 0.114 B, rounded. Pure red gives 76.245 → 76,
    // green 149.685 → 150 and blue 29.07 → 29, while (200, 100, 50) gives 59.8 + 58.7 + 5.7 =
    // 124.2 → 124.
    for (const auto& c : cases) {
        const QImage grey = GreyImage(Solid(2, 2, c.in));
        EXPECT_EQ(grey.pixelColor(1, 1), QColor(c.grey, c.grey, c.grey)) << c.in.name().toStdString();
    }
}

class SkinButtonTest : public QtTest {
protected:
    void SetUp() override {
        // Every image path below lives in dir_, so SetUp stops the test if the temporary folder
        // could not be made.
        ASSERT_TRUE(dir_.isValid());
        normal_ = SaveBmp(dir_, "b_n.bmp", Solid(30, 20, kNormal));
        pressed_ = SaveBmp(dir_, "b_d.bmp", Solid(30, 20, kPressed));
        over_ = SaveBmp(dir_, "b_o.bmp", Solid(30, 20, kOver));
        window_.resize(200, 100);
    }

    // Each button gets the same three face images and empty icon, disabled and last paths, which
    // leave those unset; x lets several buttons sit side by side without overlapping.
    CSkinButton& AddButton(CheckMode mode = CheckMode::Push, int x = 0) {
        auto* button = new CSkinButton(&window_, mode);
        button->setGeometry(x, 0, 30, 20);
        button->SetButtonImages({}, normal_, pressed_, over_, {}, {});
        QObject::connect(button, &QAbstractButton::clicked, [this] { ++clicks_; });
        window_.show();
        return *button;
    }

    // The centre of a 30 x 20 button shows the face image, away from any edge.
    static QColor Face(CSkinButton& button) { return PixelAt(Rendered(button), 15, 10); }

    QTemporaryDir dir_;
    QString normal_, pressed_, over_;
    QWidget window_;
    int clicks_ = 0;
};

TEST_F(SkinButtonTest, ClickCountsOnlyWhenReleasedOverTheButton) {
    const QPoint inside(15, 10);
    const QPoint outside(100, 50);
    const struct {
        const char* name;
        std::vector<QPoint> moves;  // while the button is held
        QPoint release;
        int clicks;
    } cases[] = {
        {"press and release inside", {}, inside, 1},
        {"released outside", {outside}, outside, 0},
        {"left and came back", {outside, inside}, inside, 1},
    };
    // Each case makes a fresh button and deletes it at the end, so state from one press does not
    // carry into the next case.
    for (const auto& c : cases) {
        clicks_ = 0;
        CSkinButton& button = AddButton();
        QTest::mousePress(&button, Qt::LeftButton, {}, inside);
        EXPECT_TRUE(button.isDown()) << c.name;
        EXPECT_TRUE(button.isPressTracking()) << c.name;
        EXPECT_EQ(Face(button), kPressed) << c.name;
        for (const QPoint& p : c.moves) {
            // The move is built by hand so that it carries the left button as held, which the
            // button needs to keep tracking the press while the pointer goes out and back.
            QMouseEvent move(QEvent::MouseMove, QPointF(p), button.mapToGlobal(QPointF(p)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&button, &move);
            // The button shows as down only while the pointer is over it.
            EXPECT_EQ(button.isDown(), p == inside) << c.name;
        }
        QTest::mouseRelease(&button, Qt::LeftButton, {}, c.release);
        EXPECT_EQ(clicks_, c.clicks) << c.name;
        EXPECT_FALSE(button.isDown()) << c.name;
        EXPECT_FALSE(button.isPressTracking()) << c.name;
        delete &button;
    }
}

TEST_F(SkinButtonTest, HoverShowsTheOverImageAndTheHandCursorUntilTheMouseLeaves) {
    CSkinButton& button = AddButton();
    // An I-beam cursor is set first so the test can see it restored after the hand cursor shown on
    // hover.
    button.setCursor(Qt::IBeamCursor);
    EXPECT_EQ(Face(button), kNormal);

    QTest::mouseMove(&button, QPoint(15, 10));
    EXPECT_TRUE(button.isHovering());
    EXPECT_EQ(Face(button), kOver);
    EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);

    // Pressing ends hovering, and the pressed face takes over from the over face.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(15, 10));
    EXPECT_FALSE(button.isHovering());
    EXPECT_EQ(Face(button), kPressed);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(15, 10));

    // The leave event is sent directly, so hovering ends without moving the pointer.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.isHovering());
    EXPECT_EQ(Face(button), kNormal);
    EXPECT_EQ(button.cursor().shape(), Qt::IBeamCursor);
}

TEST_F(SkinButtonTest, ImageRulesOfSetButtonImages) {
    CSkinButton& button = AddButton();
    // "NULL" drops the over image: hovering shows the normal face.
    button.SetButtonImages({}, {}, {}, "NULL", {}, {});
    QTest::mouseMove(&button, QPoint(15, 10));
    EXPECT_EQ(Face(button), kNormal);

    // Empty paths leave images as they are; the normal image doubled as disabled image, greyed.
    button.setEnabled(false);
    // With no disabled image, the normal face (200, 0, 0) is greyed to 0.299 × 200 = 59.8 → 60.
    const int grey = qRound(0.299 * kNormal.red());
    EXPECT_EQ(Face(button), QColor(grey, grey, grey));

    // An explicit disabled image wins, also greyed.
    button.SetButtonImages({}, {}, {}, {}, SaveBmp(dir_, "b_disable.bmp", Solid(30, 20, kDisabled)), {});
    // The disabled colour (0, 200, 200) greys to 0.587 × 200 + 0.114 × 200 = 140.2 → 140.
    const int greyDisabled = qRound(0.587 * kDisabled.green() + 0.114 * kDisabled.blue());
    EXPECT_EQ(Face(button), QColor(greyDisabled, greyDisabled, greyDisabled));

    // A normal image that cannot be loaded leaves the plain face colour.
    button.setEnabled(true);
    // Unlike an empty path, a path that cannot be loaded is not ignored: the red normal face is no
    // longer painted.
    button.SetButtonImages({}, dir_.filePath("missing_n.bmp"), {}, {}, {}, {});
    EXPECT_EQ(Face(button), button.palette().color(QPalette::Button));
}

TEST_F(SkinButtonTest, IconIsCentredUnscaledAndGreyedWhenDisabled) {
    CSkinButton& button = AddButton();
    const QColor iconColour(255, 0, 255);
    button.SetButtonImages(SaveBmp(dir_, "icon.bmp", Solid(4, 4, iconColour)), {}, {}, {}, {}, {});
    const QImage enabled = Rendered(button);
    // A 4 x 4 icon centred in 30 x 20 starts at ((30 − 4) / 2, (20 − 4) / 2) = (13, 8) and ends at
    // (16, 11). The pixels just outside it show the normal face, so the icon was not scaled.
    EXPECT_EQ(PixelAt(enabled, 13, 8), iconColour);
    EXPECT_EQ(PixelAt(enabled, 16, 11), iconColour);
    EXPECT_EQ(PixelAt(enabled, 12, 8), kNormal);
    EXPECT_EQ(PixelAt(enabled, 17, 11), kNormal);

    button.setEnabled(false);
    // Greyed, the icon colour (255, 0, 255) becomes 76.245 + 29.07 = 105.3 → 105.
    const int grey = qRound(0.299 * 255 + 0.114 * 255);
    EXPECT_EQ(PixelAt(Rendered(button), 14, 9), QColor(grey, grey, grey));
}

TEST_F(SkinButtonTest, CheckAndSelectedFlagsChooseTheFace) {
    CSkinButton& push = AddButton(CheckMode::Push);
    // A push button ignores setCheck, so it never reports itself checked.
    push.setCheck(true);
    EXPECT_FALSE(push.check());

    CSkinButton& toggle = AddButton(CheckMode::Toggle, 40);
    toggle.SetSelectedImage(SaveBmp(dir_, "b_sel.bmp", Solid(30, 20, kSelected)));
    toggle.setSelectedFlag(true);
    // An unchecked toggle with the selected flag set shows the selected image.
    EXPECT_EQ(Face(toggle), kSelected);
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(15, 10));
    EXPECT_TRUE(toggle.check());
    EXPECT_EQ(Face(toggle), kPressed);  // the check outranks the selected image
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(15, 10));
    EXPECT_FALSE(toggle.check());

    toggle.setFocus();
    QTest::keyClick(&toggle, Qt::Key_Space);
    EXPECT_TRUE(toggle.check());
    // The two mouse clicks and the Space key on the toggle each count once; the push button was
    // never clicked.
    EXPECT_EQ(clicks_, 3);
}

TEST_F(SkinButtonTest, CheckingARadioButtonClearsTheOthersOfItsGroupOnly) {
    CSkinButton& a = AddButton(CheckMode::Radio, 0);
    CSkinButton& b = AddButton(CheckMode::Radio, 40);
    CSkinButton& c = AddButton(CheckMode::Radio, 80);
    CSkinButton& other = AddButton(CheckMode::Radio, 120);
    // Only the fourth button moves to group 1; the other three share the default group.
    other.setRadioGroup(1);
    a.setCheck(true);
    other.setCheck(true);

    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(15, 10));
    EXPECT_FALSE(a.check());
    EXPECT_TRUE(b.check());
    EXPECT_FALSE(c.check());
    // other is in a different group, so checking b leaves it checked.
    EXPECT_TRUE(other.check());
    EXPECT_EQ(Face(a), kNormal);
    EXPECT_EQ(Face(b), kPressed);

    // Clicking the checked one keeps it checked.
    QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(15, 10));
    EXPECT_TRUE(b.check());
}

TEST_F(SkinButtonTest, LosingTheFocusEndsPressTracking) {
    CSkinButton& button = AddButton();
    // In an active window setFocus gives the button real focus, so clearFocus below delivers a
    // focus loss to it.
    QApplication::setActiveWindow(&window_);
    button.setFocus();
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(15, 10));
    ASSERT_TRUE(button.isPressTracking());
    button.clearFocus();
    EXPECT_FALSE(button.isPressTracking());
    EXPECT_FALSE(button.isDown());
    // The release after the focus loss must not count as a click, since tracking had already
    // ended.
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(15, 10));
    EXPECT_EQ(clicks_, 0);
}

}  // namespace
}  // namespace kolm::manager
