#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QCursor>
#include <QImage>
#include <QString>
#include <optional>

namespace kolm::manager {

// How a skinned button treats its check flag.
enum class CheckMode {
    Push = 0,    // never checked
    Toggle = 2,  // a click flips the check
    Radio = 4,   // a click checks it and clears the other radio buttons of its group
};

// The manager's owner-drawn image button: one image per state (normal, pressed, over, disabled,
// focus, and a selected image the owner can switch to), an optional icon centred on the face, a
// caption, a tooltip and a hand cursor while hovering. Images stretch with fixed end caps
// (three-slice) unless that is switched off. A click counts only when the mouse goes up over the
// button it went down on.
class CSkinButton : public QAbstractButton {
public:
    explicit CSkinButton(QWidget* parent = nullptr, CheckMode mode = CheckMode::Push);

    // Six image paths; an empty path leaves that image as it is, an over path of "NULL" removes the
    // over image. With an empty disabled path and a normal path, the normal file is also the
    // disabled image. A path that cannot be loaded gives an empty image (the face colour is painted).
    void SetButtonImages(const QString& icon, const QString& normal, const QString& pressed, const QString& over,
                         const QString& disabled, const QString& focus);
    // The image shown instead of the normal image while the selected flag is set.
    void SetSelectedImage(const QString& path);
    // Tooltip text; later calls replace it.
    void SetButtonTip(const QString& text);

    void setSelectedFlag(bool selected);
    bool selectedFlag() const { return selected_; }

    // A push button stays unchecked whatever is asked. Checking a radio button clears the check of
    // the other radio buttons of its group (same parent, same group number).
    void setCheck(bool checked);
    bool check() const { return check_; }
    CheckMode checkMode() const { return mode_; }
    void setRadioGroup(int group) { radioGroup_ = group; }
    int radioGroup() const { return radioGroup_; }

    void setThreeSlice(bool on);
    // Caption size in tenths of a point at 96 dots per inch (100 by default).
    void setFontSize(int tenthsOfPoint);
    void setFontFace(const QString& face);
    // Pixels the caption area shrinks by on every side while the button has the focus.
    void setFocusMargin(int pixels);
    void setTextColour(const QColor& colour);

    bool isHovering() const { return hovering_; }
    bool isPressTracking() const { return pressTracking_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct StateImage {
        QImage image;
        QImage grey;  // kept ready for the disabled look
    };
    static void Replace(StateImage& slot, const QString& path);

    void paintFace(QPainter& painter, const StateImage& face, bool normalFace, bool disabledLook);
    void applyClickCheck();
    void uncheckGroupSiblings();
    void startHover();
    void endHover();
    QFont captionFont() const;

    StateImage icon_, normal_, pressed_, disabled_, over_, focus_, selectedImage_;
    CheckMode mode_;
    int radioGroup_ = 0;
    bool selected_ = false;
    bool check_ = false;
    bool hovering_ = false;
    bool pressTracking_ = false;
    bool threeSlice_ = true;
    int fontSize_ = 100;
    QString fontFace_ = QStringLiteral("Arial");
    int focusMargin_ = 0;
    std::optional<QColor> textColour_;  // none: the palette's button-text colour
    std::optional<QCursor> cursorBeforeHover_;
    bool hadCursorBeforeHover_ = false;
};

}  // namespace kolm::manager
