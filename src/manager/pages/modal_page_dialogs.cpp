/*
 * Runs each page dialog modally on the stack and turns its outcome into the interface's result,
 * with nullopt for a cancelled or empty choice. OpenHelp puts the host's help folder in front of a
 * file name and shows a plain box when there is no folder.
 */
#include "modal_page_dialogs.h"

#include "pages/save_message_dlg.h"

#include <QMessageBox>

#include "pages/held_calls_dlg.h"
#include "pages/help_dlg.h"
#include "pages/text_input_dlg.h"

namespace kolm::manager {

bool ModalPageDialogs::confirm(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    // Only Yes returns true. No or closing the box returns false.
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> ModalPageDialogs::askText(QWidget* parent, const TextRequest& request) {
    CTextInputDlg dialog(
        host_, request,
        [](QWidget* over, const QString& text, const QString& caption) { QMessageBox::warning(over, caption, text); },
        [&] { showHelp(parent, request.helpFile, request.title, request.helpSizeMode); }, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.text();
}

std::optional<QString> ModalPageDialogs::askMessageName(QWidget* parent, const QString& folder,
                                                       const QStringList& names, const QString& proposed) {
    CSaveMessageDlg dialog(host_, folder, names, proposed, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.fileName();
}

std::optional<int> ModalPageDialogs::chooseHeldCall(QWidget* parent, const std::vector<HeldCallRow>& calls) {
    CHeldCallsDlg dialog(host_, calls, parent);
    // Accepting with nothing selected also yields nullopt.
    if (dialog.exec() != QDialog::Accepted || dialog.chosenRow() < 0) return std::nullopt;
    return dialog.chosenRow();
}

void ModalPageDialogs::showHelp(QWidget* parent, const QString& file, const QString& title, int sizeMode) {
    if (file.isEmpty()) {
        // With no file, a box shows IDS_HELP as both its title and its text.
        question(parent, host_.uiString(QStringLiteral("IDS_HELP")), host_.uiString(QStringLiteral("IDS_HELP")));
        return;
    }
    CHelpDlg dialog(host_, parent);
    dialog.setHelp(title, sizeMode, file);
    dialog.exec();
}

void ModalPageDialogs::question(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Ok, parent);
    box.exec();
}

void OpenHelp(PageServices& services, QWidget* parent, const QString& file, const QString& title, int sizeMode) {
    const QString folder = services.host.helpFolder();
    if (folder.isEmpty()) {
        const QString help = services.host.uiString(QStringLiteral("IDS_HELP"));
        services.dialogs.question(parent, help, help);
        return;
    }
    // The folder and the file name are joined with no separator added.
    services.dialogs.showHelp(parent, folder + file, title, sizeMode);
}

}  // namespace kolm::manager
