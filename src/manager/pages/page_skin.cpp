/*
 * Small helpers the list pages use to find skin and resource images, measure a list's usable width
 * and build square skinned buttons.
 */
#include "page_skin.h"

#include <QStyle>
#include <string>

namespace kolm::manager {

QString SkinFile(const SkinFolders& folders, const QString& subFolder, const QString& file) {
    return ResolveSkinFile(folders, folders.skinFolder + subFolder + file);
}

int ColumnSpace(const QAbstractScrollArea& list) {
    // E.g. width 400, frame 1 and scroll bar 16 give 382; a list narrower than its frame and bar
    // gives 0.
    return std::max(0, list.width() - 2 * list.frameWidth() - list.style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

QImage ResourceBitmap(const std::filesystem::path& installFolder, int id) {
    const std::filesystem::path file = installFolder / "Res" / ("bitmap" + std::to_string(id) + ".bmp");
    return LoadSkinImage(QString::fromStdString(file.string()));
}

CSkinButton* MakeSkinButton(QWidget* parent, const SkinFolders& folders, const ButtonImages& images, const QString& tip,
                            int id, int size) {
    auto* button = new CSkinButton(parent);
    const auto file = [&](const char* suffix) { return SkinFile(folders, images.subFolder, images.base + suffix); };
    // The first and last image slots stay empty; the disabled image is asked for only when
    // withDisabled is set.
    button->SetButtonImages({}, file("_n.bmp"), file("_d.bmp"), file("_o.bmp"),
                            images.withDisabled ? file("_disable.bmp") : QString(), {});
    if (!tip.isEmpty()) button->SetButtonTip(tip);
    // The id is kept both as a property and in the object name "control<id>", so the button can be
    // looked up by name.
    button->setProperty("controlId", id);
    button->setObjectName(QStringLiteral("control%1").arg(id));
    if (size > 0) button->setFixedSize(size, size);
    return button;
}

}  // namespace kolm::manager
