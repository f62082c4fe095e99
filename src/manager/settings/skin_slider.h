#pragma once

#include <QImage>
#include <QSlider>
#include <functional>

namespace kolm::manager {

// The settings' skinned slider (the handset volume, the greeting progress): a thumb image over a
// thin channel, drawn without a background of its own so the page shows through. A click anywhere
// on the channel jumps the thumb there, and dragging follows the mouse; each move is told to the
// owner with the classic scroll codes. A read-only slider ignores the mouse.
class CSkinSlider : public QSlider {
public:
    // The scroll codes the owner is told, with the position.
    enum ScrollCode { kThumbPosition = 4, kThumbTrack = 5, kEndTrack = 8 };
    using ScrollHandler = std::function<void(int code, int position)>;

    explicit CSkinSlider(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

    void setScrollHandler(ScrollHandler handler) { scrollHandler_ = std::move(handler); }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool readOnly() const { return readOnly_; }
    // The thumb's image (a null image draws a plain thumb) and its length along the channel.
    void setThumb(const QImage& image, int length);

    // The channel the thumb runs in: the control less the thumb's half length at both ends,
    // shrunk by 2 pixels across (by 1 for a vertical slider).
    QRect channelRect() const;
    // The position a point of the channel stands for: min + ratio × (max − min) + 0.5, cut.
    int positionAt(const QPoint& point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Moves the thumb to the point; true when it moved.
    bool moveThumbTo(const QPoint& point);
    void tell(int code);

    ScrollHandler scrollHandler_;
    QImage thumb_;
    int thumbLength_ = 10;
    bool readOnly_ = false;
    bool dragging_ = false;
    bool moved_ = false;
};

}  // namespace kolm::manager
