/*
 * Plays a WAV file into a sink and records a mix of several sources into a WAV file, straight on a
 * libpulse context. PulseFilePlayer reads all the PCM data at start and feeds the server whenever
 * it asks for more. It drains once everything is sent and clears playing_ at the end or on
 * failure. PulseCallRecorder opens one mono 16-bit record stream per source; each stream queues
 * its samples in its own Input, and writeMixed sums the queues sample by sample into the file.
 * Both detach their callbacks before releasing their streams.
 */
#include "pulse_call_channels.h"

#include <algorithm>
#include <array>
#include <limits>

namespace kolm::platform::linux_backend {
namespace {

// The server's sample format for a PCM sample size; PA_SAMPLE_INVALID for others.
pa_sample_format_t PulseFormat(std::uint16_t bitsPerSample) {
    // WAV PCM of 8 bits is unsigned and wider sizes are signed little-endian, which these server
    // formats match.
    switch (bitsPerSample) {
    case 8: return PA_SAMPLE_U8;
    case 16: return PA_SAMPLE_S16LE;
    case 24: return PA_SAMPLE_S24LE;
    case 32: return PA_SAMPLE_S32LE;
    default: return PA_SAMPLE_INVALID;
    }
}

// The whole data of a PCM WAV file and its sample spec; nothing for anything else.
bool ReadPcm(const std::filesystem::path& file, std::vector<std::uint8_t>& data, pa_sample_spec& spec) {
    shared::WavFile wav;
    if (wav.open(file, nullptr, shared::WavFile::Mode::kRead) != shared::WavResult::kOk) return false;
    const shared::WavFormat& format = wav.format();
    // Channels are clamped to 255 only so the cast cannot wrap; the check below still refuses more
    // than PA_CHANNELS_MAX.
    spec = pa_sample_spec{PulseFormat(format.bitsPerSample), format.sampleRate,
                          static_cast<std::uint8_t>(std::min<std::uint16_t>(format.channels, 255))};
    // Refused: non-PCM data, a sample size with no server format, a block alignment other than one
    // frame (16-bit stereo must be 4), or data beyond kMaxFileBytes.
    if (!format.isPcm() || format.channels > PA_CHANNELS_MAX || !pa_sample_spec_valid(&spec) ||
        format.blockAlign != pa_frame_size(&spec) || wav.dataSize() > PulseFilePlayer::kMaxFileBytes) {
        return false;
    }
    data.resize(wav.dataSize());
    std::size_t got = 0;
    // Reads until the data size is reached or the file ends early; a read error fails the whole
    // file.
    while (got < data.size()) {
        std::size_t read = 0;
        if (wav.read(std::span(data).subspan(got), read) != shared::WavResult::kOk) return false;
        if (read == 0) break;
        got += read;
    }
    // Whole frames only.
    data.resize(got - got % format.blockAlign);
    return true;
}

// Small fragments keep what the caller hears and the recordings close to the call.
constexpr std::uint32_t kFragmentMs = 20;

}  // namespace

std::unique_ptr<PulseFilePlayer> PulseFilePlayer::Start(pa_context* context, const std::string& sink,
                                                        const std::filesystem::path& file) {
    if (context == nullptr) return nullptr;
    // The constructor is private, hence new. On every failure below, returning nullptr destroys
    // the player, and its destructor undoes what was set up.
    std::unique_ptr<PulseFilePlayer> player(new PulseFilePlayer);
    pa_sample_spec spec{};
    if (!ReadPcm(file, player->data_, spec)) return nullptr;
    player->stream_ = pa_stream_new(context, "kolm call play", &spec, nullptr);
    if (player->stream_ == nullptr) return nullptr;
    // The callbacks get the player's address, which is on the heap and does not move with the
    // unique_ptr.
    pa_stream_set_state_callback(player->stream_, StateChanged, player.get());
    pa_stream_set_write_callback(player->stream_, RoomMade, player.get());
    // One fragment is 20 ms of this file's format: 48000 Hz 16-bit stereo gives 3840 bytes. The
    // target length is four fragments, 15360 bytes, and the server asks for more a fragment at a
    // time.
    const auto fragment = static_cast<std::uint32_t>(pa_usec_to_bytes(kFragmentMs * PA_USEC_PER_MSEC, &spec));
    const pa_buffer_attr attributes{std::numeric_limits<std::uint32_t>::max(), 4 * fragment,
                                    std::numeric_limits<std::uint32_t>::max(), fragment,
                                    std::numeric_limits<std::uint32_t>::max()};
    // With DONT_MOVE the stream ends with its sink instead of moving to another.
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(player->stream_, sink.c_str(), &attributes, flags, nullptr, nullptr) < 0) {
        return nullptr;
    }
    return player;
}

