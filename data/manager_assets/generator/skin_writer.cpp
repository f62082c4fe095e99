/*
 * Paints each skin image in every state it declares and writes it with WriteBmp24 under root's
 * skin folder, one subfolder per image; the first failure to make a folder or write a file ends
 * the walk.
 */
#include "skin_writer.h"

#include <QFileInfo>
#include <QString>

#include "asset_catalogue.h"
#include "image_files.h"
#include "skin_painter.h"

namespace kolm::assets {

bool WriteSkinImages(const QDir& root) {
    for (const SkinImage& image : kSkinImages) {
        for (const StateFile& file : kStateFiles) {
            // image.states is a bit mask, so a state whose bit is clear gets no file.
            if ((image.states & StateBit(file.state)) == 0) continue;
            const QString relative = QStringLiteral("%1/%2/%3")
                                         .arg(QString::fromUtf8(kSkinFolder.data(), kSkinFolder.size()),
                                              QString::fromUtf8(image.folder.data(), image.folder.size()),
                                              QString::fromStdString(SkinFileName(image, file)));
            const QString path = root.filePath(relative);
            // Files written before a failure stay on disk.
            if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !WriteBmp24(PaintSkinImage(image, file.state), path)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace kolm::assets
