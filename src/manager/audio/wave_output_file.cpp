/*
 * Writes a recording as a canonical WAV. The constructor checks the format, creates the file and
 * writes a header stating 0 data bytes. Deliver appends samples and counts them up to the 32-bit
 * limit, and Close rewrites the header with the final count. failed_ stays set once set, and
 * Deliver writes nothing after that.
 */
#include "audio/wave_output_file.h"

#include <limits>
#include <string>

#include "audio/wave_errors.h"

namespace kolm::manager {

namespace {
// The largest data a canonical header can state: the RIFF size is 36 more and must fit 32 bits.
constexpr std::uint64_t kMaxDataBytes = std::numeric_limits<std::uint32_t>::max() - 36;
}  // namespace

WaveOutputFile::WaveOutputFile(const std::filesystem::path& name, std::uint32_t sampleRate, std::uint16_t bits,
                               std::uint16_t channels)
    : format_{sampleRate, bits, channels} {
    // The format is checked before the file is opened, so a rejected format neither creates nor
    // truncates a file.
    if (!IsUsableWaveFormat(format_)) {
        throw FmtDoesntMatch("cannot record PCM of " + std::to_string(channels) + " channels, " +
                             std::to_string(sampleRate) + " Hz, " + std::to_string(bits) + " bits");
    }
    file_ = OpenRegularFile(name, true);
    const auto header = CanonicalWaveHeader{format_, 0}.bytes();
    // The flush puts the provisional header on disk before any sample arrives.
    if (std::fwrite(header.data(), 1, header.size(), file_.get()) != header.size() || std::fflush(file_.get()) != 0) {
        throw FileOperation("cannot write the header of " + name.string());
    }
}

WaveOutputFile::~WaveOutputFile() { Close(); }

void WaveOutputFile::SetNotify(platform::EventLoop* window, platform::MessageId progress) {
    window_ = window;
    progressMessage_ = progress;
}

void WaveOutputFile::Deliver(std::span<const std::uint8_t> data) {
    if (file_ == nullptr || failed_ || data.empty()) return;
    // The check comes before the write, so written_ stays within 32 bits and a block that would
    // cross the limit is dropped whole, not in part.
    if (written_ + data.size() > kMaxDataBytes) {
        failed_ = true;
        return;
    }
    const std::size_t put = std::fwrite(data.data(), 1, data.size(), file_.get());
    // Only the bytes fwrite actually put are counted, so after a short write the header still
    // matches what the file holds.
    written_ += static_cast<std::uint32_t>(put);
    if (put != data.size()) failed_ = true;
    if (window_ != nullptr && progressMessage_ != 0) window_->post(progressMessage_, written_, 0);
}

bool WaveOutputFile::Close() {
    // A second Close touches nothing and reports the failure state kept so far.
    if (file_ == nullptr) return !failed_;
    const auto header = CanonicalWaveHeader{format_, written_}.bytes();
    // The flush comes before the seek so that buffered samples land at their place before the
    // header at byte 0 is overwritten.
    bool ok = std::fflush(file_.get()) == 0 && std::fseek(file_.get(), 0, SEEK_SET) == 0 &&
              std::fwrite(header.data(), 1, header.size(), file_.get()) == header.size();
    // release gives the pointer to fclose, so the handle cannot close it again, and fclose runs
    // even when the header write failed.
    ok = std::fclose(file_.release()) == 0 && ok;
    if (!ok) failed_ = true;
    return ok;
}

}  // namespace kolm::manager
