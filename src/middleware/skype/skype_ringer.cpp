/*
 * Finds a user's folder under Skype's profile base, reads that folder's config.xml within a size
 * limit and takes the ring sound out of it. The ringer either switches the handset buzzer or plays
 * that sound on the ringer device, whichever the configuration chose. The `ringing_` flag makes a
 * repeated start or stop do nothing.
 */
#include "skype/skype_ringer.h"

#include <fstream>
#include <system_error>

#include "parts/audio.h"
#include "parts/handset.h"

namespace kolm::middleware {

namespace {

constexpr std::string_view kOpenTag = "<SOUND_FRIEND_CALLING>";
constexpr std::string_view kCloseTag = "</SOUND_FRIEND_CALLING>";
constexpr std::size_t kMaxHandleBytes = 255;

// A handle names one folder below the base: no separators, no "." or "..", nothing unprintable.
bool IsFolderName(std::string_view handle) {
    // "." and ".." would step out of the per-user folder. The byte limit rejects handles no single
    // folder name could hold.
    if (handle.empty() || handle.size() > kMaxHandleBytes || handle == "." || handle == "..") return false;
    for (const char c : handle) {
        // A separator would let the handle reach a deeper or different folder. Control characters
        // (below 0x20) are refused outright.
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    }
    return true;
}

}  // namespace

std::filesystem::path SkypeProfileBase(const char* xdgConfigHome, const char* home) {
    // An empty XDG value counts as unset, so HOME is used for it too.
    if (xdgConfigHome != nullptr && *xdgConfigHome != '\0') return std::filesystem::path(xdgConfigHome) / "skype-sim";
    if (home != nullptr && *home != '\0') return std::filesystem::path(home) / ".config" / "skype-sim";
    return {};
}

std::string RingSoundFromConfig(std::string_view xml) {
    const std::size_t open = xml.find(kOpenTag);
    if (open == std::string_view::npos) return {};
    const std::size_t begin = open + kOpenTag.size();
    // The close tag is searched from the end of the open tag, so a close tag placed earlier is not
    // matched. For example, "<SOUND_FRIEND_CALLING>ring.wav</SOUND_FRIEND_CALLING>" gives
    // "ring.wav".
    const std::size_t end = xml.find(kCloseTag, begin);
    if (end == std::string_view::npos) return {};
    return std::string(xml.substr(begin, end - begin));
}

std::string SkypeRingSoundReader::read(std::string_view handle) const {
    if (base_.empty() || !IsFolderName(handle)) return {};
    const std::filesystem::path file = base_ / std::string(handle) / "config.xml";
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    // The size is checked before any buffer is allocated. A missing file sets `error`, and the
    // result is empty.
    if (error || size > kMaxConfigBytes) return {};
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::string content(static_cast<std::size_t>(size), '\0');
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    // Trimming to what was actually read keeps the text correct if the file shrank after its size
    // was taken.
    content.resize(static_cast<std::size_t>(in.gcount()));
    return RingSoundFromConfig(content);
}

void SkypeRinger::start(const std::string& ringSound, bool recordingCall) {
    if (ringing_) return;
    ringing_ = true;
    if (!software_) {
        handset_.setBuzzer(true);
        return;
    }
    sound_.setRingerVolume();
    // `soundPlaying_` records whether stop() must end a sound. While a recording owns the device,
    // nothing is played and that flag stays false.
    if (sound_.hasRingerDevice() && !recordingCall) {
        sound_.playRingSound(ringSound);
        soundPlaying_ = true;
    }
}

void SkypeRinger::stop() {
    if (!ringing_) return;
    ringing_ = false;
    if (!software_) {
        handset_.setBuzzer(false);
        return;
    }
    if (soundPlaying_) sound_.stopRingSound();
    soundPlaying_ = false;
}

}  // namespace kolm::middleware
