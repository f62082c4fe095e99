/*
 * Implements the settings pages' dialog service with blocking Qt boxes: message boxes for
 * warnings, notices and yes/no questions, the standard dialogs for picking a folder or a file, and
 * the password dialog. Each method runs its box with exec() and returns only after the user closes
 * it. A cancelled folder or file dialog gives an empty string, which becomes nullopt.
 */
#include "modal_settings_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "settings/set_password_dlg.h"

namespace kolm::manager {

void ModalSettingsDialogs::warning(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

void ModalSettingsDialogs::notice(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
    box.exec();
}

bool ModalSettingsDialogs::askYesNo(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
    // Only the Yes button counts as yes; No, or any other way of closing the box, returns false.
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> ModalSettingsDialogs::browseForFolder(QWidget* parent, const QString& title) {
    const QString folder = QFileDialog::getExistingDirectory(parent, title);
    if (folder.isEmpty()) return std::nullopt;
    return folder;
}

std::optional<QString> ModalSettingsDialogs::openFile(QWidget* parent, const QString& filter) {
    const QString file = QFileDialog::getOpenFileName(parent, {}, {}, filter);
    if (file.isEmpty()) return std::nullopt;
    return file;
}

std::optional<int> ModalSettingsDialogs::askPassword(QWidget* parent, int current) {
    // The password dialog shows its messages through notice(), so they appear as plain boxes
    // titled with the application's display name.
    CSetPasswordDlg dialog(host_, current, [this](QWidget* over, const QString& text) { notice(over, text); }, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.value();
}

}  // namespace kolm::manager
