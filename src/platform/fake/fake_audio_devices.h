#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/audio_devices.h"

namespace kolm::platform::fake {

// Sound devices the test describes; counts how often they were asked for.
class FakeAudioDevices final : public AudioDeviceList {
public:
    std::vector<std::string> outputDevices() override;
    std::vector<std::string> inputDevices() override;

    void setOutputDevices(std::vector<std::string> names) { outputs_ = std::move(names); }
    void setInputDevices(std::vector<std::string> names) { inputs_ = std::move(names); }

    int outputQueries() const { return outputQueries_; }
    int inputQueries() const { return inputQueries_; }

private:
    std::vector<std::string> outputs_;
    std::vector<std::string> inputs_;
    int outputQueries_ = 0;
    int inputQueries_ = 0;
};

}  // namespace kolm::platform::fake
