#pragma once

#include <filesystem>
#include <string>

#include <QString>

// The manager's texts are UTF-16; the settings files hold UTF-8. These are the only crossings.
namespace kolm::manager {

std::string ToProfileText(const QString& text);

// Profile reads stop at the 260-character buffer, which can cut a multi-byte character in two; the
// cut piece is dropped rather than shown as a replacement character.
QString FromProfileText(const std::string& bytes);

std::filesystem::path ToPath(const QString& folder);
QString FromPath(const std::filesystem::path& path);

}  // namespace kolm::manager
