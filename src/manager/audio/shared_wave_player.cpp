#include "shared_wave_player.h"

#include <utility>

#include "audio/wave_errors.h"
#include "audio/wave_source.h"

namespace kolm::manager {

namespace {
constexpr platform::LParam kPlayerTag = 1;
}

SharedWavePlayer::SharedWavePlayer(platform::EventLoop& loop, platform::AudioStreams& streams)
    : player_({loop, streams, kStreamNotice, kPlayerTag}), loop_(loop) {}

bool SharedWavePlayer::play(const std::filesystem::path& file, const std::string& device,
                            std::function<void()> ended) {
    stop();
    std::unique_ptr<WaveInputFile> source;
    try {
        source = OpenWaveSource(file);
    } catch (const WaveErrors&) {
        return false;
    }
    source->SetNotify(&loop_, 0, kPlaybackEnd, &sourcePlaying_);
    sourcePlaying_ = true;
    if (!player_.Attach(std::move(source), device)) {
        player_.Stop();
        return false;
    }
    player_.Resume();
    if (!player_.busy()) {
        player_.Stop();
        return false;
    }
    file_ = file;
    ended_ = std::move(ended);
    return true;
}

void SharedWavePlayer::stop() {
    // The file stopped here may have posted its end already: that message must not end the next one.
    if (!file_.empty() && !sourcePlaying_) ++staleEnds_;
    ended_ = nullptr;
    file_.clear();
    player_.Stop();
}

bool SharedWavePlayer::onNotice(const platform::Message& message) {
    if (player_.onNotice(message)) return true;
    if (message.id != kPlaybackEnd) return false;
    if (staleEnds_ > 0) {
        --staleEnds_;
        return true;
    }
    // The file was played to its end: the starter hears it once.
    auto ended = std::exchange(ended_, nullptr);
    file_.clear();
    player_.Stop();
    if (ended) ended();
    return true;
}

}  // namespace kolm::manager
