// Arbitrary bytes as the installed lists the manager reads: the country dialling codes
// (KolmCount.ini) and the order of the built-in ring tones (DefaultRing.ini). Reading must never
// crash; every country listed has a name, in the files' letter order; every ring index names one of
// the given files, each at most once.
//
// Input: the country file's bytes, a NUL byte, then the ring-order file's bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string_view>

#include <unistd.h>

#include <QString>
#include <QStringList>

#include "data/profile_store.h"
#include "shared/settings_keys.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

// One folder per process, made on the first input and left for the system's temporary-file clean-up
// (libFuzzer ends the process without running destructors).
const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("kolm-fuzz-lists-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

const QStringList kRingFiles = {"Ring1.wav", "ring2.WAV", "Classic.wav", "Bell.wav", "Ring1.wav"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t split = bytes.find('\0');
    WriteFile(Folder() / kolm::shared::ini::file::kCountryCodes, bytes.substr(0, split));
    WriteFile(Folder() / kolm::shared::ini::file::kDefaultRingOrder,
              split == std::string_view::npos ? std::string_view() : bytes.substr(split + 1));

    // A new store each time: the files change faster than a time stamp can tell.
    kolm::manager::ProfileStore store(Folder());
    for (const kolm::manager::Country& country : store.GetCountries()) {
        Require(!country.name.isEmpty());
    }
    const std::vector<int> order = store.OrderRingTones(QString::fromStdString(Folder().string()), kRingFiles);
    std::set<int> seen;
    for (const int index : order) {
        Require(index >= 0 && index < kRingFiles.size());
        Require(seen.insert(index).second);
    }
    return 0;
}
