#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "shared/profile_files.h"

namespace kolm::manager {

// The manager's own configuration file in the installation folder (INI text):
// [LANGUAGE] DEFAULT = 0, 1 or 2 (English, Simplified, Traditional Chinese; absent: by the system)
// [SKIN] DEFAULT = the name of the skin folder (absent: the default skin "Skin").
inline constexpr std::string_view kConfigFileName = "OrvaneLindrel.dll";
inline constexpr std::string_view kDefaultSkinFolderName = "Skin";

class ManagerConfig {
public:
    explicit ManagerConfig(std::filesystem::path installFolder);

    const std::filesystem::path& file() const { return file_; }

    // LANGUAGE/DEFAULT read as a decimal number (its first 20 characters); nothing when the key is
    // absent or empty. Any number may come back: the language loader decides what it means.
    std::optional<int> languageIndex();

    // <install>/Skin/
    std::filesystem::path defaultSkinFolder() const;
    // <install>/<SKIN/DEFAULT>/, or the default skin folder when the key is absent or empty, or when
    // its value is not a plain folder name (a skin lives in the installation folder, nowhere else).
    std::filesystem::path skinFolder();

private:
    std::filesystem::path installFolder_;
    std::filesystem::path file_;
    shared::ProfileFiles files_;
};

}  // namespace kolm::manager
