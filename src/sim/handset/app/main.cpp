// handset-sim: a virtual USB handset on the session bus, with a window or headless with a script.
#include <QApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "handset_endpoint.h"
#include "handset_sound.h"
#include "handset_window.h"
#include "script_runner.h"
#include "sim/key_map.h"
#include "sim_options.h"
#include "virtual_hid1_adaptor.h"

namespace {
using namespace kolm::sim;

// Code 2 covers bad options, handset settings, transcript or script files; 3 is a missing or busy
// session bus. Script runs end with the runner's own codes.
constexpr int kExitBadInput = 2;
constexpr int kExitNoBus = 3;
const QString kServiceName = QStringLiteral("net.kolm.HandsetSim");
const QString kObjectPath = QStringLiteral("/net/kolm/HandsetSim");

void PrintError(const std::string& message) { std::cerr << "handset-sim: " << message << std::endl; }

// Serves the endpoint on the session bus under its well-known name; the problem when it cannot.
std::string PublishOnSessionBus(HandsetEndpoint& endpoint) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // An empty result means the endpoint is served; otherwise the text says which step failed.
    if (!bus.isConnected()) return "no session bus: " + bus.lastError().message().toStdString();
    new VirtualHid1Adaptor(&endpoint);  // owned by the endpoint
    if (!bus.registerObject(kObjectPath, &endpoint)) {
        return "cannot serve " + kObjectPath.toStdString() + " on the session bus";
    }
    // The name is claimed last, so a client that finds the name also finds the object already
    // served.
    if (!bus.registerService(kServiceName)) {
        return "the bus name " + kServiceName.toStdString() +
               " is taken: another handset-sim already runs on this session bus";
    }
    return {};
}

// Renders the window into a PNG file; the exit code.
int SaveScreenshot(HandsetWindow& window, const std::string& file) {
    // Grabs the widget's current rendering, which also works on the offscreen platform without a
    // display.
    if (window.grab().save(QString::fromStdString(file), "PNG")) return EXIT_SUCCESS;
    PrintError("cannot write the screenshot " + file);
    return EXIT_FAILURE;
}

// The key map a script's key names come from: the file named, else the installed settings beside
// this program (the user's file first, then the template). Nothing when there is none to read.
std::optional<kolm::sim::KeyMap> LoadKeyMap(const std::string& named) {
    std::vector<std::filesystem::path> candidates;
    // A named file is the only candidate; otherwise the first of the two that opens is used, and
    // its text is parsed even if a later one would parse better.
    if (!named.empty()) {
        candidates.emplace_back(named);
    } else {
        const std::filesystem::path folder = QCoreApplication::applicationDirPath().toStdString();
        candidates = {folder / "KolmSkype.ini", folder / "_KolmSetup.dll"};
    }
    for (const auto& file : candidates) {
        std::ifstream in(file, std::ios::binary);
        if (!in) continue;
        // One byte over kMaxTextBytes is read, so an oversized file reaches the parser longer than
        // the limit rather than silently cut to it.
        std::string text(kolm::sim::KeyMap::kMaxTextBytes + 1, '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        // gcount shrinks the buffer to what was read: a 300-byte file leaves text at 300 bytes.
        text.resize(static_cast<std::size_t>(in.gcount()));
        return kolm::sim::KeyMap::FromSettingsText(text);
    }
    return std::nullopt;
}
}  // namespace

int main(int argc, char** argv) {
    const ParsedOptions parsed = ParseSimOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) {
        PrintError(parsed.error + " (see --help)");
        return kExitBadInput;
    }
    const SimOptions& options = *parsed.options;
    if (options.help) {
        std::cout << SimHelpText();
        return EXIT_SUCCESS;
    }
    std::string problem;
    // The handset is checked before any Qt object exists, so bad settings exit with code 2 without
    // a window or the bus.
    const std::unique_ptr<VirtualHandset> handset = VirtualHandset::Create(options.handset, problem);
    if (!handset) {
        PrintError(problem);
        return kExitBadInput;
    }

    const bool screenshot = !options.screenshotFile.empty();
    // Must precede the application's construction, since the platform plugin is chosen then.
    if (screenshot) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application;
    // Headless runs use a core application, needing no display.
    if (options.headless) {
        application = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        application = std::make_unique<QApplication>(argc, argv);
    }

    std::ofstream transcriptFile;
    if (!options.transcriptFile.empty()) {
        transcriptFile.open(options.transcriptFile, std::ios::out | std::ios::trunc);
        if (!transcriptFile) {
            PrintError("cannot write the transcript " + options.transcriptFile);
            return kExitBadInput;
        }
    }
    // Transcript lines go to the named file; without one, to standard output when headless;
    // otherwise nowhere.
    std::ostream* transcript = transcriptFile.is_open() ? &transcriptFile : options.headless ? &std::cout : nullptr;
    // Script output shares the transcript's stream when there is one, so both appear in order in
    // one file.
    std::ostream& scriptOutput = transcript != nullptr ? *transcript : std::cout;
    const auto writeLine = [](std::ostream& stream, const std::string& line) { stream << line << std::endl; };

    HandsetEndpoint endpoint(*handset,
                             {options.vendorId, options.productId, options.product, options.audioSink,
                              options.audioSource},
                             !options.startUnplugged);
    if (transcript != nullptr) {
        QObject::connect(&endpoint, &HandsetEndpoint::transcriptLine,
                         [&](const QString& line) { writeLine(*transcript, line.toStdString()); });
    }
    if (const std::string busProblem = PublishOnSessionBus(endpoint); !busProblem.empty()) {
        // A screenshot only needs the window, so a bus problem is then a warning instead of exit
        // code 3.
        if (!screenshot) {
            PrintError(busProblem);
            return kExitNoBus;
        }
        PrintError(busProblem + " (the screenshot is taken without it)");
    }

    std::unique_ptr<HandsetWindow> window;
    if (!options.headless) {
        window = std::make_unique<HandsetWindow>(endpoint);
        window->show();
    }

    HandsetSound sound(options.audioSink, options.audioFeed);
    std::unique_ptr<ScriptRunner> runner;
    // Headless without a script file reads the script from standard input.
    if (!options.scriptFile.empty() || options.headless) {
        runner = std::make_unique<ScriptRunner>(
            endpoint, sound, [&](const std::string& line) { writeLine(scriptOutput, line); }, PrintError,
            options.expectWait);
        // Without a key map the runner passes no key names to the parser.
        if (auto keys = LoadKeyMap(options.keyMapFile)) runner->setKeyMap(std::move(*keys));
        const bool loaded = options.scriptFile.empty() ? runner->followStandardInput(problem)
                                                       : runner->loadFile(options.scriptFile, problem);
        if (!loaded) {
            PrintError(problem);
            return kExitBadInput;
        }
        QObject::connect(runner.get(), &ScriptRunner::finished, [&](int exitCode) {
            // The screenshot is saved only after a successful script, and its own result then
            // becomes the exit code.
            if (screenshot && exitCode == EXIT_SUCCESS) exitCode = SaveScreenshot(*window, options.screenshotFile);
            QCoreApplication::exit(exitCode);
        });
        runner->start();
    } else if (screenshot) {
        // Deferred until the event loop runs, so the shown window is laid out before it is
        // grabbed.
        QTimer::singleShot(0, [&] { QCoreApplication::exit(SaveScreenshot(*window, options.screenshotFile)); });
    }
    // Returns the code passed to QCoreApplication::exit by the runner or the screenshot.
    return QCoreApplication::exec();
}
