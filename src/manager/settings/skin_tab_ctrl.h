#pragma once

#include <QImage>
#include <QStringList>
#include <QTabBar>

namespace kolm::manager {

// The settings sheet's tab strip, drawn from two skin bitmaps (one for the tabs, one for the
// current tab) instead of the style's own tabs. With three slices on, each bitmap's end caps are
// copied at their own width and only its middle is stretched, so the rounded corners keep their
// shape on tabs of any width.
class CSkinTabCtrl final : public QTabBar {
public:
    explicit CSkinTabCtrl(QWidget* parent = nullptr);

    void SetBitmaps(const QImage& normal, const QImage& selected);
    void SetThreeSlice(bool on, int leftCap, int rightCap);
    // The tab texts, one per tab in tab order.
    void SetTitles(const QStringList& titles);
    const QStringList& titles() const { return titles_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    QSize tabSizeHint(int index) const override;

private:
    void drawTab(QPainter& painter, const QRect& rect, bool current) const;

    QImage normal_;
    QImage selected_;
    bool threeSlice_ = false;
    int leftCap_ = 0;
    int rightCap_ = 0;
    QStringList titles_;
};

}  // namespace kolm::manager
