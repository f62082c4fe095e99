#pragma once

#include <filesystem>

#include "platform/library_loader.h"

namespace kolm::platform::linux_backend {

// Loads libraries with dlopen from the installation folder only. The path handed to dlopen is
// always absolute, so neither the current folder nor LD_LIBRARY_PATH nor the system's library
// folders are searched; a relative folder makes every load fail. Libraries load with RTLD_NOW (a
// missing symbol fails the load, not a later call) and RTLD_LOCAL (their symbols stay their own).
class DlLibraryLoader final : public LibraryLoader {
public:
    explicit DlLibraryLoader(std::filesystem::path folder);
    std::unique_ptr<LoadedLibrary> load(std::string_view fileName) override;

    // Why the last load failed; empty after a success.
    const std::string& lastError() const { return lastError_; }

private:
    std::filesystem::path folder_;
    std::string lastError_;
};

}  // namespace kolm::platform::linux_backend
