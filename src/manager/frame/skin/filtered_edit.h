#pragma once

#include <QClipboard>
#include <QLineEdit>
#include <QString>

#include "frame/skin/control_services.h"

namespace kolm::manager {

// The character sets the number fields use.
inline const QString kDigits = QStringLiteral("0123456789");
inline const QString kDialDigits = QStringLiteral("+0123456789");

// An edit field that takes only the characters of its valid set (an empty set takes everything). A
// typed character outside the set is swallowed with a beep; backspace and the copy, paste and cut
// keys always work; navigation keys (Enter, Esc, Tab, Delete) are not characters. A paste, from any
// source, inserts the clipboard's text only when every one of its characters is valid, and otherwise
// inserts nothing.
class CFilteredEdit : public QLineEdit {
public:
    explicit CFilteredEdit(QWidget* parent = nullptr, Beeper beeper = DesktopBeeper());

    void setValidCharacters(const QString& characters) { validCharacters_ = characters; }
    const QString& validCharacters() const { return validCharacters_; }

    // True when every character of `text` is in the valid set.
    bool accepts(const QString& text) const;

    // Inserts the clipboard's text at the cursor when it is all valid.
    void pasteFiltered(QClipboard::Mode mode = QClipboard::Clipboard);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QString validCharacters_;
    Beeper beeper_;
};

}  // namespace kolm::manager
