#pragma once

#include <filesystem>
#include <iosfwd>
#include <span>
#include <string>

#include "frame/app/dbus_single_instance.h"
#include "frame/app/manager_app.h"
#include "frame/app/manager_settings_access.h"
#include "linux/pulse_sound_server.h"

namespace kolm::manager {

// The real backends of the manager program, chosen in one place: the session bus for the single
// instance, PulseAudio for the sound devices and streams, KolmSkype.ini in the installation folder, a message
// box for warnings. main() keeps this alive for the whole run and hands services() and context()
// to CManagerApp. Needs a QApplication.
class ManagerBackends {
public:
    // `arguments` without the program name; the installation folder comes from --home, KOLM_HOME or
    // the program's folder. The trace goes to `traceOut` when --trace or KOLM_TRACE=1 asks for it.
    ManagerBackends(std::span<const std::string> arguments, std::ostream& traceOut);

    ManagerAppServices services();
    // The sound server's streams, for the shared wave player.
    platform::AudioStreams& audioStreams() { return sound_.streams(); }
    // The sound server's devices and mixer, for the handset's volume on the settings page.
    platform::AudioDeviceList& audioDevices() { return sound_.devices(); }
    platform::AudioMixer& audioMixer() { return sound_.mixer(); }
    ManagerStartContext context() const;

private:
    std::vector<std::string> arguments_;
    std::filesystem::path installFolder_;
    std::ostream& traceOut_;
    DBusSingleInstance instance_;
    // The desktop's sound server (PulseAudio, or PipeWire's PulseAudio service), reached when it
    // starts if it is not running yet.
    platform::linux_backend::PulseSoundServer sound_;
    ProfileSettingsAccess settings_;
};

// A warning box with the program's name as caption, for texts the user must see before any window.
void ShowStartWarning(const QString& text);

}  // namespace kolm::manager
