/*
 * Mirrors the signed-in user's calls into two settings sections: the whole call history and the
 * calls on hold. Both walk model.calls() in its stored order and key each entry by the user
 * handle. Only the history writer notifies the manager afterwards.
 */
#include "skype/call_history_writer.h"

#include <string>
#include <string_view>

#include "shared/message_codes.h"
#include "shared/settings_keys.h"
#include "skype/skype_model.h"
#include "core/settings_mirror.h"

namespace kolm::middleware {

namespace ini = shared::ini;

namespace {

// Missed is tested first, so a missed incoming call is written as missed, not received.
std::string_view HistoryType(const CallRecord& call) {
    if (call.status == call_status::kMissed) return ini::value::kMissed;
    return call.incoming() ? ini::value::kReceived : ini::value::kDialled;
}

}  // namespace

void WriteCallHistory(const SkypeModel& model, SettingsMirror& settings) {
    const std::string& user = model.userHandle;
    const auto& calls = model.calls();
    settings.write(ini::section::kCallHistory, ini::UserKey(user, ini::word::kCallCount),
                   std::to_string(calls.size()));
    // History entries are indexed from 0, after the count key has already been written.
    int index = 0;
    for (const auto& call : calls) {
        settings.write(ini::section::kCallHistory, ini::UserIndexedKey(user, ini::word::kCallHandle, index),
                       call->partnerHandle);
        settings.write(ini::section::kCallHistory, ini::UserIndexedKey(user, ini::word::kCallTimestamp, index),
                       std::to_string(call->startTime));
        settings.write(ini::section::kCallHistory, ini::UserIndexedKey(user, ini::word::kCallType, index),
                       HistoryType(*call));
        ++index;
    }
    settings.notifyManager(shared::ChangeCode::kCallHistoryChanged);
}

void WriteHoldCalls(const SkypeModel& model, SettingsMirror& settings) {
    const std::string& user = model.userHandle;
    int written = 0;
    for (const auto& call : model.calls()) {
        // written grows before the key is built, so numbering starts at 1 and ends equal to the
        // count. Example: three calls with only the second on hold give key 1 and a count of 1.
        if (call->status != call_status::kOnHold) continue;
        ++written;
        settings.write(ini::section::kHoldCalls, ini::UserNumberedKey(user, written),
                       call->id + "_" + call->partnerHandle);
    }
    settings.write(ini::section::kHoldCalls, ini::UserKey(user, ini::key::kCount), std::to_string(written));
}

}  // namespace kolm::middleware
