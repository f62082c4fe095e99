#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Where the answering machine keeps its messages and recordings, and what their files are called.
namespace kolm::middleware {

enum class MessageKind {
    kMessage,        // <partner>_<time>_N.wav: a caller's message, new until the manager marks it heard
    kCallRecording,  // <partner>_<time>_W.wav
    kLineMessage,    // PSTN_<time>_N.wav: a message left over the telephone line
};

// A Skype handle as one safe file-name part: letters, digits and ". , _ + - @ :" stay, every other
// byte becomes '_', at most 64 bytes; "", "." and ".." become "_".
std::string SafeNamePart(std::string_view handle);

// The signed-in user's folder under a message or recording folder: <folder>/<user>.
std::filesystem::path UserFolder(const std::filesystem::path& folder, std::string_view userHandle);

// The file of a new message or recording in a user folder.
std::filesystem::path MessageFile(const std::filesystem::path& userFolder, MessageKind kind,
                                  std::string_view partnerHandle, std::int64_t unixTime);

// Creates the folder with its missing parents; false when it is not a folder afterwards.
bool MakeFolder(const std::filesystem::path& folder);

// At least one "*_N.wav" in the folder (a missing folder has none).
bool NewMessageExists(const std::filesystem::path& userFolder);

// The ".wav" file with the newest last-write time in the folder.
std::optional<std::filesystem::path> NewestRecording(const std::filesystem::path& userFolder);

}  // namespace kolm::middleware