PulseFilePlayer::~PulseFilePlayer() {
    // A pending drain is cancelled first, so Drained cannot run on the freed player.
    if (drain_ != nullptr) {
        pa_operation_cancel(drain_);
        pa_operation_unref(drain_);
    }
    if (stream_ == nullptr) return;
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    const pa_stream_state_t state = pa_stream_get_state(stream_);
    // Streams still connecting are disconnected as well as ready ones.
    if (state == PA_STREAM_READY || state == PA_STREAM_CREATING) pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
}

void PulseFilePlayer::RoomMade(pa_stream* stream, std::size_t bytes, void* self) {
    auto& me = *static_cast<PulseFilePlayer*>(self);
    // Sends as much as the server asks for, but no more than is left.
    const std::size_t count = std::min(bytes, me.data_.size() - me.sent_);
    // A failed write leaves sent_ unchanged, so the same bytes are tried on the next request.
    if (count > 0 && pa_stream_write(stream, me.data_.data() + me.sent_, count, nullptr, 0, PA_SEEK_RELATIVE) == 0) {
        me.sent_ += count;
    }
    // Once all data is sent, further write requests are stopped and one drain is started; if the
    // drain cannot start, playback counts as over.
    if (me.sent_ == me.data_.size() && me.drain_ == nullptr && me.playing_) {
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        me.drain_ = pa_stream_drain(stream, Drained, &me);
        if (me.drain_ == nullptr) me.playing_ = false;
    }
}

void PulseFilePlayer::StateChanged(pa_stream* stream, void* self) {
    const pa_stream_state_t state = pa_stream_get_state(stream);
    // Once the stream has failed or ended, it is not restarted.
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) static_cast<PulseFilePlayer*>(self)->playing_ = false;
}

void PulseFilePlayer::Drained(pa_stream* /*stream*/, int /*success*/, void* self) {
    auto& me = *static_cast<PulseFilePlayer*>(self);
    pa_operation_unref(me.drain_);
    me.drain_ = nullptr;
    // Playback is over whether or not the drain succeeded.
    me.playing_ = false;
}

std::unique_ptr<PulseCallRecorder> PulseCallRecorder::Start(pa_context* context,
                                                            const std::vector<std::string>& sources,
                                                            const std::filesystem::path& file) {
    if (context == nullptr || sources.empty()) return nullptr;
    std::unique_ptr<PulseCallRecorder> recorder(new PulseCallRecorder);
    // The file is mono, 16-bit and at kRate, the same spec as every record stream, so samples
    // reach the file without conversion.
    const shared::WavFormat format = shared::WavFormat::pcm(1, kRate, 16);
    if (recorder->file_.open(file, &format, shared::WavFile::Mode::kWrite) != shared::WavResult::kOk) return nullptr;
    const pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, 1};
    const auto fragment = static_cast<std::uint32_t>(pa_usec_to_bytes(kFragmentMs * PA_USEC_PER_MSEC, &spec));
    // Only fragsize is set, so each source delivers about 20 ms at a time.
    const pa_buffer_attr attributes{std::numeric_limits<std::uint32_t>::max(), std::numeric_limits<std::uint32_t>::max(),
                                    std::numeric_limits<std::uint32_t>::max(), std::numeric_limits<std::uint32_t>::max(),
                                    fragment};
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY);
    for (const std::string& source : sources) {
        auto input = std::make_unique<Input>();
        // The back pointer lets each stream's callbacks reach the shared mix and the failure flag.
        input->owner = recorder.get();
        input->stream = pa_stream_new(context, "kolm call record", &spec, nullptr);
        if (input->stream == nullptr) return nullptr;
        pa_stream_set_state_callback(input->stream, StateChanged, input.get());
        pa_stream_set_read_callback(input->stream, Recorded, input.get());
        // The input is stored before connecting, so a failed connect still leaves its stream for
        // the destructor to close.
        Input& started = *recorder->inputs_.emplace_back(std::move(input));
        if (pa_stream_connect_record(started.stream, source.c_str(), &attributes, flags) < 0) return nullptr;
    }
    return recorder;
}

