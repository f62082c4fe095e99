#pragma once

#include <stdexcept>
#include <string>

// Why a WAV stream of the manager cannot be used. Each kind is its own class, so that a caller may
// catch one of them or the whole family.
namespace kolm::manager {

class WaveErrors : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The first 4 bytes are not "RIFF" (or the file is shorter than its first block).
class RiffDoesntMatch final : public WaveErrors {
public:
    using WaveErrors::WaveErrors;
};

// Bytes 8 to 11 are not "WAVE".
class WaveDoesntMatch final : public WaveErrors {
public:
    using WaveErrors::WaveErrors;
};

// The block at byte 12 is not a 16-byte "fmt " chunk of PCM samples we can play or record.
class FmtDoesntMatch final : public WaveErrors {
public:
    using WaveErrors::WaveErrors;
};

// The block at byte 36 is not the "data" chunk (another chunk, or a longer "fmt ", stands before it).
class DataDoesntMatch final : public WaveErrors {
public:
    using WaveErrors::WaveErrors;
};

// The file cannot be opened, created or is not a regular file.
class FileOperation final : public WaveErrors {
public:
    using WaveErrors::WaveErrors;
};

}  // namespace kolm::manager
