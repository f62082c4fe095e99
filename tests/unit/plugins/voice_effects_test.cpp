// The handset's voice-effect keys: the MAGICVOICE flags and the effect the driver gets.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../shared/temp_folder.h"
#include "core/settings_file.h"
#include "fake/fake_event_loop.h"
#include "fake/fake_handset_driver.h"
#include "plugins/voice_effects.h"
#include "shared/settings_keys.h"

namespace kolm::middleware {
namespace {

namespace ini = shared::ini;
// The driver's effect-type item.
constexpr std::int32_t kTypeItem = 4;

// SetUp requires the driver interface to be found, so every test starts with a driver that can
// take effects.
class VoiceEffectsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(driver_.FindDriverInterface()); }

    // The five flags as the file holds them, in the order men, female, cartoon, monster, none.
    std::string flags() {
        // The fallback "?" stands for a missing key, so a flag string shows absent keys as well as
        // set ones.
        std::string text;
        for (const auto key : {ini::key::kModeMen, ini::key::kModeFemale, ini::key::kModeCartoon,
                               ini::key::kModeMonster, ini::key::kModeNone}) {
            text += settings_.readString(ini::section::kMagicVoice, key, "?");
        }
        return text;
    }

    // Members are constructed in declaration order: settings_ needs loop_ and folder_, driver_
    // needs fake_, and effects_ needs settings_ and driver_, so reordering them would pass in
    // objects that are not yet built.
    shared::testing::TempFolder folder_;
    platform::fake::VirtualTime time_;
    platform::fake::FakeEventLoop loop_{time_};
    SettingsFile settings_{loop_, folder_.path()};
    platform::fake::FakeHandsetDriver fake_;
    HandsetDriver driver_{fake_};
    VoiceEffects effects_{settings_, driver_};
};

// A key sets its own flag and clears the other four, and pressing the set key again clears them
// all, kNone included. The driver is left with type 2 for cartoon, 3 for men, 4 for female, 1 for
// monster and 0 for none or when nothing is set.
TEST_F(VoiceEffectsTest, KeysToggleOneEffectAndClearTheOthers) {
    struct Step {
        VoiceEffect key;
        const char* flags;
        std::int32_t type;  // the effect the driver was left with
    };
    const Step steps[] = {
        {VoiceEffect::kCartoon, "00100", 2}, {VoiceEffect::kCartoon, "00000", 0}, {VoiceEffect::kCartoon, "00100", 2},
        {VoiceEffect::kMen, "10000", 3},     {VoiceEffect::kFemale, "01000", 4},  {VoiceEffect::kMonster, "00010", 1},
        {VoiceEffect::kNone, "00001", 0},    {VoiceEffect::kMen, "10000", 3},     {VoiceEffect::kNone, "00001", 0},
        {VoiceEffect::kNone, "00000", 0},
    };
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(index++);
        effects_.toggle(step.key);
        EXPECT_EQ(flags(), step.flags);
        EXPECT_EQ(fake_.voiceEffectItem(kTypeItem), std::optional<std::int32_t>(step.type));
    }
}

// The toggle reads the current flag from the file first, so a "1" written there beforehand makes
// the female key clear it.
TEST_F(VoiceEffectsTest, TheTogglePicksUpWhatTheManagerWrote) {
    ASSERT_TRUE(settings_.writeString(ini::section::kMagicVoice, ini::key::kModeFemale, "1"));
    effects_.toggle(VoiceEffect::kFemale);
    EXPECT_EQ(flags(), "00000");
}

// The flags are written even when the driver has no effects, and the driver's type item is never
// set.
TEST_F(VoiceEffectsTest, ADriverWithoutEffectsStillGetsTheFlagsWritten) {
    fake_.setVoiceEffectsSupported(false);
    effects_.toggle(VoiceEffect::kMonster);
    EXPECT_EQ(flags(), "00010");
    EXPECT_EQ(fake_.voiceEffectItem(kTypeItem), std::nullopt);
}

}  // namespace
}  // namespace kolm::middleware
