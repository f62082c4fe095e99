/*
 * Records through a capture stream. drain reads one buffer of 16-bit samples at a time, converts
 * them to the sink's sample size and delivers them. startFlow throws away what the device gathered
 * before, holdFlow keeps what came up to the pause, and detach completes the file.
 */
#include "audio/wave_recorder.h"

#include <span>

#include "shared/pcm_samples.h"

namespace kolm::manager {

bool WaveRecorder::Attach(std::unique_ptr<WaveOutputFile> sink, std::string device) {
    Stop();
    if (sink == nullptr) return false;
    sink_ = std::move(sink);
    const WaveFormatInfo format = sink_->Format();
    sampleBytes_ = format.bits / 8u;
    if (!attachFormat(format, std::move(device))) return false;
    // One buffer's samples: frames times channels.
    samples_.assign(framesPerBuffer() * format.channels, 0);
    return true;
}

bool WaveRecorder::openDevice(const platform::StreamRequest& request) {
    auto opened = streams().openCapture(request);
    if (!opened.ok()) return false;
    stream_ = std::move(opened.value);
    return stream_ != nullptr;
}

void WaveRecorder::drain(bool keep) {
    // samples_ is empty when attach failed, and then nothing is read.
    if (stream_ == nullptr || samples_.empty()) return;
    // Reads until the stream gives 0, so one notice empties all that the device held.
    while (const std::size_t read = stream_->read(samples_)) {
        if (!keep) continue;
        bytes_.clear();
        shared::AppendAsPcm(std::span(samples_).first(read), sampleBytes_, bytes_);
        sink_->Deliver(bytes_);
    }
}

void WaveRecorder::detach() {
    // Close writes the final sizes into the header before the sink is released.
    if (sink_ != nullptr) sink_->Close();
    sink_.reset();
}

}  // namespace kolm::manager