// Destruction finishes the file if the caller has not.
PulseCallRecorder::~PulseCallRecorder() { Finish(); }

bool PulseCallRecorder::Finish() {
    // Repeated calls return the first outcome without redoing anything.
    if (finished_) return !failed_;
    // Streams are closed before the last mix, so no callback can add samples while the rest is
    // written.
    closeStreams();
    // all=true writes every pending sample, with the shorter sides counting as silence.
    writeMixed(/*all=*/true);
    finished_ = true;
    if (file_.close() != shared::WavResult::kOk) failed_ = true;
    return !failed_;
}

void PulseCallRecorder::closeStreams() {
    for (auto& input : inputs_) {
        if (input->stream == nullptr) continue;
        pa_stream_set_state_callback(input->stream, nullptr, nullptr);
        pa_stream_set_read_callback(input->stream, nullptr, nullptr);
        const pa_stream_state_t state = pa_stream_get_state(input->stream);
        if (state == PA_STREAM_READY || state == PA_STREAM_CREATING) pa_stream_disconnect(input->stream);
        pa_stream_unref(input->stream);
        input->stream = nullptr;
    }
}

void PulseCallRecorder::Recorded(pa_stream* stream, std::size_t /*bytes*/, void* self) {
    auto& input = *static_cast<Input*>(self);
    while (pa_stream_readable_size(stream) > 0) {
        const void* data = nullptr;
        std::size_t length = 0;
        if (pa_stream_peek(stream, &data, &length) < 0 || length == 0) break;
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        // Samples are decoded as little-endian pairs; a trailing odd byte is dropped.
        for (std::size_t at = 0; at + 1 < length; at += 2) {
            // A hole (nothing recorded on the server's side) is kept as silence: the two sides stay in step.
            input.pending.push_back(bytes == nullptr ? 0 : static_cast<std::int16_t>(bytes[at] | bytes[at + 1] << 8));
        }
        pa_stream_drop(stream);
    }
    // Each arrival tries to write what all the sides now have.
    input.owner->writeMixed(/*all=*/false);
}

void PulseCallRecorder::StateChanged(pa_stream* stream, void* self) {
    const pa_stream_state_t state = pa_stream_get_state(stream);
    // One failing source marks the whole recording failed.
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) static_cast<Input*>(self)->owner->failed_ = true;
}

void PulseCallRecorder::writeMixed(bool all) {
    // After a failure nothing more is written until Finish, which then only empties the queues.
    if (failed_ && !all) return;
    // A side that brings nothing for a second (its source stalled) is taken as silence.
    constexpr std::size_t kMostAhead = kRate;
    std::size_t shortest = std::numeric_limits<std::size_t>::max();
    std::size_t longest = 0;
    for (const auto& input : inputs_) {
        shortest = std::min(shortest, input->pending.size());
        longest = std::max(longest, input->pending.size());
    }
    // Normally only the samples every side has are mixed, which keeps the sides aligned: queues of
    // 1000 and 1200 write 1000. When one side is more than kRate samples ahead, or at Finish, all
    // of the longest queue is written.
    const std::size_t count = all || longest - shortest > kMostAhead ? longest : shortest;
    if (count == 0) return;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        int sum = 0;
        for (auto& input : inputs_) {
            // A side that has run out adds nothing, which counts as silence.
            if (input->pending.empty()) continue;
            sum += input->pending.front();
            input->pending.pop_front();
        }
        // The sum is clamped, not wrapped: 30000 plus 10000 writes 32767. The cast to uint16 keeps
        // the two's-complement bits for the byte split.
        const auto sample = static_cast<std::uint16_t>(std::clamp(sum, -32768, 32767));
        // Low byte first, since the file's data is little-endian 16-bit.
        bytes.push_back(static_cast<std::uint8_t>(sample & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(sample >> 8));
    }
    std::size_t written = 0;
    // A short write counts as a failure too; once failed_ is set the file is not written again.
    if (failed_ || file_.write(bytes, written) != shared::WavResult::kOk || written != bytes.size()) failed_ = true;
}

}  // namespace kolm::platform::linux_backend
