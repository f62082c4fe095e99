// skype-sim: a stand-in Skype desktop client on the session bus, driven by a script.
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "control_endpoint.h"
#include "linux/dbus_desktop_bus.h"
#include "linux/pulse_sound_server.h"
#include "linux/qt_event_loop.h"
#include "linux/termination_signals.h"
#include "sim/skype/sim_options.h"
#include "sim/skype/skype_simulator.h"
#include "skype_sim1_adaptor.h"
#include "standard_input_feed.h"
#ifdef KOLM_SKYPE_SIM_WINDOWS
#include "sim/skype_automation_service.h"
#include "sim/skype_window_tree.h"
#endif

namespace {
using namespace kolm::sim::skype;
namespace backend = kolm::platform::linux_backend;

// Bad options, script or transcript give 2. A missing bus or a failed publish gives 3.
constexpr int kExitBadInput = 2;
constexpr int kExitNoBus = 3;
// 1 << 20 = 1048576 bytes. A script of exactly that size is accepted.
constexpr std::size_t kMaxScriptBytes = 1 << 20;
const QString kServiceName = QStringLiteral("net.kolm.SkypeSim");
const QString kObjectPath = QStringLiteral("/net/kolm/SkypeSim");

void PrintError(const std::string& message) { std::cerr << "skype-sim: " << message << std::endl; }

// The whole file, bounded; the problem when it cannot be had.
std::string ReadScriptFile(const std::string& path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return "cannot read the script " + path;
    // Reading one byte past the limit is how an oversized file is detected: a gcount of
    // kMaxScriptBytes + 1 fails.
    text.resize(kMaxScriptBytes + 1);
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(file.gcount()));
    if (text.size() > kMaxScriptBytes) return "the script " + path + " is larger than 1 MiB";
    return {};
}

// Serves the control interface under its well-known name; the problem when it cannot.
std::string PublishControl(ControlEndpoint& endpoint) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return "no session bus: " + bus.lastError().message().toStdString();
    new SkypeSim1Adaptor(&endpoint);  // owned by the endpoint
    // The object path is registered before the name is claimed. A name that cannot be registered
    // is reported as held by another skype-sim.
    if (!bus.registerObject(kObjectPath, &endpoint)) return "cannot serve " + kObjectPath.toStdString();
    if (!bus.registerService(kServiceName)) {
        return "the bus name " + kServiceName.toStdString() + " is taken: another skype-sim runs on this bus";
    }
    return {};
}

// Asks the skype-sim of this bus to end, as "Skype /shutdown" asks a running Skype.
int ShutDownRunningSimulator(int argc, char** argv) {
    // This path needs only a bus call, so it builds its own application and never starts the
    // simulator.
    QCoreApplication application(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        PrintError("no session bus");
        return kExitNoBus;
    }
    const QDBusMessage call =
        QDBusMessage::createMethodCall(kServiceName, kObjectPath, QStringLiteral("net.kolm.SkypeSim1"), QStringLiteral("Quit"));
    // Blocks for at most 5000 ms. Any error reply, such as no owner of the name, gives exit status
    // 1.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        PrintError("no skype-sim runs on this bus: " + reply.errorMessage().toStdString());
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

// Follows standard input: a redirected file is read at once, a pipe or terminal as text arrives.
std::string FollowStandardInput(ScriptRunner& script, StandardInputFeed& feed) {
    struct stat status {};
    if (::fstat(STDIN_FILENO, &status) != 0) return "standard input is closed";
    if (S_ISREG(status.st_mode)) {
        std::string text;
        // A redirected file goes through the same 1 MiB limit and then ends the input. Unlike
        // --script, it skips CheckScript.
        if (std::string problem = ReadScriptFile("/dev/stdin", text); !problem.empty()) return problem;
        script.addText(text);
        script.endInput();
        return {};
    }
    feed.start();
    return {};
}
}  // namespace

