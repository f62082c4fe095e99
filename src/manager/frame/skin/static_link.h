#pragma once

#include <QColor>
#include <QLabel>

#include "frame/skin/control_services.h"

namespace kolm::manager {

// A hyperlink: underlined text in the link colour with a hand cursor; a click opens the target (the
// link text, or the shown text when that is empty; "mailto:" in front for a mail link) with the
// desktop's opener. A failure beeps; success turns the link to the visited colour for good.
class CStaticLink : public QLabel {
public:
    static constexpr QColor kUnvisitedColour{0, 0, 255};
    static constexpr QColor kVisitedColour{128, 0, 128};

    CStaticLink(const QString& target, bool mailLink, DesktopOpener opener, Beeper beeper = DesktopBeeper(),
                QWidget* parent = nullptr);

    void setTarget(const QString& target) { target_ = target; }
    // What a click opens.
    QString effectiveTarget() const;
    bool visited() const { return visited_; }
    QColor linkColour() const { return visited_ ? kVisitedColour : kUnvisitedColour; }

    // The click's action: opens the target; false (after the beep) when it could not be opened.
    bool openTarget();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QFont linkFont() const;

    QString target_;
    bool mailLink_;
    DesktopOpener opener_;
    Beeper beeper_;
    bool visited_ = false;
};

}  // namespace kolm::manager
