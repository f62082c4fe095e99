#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/library_loader.h"

namespace kolm::platform::fake {

// Libraries that exist only in the test: each is a table of entry points (plain functions of the
// test). Records every name asked for and counts the libraries still loaded.
class FakeLibraryLoader final : public LibraryLoader {
public:
    using EntryPoints = std::map<std::string, void*, std::less<>>;

    // Makes `fileName` loadable with these entry points.
    void install(std::string fileName, EntryPoints entryPoints);
    template <typename F>
    static void* entry(F* function) {
        return reinterpret_cast<void*>(function);
    }

    std::unique_ptr<LoadedLibrary> load(std::string_view fileName) override;

    const std::vector<std::string>& requested() const { return requested_; }
    int loadedCount() const { return *loaded_; }

private:
    std::map<std::string, EntryPoints, std::less<>> libraries_;
    std::vector<std::string> requested_;
    std::shared_ptr<int> loaded_ = std::make_shared<int>(0);
};

}  // namespace kolm::platform::fake
