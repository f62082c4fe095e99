/*
 * Turns the configured skin name into the chosen and default skin folders, maps an image path to
 * the file that should actually be read, and decodes that file. FromSetting runs first and yields
 * the folders that ResolveSkinFile uses to redirect a path; the resolved path then goes to
 * LoadSkinImage.
 */
#include "frame/skin/skin_files.h"

#include <QFileInfo>
#include <QImageReader>

namespace kolm::manager {
namespace {

// Longer names cannot be a folder name on any desktop file system.
constexpr qsizetype kMaxSkinNameLength = 255;

// Rejects any name that could step outside the install folder: empty, ".", "..", either separator
// or an embedded NUL, as well as names over 255 characters.
bool IsPlainFolderName(const QString& name) {
    return !name.isEmpty() && name.size() <= kMaxSkinNameLength && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

}  // namespace

SkinFolders SkinFolders::FromSetting(const QString& installFolder, const std::optional<QString>& skinName) {
    SkinFolders folders;
    folders.defaultFolder = installFolder + QLatin1String("Skin/");
    if (skinName && IsPlainFolderName(*skinName)) {
        folders.skinFolder = installFolder + *skinName + QLatin1Char('/');
    } else {
        folders.skinFolder = folders.defaultFolder;
    }
    return folders;
}

QString ResolveSkinFile(const SkinFolders& folders, const QString& path) {
    // A path inside the default folder comes back untouched without an existence check, since
    // there is nowhere further to fall back to.
    if (!folders.defaultFolder.isEmpty() && path.contains(folders.defaultFolder)) return path;
    if (QFileInfo(path).isFile()) return path;
    if (folders.skinFolder.isEmpty()) return path;
    QString fallback = path;
    // QString::replace changes every occurrence, so "C:/k/Blue/a.png" becomes "C:/k/Skin/a.png"; a
    // path that does not contain the skin folder comes back unchanged.
    fallback.replace(folders.skinFolder, folders.defaultFolder);
    return fallback;
}

QImage LoadSkinImage(const QString& path) {
    if (path.isEmpty()) return {};
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull()) return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace kolm::manager
