#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QString>
#include <filesystem>

#include "frame/skin/skin_button.h"
#include "frame/skin/skin_files.h"

namespace kolm::manager {

// The images of a skinned button: skin sub-folder ("Phonebook/") and file base ("hold"), giving
// "<base>_n.bmp", "_d.bmp", "_o.bmp" and, when wanted, "_disable.bmp".
struct ButtonImages {
    QString subFolder;
    QString base;
    bool withDisabled = false;
};

// The path of a skin file, from the chosen skin or else the default one.
QString SkinFile(const SkinFolders& folders, const QString& subFolder, const QString& file);

// The width a list's columns share: inside its frame, with room kept for the vertical scroll bar
// (the viewport's own width is not known until the list has been laid out).
int ColumnSpace(const QAbstractScrollArea& list);

// A bitmap resource of the installation ("Res/bitmap<id>.bmp"); null when it is missing.
QImage ResourceBitmap(const std::filesystem::path& installFolder, int id);

// The pages' common measures: a skinned button's side, the gap between a page's parts and the
// height of a page's caption.
inline constexpr int kPageButtonSize = 26;
inline constexpr int kPageGap = 6;
inline constexpr int kPageCaptionHeight = 30;

// A push button of the skin with its images and tooltip, `size` pixels square unless 0.
CSkinButton* MakeSkinButton(QWidget* parent, const SkinFolders& folders, const ButtonImages& images, const QString& tip,
                            int id, int size = kPageButtonSize);

}  // namespace kolm::manager
