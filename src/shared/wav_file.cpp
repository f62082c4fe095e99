/*
 * Reads and writes RIFF WAVE sound files. A reader takes its bytes from a file, the built-in ring
 * sound or a copy in memory behind a Source, walks the chunks to find the format and the data, and
 * then hands out data bytes in order. A writer puts out at once a full header describing an empty
 * sound, appends data through a stdio stream and patches the sizes when close runs. Each open
 * closes what was open first, and the destructor closes too, so a file being written gets its
 * header finished.
 */
#include "shared/wav_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <numbers>

#include "file_io.h"

namespace kolm::shared {

namespace {

// Four bytes of chunk id plus four bytes of little-endian size.
constexpr std::size_t kChunkHeaderBytes = 8;
// The fields every "fmt " chunk has: tag, channels, rate, byte rate, block size and sample bits.
constexpr std::size_t kPcmFormatBytes = 16;
// A file that makes us walk this many chunks before finding its format and data is not a sound.
constexpr int kMaxChunksWalked = 10000;
// isPcm reads the sub-format tag at offset 6 of the extra bytes and the 14-byte tail at offset 8,
// which ends exactly at 22.
constexpr std::size_t kExtensibleExtraBytes = 22;
// The tail every sub-format GUID of the extensible form shares; its first two bytes name the tag.
constexpr std::array<std::uint8_t, 14> kSubFormatTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                         0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Little-endian reads; the pointer must have 2 or 4 readable bytes.
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
void PutLe16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}
void PutId(std::vector<std::uint8_t>& out, std::string_view id) { out.insert(out.end(), id.begin(), id.end()); }
// Compares exactly four bytes, so id must hold at least four characters.
bool IsId(const std::uint8_t* p, std::string_view id) { return std::memcmp(p, id.data(), 4) == 0; }

std::string ErrnoText() { return std::strerror(errno); }

// The "fmt " chunk's body as it goes into a file.
std::vector<std::uint8_t> FormatChunkBody(const WavFormat& format) {
    std::vector<std::uint8_t> body;
    PutLe16(body, format.formatTag);
    PutLe16(body, format.channels);
    PutLe32(body, format.sampleRate);
    PutLe32(body, format.avgBytesPerSec);
    PutLe16(body, format.blockAlign);
    PutLe16(body, format.bitsPerSample);
    // Any tag other than plain PCM carries a 2-byte count of extra bytes followed by them, even
    // when the count is zero.
    if (format.formatTag != kWaveFormatPcm) {
        PutLe16(body, static_cast<std::uint16_t>(format.extra.size()));
        body.insert(body.end(), format.extra.begin(), format.extra.end());
    }
    return body;
}

std::vector<std::uint8_t> BuildEmbeddedSound() {
    // Two seconds of a telephone ring: 440 Hz and 480 Hz together, faded in and out so that a
    // looping player does not click.
    constexpr std::uint32_t kRate = 44100;
    // At 4 bytes a frame, 350580 bytes are 87645 frames.
    constexpr std::uint32_t kDataBytes = 350580;
    const WavFormat format = WavFormat::pcm(2, kRate, 16);
    const std::uint32_t frames = kDataBytes / format.blockAlign;
    const std::vector<std::uint8_t> fmt = FormatChunkBody(format);

    std::vector<std::uint8_t> file;
    // 44 header bytes: 12 for RIFF and WAVE, 8 + 16 for "fmt " and 8 for the data header.
    file.reserve(44 + kDataBytes);
    PutId(file, "RIFF");
    // Counts everything after the RIFF size field: 4 + 8 + 16 + 8 + 350580 = 350616.
    PutLe32(file, static_cast<std::uint32_t>(4 + kChunkHeaderBytes + fmt.size() + kChunkHeaderBytes + kDataBytes));
    PutId(file, "WAVE");
    PutId(file, "fmt ");
    PutLe32(file, static_cast<std::uint32_t>(fmt.size()));
    file.insert(file.end(), fmt.begin(), fmt.end());
    PutId(file, "data");
    PutLe32(file, kDataBytes);
    constexpr double kFadeFrames = kRate / 50.0;  // 20 ms
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The ramp lasts 882 frames at each end, so frame 441 plays at half volume.
        const double fade = std::min({1.0, i / kFadeFrames, (frames - 1 - i) / kFadeFrames});
        // The two tones add up to at most 2, so 0.25 keeps the peak at half of full scale, about
        // 16384.
        const double value = 0.25 * fade *
                             (std::sin(2 * std::numbers::pi * 440 * t) + std::sin(2 * std::numbers::pi * 480 * t));
        const auto sample = static_cast<std::int16_t>(std::lround(value * 32767));
        // The same sample goes to both channels.
        PutLe16(file, static_cast<std::uint16_t>(sample));
        PutLe16(file, static_cast<std::uint16_t>(sample));
    }
    return file;
}

}  // namespace

