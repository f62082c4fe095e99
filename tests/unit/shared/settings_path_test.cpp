/*
 * Checks how the settings path inside an install folder is found and when the settings file is
 * made from the factory template beside it. GetSettingsPath copies a missing file from the
 * template as an owner-only file and tightens an existing file's mode without changing its
 * content; SettingsFilePath only computes the same path.
 */
#include "shared/settings_path.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "shared/settings_keys.h"
#include "temp_folder.h"

namespace kolm::shared {
namespace {

using testing::ModeOf;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

class SettingsPathTest : public ::testing::Test {
protected:
    TempFolder install;
    std::filesystem::path settings = install / ini::file::kSettings;
    std::filesystem::path factoryCopy = install / ini::file::kSettingsTemplate;
};

TEST_F(SettingsPathTest, WithoutTemplateNothingIsCreated) {
    // Without a template both functions only return the path.
    EXPECT_EQ(GetSettingsPath(install.path()), settings);
    EXPECT_EQ(SettingsFilePath(install.path()), settings);
    EXPECT_FALSE(std::filesystem::exists(settings));
}

TEST_F(SettingsPathTest, MissingFileIsCopiedFromTemplateOwnerOnly) {
    const std::string factoryDefaults = "[CUSTOMER]\r\nORVANEMODEL=1\r\n";
    WriteBytes(factoryCopy, factoryDefaults);
    ASSERT_EQ(::chmod(factoryCopy.c_str(), 0644), 0);

    EXPECT_EQ(SettingsFilePath(install.path()), settings);
    EXPECT_FALSE(std::filesystem::exists(settings)) << "the manager's path must not create the file";

    EXPECT_EQ(GetSettingsPath(install.path()), settings);
    EXPECT_EQ(ReadBytes(settings), factoryDefaults);
    // The copy is owner-only while the template keeps its 0644.
    EXPECT_EQ(ModeOf(settings), 0600);
    EXPECT_EQ(ModeOf(factoryCopy), 0644);
    // Exactly two entries remain: the template and the settings file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(install.path()), {}), 2)
        << "no temporary copy may be left behind";
}

TEST_F(SettingsPathTest, ExistingFileIsNeverOverwrittenButMadeOwnerOnly) {
    WriteBytes(factoryCopy, "[CUSTOMER]\nORVANEMODEL=1\n");
    WriteBytes(settings, "[VM]\nAMPRODUCT=1123851\n");
    ASSERT_EQ(::chmod(settings.c_str(), 0664), 0);

    GetSettingsPath(install.path());
    EXPECT_EQ(ReadBytes(settings), "[VM]\nAMPRODUCT=1123851\n");
    EXPECT_EQ(ModeOf(settings), 0600);
}

}  // namespace
}  // namespace kolm::shared
