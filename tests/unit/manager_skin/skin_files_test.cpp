/*
 * Tests how the skin folders are chosen from a setting, and how a skin file path is resolved and
 * loaded. SkinFolders::FromSetting returns a default folder, which is the install root plus
 * "Skin/", and a skin folder taken from the setting when the name is usable. ResolveSkinFile moves
 * a path from the skin folder to the default folder when the file is missing, and LoadSkinImage
 * reads an image by its content.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

#include "frame/skin/skin_files.h"
#include "qt_support.h"

namespace kolm::manager {
namespace {

using testing::QtTest;

TEST(SkinFoldersTest, SkinFolderComesFromTheSettingOrFallsBackToTheDefault) {
    const struct {
        const char* name;
        std::optional<QString> setting;
        QString expectedSkin;
    } cases[] = {
        {"absent", std::nullopt, "/opt/kolm/Skin/"},
        {"named skin", QString("Blue"), "/opt/kolm/Blue/"},
        {"empty", QString(""), "/opt/kolm/Skin/"},
        {"parent folder", QString(".."), "/opt/kolm/Skin/"},
        {"path inside", QString("a/b"), "/opt/kolm/Skin/"},
        {"backslash path", QString("..\\x"), "/opt/kolm/Skin/"},
        {"over-long", QString(300, QChar('a')), "/opt/kolm/Skin/"},
    };
    // A setting that is absent, empty, a parent folder, holds a forward or back slash, or is 300
    // characters long falls back to the default skin; only the plain name "Blue" is used.
    for (const auto& c : cases) {
        const SkinFolders folders = SkinFolders::FromSetting("/opt/kolm/", c.setting);
        EXPECT_EQ(folders.defaultFolder, "/opt/kolm/Skin/") << c.name;
        EXPECT_EQ(folders.skinFolder, c.expectedSkin) << c.name;
    }
}

TEST(ResolveSkinFileTest, MissingFilesFallBackToTheDefaultSkin) {
    QTemporaryDir install;
    ASSERT_TRUE(install.isValid());
    const QString root = install.path() + "/";
    ASSERT_TRUE(QDir(root).mkpath("Blue/Menu"));
    ASSERT_TRUE(QDir(root).mkpath("Skin/Menu"));
    // The files are created empty, since resolving looks only at whether they exist.
    for (const char* file : {"Blue/Menu/Setting_n.bmp", "Skin/Menu/Setting_n.bmp", "Skin/Menu/Setting_d.bmp"}) {
        QFile f(root + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const SkinFolders blue = SkinFolders::FromSetting(root, QString("Blue"));
    // Without a setting the skin folder is the default folder itself, so resolving never has
    // anything to swap.
    const SkinFolders standard = SkinFolders::FromSetting(root, std::nullopt);

    const struct {
        const char* name;
        const SkinFolders& folders;
        QString path;
        QString expected;
    } cases[] = {
        {"skin has the file", blue, root + "Blue/Menu/Setting_n.bmp", root + "Blue/Menu/Setting_n.bmp"},
        {"skin lacks the file", blue, root + "Blue/Menu/Setting_d.bmp", root + "Skin/Menu/Setting_d.bmp"},
        {"missing everywhere still points at the default", blue, root + "Blue/Menu/Setting_o.bmp",
         root + "Skin/Menu/Setting_o.bmp"},
        {"already in the default skin, even when missing", blue, root + "Skin/Menu/Gone_n.bmp",
         root + "Skin/Menu/Gone_n.bmp"},
        {"default skin chosen", standard, root + "Skin/Menu/Setting_o.bmp", root + "Skin/Menu/Setting_o.bmp"},
        {"every occurrence is replaced", blue, root + "Blue/in" + root + "Blue/x.bmp", root + "Skin/in" + root + "Skin/x.bmp"},
    };
    // A path whose file the skin lacks moves to the default skin, even when the file is missing
    // there too. A path already in the default skin comes back unchanged, and every occurrence of
    // the skin folder is replaced, not only the first.
    for (const auto& c : cases) {
        EXPECT_EQ(ResolveSkinFile(c.folders, c.path), c.expected) << c.name;
    }
}

TEST_F(QtTest, SkinImagesAreDecodedByContentWhateverTheExtension) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pngNamedBmp = dir.filePath("button_n.bmp");
    // PNG content under a .bmp name must still load, so the extension is not what picks the
    // decoder.
    ASSERT_TRUE(testing::Solid(3, 2, Qt::red).save(pngNamedBmp, "PNG"));
    const QString garbage = dir.filePath("broken_n.bmp");
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A file that starts like a bitmap but is not one must load as a null image, as must a
        // missing file and an empty path.
        f.write("BM not really a bitmap");
    }

    const QImage loaded = LoadSkinImage(pngNamedBmp);
    ASSERT_FALSE(loaded.isNull());
    EXPECT_EQ(loaded.size(), QSize(3, 2));
    EXPECT_EQ(loaded.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_TRUE(LoadSkinImage(garbage).isNull());
    EXPECT_TRUE(LoadSkinImage(dir.filePath("missing_n.bmp")).isNull());
    EXPECT_TRUE(LoadSkinImage(QString()).isNull());
}

}  // namespace
}  // namespace kolm::manager
