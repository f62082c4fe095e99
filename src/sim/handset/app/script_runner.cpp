/*
 * Runs a line-based script against the virtual handset. Text from a file or from standard input is
 * cut into lines and queued, and pump parses and executes them one at a time. A command that takes
 * time (wait, an expectation not yet met, speak or listen) sets waiting_ and returns false. A
 * timer, the endpoint's changed notice or the sound's callback later clears waiting_, prints "OK
 * <line>" and schedules pump again. A bad line or a timed-out expectation is reported with its
 * line number and ends the run through finish, which emits finished once with the exit code;
 * loadFile or followStandardInput must run before start.
 */
#include "script_runner.h"

#include <QSocketNotifier>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#include "sim/transcript.h"

namespace kolm::sim {

namespace {
using Verb = ScriptCommand::Verb;

// Reading stops while this many lines wait, so a fast writer cannot grow the queue without end.
constexpr std::size_t kMaxQueuedLines = 1000;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Describes an item for messages and dumps, for example `text "Hi", value 5`, only one of the two
// parts, or "nothing" when the item holds neither.
std::string ShownOnItem(const HandsetDisplay& display, int item) {
    std::string shown;
    if (const auto& text = display.text(item)) shown = "text " + Quoted(text->utf8);
    if (const auto value = display.value(item)) {
        shown += (shown.empty() ? "" : ", ") + std::string("value ") + std::to_string(*value);
    }
    return shown.empty() ? "nothing" : shown;
}

// The line as the "OK" acknowledgement repeats it.
std::string Trimmed(const std::string& line) {
    // Strips spaces, tabs and carriage returns at both ends, so "  press 3\r" becomes "press 3"; a
    // line of only blanks becomes empty.
    const auto first = line.find_first_not_of(" \t\r");
    const auto last = line.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
}

}  // namespace

ScriptRunner::ScriptRunner(HandsetEndpoint& endpoint, HandsetSound& sound, Output output, Output errors,
                           std::chrono::milliseconds expectWait)
    : endpoint_(endpoint), sound_(sound), output_(std::move(output)), errors_(std::move(errors)), expectWait_(expectWait) {
    // Both timers are single-shot: each serves exactly one pending command and is restarted by the
    // next one.
    waitTimer_.setSingleShot(true);
    expectationDeadline_.setSingleShot(true);
    // The end of a wait command: its OK is printed only now, then the queue moves on.
    connect(&waitTimer_, &QTimer::timeout, this, [this] {
        waiting_ = false;
        output_("OK " + currentLine_);
        pump();
    });
    connect(&expectationDeadline_, &QTimer::timeout, this, &ScriptRunner::failExpectation);
    // Every change of the handset state re-tests a pending expectation, so it passes as soon as
    // the display or LEDs match.
    connect(&endpoint_, &HandsetEndpoint::changed, this, &ScriptRunner::checkExpectation);
}

ScriptRunner::~ScriptRunner() = default;

bool ScriptRunner::loadFile(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read the script " + path;
        return false;
    }
    std::string text;
    // Reading one byte past the limit tells an oversized script apart from one of exactly
    // kMaxScriptBytes without reading the rest.
    text.resize(kMaxScriptBytes + 1);
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(file.gcount()));
    if (text.size() > kMaxScriptBytes) {
        error = "the script " + path + " is larger than " + std::to_string(kMaxScriptBytes) + " bytes";
        return false;
    }
    addText(text);
    // A file is complete once read, so input ends at once and pump may finish after its last line.
    endInput();
    return true;
}

bool ScriptRunner::followStandardInput(std::string& error) {
    struct stat status {};
    if (::fstat(STDIN_FILENO, &status) != 0) {
        error = "standard input is closed";
        return false;
    }
    // A regular file redirected to standard input is read whole like a script file; pipes and
    // terminals are watched and read as data arrives.
    if (S_ISREG(status.st_mode)) return loadFile("/dev/stdin", error);
    standardInput_ = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    connect(standardInput_.get(), &QSocketNotifier::activated, this, &ScriptRunner::readStandardInput);
    return true;
}

void ScriptRunner::start() {
    // Deferred to the event loop so that the finish signal's QCoreApplication::exit runs while
    // exec is running; an exit called before exec would be ignored.
    QTimer::singleShot(0, this, &ScriptRunner::pump);
}

void ScriptRunner::readStandardInput() {
    char buffer[4096];
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // An interrupted or not-ready read is retried on the next notice; zero (end of input) or
    // another error ends the input.
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (count <= 0) {
        standardInput_->setEnabled(false);
        endInput();
    } else {
        addText(std::string_view(buffer, static_cast<std::size_t>(count)));
        // Reading pauses once 1000 lines wait; pump re-enables it when the queue drops below that.
        if (lines_.size() >= kMaxQueuedLines) standardInput_->setEnabled(false);
    }
    pump();
}

