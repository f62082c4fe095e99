#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "shared/profile_files.h"

namespace kolm::middleware {

// The middleware's shared settings file. The path is worked out again before every access, so a
// file deleted while the program runs is re-created from the template on the next access.
class SettingsFile {
public:
    explicit SettingsFile(std::filesystem::path installFolder);

    const std::filesystem::path& installFolder() const { return installFolder_; }
    std::filesystem::path path();

    std::string readString(std::string_view section, std::string_view key, std::string_view defaultValue);
    int readInt(std::string_view section, std::string_view key, int defaultValue);
    bool writeString(std::string_view section, std::string_view key, std::string_view value);

private:
    std::filesystem::path installFolder_;
    shared::ProfileFiles store_;
};

}  // namespace kolm::middleware
