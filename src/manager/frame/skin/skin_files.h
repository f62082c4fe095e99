#pragma once

#include <QImage>
#include <QString>
#include <optional>

namespace kolm::manager {

// Where skin images are looked up: the chosen skin and the default skin it falls back to. Both
// folder texts end with a separator, so a file path is folder + sub-folder + file name.
struct SkinFolders {
    QString skinFolder;
    QString defaultFolder;

    // installFolder ends with a separator. The default skin is installFolder + "Skin/"; the chosen
    // skin is installFolder + skinName + "/", or the default skin when no name is configured. A name
    // that is empty or would leave the install folder (a separator, "." or "..", over-long) counts
    // as none.
    static SkinFolders FromSetting(const QString& installFolder, const std::optional<QString>& skinName);
};

// The file to load for a skin image: the path itself when it already lies in the default skin
// folder or exists; otherwise the same path with the skin folder replaced by the default skin folder
// (every occurrence), so a skin only has to carry the images it changes.
QString ResolveSkinFile(const SkinFolders& folders, const QString& path);

// Loads an image file, deciding the format from the content whatever the extension. A missing or
// undecodable file gives a null image, which paints nothing.
QImage LoadSkinImage(const QString& path);

}  // namespace kolm::manager
