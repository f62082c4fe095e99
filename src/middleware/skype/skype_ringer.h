#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace kolm::middleware {

class HandsetDisplayPort;
class SoundPort;

// Where Skype keeps the profiles of its users: "$XDG_CONFIG_HOME/skype-sim", or
// "<home>/.config/skype-sim" when XDG_CONFIG_HOME is unset or empty; empty when neither is known.
// The arguments are the environment values (null when unset).
std::filesystem::path SkypeProfileBase(const char* xdgConfigHome, const char* home);

// Reads the user's ring sound from Skype's per-user configuration file,
// "<base>/<handle>/config.xml": the text between <SOUND_FRIEND_CALLING> and
// </SOUND_FRIEND_CALLING>. Empty when the handle cannot name a folder, the file is missing or larger
// than kMaxConfigBytes, or the element is missing.
class SkypeRingSoundReader {
public:
    static constexpr std::size_t kMaxConfigBytes = 1024 * 1024;

    explicit SkypeRingSoundReader(std::filesystem::path base) : base_(std::move(base)) {}
    std::string read(std::string_view handle) const;

private:
    std::filesystem::path base_;
};

// The text of the ring-sound element in a configuration file's content; empty when it is missing.
std::string RingSoundFromConfig(std::string_view xml);

// The handset's ringer: the sound player on the handset's ringer device (software ringer) or the
// handset's buzzer (hardware ringer). Starting while it rings changes nothing.
class SkypeRinger {
public:
    // `softwareRinger` comes from the device configuration.
    SkypeRinger(SoundPort& sound, HandsetDisplayPort& handset, bool softwareRinger)
        : sound_(sound), handset_(handset), software_(softwareRinger) {}

    // The device configuration is read at the window's creation, after the ringer exists.
    void configure(bool softwareRinger) { software_ = softwareRinger; }

    // `recordingCall`: a call recording owns the sound device, so the software ringer stays quiet.
    void start(const std::string& ringSound, bool recordingCall);
    void stop();
    bool ringing() const { return ringing_; }

private:
    SoundPort& sound_;
    HandsetDisplayPort& handset_;
    bool software_;
    bool ringing_ = false;
    bool soundPlaying_ = false;
};

}  // namespace kolm::middleware
