/*
 * Implements TelephoneSetupSystem on top of the application object, the platform's audio device
 * list and its system services. Playback device queries and changes go to CManagerApp, recording
 * devices come from the platform's input list, and the middleware's autostart entry is written or
 * removed through the system services.
 */
#include "app_telephone_setup.h"

#include <string>
#include <system_error>
#include <vector>

#include "shared/middleware_autostart.h"

namespace kolm::manager {

namespace {
QStringList Names(const std::vector<std::string>& names) {
    QStringList list;
    // Device names arrive as UTF-8 and are trimmed of surrounding white space.
    for (const std::string& name : names) list.push_back(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).trimmed());
    return list;
}
}  // namespace

AppTelephoneSetup::AppTelephoneSetup(platform::EventLoop& loop, platform::AudioStreams& streams,
                                     platform::AudioDeviceList& devices, CManagerApp& app,
                                     platform::SystemServices& system)
    : loop_(loop), streams_(streams), devices_(devices), app_(app), system_(system) {}

QStringList AppTelephoneSetup::playbackDevices() {
    // Output devices are enumerated again before each read, so the list matches the devices
    // present now.
    app_.EnumerateOutputDevices();
    return app_.PlaybackDeviceList();
}

QStringList AppTelephoneSetup::recordingDevices() { return Names(devices_.inputDevices()); }

PlaybackDevice AppTelephoneSetup::playbackDevice() { return {app_.playbackDeviceName(), app_.playbackDeviceId()}; }

void AppTelephoneSetup::setPlaybackDevice(const QString& name, int id) { app_.setPlaybackDevice(name, id); }

bool AppTelephoneSetup::setMiddlewareAutostart(bool on) {
    // Turning autostart off needs no program file; only turning it on checks one.
    if (!on) return system_.disableAutostart(shared::kMiddlewareAutostartName);
    const std::filesystem::path program = app_.installFolder() / shared::kMiddlewareProgramName;
    std::error_code error;
    // No entry is written, and false comes back, when the program is not a regular file in the
    // installation folder.
    if (!std::filesystem::is_regular_file(program, error)) return false;
    return system_.enableAutostart(shared::kMiddlewareAutostartName, program,
                                   {std::string(shared::kRunStartArgument)});
}

}  // namespace kolm::manager