// Where a read takes its bytes from: a file (read on demand) or a copy in memory.
struct WavFile::Source {
    // Virtual, so a unique_ptr to Source destroys the derived source and a file source closes its
    // descriptor.
    virtual ~Source() = default;
    virtual std::uint64_t size() const = 0;
    // Bytes actually copied; fewer at the end or on a read error.
    virtual std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
};

namespace {

class FileSource final : public WavFile::Source {
public:
    FileSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    // Closes the descriptor it was given, so each FileSource must own its own.
    ~FileSource() override { ::close(fd_); }
    std::uint64_t size() const override { return size_; }
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
        std::size_t done = 0;
        while (done < out.size()) {
            // pread takes the offset on each call, so reads share no file position. An interrupted
            // call is retried, and the end of the file or an error ends the loop with what was
            // read.
            const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        return done;
    }

private:
    int fd_;
    std::uint64_t size_;
};

class MemorySource final : public WavFile::Source {
public:
    // Copies the bytes, so the caller's buffer may go away once openBytes returns.
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}
    std::uint64_t size() const override { return bytes_.size(); }
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
        if (offset >= bytes_.size()) {
            return 0;
        }
        // Clamps to the bytes left: with 10 bytes, offset 8 and 4 wanted, 2 are copied.
        const std::size_t n = std::min<std::size_t>(out.size(), bytes_.size() - static_cast<std::size_t>(offset));
        std::memcpy(out.data(), bytes_.data() + offset, n);
        return n;
    }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace

WavFormat WavFormat::pcm(std::uint16_t channels, std::uint32_t sampleRate, std::uint16_t bitsPerSample) {
    WavFormat format;
    format.formatTag = kWaveFormatPcm;
    format.channels = channels;
    format.sampleRate = sampleRate;
    format.bitsPerSample = bitsPerSample;
    // For 2 channels at 44100 Hz and 16 bits, blockAlign is 4 and avgBytesPerSec 176400.
    format.blockAlign = static_cast<std::uint16_t>(channels * (bitsPerSample / 8));
    format.avgBytesPerSec = sampleRate * format.blockAlign;
    return format;
}

bool WavFormat::isPcm() const {
    if (formatTag == kWaveFormatPcm) {
        return true;
    }
    return formatTag == kWaveFormatExtensible && extra.size() >= kExtensibleExtraBytes &&
           Le16(extra.data() + 6) == kWaveFormatPcm &&
           std::equal(kSubFormatTail.begin(), kSubFormatTail.end(), extra.begin() + 8);
}

// Returns an empty string when the format is usable, otherwise the first problem in the order
// checked. The sample-size checks run only for formats isPcm accepts, so other codecs pass with
// any sample size.
std::string WavFormatProblem(const WavFormat& format) {
    if (format.channels == 0) {
        return "the format has no channels";
    }
    if (format.sampleRate == 0) {
        return "the format has no sample rate";
    }
    if (format.blockAlign == 0 || format.avgBytesPerSec == 0) {
        return "the format has no block size or byte rate";
    }
    if (format.formatTag == kWaveFormatExtensible && format.extra.size() < kExtensibleExtraBytes) {
        return "the extensible format lacks its 22 extra bytes";
    }
    // FormatChunkBody writes the extra size into a 16-bit field.
    if (format.extra.size() > 0xFFFF) {
        return "the format's extra bytes are too many";
    }
    if (format.isPcm()) {
        if (format.bitsPerSample == 0 || format.bitsPerSample % 8 != 0 || format.bitsPerSample > 32) {
            return "PCM samples of " + std::to_string(format.bitsPerSample) + " bits";
        }
        if (format.blockAlign != format.channels * (format.bitsPerSample / 8)) {
            return "the PCM block size does not match channels and sample size";
        }
    }
    return {};
}

std::span<const std::uint8_t> EmbeddedSound() {
    // Built once on first use; later calls return the same bytes.
    static const std::vector<std::uint8_t> sound = BuildEmbeddedSound();
    return sound;
}

WavFile::WavFile() = default;

WavFile::~WavFile() { close(); }

// Records the reason in error_ and hands back result, so a failing method returns in one step;
// successful calls clear error_.
WavResult WavFile::fail(WavResult result, std::string why) {
    error_ = std::move(why);
    return result;
}