void ScriptRunner::addText(std::string_view text) {
    // A line may span several chunks: partialLine_ carries the unfinished part, and only '\n' ends
    // it, so empty lines are queued too.
    for (char c : text) {
        if (c != '\n') {
            // An overlong line is kept one character too long, so that the parser refuses it.
            if (partialLine_.size() <= kMaxScriptLineLength) partialLine_ += c;
            continue;
        }
        lines_.push_back(std::move(partialLine_));
        partialLine_.clear();
    }
}

void ScriptRunner::endInput() {
    // A last line without a trailing newline is still executed.
    if (!partialLine_.empty()) lines_.push_back(std::move(partialLine_));
    partialLine_.clear();
    inputEnded_ = true;
}

void ScriptRunner::pump() {
    while (!done_ && !waiting_ && !lines_.empty()) {
        const std::string line = std::move(lines_.front());
        lines_.pop_front();
        // Counts every line taken, including those that yield no command, so error messages name
        // the line as it stands in the input.
        ++lineNumber_;
        const ScriptLine parsed = ParseScriptLine(line, keys_.empty() ? nullptr : &keys_);
        if (!parsed.error.empty()) return fail(2, parsed.error);
        // A line with neither error nor command gets no OK.
        if (!parsed.command) continue;
        currentLine_ = Trimmed(line);
        // execute returns true only when the command is complete now; waiting commands print their
        // OK later, and failures or quit print none here.
        if (execute(*parsed.command) && !done_) output_("OK " + currentLine_);
    }
    if (done_) return;
    // Reading resumes only while the queue is below its limit and input has not ended.
    if (standardInput_ && !inputEnded_ && lines_.size() < kMaxQueuedLines) standardInput_->setEnabled(true);
    // Success needs all three: nothing queued, nothing pending and no more input to come.
    if (!waiting_ && lines_.empty() && inputEnded_) finish(0);
}

bool ScriptRunner::execute(const ScriptCommand& command) {
    VirtualHandset& handset = endpoint_.handset();
    switch (command.verb) {
        case Verb::Press:
        case Verb::Hold:
        case Verb::Release:
            return executeKey(command);
        case Verb::Status:
            endpoint_.deliver(handset.statusBits(command.code));
            return true;
        case Verb::Request:
        case Verb::Digit:
            // Requests and digits exist only on models with a controller; on others the script
            // fails with code 2.
            if (!HasMcu(handset.config().model)) {
                fail(2, std::string("the ") + std::string(HandsetModelName(handset.config().model)) +
                            " keypad has no controller to send requests or digits");
                return false;
            }
            endpoint_.deliver(command.verb == Verb::Request ? handset.request(command.code, command.a, command.b)
                                                            : handset.digit(command.code));
            return true;
        case Verb::Wait:
            // command.count is the wait in milliseconds; the timer's timeout prints the OK.
            waiting_ = true;
            waitTimer_.start(command.count);
            return false;
        case Verb::Plug:
        case Verb::Unplug:
            endpoint_.setPlugged(command.verb == Verb::Plug);
            return true;
        case Verb::ExpectDisplay: {
            const int item = command.item;
            // Copied out of the command because the lambdas are stored in expectation_ and outlive
            // this call.
            const std::string text = command.text;
            const std::optional<int> number = command.number;
            // Either test passes: the text equals exactly, or a number was given and the item's
            // value equals it.
            return expect({[&handset, item, text, number] {
                               const HandsetDisplay& display = handset.display();
                               const auto& shownText = display.text(item);
                               if (shownText && shownText->utf8 == text) return true;
                               const auto value = display.value(item);
                               return number && value && *value == *number;
                           },
                           "item " + std::to_string(item) + " showing " + Quoted(text),
                           [&handset, item] { return ShownOnItem(handset.display(), item); }});
        }
        case Verb::ExpectLed: {
            const std::uint8_t mask = command.mask;
            const std::uint8_t value = command.value;
            // Only the masked bits are compared: with mask 0x03 and value 0x01, an LED word of
            // 0x05 passes because 0x05 & 0x03 is 0x01.
            return expect({[&handset, mask, value] { return (handset.ledWord() & mask) == value; },
                           "LED word & " + HexByte(mask) + " == " + HexByte(value),
                           [&handset] { return "LED word " + HexByte(handset.ledWord()); }});
        }
        case Verb::Dump:
            dump();
            return true;
        case Verb::Quit:
            // Printed here because finish sets done_, after which pump prints no OK.
            output_("OK " + currentLine_);
            finish(0);
            return false;
        case Verb::Speak:
        case Verb::Listen:
            return executeSound(command);
    }
    return true;
}

