/*
 * Presents the virtual handset to the host as a USB device that can be plugged and unplugged. Host
 * writes come in through Write, are checked by the handset and passed on to it. Everything the
 * handset answers goes out through deliver as one InputReport signal per report, and only while
 * plugged. The handset's transcript is formatted and re-emitted as transcriptLine while the
 * endpoint exists. Each delivery and each plug change emits changed so that views can read the
 * handset again.
 */
#include "handset_endpoint.h"

#include <span>

namespace kolm::sim {

HandsetEndpoint::HandsetEndpoint(VirtualHandset& handset, UsbIdentity identity, bool plugged)
    : handset_(handset), identity_(std::move(identity)), plugged_(plugged) {
    // The sink captures this, so the destructor must clear it before the handset can outlive the
    // endpoint.
    handset_.setTranscriptSink([this](const TranscriptEntry& entry) {
        emit transcriptLine(QString::fromStdString(FormatTranscriptLine(entry)));
    });
}

HandsetEndpoint::~HandsetEndpoint() { handset_.setTranscriptSink({}); }

void HandsetEndpoint::note(const std::string& text) {
    // The middle field of a note entry is left empty; only the kind and the text matter for the
    // formatted line.
    emit transcriptLine(QString::fromStdString(FormatTranscriptLine({TranscriptEntry::Kind::Note, {}, text})));
}

void HandsetEndpoint::deliver(const std::vector<Report>& reports) {
    // An empty list sends nothing and writes no note, but changed still fires below, because the
    // action that produced the list may have altered state the window shows.
    if (!reports.empty()) {
        if (!plugged_) {
            note("unplugged: " + std::to_string(reports.size()) + " report(s) not sent");
        } else {
            for (const Report& report : reports) {
                // Each report becomes its own signal, with its bytes copied into a QByteArray.
                emit InputReport(QByteArray(reinterpret_cast<const char*>(report.data()),
                                            static_cast<qsizetype>(report.size())));
            }
        }
    }
    emit changed();
}

void HandsetEndpoint::setPlugged(bool plugged) {
    // Setting the current state again does nothing: no power cycle, no note and no signals.
    if (plugged == plugged_) return;
    plugged_ = plugged;
    // Only plugging in restarts the handset; unplugging leaves its state as it was.
    if (plugged) handset_.powerCycle();
    note(plugged ? "plugged in" : "unplugged");
    emit PlugChanged(plugged);
    emit changed();
}

// The vendor ID is the return value and everything else goes out through the reference parameters;
// the report descriptor is rebuilt from the handset config on every call.
ushort HandsetEndpoint::Describe(ushort& productId, QString& product, uint& inputReportLength,
                                 uint& outputReportLength, QByteArray& reportDescriptor, bool& plugged) {
    const HandsetConfig& config = handset_.config();
    productId = identity_.productId;
    product = QString::fromStdString(identity_.product);
    inputReportLength = static_cast<uint>(config.inputReportLength);
    outputReportLength = static_cast<uint>(config.effectiveOutputLength());
    const std::vector<std::uint8_t> descriptor = ReportDescriptorFor(config);
    reportDescriptor = QByteArray(reinterpret_cast<const char*>(descriptor.data()),
                                  static_cast<qsizetype>(descriptor.size()));
    plugged = plugged_;
    return identity_.vendorId;
}

// The playback sink is the return value and the capture source goes out through recording; either
// is empty when the identity names none.
QString HandsetEndpoint::AudioDevices(QString& recording) {
    recording = QString::fromStdString(identity_.audioSource);
    return QString::fromStdString(identity_.audioSink);
}

bool HandsetEndpoint::Write(const QByteArray& report) {
    if (!plugged_) {
        note("unplugged: output report refused");
        return false;
    }
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(report.constData()),
                                              static_cast<std::size_t>(report.size()));
    // The handset vets the report before it acts on it, so a refused report never reaches
    // onOutputReport and only leaves a note.
    if (const std::string problem = handset_.outputReportProblem(bytes); !problem.empty()) {
        note("refused: " + problem);
        return false;
    }
    // Replies go through deliver, so a reply written while plugged is sent, and changed fires even
    // when there is no reply.
    deliver(handset_.onOutputReport(bytes));
    return true;
}

}  // namespace kolm::sim
