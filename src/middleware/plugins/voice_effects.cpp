#include "plugins/voice_effects.h"

namespace kolm::middleware {

VoiceModes ToggledVoiceModes(const VoiceModes& modes, VoiceEffect effect) {
    VoiceModes toggled;
    switch (effect) {
    case VoiceEffect::kMen: toggled.men = !modes.men; break;
    case VoiceEffect::kFemale: toggled.female = !modes.female; break;
    case VoiceEffect::kCartoon: toggled.cartoon = !modes.cartoon; break;
    case VoiceEffect::kMonster: toggled.monster = !modes.monster; break;
    case VoiceEffect::kNone: toggled.none = !modes.none; break;
    }
    return toggled;
}

void VoiceEffects::toggle(VoiceEffect effect) {
    VoiceModes modes;
    LoadVoiceModes(settings_, modes, /*clearFirst=*/false);
    modes = ToggledVoiceModes(modes, effect);
    // At most one effect flag is set now, so the first set one is the one just switched on.
    const int type = VoiceEffectType(modes);
    driver_.SetVoiceEffect(type != 0, type);
    SaveVoiceModes(settings_, modes);
}

}  // namespace kolm::middleware
