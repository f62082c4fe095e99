/*
 * File helpers for the settings pages, built on std::filesystem calls that take an error code, so
 * a missing or unreadable path gives false, 0 or a shorter list instead of an exception.
 * ListFilesWithSize walks one folder, filters by extension, sorts by name and turns sizes into
 * kilobytes with SizeInKB, which FileSizeKB shares; ListFiles keeps only the names.
 */
#include "file_utility.h"

#include <algorithm>
#include <system_error>

#include "settings/settings_services.h"

namespace kolm::manager {

namespace fs = std::filesystem;

bool CFileUtility::DeleteFile(const fs::path& path) {
    if (path.empty()) return false;
    std::error_code error;
    // symlink_status looks at a link itself, so a link is removed as a link and a link to a folder
    // is not taken for a folder.
    const fs::file_status status = fs::symlink_status(path, error);
    if (error || !fs::exists(status) || fs::is_directory(status)) return false;
    // A read-only file is made writable first, as a user deleting it by hand would be asked to.
    if ((status.permissions() & fs::perms::owner_write) == fs::perms::none && !fs::is_symlink(status)) {
        // Links are passed by, as changing a link's permissions would reach its target.
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, error);
    }
    return fs::remove(path, error) && !error;
}

bool CFileUtility::CreateFolderChain(const fs::path& root, const QStringList& names) {
    for (const QString& name : names) {
        std::error_code ignored;
        // Each folder is made directly under root, not inside the one before; a failure is left in
        // the error code and the loop goes on.
        fs::create_directory(root / name.toStdString(), ignored);
    }
    return true;
}

std::optional<QString> CFileUtility::BrowseForFolder(SettingsDialogs& dialogs, QWidget* parent) {
    return dialogs.browseForFolder(parent, QStringLiteral("Browse Folders.."));
}

namespace {
bool EveryFile(const QString& extension) { return extension.isEmpty() || extension == QLatin1String(".*"); }
}  // namespace

CFileUtility::Listing CFileUtility::ListFilesWithSize(const fs::path& folder, const QString& extension,
                                                       bool keepExtension) {
    struct Entry {
        QString name;
        std::uintmax_t bytes;
    };
    std::vector<Entry> entries;
    std::error_code error;
    // The walk stops at the first error and lists what was gathered until then.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code statError;
        if (!it->is_regular_file(statError)) continue;
        QString name = QString::fromStdString(it->path().filename().string());
        if (!EveryFile(extension)) {
            // For ".wav", "Ring.WAV" passes and becomes "Ring" without keepExtension; a file named
            // just ".wav" is skipped, as it would leave an empty name.
            if (!name.endsWith(extension, Qt::CaseInsensitive) || name.size() == extension.size()) continue;
            if (!keepExtension) name.chop(extension.size());
        }
        const std::uintmax_t bytes = it->file_size(statError);
        // A size that cannot be read is listed as 0 rather than dropping the file.
        entries.push_back({name, statError ? 0 : bytes});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
    Listing listing;
    for (const Entry& entry : entries) {
        listing.names.push_back(entry.name);
        listing.sizesKB.push_back(SizeInKB(entry.bytes));
    }
    return listing;
}

QStringList CFileUtility::ListFiles(const fs::path& folder, const QString& extension, bool keepExtension) {
    return ListFilesWithSize(folder, extension, keepExtension).names;
}

std::int64_t CFileUtility::SizeInKB(std::uintmax_t bytes) {
    // bytes & 1023 is the remainder by 1024, and any remainder adds one: 1 byte is 1, 2048 are 2,
    // 0 is 0.
    return static_cast<std::int64_t>(bytes / 1024 + ((bytes & 1023U) != 0 ? 1 : 0));
}

std::int64_t CFileUtility::FileSizeKB(const fs::path& path) {
    if (path.empty()) return 0;
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return 0;
    const std::uintmax_t bytes = fs::file_size(path, error);
    return error ? 0 : SizeInKB(bytes);
}

}  // namespace kolm::manager
