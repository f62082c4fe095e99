/*
 * Checks that pointing the PulseAudio device list at a socket path that does not exist gives empty
 * output and input lists instead of failing.
 */
#include "linux/pulse_audio_devices.h"

#include <gtest/gtest.h>

#include "../shared/temp_folder.h"

namespace kolm::platform::linux_backend {
namespace {

TEST(PulseAudioDevices, NoServerGivesEmptyLists) {
    const shared::testing::TempFolder folder;
    PulseAudioDevices devices("unix:" + (folder / "no-such-server").string(), std::chrono::milliseconds(2000));
    EXPECT_TRUE(devices.outputDevices().empty());
    EXPECT_TRUE(devices.inputDevices().empty());
}

}  // namespace
}  // namespace kolm::platform::linux_backend
