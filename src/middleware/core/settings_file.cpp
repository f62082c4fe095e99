#include "settings_file.h"

#include "shared/settings_path.h"

namespace kolm::middleware {

SettingsFile::SettingsFile(std::filesystem::path installFolder) : installFolder_(std::move(installFolder)) {}

std::filesystem::path SettingsFile::path() { return shared::GetSettingsPath(installFolder_); }

std::string SettingsFile::readString(std::string_view section, std::string_view key, std::string_view defaultValue) {
    return store_.readText(path(), section, key, defaultValue);
}

int SettingsFile::readInt(std::string_view section, std::string_view key, int defaultValue) {
    return store_.readInt(path(), section, key, defaultValue);
}

bool SettingsFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    return store_.writeText(path(), section, key, value);
}

}  // namespace kolm::middleware
