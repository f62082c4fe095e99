// Two programs writing one settings file at the same time, and a third reading it meanwhile.
//
//   settings_stress run BASE WRITES        the test, in a new folder under BASE: starts the others,
//                                          waits, checks the result
//   settings_stress write FILE NAME WRITES one writer: WRITES writes to its own keys and the marker
//   settings_stress read FILE STOPFILE     the reader: checks every view of the file until told to stop
//
// The file's first and last sections never change, so a reader that sees anything else has seen a
// torn file. The marker key is written by both writers with a long value whose every byte depends
// on the write, so a mix of two writes or a cut value shows.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "shared/ini_document.h"
#include "shared/profile_files.h"
#include "shared/settings_keys.h"

extern char** environ;

namespace {

using kolm::shared::IniChange;
using kolm::shared::IniDocument;
using kolm::shared::ProfileFiles;
using Clock = std::chrono::steady_clock;

constexpr int kKeysPerWriter = 50;
constexpr std::size_t kMarkerFill = 200;
constexpr std::string_view kFirstLines = "[FIRST]\nSTART=1\n";
constexpr std::string_view kLastLines = "[LAST]\nEND=1\n";
constexpr auto kDeadline = std::chrono::seconds(90);
const std::string kMarkerSection = "MARKER";
const std::string kMarkerKey = "VALUE";

std::string WriterSection(std::string_view name) { return "WRITER_" + std::string(name); }
std::string WriterKey(int write) { return kolm::shared::ini::IndexedName("K", write % kKeysPerWriter); }
std::string WriterValue(std::string_view name, int write) { return std::string(name) + "-" + std::to_string(write); }

// "<name>-<write>-<200 times one letter chosen by write>-end"; fits the 259-character read.
std::string MarkerValue(std::string_view name, int write) {
    return WriterValue(name, write) + "-" + std::string(kMarkerFill, static_cast<char>('a' + write % 26)) + "-end";
}

// The write number of a whole marker value, nothing for a torn or foreign one.
std::optional<int> MarkerWrite(std::string_view value) {
    for (const std::string_view name : {"A", "B"}) {
        if (!value.starts_with(std::string(name) + "-")) {
            continue;
        }
        const std::string_view rest = value.substr(name.size() + 1);
        const auto dash = rest.find('-');
        if (dash == std::string_view::npos || dash == 0 || dash > 9) {
            return std::nullopt;
        }
        const int write = std::stoi(std::string(rest.substr(0, dash)));
        if (value != MarkerValue(name, write)) {
            return std::nullopt;
        }
        return write;
    }
    return std::nullopt;
}

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "settings_stress: %s\n", message.c_str());
    return 1;
}

int RunWriter(const std::filesystem::path& file, const std::string& name, int writes) {
    ProfileFiles files;
    const std::string section = WriterSection(name);
    for (int write = 0; write < writes; ++write) {
        // Alternate single writes and two-change batches so that both paths race.
        bool written = false;
        if (write % 2 == 0) {
            written = files.writeText(file, section, WriterKey(write), WriterValue(name, write));
        } else {
            const IniChange batch[] = {IniChange::write(section, WriterKey(write), WriterValue(name, write)),
                                       IniChange::write(kMarkerSection, kMarkerKey, MarkerValue(name, write))};
            written = files.apply(file, batch);
        }
        if (!written) {
            return Fail("writer " + name + ": write " + std::to_string(write) + " failed");
        }
    }
    return 0;
}