WavResult WavFile::open(const std::filesystem::path& name, const WavFormat* format, Mode mode) {
    // Closing first finishes any file being written before the object is reused.
    close();
    if (mode == Mode::kWrite) {
        if (format == nullptr || name.empty()) {
            return fail(WavResult::kInvalidArgument, "a WAV file to write needs a name and a format");
        }
        return openForWriting(name, *format);
    }
    if (name.empty()) {
        return fail(WavResult::kInvalidArgument, "a WAV file to read needs a name");
    }
    // O_NONBLOCK keeps the open from waiting on a FIFO; fstat below then refuses anything that is
    // not a regular file.
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        // The built-in sound stands in only when no file of that name exists; an existing file of
        // that name is read instead.
        if (errno == ENOENT && name == kEmbeddedSoundName) {
            return openForReading(std::make_unique<MemorySource>(EmbeddedSound()), name.string());
        }
        return fail(WavResult::kFailed, "cannot open " + name.string() + ": " + ErrnoText());
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(WavResult::kFailed, name.string() + " is not a regular file");
    }
    // The descriptor passes to FileSource, which closes it even if openForReading refuses the
    // file.
    return openForReading(std::make_unique<FileSource>(fd, static_cast<std::uint64_t>(info.st_size)), name.string());
}

WavResult WavFile::openBytes(std::span<const std::uint8_t> bytes) {
    close();
    return openForReading(std::make_unique<MemorySource>(bytes), "the sound in memory");
}

WavResult WavFile::openForReading(std::unique_ptr<Source> source, const std::string& name) {
    const auto refuse = [&](const std::string& why) { return fail(WavResult::kFailed, name + ": " + why); };
    // Sizes beyond kMaxWavFileBytes count as that limit, so chunks past it are never reached.
    const std::uint64_t fileSize = std::min(source->size(), kMaxWavFileBytes);
    std::array<std::uint8_t, 12> header{};
    if (source->readAt(0, header) != header.size() || !IsId(header.data(), "RIFF")) {
        return refuse("not a RIFF file");
    }
    if (!IsId(header.data() + 8, "WAVE")) {
        return refuse("a RIFF file but not WAVE");
    }
    std::optional<WavFormat> format;
    std::optional<std::uint64_t> dataOffset;
    std::uint32_t dataSize = 0;
    std::uint64_t position = header.size();
    // The walk stops once both chunks are found, when no whole chunk header fits or on a short
    // read; a missing chunk is reported after the loop.
    for (int walked = 0; position + kChunkHeaderBytes <= fileSize && !(format && dataOffset); ++walked) {
        if (walked == kMaxChunksWalked) {
            return refuse("more than " + std::to_string(kMaxChunksWalked) + " chunks before the sound");
        }
        std::array<std::uint8_t, kChunkHeaderBytes> chunk{};
        if (source->readAt(position, chunk) != chunk.size()) {
            break;
        }
        const std::uint32_t size = Le32(chunk.data() + 4);
        const std::uint64_t body = position + kChunkHeaderBytes;
        // Only the first "fmt " and the first "data" count; repeated ones are skipped like unknown
        // chunks.
        if (IsId(chunk.data(), "fmt ") && !format) {
            if (size < kPcmFormatBytes) {
                return refuse("its \"fmt \" chunk is shorter than 16 bytes");
            }
            // At most 16 bytes, a 2-byte extra size and 65535 extra bytes are read; the rest of a
            // longer chunk is skipped.
            std::vector<std::uint8_t> bytes(std::min<std::uint32_t>(size, kPcmFormatBytes + 2 + 0xFFFF));
            if (source->readAt(body, bytes) != bytes.size()) {
                return refuse("its \"fmt \" chunk is cut short");
            }
            WavFormat parsed;
            parsed.formatTag = Le16(bytes.data());
            parsed.channels = Le16(bytes.data() + 2);
            parsed.sampleRate = Le32(bytes.data() + 4);
            parsed.avgBytesPerSec = Le32(bytes.data() + 8);
            parsed.blockAlign = Le16(bytes.data() + 12);
            parsed.bitsPerSample = Le16(bytes.data() + 14);
            // A non-PCM chunk of exactly 16 bytes gets no extra bytes, which WavFormatProblem then
            // refuses for the extensible tag.
            if (parsed.formatTag != kWaveFormatPcm && bytes.size() >= kPcmFormatBytes + 2) {
                const std::size_t extraSize = Le16(bytes.data() + kPcmFormatBytes);
                if (kPcmFormatBytes + 2 + extraSize > bytes.size()) {
                    return refuse("its format's extra bytes run past the \"fmt \" chunk");
                }
                parsed.extra.assign(bytes.begin() + kPcmFormatBytes + 2,
                                    bytes.begin() + static_cast<std::ptrdiff_t>(kPcmFormatBytes + 2 + extraSize));
            }
            if (const std::string problem = WavFormatProblem(parsed); !problem.empty()) {
                return refuse(problem);
            }
            format = std::move(parsed);
        } else if (IsId(chunk.data(), "data") && !dataOffset) {
            dataOffset = body;
            // A recording cut off before its header was completed holds more or less than it says.
            dataSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(size, fileSize - std::min(body, fileSize)));
        }
        // Bodies are padded to an even length, so size 5 puts the next chunk at body + 6.
        position = body + size + (size & 1U);
    }
    if (!format) {
        return refuse("no \"fmt \" chunk");
    }
    if (!dataOffset) {
        return refuse("no \"data\" chunk");
    }
    // State changes only after the walk succeeds, so a refused file leaves the object closed and
    // drops its source.
    source_ = std::move(source);
    format_ = std::move(*format);
    dataOffset_ = *dataOffset;
    dataSize_ = dataSize;
    remaining_ = dataSize;
    mode_ = Mode::kRead;
    error_.clear();
    return WavResult::kOk;
}

