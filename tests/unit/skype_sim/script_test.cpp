// The simulator's script language and its runner on virtual time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fake/fake_event_loop.h"
#include "fake/in_process_bus.h"
#include "sim/skype/script.h"
#include "sim/skype/skype_simulator.h"

namespace kolm::sim::skype {
namespace {

using namespace kolm::platform;
using ::testing::Contains;
using ::testing::HasSubstr;

TEST(ScriptLineTest, ReadsEveryVerbsArguments) {
    // ParseScriptLine returns a ScriptLine with an optional command and an error text;
    // dereferencing assumes the line parses.
    const ScriptCommand friendLine =
        *ParseScriptLine("friend alice status=away speed=5 phone=+4930123 Alice  Smith").command;
    EXPECT_EQ(friendLine.buddy.handle, "alice");
    EXPECT_EQ(friendLine.buddy.onlineStatus, "AWAY");
    EXPECT_EQ(friendLine.buddy.speedDial, "5");
    EXPECT_EQ(friendLine.buddy.phoneMobile, "+4930123");
    EXPECT_EQ(friendLine.buddy.displayName, "Alice  Smith");

    // Leading spaces are skipped, and the trailing word "pstn" sets the pstn flag.
    const ScriptCommand ring = *ParseScriptLine("  ring +4930123 pstn").command;
    EXPECT_EQ(ring.verb, ScriptCommand::Verb::Ring);
    EXPECT_TRUE(ring.pstn);
    EXPECT_EQ(ParseScriptLine("hangup 105").command->callId, 105);

    // A last word of the form "250ms" is taken as the time-out in milliseconds, and the words
    // before it form the pattern. Without one, the number is kDefaultExpectMilliseconds.
    const ScriptCommand expect = *ParseScriptLine("expect-command PROTOCOL 10 250ms").command;
    EXPECT_EQ(expect.text, "PROTOCOL 10");
    EXPECT_EQ(expect.number, 250);
    EXPECT_EQ(ParseScriptLine("expect-command SET CALL * STATUS INPROGRESS").command->number,
              kDefaultExpectMilliseconds);

    // tone= puts the frequency in number; file= keeps the rest of the line, spaces included, as
    // text; silence leaves 0 and an empty text.
    const struct {
        const char* line;
        std::int64_t hertz;
        std::string file;
    } voices[] = {{"voice tone=600", 600, ""}, {"voice file=/tmp/a b.wav", 0, "/tmp/a b.wav"}, {"voice silence", 0, ""}};
    for (const auto& voice : voices) {
        const ScriptCommand command = *ParseScriptLine(voice.line).command;
        EXPECT_EQ(command.verb, ScriptCommand::Verb::Voice) << voice.line;
        EXPECT_EQ(command.number, voice.hertz) << voice.line;
        EXPECT_EQ(command.text, voice.file) << voice.line;
    }

    // Blank lines and lines starting with # give neither a command nor an error.
    EXPECT_FALSE(ParseScriptLine("   ").command);
    EXPECT_FALSE(ParseScriptLine("# a comment").command);
}

TEST(ScriptLineTest, RefusesMalformedLinesWithAReason) {
    const char* const bad[] = {
        "dance",                        // unknown verb
        "login",                        // missing handle
        "login a b",                    // too many
        "ring alice video",             // unknown option
        "answer soon",                  // not a call id
        "voicemail alice",              // missing length
        "voicemail alice -3",           // negative
        "balance lots EUR",             // not a number
        "attach-result 4",              // out of range
        "wait 99999999999999999999",    // overflow
        "wait 600001",                  // beyond the bound
        "expect-command",               // no pattern
        "expect-command PING 1x0ms",    // not a time-out
        "friend alice status=sleepy A", // not a status
        "friend alice speed=123 A",     // speed dial too long
        "status alice",                 // no word
        "send",                         // nothing to send
        "voice",                        // no voice
        "voice tone=20",                // below the tones played
        "voice tone=600Hz",             // not a number
        "voice file=",                  // no file
        "voice loud",                   // unknown
    };
    // Every bad line must give no command and a non-empty reason.
    for (const char* line : bad) {
        const ScriptLine parsed = ParseScriptLine(line);
        EXPECT_FALSE(parsed.command) << line;
        EXPECT_FALSE(parsed.error.empty()) << line;
    }
    // A line one character longer than kMaxScriptLineLength is refused. The next line passes the
    // length 8 so the string keeps its zero byte in the middle, and that is refused too.
    EXPECT_FALSE(ParseScriptLine(std::string(kMaxScriptLineLength + 1, 'x')).error.empty());
    EXPECT_FALSE(ParseScriptLine(std::string("echo a\0b", 8)).error.empty());
    EXPECT_EQ(CheckScript("echo a\n# fine\n\nwait 5\n"), "");
    EXPECT_THAT(CheckScript("echo a\nring\necho b"), ::testing::StartsWith("line 2: "));
}

// The simulator with a script and a client that sends commands when the test says so.
class ScriptRunTest : public ::testing::Test {
protected:
    // Both loops share the virtual time, and each side has its own hub connection. The Io collects
    // output lines, errors and the exit code, and its first and last callbacks stay empty. The
    // constructor ends by discovering and running pending work, so the client is attached before
    // any test sends commands or runs a script.
    ScriptRunTest() : skypeLoop_(time_), clientLoop_(time_), skypeBus_(hub_.connect()), clientBus_(hub_.connect()) {
        simulator_ = std::make_unique<SkypeSimulator>(
            skypeLoop_, *skypeBus_, SkypeSimulator::Settings{},
            SkypeSimulator::Io{{},
                               [this](const std::string& line) { output_.push_back(line); },
                               [this](const std::string& problem) { errors_.push_back(problem); },
                               [this](int code) { exitCode_ = code; },
                               {}});
        EXPECT_TRUE(simulator_->start());
        clientLoop_.setWindowProc([](const Message&) { return std::int64_t{0}; });
        clientWindow_ = clientBus_->publishWindow(clientLoop_, {"Client", "Client"}, false);
        clientBus_->setCopyDataHandler(clientWindow_, [this](const CopyData& copy) {
            // Drops the last byte of each copy, the terminating zero, so received_ holds plain
            // text.
            received_.emplace_back(copy.bytes.begin(), copy.bytes.end() - 1);
            return std::int64_t{1};
        });
        clientBus_->broadcast(clientBus_->registerMessage("SkypeControlAPIDiscover"), clientWindow_, 0,
                              Milliseconds(60));
        time_.runPending();
    }
    // Sends a zero-terminated command, then runs pending work so the simulator and the waiting
    // script react before the test checks.
    void command(const std::string& text) {
        std::vector<std::uint8_t> bytes(text.begin(), text.end());
        bytes.push_back(0);
        clientBus_->copyData(clientWindow_, simulator_->transport().apiWindow(), 0, bytes, Milliseconds(100));
        time_.runPending();
    }
    // endInput tells the runner no more text will follow, and pump starts it. runPending runs only
    // what is due now, so waits and time-outs still need time_.advance.
    void run(const std::string& script) {
        simulator_->script().addText(script);
        simulator_->script().endInput();
        simulator_->script().pump();
        time_.runPending();
    }

