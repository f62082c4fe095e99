#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// RIFF/WAVE files, read and written by both programs: greetings, messages, call recordings, tones.
namespace kolm::shared {

inline constexpr std::uint16_t kWaveFormatPcm = 1;
inline constexpr std::uint16_t kWaveFormatExtensible = 0xFFFE;

// The "fmt " chunk. For PCM the extra bytes are empty; other formats carry theirs after the
// 2-byte extra size (for the extensible form: valid bits, channel mask and sub-format GUID).
struct WavFormat {
    std::uint16_t formatTag = kWaveFormatPcm;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::vector<std::uint8_t> extra;

    // Plain PCM with the derived fields filled in.
    static WavFormat pcm(std::uint16_t channels, std::uint32_t sampleRate, std::uint16_t bitsPerSample);
    // PCM, or the extensible form whose sub-format is PCM.
    bool isPcm() const;
    bool operator==(const WavFormat&) const = default;
};

// What a call on a WavFile gives back, after the COM convention of the classic class: success is
// 0, every failure negative.
enum class WavResult : std::int32_t {
    kOk = 0,
    kInvalidArgument = -1,  // a missing name or format, a malformed format, a write in read mode
    kFailed = -2,           // the file cannot be opened, created or written, or is no usable WAV
    kNotOpen = -3,          // no file is open
    kNotImplemented = -4,   // the operation does not apply (writing over embedded sound)
};

// Name of the embedded sound: a 2-second stereo 44.1 kHz ring, carried by the program itself.
inline constexpr std::string_view kEmbeddedSoundName = "#133";
// The embedded sound as a whole WAV file (built once, on first use).
std::span<const std::uint8_t> EmbeddedSound();

// Largest file a read opens and a write makes: the RIFF sizes are 32-bit.
inline constexpr std::uint64_t kMaxWavFileBytes = 0xFFFFFFFFULL;

// One WAV file open for reading or writing.
//
// Reading accepts any chunk order the format allows: chunks between or before "fmt " and "data"
// (LIST, fact, cue, ...) are skipped, odd-sized chunks are padded, a "data" chunk that claims more
// bytes than the file holds is read as far as the file goes. A file that is not RIFF/WAVE, has no
// "fmt " or "data" chunk, a "fmt " shorter than 16 bytes or a format that cannot describe samples
// (no channels, no rate, a block size that does not fit the sample size) is refused, and error()
// says why.
//
// Writing makes "RIFF" "WAVE", "fmt " (16 bytes for PCM, 18 + extra otherwise), "fact" holding
// all bits set while the file is being written, and "data"; close() patches the sizes (adding the
// pad byte an odd data size needs) and rewrites "fact" as 0. Files are owner-only (0600).
class WavFile {
public:
    enum class Mode : std::uint8_t { kRead = 1, kWrite = 2 };

    WavFile();
    ~WavFile();
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;

    // Read: `name` is a file or, when no file has that name, kEmbeddedSoundName; `format` is
    // ignored. Write: `format` is required and the file is created or truncated.
    WavResult open(const std::filesystem::path& name, const WavFormat* format, Mode mode);
    // Reads a WAV held in memory (the bytes are copied).
    WavResult openBytes(std::span<const std::uint8_t> bytes);

    // Copies up to buffer.size() bytes of the data that remains; `bytesRead` is 0 at the end.
    WavResult read(std::span<std::uint8_t> buffer, std::size_t& bytesRead);
    // Appends to the data chunk; `written` tells how much was taken.
    WavResult write(std::span<const std::uint8_t> data, std::size_t& written);
    // Read: back to the first byte of the data. Write: the data written so far is dropped.
    WavResult reset();
    // Write: completes the header. Both: closes the file. Closing a closed file is kOk.
    WavResult close();

    bool isOpen() const { return mode_.has_value(); }
    // Read: the data chunk's size (as far as the file holds it). Write: the bytes written so far.
    std::uint32_t dataSize() const;
    const WavFormat& format() const { return format_; }
    // Why the last call failed, for the trace and the user; empty after a success.
    const std::string& error() const { return error_; }

    // Where a read takes its bytes from (a file or a copy in memory); inside this class only.
    struct Source;

private:

    WavResult fail(WavResult result, std::string why);
    WavResult openForReading(std::unique_ptr<Source> source, const std::string& name);
    WavResult openForWriting(const std::filesystem::path& name, const WavFormat& format);
    WavResult finishWriting();

    std::optional<Mode> mode_;
    WavFormat format_;
    std::string error_;
    // Reading.
    std::unique_ptr<Source> source_;
    std::uint64_t dataOffset_ = 0;
    std::uint32_t dataSize_ = 0;
    std::uint32_t remaining_ = 0;
    // Writing.
    std::FILE* out_ = nullptr;
    std::uint64_t factValueOffset_ = 0;
    std::uint64_t dataHeaderOffset_ = 0;
    std::uint32_t written_ = 0;
};

// The reason a format cannot describe samples, or empty when it can.
std::string WavFormatProblem(const WavFormat& format);

}  // namespace kolm::shared
