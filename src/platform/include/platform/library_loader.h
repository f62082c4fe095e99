#pragma once

#include <memory>
#include <string_view>

namespace kolm::platform {

// A library loaded at run time; unloaded when the object goes.
class LoadedLibrary {
public:
    virtual ~LoadedLibrary() = default;
    // The address of an exported entry point; null when the library has none of that name.
    virtual void* entryPoint(std::string_view name) = 0;

    // The entry point as a pointer to a function of type F; null when missing.
    template <typename F>
    F* entry(std::string_view name) {
        // Entry points of a shared object are functions: POSIX makes this conversion exact.
        return reinterpret_cast<F*>(entryPoint(name));
    }
};

// Loads the program's optional libraries by their bare file name, from the one folder the loader
// was made for. A name that is not a bare file name, or a file that is not there or does not load,
// gives null: the feature behind that library is off.
class LibraryLoader {
public:
    virtual ~LibraryLoader() = default;
    virtual std::unique_ptr<LoadedLibrary> load(std::string_view fileName) = 0;
};

// A bare file name: not empty, no folder separator, not "." or "..", no NUL.
bool IsBareFileName(std::string_view fileName);

}  // namespace kolm::platform
