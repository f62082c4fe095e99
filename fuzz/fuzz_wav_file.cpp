// Arbitrary bytes as a WAV file: opening never crashes; a file that opens has a usable format, and
// its data reads to exactly the size it announced, in any piece size, and again after a rewind.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "shared/wav_file.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::size_t ReadAll(kolm::shared::WavFile& file, std::size_t piece) {
    std::vector<std::uint8_t> buffer(piece);
    std::size_t total = 0;
    std::size_t n = 0;
    while (file.read(buffer, n) == kolm::shared::WavResult::kOk && n > 0) {
        Require(n <= piece);
        total += n;
    }
    return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kolm::shared::WavFile file;
    if (file.openBytes(std::span(data, size)) != kolm::shared::WavResult::kOk) {
        Require(!file.error().empty() && !file.isOpen());
        return 0;
    }
    Require(kolm::shared::WavFormatProblem(file.format()).empty());
    Require(file.dataSize() <= size);
    const std::size_t piece = size % 251 + 1;
    Require(ReadAll(file, piece) == file.dataSize());
    Require(file.reset() == kolm::shared::WavResult::kOk);
    Require(ReadAll(file, 4096) == file.dataSize());
    Require(file.close() == kolm::shared::WavResult::kOk);
    return 0;
}
