#include "audio/wave_source.h"

#include <array>
#include <optional>
#include <vector>

#include "audio/wave_errors.h"
#include "shared/pcm_samples.h"
#include "shared/wav_file.h"

namespace kolm::manager {

namespace {

constexpr std::size_t kCopyBlockBytes = 64 * 1024;

// The canonical copy of a file the general reader opened, or nothing when its samples are not PCM
// we can carry.
std::unique_ptr<WaveInputFile> CanonicalCopy(shared::WavFile& wav) {
    const shared::WavFormat& general = wav.format();
    const WaveFormatInfo format{general.sampleRate, general.bitsPerSample, general.channels};
    if (!shared::PcmSampleBytes(general) || !IsUsableWaveFormat(format)) return nullptr;
    FileHandle copy(std::tmpfile());
    if (copy == nullptr) throw FileOperation("no temporary file for a converted copy");
    const auto header = CanonicalWaveHeader{format, wav.dataSize()}.bytes();
    if (std::fwrite(header.data(), 1, header.size(), copy.get()) != header.size()) {
        throw FileOperation("cannot write the converted copy");
    }
    std::vector<std::uint8_t> block(kCopyBlockBytes);
    std::size_t read = 0;
    do {
        if (wav.read(block, read) != shared::WavResult::kOk) throw FileOperation("cannot read " + wav.error());
        if (std::fwrite(block.data(), 1, read, copy.get()) != read) throw FileOperation("cannot write the converted copy");
    } while (read > 0);
    if (std::fflush(copy.get()) != 0) throw FileOperation("cannot write the converted copy");
    // A file that shrank while it was copied says less than its header: the reader takes what is there.
    return std::make_unique<WaveInputFile>(std::move(copy));
}

}  // namespace

std::unique_ptr<WaveInputFile> OpenWaveSource(const std::filesystem::path& name) {
    try {
        return std::make_unique<WaveInputFile>(name);
    } catch (const FileOperation&) {
        throw;
    } catch (const WaveErrors&) {
        shared::WavFile wav;
        if (wav.open(name, nullptr, shared::WavFile::Mode::kRead) == shared::WavResult::kOk) {
            if (auto copy = CanonicalCopy(wav)) return copy;
        }
        throw;
    }
}

}  // namespace kolm::manager
