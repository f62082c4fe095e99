// Arbitrary text as the simulators' scripts and as commands to the stand-in Skype: every line is
// either a command or refused with a reason, never a crash; the Skype engine answers every command
// with exactly one reply and keeps its lines within Skype's bounds.
//
// Input: lines separated by '\n'. Each line goes to both script readers and, as a command, to the
// Skype engine; the whole text also goes through the Skype script check.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "sim/handset_script.h"
#include "sim/key_map.h"
#include "sim/skype/script.h"
#include "sim/skype/skype_engine.h"

namespace {

using namespace kolm::sim;

void Require(bool condition) {
    if (!condition) std::abort();
}

// Skype's commands and notifications fit its 64 KiB message buffer; the engine's lines must too.
constexpr std::size_t kMaxEngineLine = 64 * 1024;
constexpr std::size_t kMaxLines = 256;

const KeyMap& Keys() {
    static const KeyMap keys = *KeyMap::FromSettingsText("KEY0=HOOK\nKEY1=DIGIT1\nKEY12=PHONELIST\nKEY13=REDIAL\n");
    return keys;
}

void CheckHandsetScriptLine(std::string_view line) {
    const kolm::sim::ScriptLine parsed = kolm::sim::ParseScriptLine(line, &Keys());
    const kolm::sim::ScriptLine plain = kolm::sim::ParseScriptLine(line);
    // A refused line says why; an empty or comment line is neither.
    Require(!(parsed.command && !parsed.error.empty()));
    Require(!(plain.command && !plain.error.empty()));
    if (parsed.command && parsed.command->verb == kolm::sim::ScriptCommand::Verb::Wait) {
        Require(parsed.command->count >= 0 && parsed.command->count <= kolm::sim::kMaxWaitMilliseconds);
    }
}

void CheckSkypeScriptLine(std::string_view line) {
    const skype::ScriptLine parsed = skype::ParseScriptLine(line);
    Require(!(parsed.command && !parsed.error.empty()));
    if (parsed.command && parsed.command->verb == skype::ScriptCommand::Verb::Wait) {
        Require(parsed.command->number >= 0 && parsed.command->number <= skype::kMaxScriptWaitMilliseconds);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)skype::CheckScript(text);

    std::size_t replies = 0;
    skype::SkypeEngine engine([] { return std::int64_t{1'700'000'000}; },
                              [&replies](skype::OutputKind kind, const std::string& line) {
                                  Require(line.size() <= kMaxEngineLine);
                                  if (kind == skype::OutputKind::Reply) ++replies;
                              });
    skype::Friend bob;
    bob.handle = "bob";
    engine.addFriend(bob);
    (void)engine.ringIncoming("bob", false);

    std::string_view rest = text;
    for (std::size_t count = 0; !rest.empty() && count < kMaxLines; ++count) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        CheckHandsetScriptLine(line);
        CheckSkypeScriptLine(line);
        const std::size_t before = replies;
        engine.handleCommand(line);
        Require(replies <= before + 1);
    }
    return 0;
}
