#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QImage>

#include "frame/skin/skin_files.h"

namespace kolm::manager {

// The settings pages' owner-drawn option box: an image for unchecked, checked and disabled at the
// left, the text beside it. As a radio box a click checks it; as a check box a click flips it. A
// click on a disabled box does nothing; an enabled box's click repaints and then tells the parent
// (the `clicked` signal, carrying nothing: the parent reads the box).
class CSkinCheckBox : public QAbstractButton {
public:
    enum Behaviour { kRadio = 0, kCheck = 1 };

    explicit CSkinCheckBox(QWidget* parent = nullptr);

    // 0: the round radio images "chack_box01_*", 1: the square check images "chack_box02_*", from
    // the skin's Setting folder; the behaviour follows the style.
    void SetStyle(int style, const SkinFolders& folders);
    void SetCheck(int checked);
    int GetCheck() const { return checked_; }
    // Repaints and enables or disables the box when the value changes.
    void Enable(int enabled);
    int IsEnabled() const { return enabled_; }
    int behaviour() const { return behaviour_; }
    // A multi-line box wraps its text and centres its image on the first line.
    void setMultiLine(bool multiLine);
    void setBackground(const QColor& colour) { background_ = colour; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void clickedByUser();
    const QImage& currentImage() const;

    int checked_ = 0;
    int enabled_ = 1;
    int behaviour_ = kCheck;
    bool multiLine_ = false;
    QColor background_ = QColor(0xFF, 0xFF, 0xFF);
    QColor disabledTextColour_ = QColor(0xE1, 0xE1, 0xE1);
    QImage unchecked_;
    QImage checkedImage_;
    QImage disabled_;
};

}  // namespace kolm::manager