    fake::VirtualTime time_;
    fake::InProcessBus hub_;
    fake::FakeEventLoop skypeLoop_;
    fake::FakeEventLoop clientLoop_;
    std::unique_ptr<DesktopBus> skypeBus_;
    std::unique_ptr<DesktopBus> clientBus_;
    WindowHandle clientWindow_ = 0;
    std::unique_ptr<SkypeSimulator> simulator_;
    std::vector<std::string> output_;
    std::vector<std::string> errors_;
    std::vector<std::string> received_;
    std::optional<int> exitCode_;
};

TEST_F(ScriptRunTest, ExpectedCommandLetsTheScriptGoOn) {
    // The expect pattern is lower case, yet it matches the client's upper-case command, which also
    // carries a "#7" tag and the real call id where the pattern has *.
    run("friend alice Alice A\n"
        "ring alice\n"
        "expect-command set call * status inprogress 2000ms\n"
        "echo answered\n"
        "wait 1000\n"
        "hangup\n");
    EXPECT_THAT(received_, Contains(HasSubstr("STATUS RINGING")));
    EXPECT_FALSE(exitCode_);
    // 500 ms is still inside the 2000 ms time-out of the expectation.
    time_.advance(Milliseconds(500));
    const int id = simulator_->engine().world().calls.back().id;
    command("#7 SET CALL " + std::to_string(id) + " STATUS INPROGRESS");
    EXPECT_THAT(output_, Contains("answered"));
    // The script has echoed and now sits in "wait 1000".
    EXPECT_FALSE(exitCode_);  // still waiting
    time_.advance(Milliseconds(1000));
    // After the wait, hangup ends the call and the finished script exits with 0.
    EXPECT_EQ(exitCode_, 0);
    EXPECT_EQ(simulator_->engine().world().calls.back().status, "FINISHED");
    EXPECT_THAT(received_, Contains("CALL " + std::to_string(id) + " STATUS FINISHED"));
    EXPECT_TRUE(errors_.empty());
}

TEST_F(ScriptRunTest, CommandThatCameBeforeTheExpectationCountsOnce) {
    command("PROTOCOL 10");
    run("expect-command PROTOCOL *\n"
        "expect-command PROTOCOL * 300ms\n");
    EXPECT_FALSE(exitCode_);
    time_.advance(Milliseconds(300));
    EXPECT_EQ(exitCode_, 1);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_THAT(errors_.front(), HasSubstr("script line 2"));
    EXPECT_THAT(errors_.front(), HasSubstr("PROTOCOL *"));
}

// Each case builds its own time, hub, loop and bus, so nothing carries over between scripts.
// Default Settings are used, and the third case shows the signed-in user is then kolmuser.
TEST(ScriptFailureTest, BadOrImpossibleLineStopsTheScriptNamingTheLine) {
    const struct {
        const char* script;
        const char* problem;
    } cases[] = {{"echo one\nfly away\necho never\n", "script line 2: unknown command"},
                 {"echo one\n\nanswer\necho never\n", "script line 3: no call that fits"},
                 {"echo one\nring kolmuser\necho never\n", "script line 2: the signed-in user cannot call itself"}};
    for (const auto& c : cases) {
        fake::VirtualTime time;
        fake::InProcessBus hub;
        fake::FakeEventLoop loop(time);
        std::unique_ptr<DesktopBus> bus = hub.connect();
        std::vector<std::string> output, errors;
        std::optional<int> exitCode;
        SkypeSimulator simulator(loop, *bus, {},
                                 {{},
                                  [&](const std::string& line) { output.push_back(line); },
                                  [&](const std::string& problem) { errors.push_back(problem); },
                                  [&](int code) { exitCode = code; },
                                  {}});
        ASSERT_TRUE(simulator.start());
        simulator.script().addText(c.script);
        simulator.script().endInput();
        // No time is run after pump: the bad line stops the script during pump with exit code 2.
        // Its single error names the line, counting blank lines, and lines after it are never run.
        simulator.script().pump();
        EXPECT_EQ(exitCode, 2) << c.script;
        EXPECT_THAT(errors, ::testing::ElementsAre(HasSubstr(c.problem))) << c.script;
        EXPECT_THAT(output, Contains("one"));
        EXPECT_THAT(output, ::testing::Not(Contains("never")));
    }
}

}  // namespace
}  // namespace kolm::sim::skype
