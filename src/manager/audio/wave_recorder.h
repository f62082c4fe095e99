#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/wave_engine.h"
#include "audio/wave_output_file.h"

namespace kolm::manager {

// Records from a recording device into a WaveOutputFile: the sink receives every sample the device
// recorded while running, in order, in the sink's sample size; Stop completes the file.
class WaveRecorder final : public WaveEngine {
public:
    explicit WaveRecorder(WaveEngineContext context) : WaveEngine(context) {}
    ~WaveRecorder() override { Stop(); }

    // Lets go of any sink before (completing its file), takes `sink` and opens the recording device
    // of that name (empty: the system's default). False when there is no sink or the device cannot
    // be opened. Sound the device records before Resume is not kept.
    bool Attach(std::unique_ptr<WaveOutputFile> sink, std::string device);

    const WaveOutputFile* sink() const { return sink_.get(); }

private:
    bool openDevice(const platform::StreamRequest& request) override;
    void closeDevice() override { stream_.reset(); }
    bool deviceOpen() const override { return stream_ != nullptr; }
    void startFlow() override { drain(false); }
    void holdFlow() override { drain(true); }
    void detach() override;
    void deviceProgress() override { drain(state() == State::kRunning); }
    // The device went away: the recording holds until Resume finds it again.
    void deviceFailed() override { setState(State::kPaused); }

    // Takes what the device recorded: into the sink when `keep`, else away.
    void drain(bool keep);

    std::unique_ptr<WaveOutputFile> sink_;
    std::unique_ptr<platform::CaptureStream> stream_;
    std::size_t sampleBytes_ = 2;
    std::vector<std::int16_t> samples_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace kolm::manager
