#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/virtual_handset.h"

namespace kolm::sim {

// The USB identity the handset shows the host.
struct UsbIdentity {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::string product;
    // The handset's sound devices on the sound server (sink and source names); empty: none.
    std::string audioSink;
    std::string audioSource;
};

// The virtual handset as a plugged-in USB device: the object behind net.kolm.VirtualHid1 (whose
// adaptor is generated from the interface file), and the one way the window and the script reach
// the handset, so that everything the handset sends leaves through InputReport.
class HandsetEndpoint final : public QObject {
    Q_OBJECT

public:
    HandsetEndpoint(VirtualHandset& handset, UsbIdentity identity, bool plugged);
    ~HandsetEndpoint() override;
    HandsetEndpoint(const HandsetEndpoint&) = delete;
    HandsetEndpoint& operator=(const HandsetEndpoint&) = delete;

    VirtualHandset& handset() { return handset_; }
    const VirtualHandset& handset() const { return handset_; }
    const UsbIdentity& identity() const { return identity_; }
    bool plugged() const { return plugged_; }

    // Sends what the handset produced for a user action; dropped (and noted) while unplugged.
    void deliver(const std::vector<Report>& reports);
    // Plugging in starts the handset afresh (its firmware powers up with the USB port).
    void setPlugged(bool plugged);
    // A NOTE line of the transcript.
    void note(const std::string& text);

    // net.kolm.VirtualHid1, called by the generated adaptor.
    ushort Describe(ushort& productId, QString& product, uint& inputReportLength, uint& outputReportLength,
                    QByteArray& reportDescriptor, bool& plugged);
    QString AudioDevices(QString& recording);
    // False, and nothing happens, while unplugged or for a report of the wrong length or report id.
    bool Write(const QByteArray& report);

signals:
    void InputReport(const QByteArray& report);
    void PlugChanged(bool plugged);

    // Anything the window or a waiting script may want to look at again.
    void changed();
    void transcriptLine(const QString& line);

private:
    VirtualHandset& handset_;
    UsbIdentity identity_;
    bool plugged_;
};

}  // namespace kolm::sim
