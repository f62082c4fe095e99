#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <optional>

namespace kolm::manager {

// A label that shows a bitmap behind its text: stretched over the label, or with unscaled end
// caps and a stretched middle. Without a bitmap it is transparent unless told otherwise, and then
// fills its background colour.
class CPictureLabel : public QLabel {
public:
    static constexpr QColor kDefaultBackground{225, 225, 225};
    // The bitmap starts this far left of the label's left edge.
    static constexpr int kBitmapOffset = 4;

    explicit CPictureLabel(QWidget* parent = nullptr);

    // Sets the bitmap (a null image removes it) and makes the label opaque.
    void setBitmap(const QImage& bitmap);
    // End caps of the bitmap; the left cap shows leftCap + 1 columns. Zero for both: no caps.
    void setCaps(int leftCap, int rightCap);
    void setBackgroundColour(const QColor& colour);
    void setTransparent(bool transparent);
    void setMultiLine(bool multiLine);
    void setTextColour(const QColor& colour);
    // The text font; without one the parent's font is used.
    void setLabelFont(const QFont& font);

    bool isTransparent() const { return transparent_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool hasCaps() const { return leftCap_ > 0 || rightCap_ > 0; }

    QImage bitmap_;
    int leftCap_ = 0;
    int rightCap_ = 0;
    QColor background_ = kDefaultBackground;
    bool transparent_ = true;
    bool multiLine_ = false;
    std::optional<QColor> textColour_;
    std::optional<QFont> font_;
};

}  // namespace kolm::manager
