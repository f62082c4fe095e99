/*
 * Draws a QTabBar's tabs from skin bitmaps. Titles kept in titles_ take the place of the bar's own
 * tab texts for both sizing and drawing, and tabSizeHint takes the tab height from the normal
 * bitmap. paintEvent draws each tab through drawTab. drawTab either fills a plain box, stretches
 * the whole bitmap, or draws it in three slices when that is on and there is room.
 */
#include "skin_tab_ctrl.h"

#include <QPainter>
#include <algorithm>

namespace kolm::manager {

namespace {
// Room left and right of a title inside its tab.
constexpr int kTitleMargin = 12;
// A tab is this high when there is no bitmap to take the height from.
constexpr int kPlainTabHeight = 24;
// Tabs without bitmaps are filled with these.
const QColor kPlainTab(214, 218, 224);
const QColor kPlainSelectedTab(255, 255, 255);
}  // namespace

CSkinTabCtrl::CSkinTabCtrl(QWidget* parent) : QTabBar(parent) {
    // No base line, no expanding tabs and no elided titles; tabs wider than the bar scroll
    // instead.
    setDrawBase(false);
    setExpanding(false);
    setUsesScrollButtons(true);
    setElideMode(Qt::ElideNone);
}

void CSkinTabCtrl::SetBitmaps(const QImage& normal, const QImage& selected) {
    normal_ = normal;
    selected_ = selected;
    updateGeometry();
    update();
}

void CSkinTabCtrl::SetThreeSlice(bool on, int leftCap, int rightCap) {
    threeSlice_ = on;
    leftCap_ = std::max(0, leftCap);
    rightCap_ = std::max(0, rightCap);
    update();
}

void CSkinTabCtrl::SetTitles(const QStringList& titles) {
    titles_ = titles;
    // Only as many tabs as both lists hold are renamed; tabs past the list keep their own text.
    for (int i = 0; i < count() && i < titles_.size(); ++i) setTabText(i, titles_[i]);
    updateGeometry();
    update();
}

QSize CSkinTabCtrl::tabSizeHint(int index) const {
    const QString title = index < titles_.size() ? titles_[index] : tabText(index);
    const int height = normal_.isNull() ? kPlainTabHeight : normal_.height();
    const int capWidth = leftCap_ + rightCap_ + 2;
    // A tab is never narrower than both caps plus one middle pixel. Example: caps 5 and 6 with a
    // title 40 pixels wide give max(40+24, 13+1) = 64.
    return {std::max(fontMetrics().horizontalAdvance(title) + 2 * kTitleMargin, capWidth + 1), height};
}

void CSkinTabCtrl::drawTab(QPainter& painter, const QRect& rect, bool current) const {
    const QImage& image = current ? selected_ : normal_;
    if (image.isNull()) {
        painter.fillRect(rect, current ? kPlainSelectedTab : kPlainTab);
        painter.setPen(QColor(150, 156, 164));
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        return;
    }
    // Each cap is one pixel wider than its setting.
    const int left = leftCap_ + 1;
    const int right = rightCap_ + 1;
    // The whole bitmap is stretched when three slices are off or when the bitmap or the tab is too
    // narrow to hold both caps and a middle.
    if (!threeSlice_ || image.width() <= left + right || rect.width() <= left + right) {
        painter.drawImage(rect, image);
        return;
    }
    // The caps at their own width, the middle (the bitmap less both caps) stretched between them.
    painter.drawImage(QRect(rect.left(), rect.top(), left, rect.height()), image,
                      QRect(0, 0, left, image.height()));
    painter.drawImage(QRect(rect.left() + left, rect.top(), rect.width() - left - right, rect.height()), image,
                      QRect(left, 0, image.width() - left - right, image.height()));
    // rect.right()+1 is the tab's exclusive right edge, so the right cap ends flush with it.
    painter.drawImage(QRect(rect.right() + 1 - right, rect.top(), right, rect.height()), image,
                      QRect(image.width() - right, 0, right, image.height()));
}

void CSkinTabCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    for (int i = 0; i < count(); ++i) {
        const bool current = i == currentIndex();
        // Each tab is drawn 2 pixels taller at top and bottom than its tab rectangle. The current
        // tab's text area is extended 2 pixels upward, which raises its centred title by one.
        const QRect tab = tabRect(i).adjusted(0, -2, 0, 2);
        drawTab(painter, tab, current);
        QRect textRect = tab;
        if (current) textRect.adjust(0, -2, 0, 0);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine,
                         i < titles_.size() ? titles_[i] : tabText(i));
    }
}

}  // namespace kolm::manager
