/*
 * Reads the manager's own configuration file for the language number and the skin folder, both
 * under the key DEFAULT. All reads go through files_, and every path is built from the
 * installation folder given to the constructor.
 */
#include "manager_config.h"

#include "shared/ini_document.h"

namespace kolm::manager {

namespace {
constexpr std::string_view kLanguageSection = "LANGUAGE";
constexpr std::string_view kSkinSection = "SKIN";
constexpr std::string_view kDefaultKey = "DEFAULT";
// The number was narrowed into a buffer this size before it was converted.
constexpr std::size_t kNumberTextLimit = 20;

// Rejects any name holding either slash, and the dot entries, so the skin folder cannot leave the
// installation folder.
bool IsPlainFolderName(const std::string& name) {
    return name.find_first_of("/\\") == std::string::npos && name != "." && name != "..";
}
}  // namespace

ManagerConfig::ManagerConfig(std::filesystem::path installFolder)
    : installFolder_(std::move(installFolder)), file_(installFolder_ / kConfigFileName) {}

std::optional<int> ManagerConfig::languageIndex() {
    const std::optional<std::string> text = files_.find(file_, kLanguageSection, kDefaultKey);
    if (!text || text->empty()) return std::nullopt;
    // Only the first 20 characters are parsed; anything longer is cut before conversion.
    return shared::ParseProfileInt(std::string_view(*text).substr(0, kNumberTextLimit));
}

std::filesystem::path ManagerConfig::defaultSkinFolder() const {
    return installFolder_ / kDefaultSkinFolderName / "";
}

std::filesystem::path ManagerConfig::skinFolder() {
    const std::string name = files_.readText(file_, kSkinSection, kDefaultKey, "");
    if (name.empty() || !IsPlainFolderName(name)) return defaultSkinFolder();
    return installFolder_ / name / "";
}

}  // namespace kolm::manager