int RunReader(const std::filesystem::path& file, const std::filesystem::path& stopFile) {
    ProfileFiles files;
    long views = 0;
    const auto deadline = Clock::now() + kDeadline;
    while (!std::filesystem::exists(stopFile)) {
        if (Clock::now() > deadline) {
            return Fail("reader was never told to stop");
        }
        const std::string bytes = ReadBytes(file);
        if (!bytes.starts_with(kFirstLines) || !bytes.ends_with(kLastLines)) {
            return Fail("torn file seen after " + std::to_string(views) + " views:\n" + bytes);
        }
        if (IniDocument::parse(bytes).readText("LAST", "END", "") != "1") {
            return Fail("file does not parse");
        }
        const std::string marker = files.readText(file, kMarkerSection, kMarkerKey, "");
        if (!marker.empty() && !MarkerWrite(marker)) {
            return Fail("torn marker value: " + marker);
        }
        ++views;
        // Leave the processor to the writers: the test is about what a reader can see, not how often.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    std::printf("reader: %ld whole views\n", views);
    return 0;
}

struct Child {
    pid_t pid = -1;
    std::string role;
};

Child Start(const std::string& role, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "settings_stress");
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    Child child{-1, role};
    if (::posix_spawn(&child.pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0) {
        child.pid = -1;
    }
    return child;
}

// Waits for the child until `deadline`; a child still running then is killed. True when it ended
// with exit code 0.
bool Finish(const Child& child, Clock::time_point deadline) {
    if (child.pid < 0) {
        Fail("could not start the " + child.role);
        return false;
    }
    int status = 0;
    while (::waitpid(child.pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            ::kill(child.pid, SIGKILL);
            ::waitpid(child.pid, &status, 0);
            Fail("the " + child.role + " did not finish in time");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Fail("the " + child.role + " failed");
        return false;
    }
    return true;
}

int CheckFinalValues(const std::filesystem::path& file, int writes) {
    ProfileFiles files;
    for (const std::string name : {"A", "B"}) {
        for (int write = std::max(0, writes - kKeysPerWriter); write < writes; ++write) {
            const std::string value = files.readText(file, WriterSection(name), WriterKey(write), "");
            if (value != WriterValue(name, write)) {
                return Fail(WriterSection(name) + "/" + WriterKey(write) + " is \"" + value + "\", expected \"" +
                            WriterValue(name, write) + "\": a write was lost");
            }
        }
    }
    const int lastBatch = writes % 2 == 0 ? writes - 1 : writes - 2;
    if (MarkerWrite(files.readText(file, kMarkerSection, kMarkerKey, "")) != lastBatch) {
        return Fail("the marker does not hold a last write");
    }
    return 0;
}

// A new folder under `base`, removed with its content when the test ends.
class TestFolder {
public:
    explicit TestFolder(const std::filesystem::path& base) {
        std::string pattern = (base / "kolm-settings-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TestFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

int RunTest(const std::filesystem::path& base, int writes) {
    const TestFolder folder(base);
    if (folder.path().empty()) {
        return Fail("cannot make a folder in " + base.string());
    }
    const std::filesystem::path file = folder.path() / "KolmSkype.ini";
    const std::filesystem::path stopFile = folder.path() / "stop";
    {
        std::ofstream out(file, std::ios::binary);
        out << kFirstLines << "\n[" << kMarkerSection << "]\n\n[" << WriterSection("A") << "]\n\n["
            << WriterSection("B") << "]\n\n" << kLastLines;
    }
    const std::string count = std::to_string(writes);
    const auto deadline = Clock::now() + kDeadline;
    const Child reader = Start("reader", {"read", file.string(), stopFile.string()});
    const Child writerA = Start("writer A", {"write", file.string(), "A", count});
    const Child writerB = Start("writer B", {"write", file.string(), "B", count});
    // Both writers are waited for, even when the first one failed.
    const bool writerAOk = Finish(writerA, deadline);
    const bool writerBOk = Finish(writerB, deadline);
    std::ofstream(stopFile).put('\n');
    const bool readerOk = Finish(reader, deadline + std::chrono::seconds(5));
    if (!writerAOk || !writerBOk || !readerOk) {
        return 1;
    }
    return CheckFinalValues(file, writes);
}

std::optional<int> PositiveNumber(const std::string& text) {
    try {
        const int value = std::stoi(text);
        return value > 0 ? std::optional<int>(value) : std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 3 && arguments[0] == "run" && PositiveNumber(arguments[2])) {
        return RunTest(arguments[1], *PositiveNumber(arguments[2]));
    }
    if (arguments.size() == 4 && arguments[0] == "write" && PositiveNumber(arguments[3])) {
        return RunWriter(arguments[1], arguments[2], *PositiveNumber(arguments[3]));
    }
    if (arguments.size() == 3 && arguments[0] == "read") {
        return RunReader(arguments[1], arguments[2]);
    }
    return Fail("usage: settings_stress run FOLDER WRITES | write FILE NAME WRITES | read FILE STOPFILE");
}
