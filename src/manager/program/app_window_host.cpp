/*
 * Adapts the application object and the desktop's services to the main window's host interface,
 * and the profile store to its data interface. AppWindowHost forwards texts and folders to the
 * application and opens addresses and help through the system services or the help window the
 * program installs. Every failure message goes through the injected box function, over the window
 * given by setWindow. The player, help window, settings sheet and both notices are set after
 * construction, and each method checks for their absence first. ProfileWindowData reads and writes
 * through the store, turning missing values into defaults.
 */
#include "app_window_host.h"


namespace kolm::manager {

namespace {
// Folder text always ends in a slash, so callers can append file names: "/opt/app" becomes
// "/opt/app/", "/opt/app/" stays as it is, and an empty path stays empty.
QString FolderText(const std::filesystem::path& folder) {
    QString text = QString::fromStdString(folder.string());
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('/'))) text += QLatin1Char('/');
    return text;
}
}  // namespace

void ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    // A local box run by exec() is modal, so the call returns only after the user closed it.
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

AppWindowHost::AppWindowHost(CManagerApp& app, platform::SystemServices& system, MessageBoxFunction showBox)
    : app_(app), system_(system), showBox_(std::move(showBox)) {}

QString AppWindowHost::uiString(const QString& key) const { return app_.GetUiString(key); }

SkinFolders AppWindowHost::skinFolders() const {
    return {FolderText(app_.skinFolder()), FolderText(app_.defaultSkinFolder())};
}

std::filesystem::path AppWindowHost::installFolder() const { return app_.installFolder(); }

QString AppWindowHost::helpFolder() const { return FolderText(app_.helpFolder()); }

bool AppWindowHost::settingsOnly() const { return app_.settingsOnly(); }

void AppWindowHost::stopPlayback() {
    // Without a player nothing can be playing, so there is nothing to stop.
    if (player_ != nullptr && player_->playing()) player_->stop();
}

void AppWindowHost::refreshPlaybackDevice() {
    // The device is resolved before the notice, so the devices-changed callback sees the new
    // device.
    app_.ResolvePlaybackDevice();
    if (devicesChanged_) devicesChanged_();
}

bool AppWindowHost::openAddress(const QString& address) {
    if (system_.openWithDesktop(address.toStdString(), app_.installFolder())) return true;
    // On failure the warning is titled with the application's IDS_TITLE text and the caller gets
    // false.
    tellOpenFailed(app_.GetUiString(QStringLiteral("IDS_TITLE")), address);
    return false;
}

void AppWindowHost::tellOpenFailed(const QString& title, const QString& target) {
    QString text = app_.GetUiString(QStringLiteral("IDS_OPEN_FAILED"));
    // Without the placeholder, arg() would leave the target out of the message, so a built-in
    // English text takes over.
    if (!text.contains(QLatin1String("%1"))) text = QStringLiteral("%1 could not be opened.");
    showBox_(window_, QMessageBox::Warning, title, text.arg(target));
}

int AppWindowHost::runSettingsSheet(SheetStart start) {
    // Without a sheet the user sees an information box and the caller gets 1.
    if (settingsSheet_) return settingsSheet_(start);
    showBox_(window_, QMessageBox::Information, app_.GetUiString(QStringLiteral("IDS_MAINSET")),
             app_.GetUiString(QStringLiteral("IDS_SETTINGS_UNAVAILABLE")));
    return 1;
}

void AppWindowHost::settingsReloaded() {
    if (settingsReloaded_) settingsReloaded_();
}

void AppWindowHost::showHelp(const QString& file, const QString& title) {
    if (file.isEmpty()) {
        showBox_(window_, QMessageBox::Information, QString(), QString());
        return;
    }
    // The program's own help window takes precedence; the desktop opener is used only when none is
    // installed, and its failure is reported under the page's title.
    if (helpWindow_) {
        helpWindow_(file, title);
        return;
    }
    if (!system_.openWithDesktop(file.toStdString(), app_.installFolder())) tellOpenFailed(title, file);
}

ProfileWindowData::ProfileWindowData(ProfileStore& store, std::filesystem::path installFolder)
    : store_(store), installFolder_(std::move(installFolder)) {}

bool ProfileWindowData::hasVmFolder() { return store_.GetVmFolder().has_value(); }

bool ProfileWindowData::writeDefaultVmFolder() {
    // Stores the VM subfolder of the install folder, e.g. "/opt/app" gives "/opt/app/VM".
    return store_.SetVmFolder(QString::fromStdString((installFolder_ / "VM").string()));
}

bool ProfileWindowData::hasCallOutRingTone() {
    // Ring tone 1 counts as set only when a value is stored and it is not empty.
    const auto tone = store_.GetRingTone(1);
    return tone && !tone->isEmpty();
}

bool ProfileWindowData::writeCallOutRingTone(const std::filesystem::path& file) {
    return store_.SetRingTone(1, QString::fromStdString(file.string()));
}

QString ProfileWindowData::currentUser() { return store_.GetCurrentUser(); }

StartSettings ProfileWindowData::startSettings() {
    // The answering machine is read once, so the password and the enabled flag come from the same
    // record.
    const AnsweringMachineSetting machine = store_.GetAnsweringMachine();
    return {store_.GetVoiceMail(), store_.GetCallOut(), machine.password, machine.enabled};
}

// A missing balance reads as 0.0 and a missing currency as an empty string.
double ProfileWindowData::balance() { return store_.GetBalance().value_or(0.0); }

QString ProfileWindowData::currency() { return store_.GetCurrency().value_or(QString()); }

int ProfileWindowData::connectStatus() { return static_cast<int>(store_.GetConnectStatus()); }

}  // namespace kolm::manager
