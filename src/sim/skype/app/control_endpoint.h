#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

#include "sim/skype/skype_simulator.h"

namespace kolm::sim::skype {

// The object behind net.kolm.SkypeSim1 (the adaptor is generated from net.kolm.SkypeSim1.xml).
// Calls arrive on the program's main thread, the simulator's loop thread.
class ControlEndpoint final : public QObject {
    Q_OBJECT

public:
    ControlEndpoint(SkypeSimulator& simulator, std::function<void()> quit);

    // Announces a transcript line to the bus.
    void announce(const std::string& line) { emit TranscriptLine(QString::fromStdString(line)); }

public slots:
    QString RunLine(const QString& line);
    QStringList Transcript();
    QStringList Calls();
    qulonglong AttachedClient();
    qulonglong ApiWindow();
    void Quit();

signals:
    void TranscriptLine(const QString& line);

private:
    SkypeSimulator& simulator_;
    std::function<void()> quit_;
};

}  // namespace kolm::sim::skype
