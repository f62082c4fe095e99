#pragma once

#include <filesystem>
#include <memory>

#include "audio/wave_input_file.h"

namespace kolm::manager {

// The source for playing a WAV file the user chose. A canonical file is read as it is. Any other
// PCM WAV the general reader takes (a "LIST" or "fact" chunk before the data, an 18-byte or
// extensible "fmt " chunk, chunks after the data) is copied once into the canonical form in an
// anonymous temporary file, which goes away with the source. A file neither can use throws the
// WaveErrors member the canonical check gave.
std::unique_ptr<WaveInputFile> OpenWaveSource(const std::filesystem::path& name);

}  // namespace kolm::manager
