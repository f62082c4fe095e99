#pragma once

#include <QColor>
#include <QCursor>
#include <QLabel>
#include <QTimer>
#include <functional>
#include <optional>

#include "frame/skin/control_services.h"

namespace kolm::manager {

// The caption label of the pages: its own colours, font attributes, frame, an optional gradient
// background, flashing, and an optional link action on click. Each setter repaints the label and
// the parent area beneath it.
class CTextLabel : public QLabel {
public:
    enum class LinkMode { None = 0, Open = 1, Mail = 2 };
    enum class FlashMode { None, Text, Background };
    // How often flashing toggles the flashed part.
    static constexpr int kFlashIntervalMs = 500;

    explicit CTextLabel(QWidget* parent = nullptr, DesktopOpener opener = {});

    void setLabelText(const QString& text);
    void setTextColour(const QColor& colour);
    // A plain background, or vertical bands from `colour` to `gradientEnd` (at most one per pixel of
    // width) when an end colour and more than one band are given.
    void setBackgroundColour(const QColor& colour, std::optional<QColor> gradientEnd = std::nullopt, int bands = 0);
    void setBold(bool bold);
    void setUnderline(bool underline);
    void setItalic(bool italic);
    void setFontPointSize(int points);
    void setFaceName(const QString& face);
    void setSunken(bool sunken);
    void setBorder(bool border);
    void setTransparent(bool transparent);
    void setFlash(FlashMode mode);
    // A click notifies the owner when `notify` is set (through the click handler); otherwise Open
    // opens the target (or the label text) and Mail opens "mailto:" + the label text.
    void setLink(LinkMode mode, const QString& target = {}, bool notify = false);
    void setLabelCursor(const QCursor& cursor);
    void setClickHandler(std::function<void()> handler) { clickHandler_ = std::move(handler); }

    QColor textColour() const;
    // The colour of band `band` of `bands` in a gradient from `start` to `end`.
    static QColor BandColour(const QColor& start, const QColor& end, int band, int bands);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void changed();
    void flashTick();
    void paintBackground(QPainter& painter);

    std::optional<QColor> backgroundColour_;  // none: the palette's button-face colour
    std::optional<QColor> gradientEnd_;
    int gradientBands_ = 0;
    bool transparent_ = false;
    FlashMode flashMode_ = FlashMode::None;
    bool flashHidden_ = false;
    QTimer flashTimer_;
    LinkMode linkMode_ = LinkMode::None;
    QString linkTarget_;
    bool notifyOnClick_ = false;
    DesktopOpener opener_;
    std::function<void()> clickHandler_;
};

}  // namespace kolm::manager
