/*
 * SettingsFile forwards every read and write to its mirror, which holds a callback to path(), so
 * the settings path is worked out afresh on each access rather than once.
 */
#include "settings_file.h"

#include "shared/settings_path.h"

namespace kolm::middleware {

SettingsFile::SettingsFile(platform::EventLoop& loop, std::filesystem::path installFolder)
    : installFolder_(std::move(installFolder)), mirror_(loop, [this] { return path(); }) {}

std::filesystem::path SettingsFile::path() { return shared::GetSettingsPath(installFolder_); }

std::string SettingsFile::readString(std::string_view section, std::string_view key, std::string_view defaultValue) {
    return mirror_.readText(section, key, defaultValue);
}

int SettingsFile::readInt(std::string_view section, std::string_view key, int defaultValue) {
    return mirror_.readInt(section, key, defaultValue);
}

// Queues the change, then commits at once, so earlier batched writes land too; a refused change
// returns false without committing.
bool SettingsFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    return mirror_.write(section, key, value) && mirror_.commit();
}

}  // namespace kolm::middleware
