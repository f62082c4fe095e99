#pragma once

#include <QString>
#include <filesystem>

#include "frame/skin/skin_files.h"
#include "frame/window/middleware_link.h"

namespace kolm::manager {

// What the main window needs of the application: texts, folders, the shared player, the playback
// device and the dialogs it opens.
class MainWindowHost {
public:
    virtual ~MainWindowHost() = default;

    virtual QString uiString(const QString& key) const = 0;
    virtual SkinFolders skinFolders() const = 0;
    virtual std::filesystem::path installFolder() const = 0;
    // Ends with a separator; empty when there is no help.
    virtual QString helpFolder() const = 0;
    // Started with SETTINGPAGE: the window is only the settings sheet.
    virtual bool settingsOnly() const = 0;

    // Stops the shared player when it plays.
    virtual void stopPlayback() = 0;
    // Devices came or went: list the playback devices again and pick the one to use.
    virtual void refreshPlaybackDevice() = 0;
    // Opens a web address in the desktop's browser.
    virtual bool openAddress(const QString& address) = 0;

    enum class SheetStart { FirstPage, InformationPage };
    // The sheet's result when the user asked it for the main window (settings-only mode).
    static constexpr int kOpenMainWindow = 2;
    // Runs the settings sheet modally; its result.
    virtual int runSettingsSheet(SheetStart start) = 0;
    // The middleware has read the settings again: a sheet that runSettingsSheet opened shows them.
    virtual void settingsReloaded() {}
    // Shows a local help page with a title.
    virtual void showHelp(const QString& file, const QString& title) = 0;
};

// Settings the main window reads at start: pages look at them instead of reading them again.
struct StartSettings {
    int voiceMail = 0;
    int callOut = 0;
    int answeringMachinePassword = 0;
    int answeringMachineEnabled = 0;
};

// The shared settings the main window shows, read through the data layer.
class MainWindowData : public AttachSettings {
public:
    // Empty when nobody is signed in.
    virtual QString currentUser() = 0;
    virtual StartSettings startSettings() = 0;
    virtual double balance() = 0;
    // Empty when none is known.
    virtual QString currency() = 0;
    // SKYPEINFO/CONNECTSTATUS as a status code: OFFLINE 1 ... LOGGEDOUT 9.
    virtual int connectStatus() = 0;
};

}  // namespace kolm::manager
