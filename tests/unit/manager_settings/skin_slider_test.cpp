// The skinned slider: the click's position, the scroll codes of a click and a drag, read-only.
#include <gtest/gtest.h>

#include <QTest>
#include <utility>
#include <vector>

#include "../qt_test_application.h"
#include "settings/skin_slider.h"

namespace kolm::manager {
namespace {

class SkinSliderTest : public ::testing::Test {
protected:
    SkinSliderTest() {
        slider_.setRange(0, 100);
        slider_.setThumb({}, 10);
        slider_.resize(110, 20);  // channel from x 5 to x 104 (with the thumb's half length kept free)
        slider_.setScrollHandler([this](int code, int position) { told_.emplace_back(code, position); });
    }
    // The application comes before the first widget.
    bool application_ = (kolm::testing::TestApplication(), true);
    CSkinSlider slider_;
    std::vector<std::pair<int, int>> told_;
};

TEST_F(SkinSliderTest, APointOfTheChannelIsItsShareOfTheRangeRounded) {
    const QRect channel = slider_.channelRect();
    ASSERT_EQ(channel.left(), 5);
    ASSERT_EQ(channel.right(), 104);
    struct Case {
        int x;
        int position;
    };
    // (x − 5) / 99 × 100 + 0.5, cut; outside the channel it stays at the ends.
    for (const Case& c : {Case{5, 0}, Case{6, 1}, Case{54, 49}, Case{55, 51}, Case{104, 100}, Case{0, 0}, Case{109, 100}}) {
        EXPECT_EQ(slider_.positionAt(QPoint(c.x, 10)), c.position) << "x " << c.x;
    }
}

TEST_F(SkinSliderTest, AClickJumpsThereAndADragReportsTrackEndAndPosition) {
    QTest::mousePress(&slider_, Qt::LeftButton, {}, QPoint(55, 10));
    EXPECT_EQ(slider_.value(), 51);
    QTest::mouseMove(&slider_, QPoint(104, 10));
    QTest::mouseRelease(&slider_, Qt::LeftButton, {}, QPoint(6, 10));
    EXPECT_EQ(slider_.value(), 1);
    const std::vector<std::pair<int, int>> expected = {{CSkinSlider::kThumbTrack, 51},
                                                        {CSkinSlider::kEndTrack, 1},
                                                        {CSkinSlider::kThumbPosition, 1}};
    // A move event may or may not reach an offscreen widget between press and release; the codes
    // of the press and the release are what the owner relies on.
    ASSERT_GE(told_.size(), 3u);
    EXPECT_EQ(told_.front(), expected[0]);
    EXPECT_EQ(told_[told_.size() - 2], expected[1]);
    EXPECT_EQ(told_.back(), expected[2]);
}

TEST_F(SkinSliderTest, AClickOnTheThumbItselfTellsNothingAndReadOnlyIgnoresTheMouse) {
    slider_.setValue(51);
    QTest::mouseClick(&slider_, Qt::LeftButton, {}, QPoint(55, 10));
    EXPECT_TRUE(told_.empty());
    slider_.setReadOnly(true);
    QTest::mouseClick(&slider_, Qt::LeftButton, {}, QPoint(6, 10));
    EXPECT_EQ(slider_.value(), 51);
    EXPECT_TRUE(told_.empty());
}

}  // namespace
}  // namespace kolm::manager
