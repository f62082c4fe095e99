/*
 * Builds the device list's names from one answer of the server's device query: each call queries
 * once and keeps the descriptions of either the sinks or the sources.
 */
#include "pulse_audio_devices.h"

namespace kolm::platform::linux_backend {
namespace {

std::vector<std::string> Descriptions(const std::vector<PulseDevice>& devices) {
    std::vector<std::string> names;
    for (const PulseDevice& device : devices) {
        // Monitors, and devices whose description is empty, are left out.
        if (!device.monitor && !device.description.empty()) names.push_back(device.description);
    }
    return names;
}

}  // namespace

std::vector<std::string> PulseAudioDevices::outputDevices() {
    const auto devices = query_.list();
    return devices ? Descriptions(devices->sinks) : std::vector<std::string>{};
}

std::vector<std::string> PulseAudioDevices::inputDevices() {
    const auto devices = query_.list();
    return devices ? Descriptions(devices->sources) : std::vector<std::string>{};
}

}  // namespace kolm::platform::linux_backend
