/*
 * Logs simulator events as timestamped lines. Each record stamps an entry with the time elapsed on
 * the event loop's clock since the Transcript was built, formats it and hands the line to the
 * optional sink at once. It then keeps the entry in a bounded history that drops its oldest entry
 * when full. The sink therefore sees every line, even those later dropped from the history.
 */
#include "sim/skype/transcript.h"

#include <chrono>
#include <cstdio>

namespace kolm::sim::skype {

namespace {
const char* KindWord(TranscriptEntry::Kind kind) {
    switch (kind) {
        case TranscriptEntry::Kind::Received:
            return "RECV  ";
        case TranscriptEntry::Kind::Reply:
            return "REPLY ";
        case TranscriptEntry::Kind::Notification:
            return "NOTIFY";
        case TranscriptEntry::Kind::Note:
            return "NOTE  ";
        case TranscriptEntry::Kind::Script:
            return "SCRIPT";
    }
    // Reached only for a value outside the enumerators; it keeps the same six-character width as
    // the others.
    return "?     ";
}
}  // namespace

std::string FormatTranscriptLine(const TranscriptEntry& entry) {
    const auto milliseconds = entry.at.count();
    char stamp[32];
    // Splits elapsed milliseconds into whole seconds padded to six places and three-digit
    // milliseconds, for example 12345 ms prints as "    12.345".
    std::snprintf(stamp, sizeof stamp, "%6lld.%03lld", static_cast<long long>(milliseconds / 1000),
                  static_cast<long long>(milliseconds % 1000));
    return std::string(stamp) + " " + KindWord(entry.kind) + " " + entry.text +
           (entry.delivered ? "" : "  (no client)");
}

Transcript::Transcript(const platform::EventLoop& loop, Sink sink)
    : loop_(loop), sink_(std::move(sink)), start_(loop.now()) {}

void Transcript::record(TranscriptEntry::Kind kind, std::string text, bool delivered) {
    // The stamp is relative to start_, the loop time at construction, not absolute time.
    TranscriptEntry entry{std::chrono::duration_cast<platform::Milliseconds>(loop_.now() - start_), kind,
                          std::move(text), delivered};
    if (sink_) sink_(FormatTranscriptLine(entry));
    entries_.push_back(std::move(entry));
    // Trims after the push, so the history never holds more than kMaxEntries once record returns.
    if (entries_.size() > kMaxEntries) entries_.pop_front();
}

}  // namespace kolm::sim::skype
