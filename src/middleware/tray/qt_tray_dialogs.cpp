/*
 * Opens the About box modally and blocks until it closes, reading the settings again on each call
 * so changed lines and icons appear.
 */
#include "tray/qt_tray_dialogs.h"

#include "tray/about_dialog.h"

namespace kolm::middleware {

QtTrayDialogs::QtTrayDialogs(SettingsFile& settings, std::string version)
    : settings_(settings), version_(std::move(version)) {}

void QtTrayDialogs::showAbout(UiLanguage language, const std::string& product) {
    AboutDialog dialog(ReadAboutDialogSettings(settings_, product, version_), language);
    dialog.exec();
}

}  // namespace kolm::middleware
