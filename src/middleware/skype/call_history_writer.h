#pragma once

namespace kolm::middleware {

class SkypeModel;
class SettingsMirror;

// The call list as the manager reads it. Both writers leave keys above the new count in place:
// readers bound their loops by the count key.

// CALLHISTORY for the signed-in user: the whole call list, newest first (count, handle, start time
// and "MISSED" / "RECEIVED" / "DIALLED"), then the manager's notice 1834 once it is in the file.
void WriteCallHistory(const SkypeModel& model, SettingsMirror& settings);

// HOLDCALLS for the signed-in user: "<call id>_<partner handle>" of each call on hold, numbered
// from 1, newest first, then the count.
void WriteHoldCalls(const SkypeModel& model, SettingsMirror& settings);

}  // namespace kolm::middleware
