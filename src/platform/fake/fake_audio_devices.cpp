#include "fake_audio_devices.h"

namespace kolm::platform::fake {

std::vector<std::string> FakeAudioDevices::outputDevices() {
    ++outputQueries_;
    return outputs_;
}

std::vector<std::string> FakeAudioDevices::inputDevices() {
    ++inputQueries_;
    return inputs_;
}

}  // namespace kolm::platform::fake
