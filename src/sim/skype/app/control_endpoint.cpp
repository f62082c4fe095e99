/*
 * Bus-facing slots that forward to the SkypeSimulator given at construction: lines run through
 * runLine, transcript entries and calls become strings, and Quit runs the stored callback.
 */
#include "control_endpoint.h"

namespace kolm::sim::skype {

ControlEndpoint::ControlEndpoint(SkypeSimulator& simulator, std::function<void()> quit)
    : simulator_(simulator), quit_(std::move(quit)) {}

QString ControlEndpoint::RunLine(const QString& line) {
    return QString::fromStdString(simulator_.runLine(line.toStdString()));
}

QStringList ControlEndpoint::Transcript() {
    QStringList lines;
    for (const TranscriptEntry& entry : simulator_.transcript().entries()) {
        lines << QString::fromStdString(FormatTranscriptLine(entry));
    }
    return lines;
}

QStringList ControlEndpoint::Calls() {
    QStringList calls;
    // Each call becomes one line of id, type word, partner handle and status, separated by blanks.
    for (const Call& call : simulator_.engine().world().calls) {
        calls << QString::fromStdString(std::to_string(call.id) + " " + CallTypeWord(call) + " " +
                                        call.partnerHandle + " " + call.status);
    }
    return calls;
}

// Both identifiers are passed through from the simulator's transport unchanged.
qulonglong ControlEndpoint::AttachedClient() { return simulator_.transport().client(); }

qulonglong ControlEndpoint::ApiWindow() { return simulator_.transport().apiWindow(); }

void ControlEndpoint::Quit() { quit_(); }

}  // namespace kolm::sim::skype
