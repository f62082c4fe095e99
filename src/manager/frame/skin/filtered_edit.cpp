/*
 * Gives a line edit that filters every input path against one valid character set. The paths are
 * typed keys, input-method text, keyboard, menu and middle-button paste, and drag and drop. Every
 * path goes through accepts. The three paste paths share pasteFiltered, which inserts the whole
 * clipboard text or nothing. Refused keys and input-method text beep through the injected Beeper;
 * refused pastes and drops are silent.
 */
#include "frame/skin/filtered_edit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <memory>

namespace kolm::manager {
namespace {

// Keys whose text is not a typed character of the field.
bool IsEditingKey(int key) {
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        return false;
    }
}

// Control characters that always pass: backspace, Ctrl+C, Ctrl+V, Ctrl+X.
bool IsAlwaysAllowed(QChar c) { return c == QChar(8) || c == QChar(3) || c == QChar(22) || c == QChar(24); }

}  // namespace

CFilteredEdit::CFilteredEdit(QWidget* parent, Beeper beeper) : QLineEdit(parent), beeper_(std::move(beeper)) {}

bool CFilteredEdit::accepts(const QString& text) const {
    // An empty valid set accepts everything; an empty text is also accepted, since no character
    // fails.
    if (validCharacters_.isEmpty()) return true;
    for (const QChar c : text) {
        if (!validCharacters_.contains(c)) return false;
    }
    return true;
}

void CFilteredEdit::pasteFiltered(QClipboard::Mode mode) {
    // A read-only field takes no paste, matching QLineEdit's own behaviour.
    if (isReadOnly()) return;
    const QString text = QGuiApplication::clipboard()->text(mode);
    if (text.isEmpty() || !accepts(text)) return;
    insert(text);
}

void CFilteredEdit::keyPressEvent(QKeyEvent* event) {
    // Paste is intercepted before the base class sees it, so the clipboard text is filtered
    // instead of inserted unchecked.
    if (event->matches(QKeySequence::Paste)) {
        pasteFiltered();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString typed = event->text();
    // Keys with no text (arrows, Home, function keys) are not characters and always reach the base
    // class.
    const bool isCharacter = !typed.isEmpty() && !IsEditingKey(event->key());
    if (isCharacter && !(typed.size() == 1 && IsAlwaysAllowed(typed.front())) && !accepts(typed)) {
        if (beeper_) beeper_();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CFilteredEdit::inputMethodEvent(QInputMethodEvent* event) {
    // Both the committed and the composing text are checked, so a composition that would end in
    // invalid characters is refused as it is typed.
    if (!accepts(event->commitString()) || !accepts(event->preeditString())) {
        if (beeper_) beeper_();
        event->accept();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

void CFilteredEdit::contextMenuEvent(QContextMenuEvent* event) {
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    if (QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
        // Drops the menu's own paste connection so choosing Paste from the menu goes through the
        // filter; the menu is deleted when exec returns.
        paste->disconnect();
        connect(paste, &QAction::triggered, this, [this] { pasteFiltered(); });
    }
    menu->exec(event->globalPos());
}

void CFilteredEdit::mouseReleaseEvent(QMouseEvent* event) {
    // The middle button pastes the selection on desktops that have one.
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        // Handled on release rather than passed to the base class, whose middle-button paste would
        // insert the selection unfiltered.
        pasteFiltered(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void CFilteredEdit::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData()->hasText() || !accepts(event->mimeData()->text())) {
        // Ignoring the enter event refuses the drag, so no drop of invalid text reaches dropEvent.
        event->ignore();
        return;
    }
    QLineEdit::dragEnterEvent(event);
}

void CFilteredEdit::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasText() || !accepts(event->mimeData()->text())) {
        event->ignore();
        return;
    }
    QLineEdit::dropEvent(event);
}

}  // namespace kolm::manager
