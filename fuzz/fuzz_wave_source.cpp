// Arbitrary bytes as a WAV file a user chose to play in the manager: opening it either gives a
// source or throws one of the WAV errors, never anything else; a source hands out whole sample
// frames, never more than the data it announced, and seeks stay within the data.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "audio/wave_errors.h"
#include "audio/wave_source.h"

namespace {

using namespace kolm::manager;

void Require(bool condition) {
    if (!condition) std::abort();
}

// One file per process, rewritten for each input (libFuzzer ends the process without destructors;
// the system's temporary-file clean-up takes it).
const std::filesystem::path& InputFile() {
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("kolm-fuzz-wave-" + std::to_string(::getpid()) + ".wav");
    return file;
}

void ReadAll(WaveInputFile& source, std::size_t bufferBytes) {
    const std::uint16_t frame = source.Format().blockAlign();
    std::vector<std::uint8_t> buffer(bufferBytes);
    std::uint64_t total = 0;
    for (;;) {
        const std::size_t read = source.Fill(buffer);
        Require(read <= buffer.size());
        if (read == 0) break;
        Require(read % frame == 0);
        total += read;
        Require(total <= source.dataSize());
        Require(source.position() == total);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(InputFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::unique_ptr<WaveInputFile> source;
    try {
        source = OpenWaveSource(InputFile());
    } catch (const WaveErrors&) {
        return 0;
    }
    Require(source != nullptr);
    const WaveFormatInfo format = source->Format();
    Require(IsUsableWaveFormat(format));
    Require(source->position() == 0);

    // A buffer of a few frames plus an odd byte, so that reads must stop at whole frames.
    ReadAll(*source, static_cast<std::size_t>(format.blockAlign()) * 3 + 1);
    source->Seek(source->dataSize() / 2 + 1, true);
    Require(source->position() <= source->dataSize());
    Require(source->position() % format.blockAlign() == 0);
    source->Seek(-static_cast<std::int64_t>(size), false);
    Require(source->position() == 0);
    ReadAll(*source, 4096);
    return 0;
}
