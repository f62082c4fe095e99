#include "linux/dl_library_loader.h"

#include <dlfcn.h>

#include <string>

namespace kolm::platform::linux_backend {
namespace {

class DlLibrary final : public LoadedLibrary {
public:
    explicit DlLibrary(void* handle) : handle_(handle) {}
    DlLibrary(const DlLibrary&) = delete;
    DlLibrary& operator=(const DlLibrary&) = delete;
    ~DlLibrary() override { dlclose(handle_); }

    void* entryPoint(std::string_view name) override {
        const std::string symbol(name);
        if (symbol.empty() || symbol.find('\0') != std::string::npos) return nullptr;
        dlerror();
        return dlsym(handle_, symbol.c_str());
    }

private:
    void* handle_;
};

}  // namespace

DlLibraryLoader::DlLibraryLoader(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::unique_ptr<LoadedLibrary> DlLibraryLoader::load(std::string_view fileName) {
    if (!IsBareFileName(fileName)) {
        lastError_ = "not a bare file name";
        return nullptr;
    }
    if (!folder_.is_absolute()) {
        lastError_ = "the library folder is not absolute";
        return nullptr;
    }
    const std::filesystem::path path = folder_ / std::string(fileName);
    dlerror();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        lastError_ = error != nullptr ? error : "dlopen failed";
        return nullptr;
    }
    lastError_.clear();
    return std::make_unique<DlLibrary>(handle);
}

}  // namespace kolm::platform::linux_backend
