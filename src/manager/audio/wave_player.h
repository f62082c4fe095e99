#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/wave_engine.h"
#include "audio/wave_input_file.h"

namespace kolm::manager {

// Plays a WaveInputFile on a playback device. The source tells the window about progress and, once
// its last sample was played (or the device went away), the end; the player is then attached again
// at the end of the source and no longer busy.
class WavePlayer final : public WaveEngine {
public:
    explicit WavePlayer(WaveEngineContext context) : WaveEngine(context) {}
    ~WavePlayer() override { Stop(); }

    // Lets go of any source before, takes `source` and opens the playback device of that name
    // (empty: the system's default). False when there is no source or the device cannot be opened.
    bool Attach(std::unique_ptr<WaveInputFile> source, std::string device);
    // Holds the playback and moves the source: absolute to byte `position` of the data, relative
    // from the sample played last. A running playback is paused there (Resume goes on from it).
    void Seek(std::int64_t position, bool absolute);

    const WaveInputFile* source() const { return source_.get(); }

private:
    bool openDevice(const platform::StreamRequest& request) override;
    void closeDevice() override { stream_.reset(); }
    bool deviceOpen() const override { return stream_ != nullptr; }
    void startFlow() override;
    void holdFlow() override;
    void detach() override { source_.reset(); }
    void deviceProgress() override { feed(); }
    void deviceEnded() override;
    void deviceFailed() override;

    // Writes sound to the device until it is full or the source has no more.
    void feed();

    std::unique_ptr<WaveInputFile> source_;
    std::unique_ptr<platform::PlaybackStream> stream_;
    std::size_t sampleBytes_ = 2;
    // One buffer as the file holds it, and as the device takes it.
    std::vector<std::uint8_t> block_;
    std::vector<std::int16_t> pending_;
    std::size_t pendingAt_ = 0;
    // The source gave its last sample: the device plays what it holds, then ends.
    bool finishing_ = false;
};

}  // namespace kolm::manager
