/*
 * Serves the libraries registered with install(). load() records every requested name and returns
 * null for names IsBareFileName rejects or that were never installed. Otherwise it returns a
 * FakeLibrary holding a copy of that name's entry-point table. Each FakeLibrary shares the
 * loader's counter, raising it when built and lowering it when destroyed, so loadedCount() tells
 * how many are still alive.
 */
#include "fake/fake_library_loader.h"

namespace kolm::platform::fake {
namespace {

class FakeLibrary final : public LoadedLibrary {
public:
    FakeLibrary(FakeLibraryLoader::EntryPoints entryPoints, std::shared_ptr<int> loaded)
        : entryPoints_(std::move(entryPoints)), loaded_(std::move(loaded)) {
        // The counter is held through a shared_ptr, so a library destroyed after its loader still
        // decrements live memory.
        ++*loaded_;
    }
    FakeLibrary(const FakeLibrary&) = delete;
    FakeLibrary& operator=(const FakeLibrary&) = delete;
    ~FakeLibrary() override { --*loaded_; }

    void* entryPoint(std::string_view name) override {
        // The std::less<> comparator finds a string_view name without building a std::string; an
        // unknown name gives null.
        const auto found = entryPoints_.find(name);
        return found != entryPoints_.end() ? found->second : nullptr;
    }

private:
    FakeLibraryLoader::EntryPoints entryPoints_;
    std::shared_ptr<int> loaded_;
};

}  // namespace

void FakeLibraryLoader::install(std::string fileName, EntryPoints entryPoints) {
    // Installing the same name again replaces its table; libraries already loaded keep the copy
    // they were given.
    libraries_[std::move(fileName)] = std::move(entryPoints);
}

std::unique_ptr<LoadedLibrary> FakeLibraryLoader::load(std::string_view fileName) {
    // Recorded before any check, so refused names appear in requested() too.
    requested_.emplace_back(fileName);
    if (!IsBareFileName(fileName)) return nullptr;
    const auto found = libraries_.find(fileName);
    if (found == libraries_.end()) return nullptr;
    return std::make_unique<FakeLibrary>(found->second, loaded_);
}

}  // namespace kolm::platform::fake
