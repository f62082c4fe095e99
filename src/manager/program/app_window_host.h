#pragma once

#include <QMessageBox>
#include <QWidget>
#include <filesystem>
#include <functional>

#include "audio/shared_wave_player.h"
#include "data/profile_store.h"
#include "frame/app/manager_app.h"
#include "frame/window/main_window_host.h"
#include "platform/system_services.h"

namespace kolm::manager {

// Shows a modal message box over `parent` (may be null) and returns when the user closed it.
using MessageBoxFunction =
    std::function<void(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)>;
void ShowMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text);

// The main window's host in the program: the application object and the desktop's services. The
// program gives it the settings sheet and the help dialog; without them their requests say they
// are not available. Every box it shows goes through `showBox`, so tests see them without a modal
// loop.
class AppWindowHost final : public MainWindowHost {
public:
    AppWindowHost(CManagerApp& app, platform::SystemServices& system, MessageBoxFunction showBox = ShowMessageBox);

    // The manager's shared player, which stopPlayback() stops; none: nothing can be playing.
    void setPlayer(SharedWavePlayer* player) { player_ = player; }
    // The window the host's message boxes belong to.
    void setWindow(QWidget* window) { window_ = window; }
    // Shows a help page inside the program; without one the desktop's browser opens it.
    using HelpWindow = std::function<void(const QString& file, const QString& title)>;
    void setHelpWindow(HelpWindow helpWindow) { helpWindow_ = std::move(helpWindow); }
    // Runs the settings sheet; without one a box says the settings are not available.
    using SettingsSheet = std::function<int(SheetStart start)>;
    void setSettingsSheet(SettingsSheet sheet) { settingsSheet_ = std::move(sheet); }
    // Told when the middleware has read the settings again, for the sheet runSettingsSheet opened.
    void setSettingsReloaded(std::function<void()> reloaded) { settingsReloaded_ = std::move(reloaded); }
    // Told after the playback device was looked for again on a device change.
    void setDevicesChanged(std::function<void()> changed) { devicesChanged_ = std::move(changed); }

    QString uiString(const QString& key) const override;
    SkinFolders skinFolders() const override;
    std::filesystem::path installFolder() const override;
    QString helpFolder() const override;
    bool settingsOnly() const override;
    void stopPlayback() override;
    void refreshPlaybackDevice() override;
    bool openAddress(const QString& address) override;
    int runSettingsSheet(SheetStart start) override;
    void settingsReloaded() override;
    void showHelp(const QString& file, const QString& title) override;

private:
    // The desktop's opener did not start for `target`: the user is told.
    void tellOpenFailed(const QString& title, const QString& target);

    CManagerApp& app_;
    platform::SystemServices& system_;
    MessageBoxFunction showBox_;
    QWidget* window_ = nullptr;
    HelpWindow helpWindow_;
    SettingsSheet settingsSheet_;
    std::function<void()> settingsReloaded_;
    std::function<void()> devicesChanged_;
    SharedWavePlayer* player_ = nullptr;
};

// The main window's settings, read and written through the data layer.
class ProfileWindowData final : public MainWindowData {
public:
    ProfileWindowData(ProfileStore& store, std::filesystem::path installFolder);

    bool hasVmFolder() override;
    bool writeDefaultVmFolder() override;
    bool hasCallOutRingTone() override;
    bool writeCallOutRingTone(const std::filesystem::path& file) override;
    QString currentUser() override;
    StartSettings startSettings() override;
    double balance() override;
    QString currency() override;
    int connectStatus() override;

private:
    ProfileStore& store_;
    std::filesystem::path installFolder_;
};

}  // namespace kolm::manager