int main(int argc, char** argv) {
    // argv[0] is left out of the options.
    const ParsedSimOptions parsed = ParseSimOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) {
        PrintError(parsed.error + " (see --help)");
        return kExitBadInput;
    }
    const SimOptions& options = *parsed.options;
    if (options.help) {
        std::cout << SimHelpText();
        return EXIT_SUCCESS;
    }
    // Shutdown is handled before any script or transcript file is touched.
    if (options.shutdown) return ShutDownRunningSimulator(argc, argv);
    std::string scriptText;
    if (!options.scriptFile.empty()) {
        std::string problem = ReadScriptFile(options.scriptFile, scriptText);
        if (problem.empty()) {
            // The script is checked before any bus connection, so a bad script exits with 2 and
            // the file path in front of the message.
            if (const std::string bad = CheckScript(scriptText); !bad.empty()) problem = options.scriptFile + " " + bad;
        }
        if (!problem.empty()) {
            PrintError(problem);
            return kExitBadInput;
        }
    }
    std::ofstream transcriptFile;
    if (!options.transcriptFile.empty()) {
        transcriptFile.open(options.transcriptFile, std::ios::out | std::ios::trunc);
        if (!transcriptFile) {
            PrintError("cannot write the transcript " + options.transcriptFile);
            return kExitBadInput;
        }
    }
    // With no transcript file, the transcript goes to standard output.
    std::ostream& transcript = transcriptFile.is_open() ? transcriptFile : std::cout;

    QCoreApplication application(argc, argv);
    backend::QtEventLoop loop;
    backend::DBusDesktopBus bus;
    if (!bus.connected()) {
        PrintError("no session bus");
        return kExitNoBus;
    }

    // The transcript lambda captures control by reference. Lines written before the endpoint
    // exists go only to the stream; later lines are also announced on the bus.
    ControlEndpoint* control = nullptr;
    SkypeSimulator::Io io;
    io.transcript = [&](const std::string& line) {
        transcript << line << std::endl;
        if (control != nullptr) control->announce(line);
    };
    // Script results are in the transcript; they go to standard output apart only when the
    // transcript goes to a file.
    if (transcriptFile.is_open()) io.scriptOutput = [](const std::string& line) { std::cout << line << std::endl; };
    io.scriptErrors = PrintError;
    // The script's exit code becomes loop.run's result and so the process's exit status.
    io.scriptFinished = [&loop](int exitCode) { loop.quit(exitCode); };
    io.closeRequested = [&loop] { loop.quit(EXIT_SUCCESS); };
    io.soundNotes = [](const std::string& note) { PrintError(note); };
#ifdef KOLM_SKYPE_SIM_WINDOWS
    // Skype's windows are made after the simulator; until then FOCUS has nothing to raise.
    kolm::sim::SkypeWindowTree* mainWindows = nullptr;
    io.mainWindowRequest = [&mainWindows](bool front) {
        if (mainWindows == nullptr) return;
        if (front) {
            mainWindows->bringToFront();
        } else {
            mainWindows->minimise();
        }
    };
#endif
    SkypeSimulator::Settings settings{options.handle, options.attachResult, options.greetingDelay};
    // What the callers heard goes beside the transcript. The sound server is reached only when
    // asked for: a test's simulator must not play into the machine's own speakers.
    settings.heardFolder = options.transcriptFile.empty() ? std::filesystem::path(".")
                                                          : std::filesystem::path(options.transcriptFile).parent_path();
    // A bare file name such as "t.txt" has an empty parent path, so it falls back to ".".
    if (settings.heardFolder.empty()) settings.heardFolder = ".";
    std::unique_ptr<backend::PulseSoundServer> soundServer;
    // soundServer is declared before simulator, so it is destroyed after it, and settings.audio
    // stays valid for the simulator's lifetime.
    if (options.sound) {
        backend::PulseConnection::Options pulse;
        pulse.clientName = "skype-sim";
        soundServer = std::make_unique<backend::PulseSoundServer>(std::move(pulse));
        settings.audio = &soundServer->streams();
    }
    SkypeSimulator simulator(loop, bus, settings, std::move(io));

    ControlEndpoint endpoint(simulator, [&loop] { loop.quit(EXIT_SUCCESS); });
    control = &endpoint;
    // The control interface is published before the simulator starts. Either failure exits with 3.
    if (const std::string problem = PublishControl(endpoint); !problem.empty()) {
        PrintError(problem);
        return kExitNoBus;
    }
    if (!simulator.start()) {
        PrintError("cannot publish Skype's API window on the desktop bus");
        return kExitNoBus;
    }

#ifdef KOLM_SKYPE_SIM_WINDOWS
    // The window tree's call requests go straight to simulator.placeCall.
    kolm::sim::SkypeWindowTree windows([&simulator](const std::string& target) { simulator.placeCall(target); });
    mainWindows = &windows;
    const auto windowService = kolm::sim::SkypeAutomationService::Serve(bus, windows);
    if (!windowService) PrintError("Skype's windows are not served: their bus path is taken");
#endif

    // The feed is always built but only started on the headless standard-input path. It must live
    // until loop.run returns.
    StandardInputFeed standardInput(simulator.script(), STDIN_FILENO);
    // A script file takes precedence over standard input.
    if (!options.scriptFile.empty()) {
        simulator.script().addText(scriptText);
        simulator.script().endInput();
    } else if (options.headless) {
        if (const std::string problem = FollowStandardInput(simulator.script(), standardInput); !problem.empty()) {
            PrintError(problem);
            return kExitBadInput;
        }
    }
    if (!options.scriptFile.empty() || options.headless) {
        // The zero-delay timer makes the first pump run inside the event loop once run starts.
        QTimer::singleShot(0, [&simulator] { simulator.script().pump(); });
    }

    backend::TerminationSignals termination(loop, kolm::platform::msg::kClose);
    return loop.run();
}
