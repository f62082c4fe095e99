#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

class QWidget;

namespace kolm::manager {

class SettingsDialogs;

// The file work several settings pages share: deleting a file, making folders, the folder browser
// and listing sound files with their sizes in kilobytes.
class CFileUtility {
public:
    // Deletes a file, also a read-only one; false for an empty path, a missing path or a folder.
    static bool DeleteFile(const std::filesystem::path& path);
    // Makes root/name for every name in order; a folder that exists or cannot be made is passed by.
    static bool CreateFolderChain(const std::filesystem::path& root, const QStringList& names);
    // The folder picked in the folder browser; nothing on cancel.
    static std::optional<QString> BrowseForFolder(SettingsDialogs& dialogs, QWidget* parent);

    struct Listing {
        QStringList names;
        std::vector<std::int64_t> sizesKB;
    };
    // The files (not folders) of `folder` whose name ends in `extension` ("" or ".*": every file),
    // the extension compared ignoring case as the installation's files come in either case; sorted
    // by name. Without `keepExtension` the extension is cut from the names.
    static QStringList ListFiles(const std::filesystem::path& folder, const QString& extension, bool keepExtension);
    static Listing ListFilesWithSize(const std::filesystem::path& folder, const QString& extension,
                                     bool keepExtension);
    // The size of a file in kilobytes, rounded up (1024 bytes are 1, 1025 are 2); 0 for an empty
    // path or no such file.
    static std::int64_t FileSizeKB(const std::filesystem::path& path);
    static std::int64_t SizeInKB(std::uintmax_t bytes);
};

}  // namespace kolm::manager
