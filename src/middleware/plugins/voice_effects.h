#pragma once

#include "device/device_config.h"
#include "device/driver_properties.h"
#include "parts/audio.h"

namespace kolm::middleware {

class SettingsFile;

// The flags after the handset's key for `effect`: that flag flips, every other one is cleared.
VoiceModes ToggledVoiceModes(const VoiceModes& modes, VoiceEffect effect);

// The handset's voice-effect keys: the MAGICVOICE flags as the settings file holds them (the manager
// writes there too, and rings 1845 after), the effect applied through the handset's audio driver.
class VoiceEffects {
public:
    VoiceEffects(SettingsFile& settings, HandsetDriver& driver) : settings_(settings), driver_(driver) {}

    // Flips that effect's flag and clears the others, applies the effect (off for "none" or when
    // the flag went off) and writes the flags back. A driver without effects leaves only the flags
    // changed.
    void toggle(VoiceEffect effect);

private:
    SettingsFile& settings_;
    HandsetDriver& driver_;
};

}  // namespace kolm::middleware