bool ScriptRunner::executeSound(const ScriptCommand& command) {
    // Set before the sound starts so that resume, called from the sound's callback, finds the
    // command pending.
    waiting_ = true;
    if (command.verb == Verb::Speak) {
        sound_.speak(command.frequency, command.count, [this](const std::string& problem) {
            if (!problem.empty()) endpoint_.note("speak failed: " + problem);
            resume();
        });
    } else {
        sound_.listen(command.count, [this](const HeardTone& heard, const std::string& problem) {
            endpoint_.note(problem.empty() ? "heard " + std::to_string(heard.frequency) + " Hz level " +
                                                 std::to_string(heard.level)
                                           : "listen failed: " + problem);
            resume();
        });
    }
    return false;
}

void ScriptRunner::resume() {
    // A callback arriving after the run ended, or with nothing pending, is ignored.
    if (done_ || !waiting_) return;
    waiting_ = false;
    output_("OK " + currentLine_);
    // Not from inside the sound's notice: the next line may start the sound again.
    QTimer::singleShot(0, this, &ScriptRunner::pump);
}

bool ScriptRunner::executeKey(const ScriptCommand& command) {
    VirtualHandset& handset = endpoint_.handset();
    // Keys outside the model's range fail with code 2 and name the valid range, for example keys
    // 1..12.
    if (!handset.hasKey(command.key)) {
        const KeyRange range = handset.keyRange();
        fail(2, "key " + std::to_string(command.key) + " is not on the " +
                    std::string(HandsetModelName(handset.config().model)) + " handset (keys " +
                    std::to_string(range.first) + ".." + std::to_string(range.last) + ")");
        return false;
    }
    switch (command.verb) {
        case Verb::Press:
            endpoint_.deliver(handset.press(command.key));
            break;
        case Verb::Hold:
            endpoint_.deliver(handset.hold(command.key, command.count));
            break;
        // Only Release reaches here, as execute routes just the three key verbs to this method.
        default:
            endpoint_.deliver(handset.release(command.key));
            break;
    }
    return true;
}

bool ScriptRunner::expect(Expectation expectation) {
    // Already met: no deadline is started and pump prints the OK at once.
    if (expectation.met()) return true;
    expectation_ = std::move(expectation);
    waiting_ = true;
    expectationDeadline_.start(expectWait_);
    return false;
}

void ScriptRunner::checkExpectation() {
    // Runs on every change notice; nothing happens while no expectation is pending or it is still
    // unmet.
    if (!expectation_ || !expectation_->met()) return;
    expectation_.reset();
    expectationDeadline_.stop();
    waiting_ = false;
    output_("OK " + currentLine_);
    // Not from inside the change notice: the pump may change the handset again.
    QTimer::singleShot(0, this, &ScriptRunner::pump);
}

void ScriptRunner::failExpectation() {
    // The change notice may already have satisfied and cleared the expectation.
    if (!expectation_) return;
    const std::string problem = "expected " + expectation_->wanted + " within " +
                                std::to_string(expectWait_.count()) + " ms, found " + expectation_->shown();
    expectation_.reset();
    // Code 1 marks an expectation that timed out, as opposed to code 2 for a line that cannot run.
    fail(1, problem);
}

void ScriptRunner::dump() {
    const VirtualHandset& handset = endpoint_.handset();
    const HandsetDisplay& display = handset.display();
    output_("DUMP model " + std::string(HandsetModelName(handset.config().model)) + ", " +
            (endpoint_.plugged() ? "plugged" : "unplugged"));
    // Only items holding a value or text are listed, so an empty display dumps no item lines.
    for (int item = 0; item < HandsetDisplay::kItemCount; ++item) {
        if (display.value(item) || display.text(item)) {
            output_("DUMP item " + std::to_string(item) + ": " + ShownOnItem(display, item));
        }
    }
    output_("DUMP rejected texts " + std::to_string(display.rejectedTexts()));
    output_("DUMP LED word " + HexByte(handset.ledWord()) + ", LED pins " + HexByte(handset.ledPins()));
    output_(std::string("DUMP buzzer ") + (handset.buzzerOn() ? "on" : "off") + ", " +
            std::to_string(handset.buzzerOnPeriods()) + " on-period(s)");
}

void ScriptRunner::fail(int exitCode, const std::string& problem) {
    // lineNumber_ is the last line taken, which is the failing one since pump stops at a pending
    // command.
    errors_("script line " + std::to_string(lineNumber_) + ": " + problem);
    finish(exitCode);
}

void ScriptRunner::finish(int exitCode) {
    // Only the first call counts, so the first exit code wins; timers and reading are stopped so
    // no later callback acts on a finished run.
    if (done_) return;
    done_ = true;
    waiting_ = false;
    waitTimer_.stop();
    expectationDeadline_.stop();
    if (standardInput_) standardInput_->setEnabled(false);
    emit finished(exitCode);
}

}  // namespace kolm::sim
