#pragma once

#include <QPointer>
#include <memory>

#include "frame/window/main_window_host.h"
#include "frame/window/manager_page.h"
#include "settings/custom_property_sheet.h"
#include "settings/main_set_page.h"
#include "settings/modal_settings_dialogs.h"
#include "settings/settings_services.h"

namespace kolm::manager {

class HandsetSpeakerVolume;

// The settings side of the program, put together where the program assembles its parts: the main
// window's settings page and the settings sheet, with their dialogs and the handset's volume.
class SettingsSet {
public:
    // `volume` null: no mixer to reach. `dialogs` null: real modal dialogs.
    // `telephone` null: the telephone set-up page lists no devices and records nothing.
    SettingsSet(PageServices& pages, SettingsStart start, HandsetSpeakerVolume* volume,
                SettingsDialogs* dialogs = nullptr, TelephoneSetupSystem* telephone = nullptr);
    ~SettingsSet();

    // The main window's pages: the settings page from here, every other from `others`.
    PageFactory factory(PageFactory others);
    // Runs the settings sheet modally over `parent`: at its first page or its information page; the
    // settings sheet alone also offers the main window. Its result.
    int runSheet(MainWindowHost::SheetStart start, QWidget* parent, bool settingsOnly);
    // The window's messages for the settings: true for a handset mixer notice (the volume slider
    // follows it).
    bool onNotice(const platform::Message& message);
    // The middleware has read the settings again: an open sheet's dial-mode page shows them.
    void settingsReloaded();
    // Sound devices came or went: an open sheet's device lists follow.
    void devicesChanged();

    SettingsServices& services() { return services_; }
    CMainSetPage* mainSetPage() const { return page_; }

private:
    std::unique_ptr<SettingsDialogs> ownDialogs_;
    SettingsServices services_;
    HandsetSpeakerVolume* volume_;
    QPointer<CMainSetPage> page_;
    QPointer<CCustomPropertySheet> sheet_;
};

}  // namespace kolm::manager
