#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "data/profile_store.h"
#include "temp_folder.h"

namespace kolm::manager::testing {

using shared::testing::ReadBytes;
using shared::testing::WriteBytes;

// A program folder of its own with a store over it; the settings file is written by the test.
class StoreTest : public ::testing::Test {
protected:
    std::filesystem::path settingsFile() const { return folder_ / "KolmSkype.ini"; }
    std::filesystem::path managerFile() const { return folder_ / "KolmAVOP.ini"; }
    // Puts a new file in place (a new inode), as the middleware's writes do, so that the store
    // always sees the change however fast the tests write.
    void writeSettings(std::string_view bytes) const {
        const std::filesystem::path next = folder_ / "next.ini";
        WriteBytes(next, bytes);
        std::filesystem::rename(next, settingsFile());
    }
    std::string settingsBytes() const { return ReadBytes(settingsFile()); }

    shared::testing::TempFolder folder_;
    ProfileStore store_{folder_.path()};
};

}  // namespace kolm::manager::testing