WavResult WavFile::openForWriting(const std::filesystem::path& name, const WavFormat& format) {
    if (const std::string problem = WavFormatProblem(format); !problem.empty()) {
        return fail(WavResult::kInvalidArgument, "cannot write " + name.string() + ": " + problem);
    }
    // O_TRUNC starts an existing file over.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, file_io::kOwnerOnlyMode);
    if (fd < 0) {
        return fail(WavResult::kFailed, "cannot create " + name.string() + ": " + ErrnoText());
    }
    // fdopen takes over fd, so from here fclose closes it.
    out_ = ::fdopen(fd, "wb");
    if (out_ == nullptr) {
        ::close(fd);
        return fail(WavResult::kFailed, "cannot create " + name.string() + ": " + ErrnoText());
    }
    const std::vector<std::uint8_t> fmt = FormatChunkBody(format);
    std::vector<std::uint8_t> header;
    PutId(header, "RIFF");
    PutLe32(header, 0);  // patched on close
    PutId(header, "WAVE");
    PutId(header, "fmt ");
    PutLe32(header, static_cast<std::uint32_t>(fmt.size()));
    header.insert(header.end(), fmt.begin(), fmt.end());
    PutId(header, "fact");
    PutLe32(header, 4);
    // For a 16-byte "fmt " body, the fact value sits at 44 and the data header at 48, and the
    // header is 56 bytes, so riffSize is 48.
    factValueOffset_ = header.size();
    PutLe32(header, 0xFFFFFFFFU);  // "being written" until close
    dataHeaderOffset_ = header.size();
    PutId(header, "data");
    PutLe32(header, 0);
    // The RIFF size of a header without data, so that a file cut off now still reads as empty.
    const auto riffSize = static_cast<std::uint32_t>(header.size() - kChunkHeaderBytes);
    for (int i = 0; i < 4; ++i) {
        header[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(riffSize >> (8 * i));
    }
    // Flushed at once: a reader opening the file during the recording finds a valid, empty sound.
    if (std::fwrite(header.data(), 1, header.size(), out_) != header.size() || std::fflush(out_) != 0) {
        const std::string why = ErrnoText();
        std::fclose(out_);
        out_ = nullptr;
        return fail(WavResult::kFailed, "cannot write " + name.string() + ": " + why);
    }
    format_ = format;
    written_ = 0;
    mode_ = Mode::kWrite;
    error_.clear();
    return WavResult::kOk;
}

WavResult WavFile::read(std::span<std::uint8_t> buffer, std::size_t& bytesRead) {
    bytesRead = 0;
    if (mode_ != Mode::kRead) {
        // An object open for writing gives kInvalidArgument, and one with nothing open gives
        // kNotOpen.
        return fail(mode_ ? WavResult::kInvalidArgument : WavResult::kNotOpen, "no WAV file is open for reading");
    }
    // At the end of the data bytesRead is 0 and the result is still kOk.
    const std::size_t wanted = std::min<std::size_t>(buffer.size(), remaining_);
    // remaining_ counts down from dataSize_, so their difference is how far the reader has got.
    const std::uint64_t offset = dataOffset_ + (dataSize_ - remaining_);
    bytesRead = source_->readAt(offset, buffer.first(wanted));
    remaining_ -= static_cast<std::uint32_t>(bytesRead);
    if (bytesRead < wanted) {
        remaining_ = 0;  // the file shrank under us: what is gone stays gone
    }
    error_.clear();
    return WavResult::kOk;
}

WavResult WavFile::write(std::span<const std::uint8_t> data, std::size_t& written) {
    written = 0;
    if (mode_ != Mode::kWrite) {
        return fail(mode_ ? WavResult::kNotImplemented : WavResult::kNotOpen, "no WAV file is open for writing");
    }
    // Keeps the whole file, header included, below kMaxWavFileBytes; a write that would pass it
    // writes nothing.
    const std::uint64_t room = kMaxWavFileBytes - 1 - dataHeaderOffset_ - kChunkHeaderBytes - written_;
    if (data.size() > room) {
        return fail(WavResult::kFailed, "a WAV file cannot grow beyond 4 GiB");
    }
    if (data.empty()) {
        // Nothing to write (an empty span may carry no buffer at all, which fwrite must not see).
        error_.clear();
        return WavResult::kOk;
    }
    written = std::fwrite(data.data(), 1, data.size(), out_);
    // A partial write still counts its bytes, so the sizes patched on close match the file.
    written_ += static_cast<std::uint32_t>(written);
    if (written != data.size()) {
        return fail(WavResult::kFailed, "cannot write the sound: " + ErrnoText());
    }
    error_.clear();
    return WavResult::kOk;
}

WavResult WavFile::reset() {
    if (mode_ == Mode::kRead) {
        // A reader rewinds to the start of the data.
        remaining_ = dataSize_;
        return WavResult::kOk;
    }
    if (mode_ == Mode::kWrite) {
        // A writer drops all it has written: the stream is flushed, the file is cut back to the
        // end of the header and the stream moves there. Header sizes are patched only on close.
        const auto dataStart = static_cast<off_t>(dataHeaderOffset_ + kChunkHeaderBytes);
        if (std::fflush(out_) != 0 || ::ftruncate(::fileno(out_), dataStart) != 0 ||
            std::fseek(out_, dataStart, SEEK_SET) != 0) {
            return fail(WavResult::kFailed, "cannot start the sound again: " + ErrnoText());
        }
        written_ = 0;
        return WavResult::kOk;
    }
    return fail(WavResult::kNotOpen, "no WAV file is open");
}

WavResult WavFile::finishWriting() {
    std::vector<std::uint8_t> value;
    const auto patch = [&](std::uint64_t offset, std::uint32_t v) {
        value.clear();
        PutLe32(value, v);
        return std::fseek(out_, static_cast<long>(offset), SEEK_SET) == 0 &&
               std::fwrite(value.data(), 1, value.size(), out_) == value.size();
    };
    bool ok = true;
    // With 3 data bytes after a 56-byte header, end is 59, the pad makes it 60, the RIFF size
    // becomes 52 and the data size 3.
    std::uint64_t end = dataHeaderOffset_ + kChunkHeaderBytes + written_;
    if (written_ % 2 != 0) {
        ok = std::fputc(0, out_) != EOF;  // RIFF chunks are padded to even sizes
        ++end;
    }
    // The chain stops at the first failed patch; the fact value 0 replaces the "being written"
    // value last.
    ok = ok && patch(dataHeaderOffset_ + 4, written_) && patch(4, static_cast<std::uint32_t>(end - kChunkHeaderBytes)) &&
         patch(factValueOffset_, 0);
    // fflush comes first so that it runs even after a failed patch.
    ok = std::fflush(out_) == 0 && ok;
    return ok ? WavResult::kOk : fail(WavResult::kFailed, "cannot complete the WAV header: " + ErrnoText());
}

WavResult WavFile::close() {
    WavResult result = WavResult::kOk;
    if (mode_ == Mode::kWrite) {
        result = finishWriting();
        // The stream is closed even when finishing failed, and the first failure is the one
        // reported.
        if (std::fclose(out_) != 0 && result == WavResult::kOk) {
            result = fail(WavResult::kFailed, "cannot close the WAV file: " + ErrnoText());
        }
        out_ = nullptr;
    }
    // Dropping the source closes a file being read.
    source_.reset();
    mode_.reset();
    dataSize_ = remaining_ = written_ = 0;
    return result;
}

// While writing, the bytes written so far; otherwise the data size found on open, already clamped
// to the file.
std::uint32_t WavFile::dataSize() const { return mode_ == Mode::kWrite ? written_ : dataSize_; }

}  // namespace kolm::shared
