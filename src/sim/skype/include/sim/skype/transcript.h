#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>

#include "platform/event_loop.h"

namespace kolm::sim::skype {

// One line of the simulator's transcript.
struct TranscriptEntry {
    enum class Kind {
        Received,      // a command from the client
        Reply,         // Skype's answer to it
        Notification,  // a change Skype reported on its own
        Note,          // what happened on the bus (discovery, attach, a lost client)
        Script,        // a script line done, or a script problem
    };
    platform::Milliseconds at{0};  // loop time since the simulator started
    Kind kind = Kind::Note;
    std::string text;
    bool delivered = true;  // false: a reply or notification that no client took
};

// "    12.345 RECV   GET USERSTATUS"; undelivered lines end with "  (no client)".
std::string FormatTranscriptLine(const TranscriptEntry& entry);

// Every line with its loop time; the newest kMaxEntries are kept for queries, all go to the sink.
class Transcript {
public:
    static constexpr std::size_t kMaxEntries = 10000;
    using Sink = std::function<void(const std::string& line)>;

    Transcript(const platform::EventLoop& loop, Sink sink);

    void record(TranscriptEntry::Kind kind, std::string text, bool delivered = true);
    const std::deque<TranscriptEntry>& entries() const { return entries_; }

private:
    const platform::EventLoop& loop_;
    Sink sink_;
    platform::LoopTime start_;
    std::deque<TranscriptEntry> entries_;
};

}  // namespace kolm::sim::skype
