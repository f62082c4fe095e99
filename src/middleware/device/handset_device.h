#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "device_config.h"
#include "input_decoder.h"
#include "platform/hid.h"
#include "report_writer.h"

namespace kolm::middleware {

// How the handset's threads wait: real time in the program, paced by the test in unit tests.
class DeviceWaits {
public:
    virtual ~DeviceWaits() = default;
    // A worker's pause (scan period, buzzer pulse). False when `stop` ended it early.
    virtual bool pause(platform::Milliseconds duration, std::stop_token stop) = 0;
    // Waits at most `timeout` for `answered`, which is checked under `lock`; the reader notifies
    // `changed` under the same mutex when an answer arrives.
    virtual bool awaitAnswer(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                             platform::Milliseconds timeout, const std::function<bool()>& answered) = 0;
};

class RealTimeDeviceWaits final : public DeviceWaits {
public:
    bool pause(platform::Milliseconds duration, std::stop_token stop) override;
    bool awaitAnswer(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                     platform::Milliseconds timeout, const std::function<bool()>& answered) override;
};

// The program's one handset: finds its HID interface, reads its input reports on a reader thread
// (handing each to the input decoder; the reader sleeps in a read without a time-out until a
// report comes, the device goes or close() cancels the read), scans keypads without a controller on a scan thread, runs
// the key-click buzzer thread, and writes every output report.
//
// open(), close(), configure() and the buzzer thread's start and stop belong to the window
// thread. Writes come from the window, reader, scan and buzzer threads and are serialised here.
// The reader and scan threads touch nothing of the window's: decoded input reaches it through the
// decoder's posts.
class HandsetDevice final : public ReportWriter {
public:
    // The kind of a handset with a USB audio function: the only kind that is queried and scanned.
    static constexpr int kHandsetKind = 1;
    static constexpr int kProductKindHeadphoneSet = 4;
    static constexpr int kProductKindOther = 3;
    // What readProductKind() says for a handset that is not the headphone set.
    static constexpr int kReadProductKindOther = 8;
    static constexpr std::string_view kHeadphoneSetProduct = "Kolm USB Headphone Set";

    static constexpr platform::Milliseconds kWriteTimeout{100};
    static constexpr platform::Milliseconds kAnswerTimeout{100};
    static constexpr std::size_t kMinInputReport = 5;
    static constexpr std::size_t kMaxInputReport = 64;
    static constexpr int kMcuQueriesOutsideMcuMode = 4;

    // writeReport() results.
    static constexpr int kWriteDone = 0;
    static constexpr int kWriteTimedOut = 1;
    static constexpr int kWriteFailed = 2;

    HandsetDevice(platform::HidBackend& backend, InputDecoder& decoder, DeviceWaits& waits);
    ~HandsetDevice() override;
    HandsetDevice(const HandsetDevice&) = delete;
    HandsetDevice& operator=(const HandsetDevice&) = delete;

    // The settings the next open() works with (scan mode, scan period, GPIO pull-up for the
    // decoder) and the buzzer pulse.
    void configure(const DeviceConfig& config);

    // Closes, then opens the first HID interface with exactly these ids. kind 0 keeps the kind of
    // the last open. False when no such interface is listed or it cannot be opened; openFailure()
    // then says which.
    bool open(std::uint16_t vendorId, std::uint16_t productId, int kind);
    // Why the last open() failed (NotFound: no interface with the ids is listed); nothing after
    // one that succeeded.
    const std::optional<platform::HidOpenFailure>& openFailure() const { return openFailure_; }
    // Stops the scan and reader threads (abandoning a pending read), switches the buzzer off and
    // releases the interface. Nothing happens without an open interface.
    void close();
    bool isOpen() const override { return open_.load(); }

    // Bytes 1..4 of an output report of the device's output length (byte 0, the report id, is 1
    // for devices with 6-byte input reports, else 0). kWriteDone also without a device.
    int writeReport(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4) override;
    bool buzzerOn() const override { return buzzerOn_.load(); }

    // Asks the controller to identify itself; true when it did within kAnswerTimeout.
    bool queryMcu();
    // The controller identified itself (also when the window learns it from the decoder's post).
    void markMcuAnswered() { mcuAnswered_.store(true); }
    bool mcuAnswered() const { return mcuAnswered_.load(); }
    // Writes a request and waits kAnswerTimeout for the response report with `requestCode`
    // (0..63); its response word, or nothing.
    std::optional<std::uint16_t> requestResponse(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4,
                                                 std::uint8_t requestCode);

    void switchBuzzerOn();
    void switchBuzzerOff();
    // On, `duration`, off; a negative duration means the configured pulse. Nothing while the
    // buzzer is already on.
    void beep(platform::Milliseconds duration);
    // A GPIO write: the pin values and the output enable mask, with the buzzer bit.
    void writeOutputs(std::uint8_t value, std::uint8_t mask);

    // The key-click thread: each signal makes it beep once for the configured pulse; signals that
    // come during a beep merge into it.
    void startBuzzerThread();
    void stopBuzzerThread();
    void signalBuzzer();

    // From the product string read at open: kProductKindHeadphoneSet or kProductKindOther.
    int productKind() const { return productKind_; }
    // Reads the product string again: kProductKindHeadphoneSet or kReadProductKindOther; nothing
    // without an open interface.
    std::optional<int> readProductKind();

    std::uint16_t vendorId() const { return vendorId_; }
    std::uint16_t productId() const { return productId_; }
    int kind() const { return kind_; }
    const std::string& path() const { return path_; }
    std::size_t inputReportLength() const { return inputLength_; }
    std::size_t outputReportLength() const { return outputLength_; }
    // Whether the host scans the keypad (no controller answered at open).
    bool hostScanning() const { return hostScanning_; }
    // The reader ended because the interface is gone or failed; the next open starts afresh.
    bool readerStopped() const { return readerStopped_.load(); }

private:
    struct ScanPattern {
        std::span<const std::uint8_t> cycle;  // empty: nothing to write
        std::uint8_t mask = 0;
        bool once = false;
    };
    static ScanPattern PatternFor(ScanMode mode);

    platform::HidWriteStatus write(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4);
    std::uint8_t buzzerBit() const { return buzzerOn_.load() ? 0x20 : 0x00; }
    void detectMcu();
    void startScan();
    void readLoop(std::stop_token stop, platform::HidDevice& device);
    void handleInput(std::span<const std::uint8_t> report);
    void scanLoop(std::stop_token stop, ScanPattern pattern, platform::Milliseconds period);
    void buzzerLoop(std::stop_token stop);
    void beep(platform::Milliseconds duration, std::stop_token stop);

    platform::HidBackend& backend_;
    InputDecoder& decoder_;
    DeviceWaits& waits_;

    // Window thread only.
    DeviceConfig config_;
    std::string path_;
    std::uint16_t vendorId_ = 0;
    std::uint16_t productId_ = 0;
    int kind_ = 0;
    int productKind_ = kProductKindOther;
    bool hostScanning_ = false;
    std::optional<platform::HidOpenFailure> openFailure_;
    std::atomic<bool> open_{false};
    std::atomic<bool> mcuAnswered_{false};
    std::atomic<bool> readerStopped_{false};

    // The interface; replaced only by the window thread while holding writeMutex_, read by writers
    // under it. The reader thread uses it without the lock: it is joined before the interface goes.
    std::mutex writeMutex_;
    std::unique_ptr<platform::HidDevice> device_;
    std::size_t inputLength_ = 0;
    std::size_t outputLength_ = 0;

    std::atomic<bool> buzzerOn_{false};
    std::atomic<bool> scanLooping_{false};  // the scan thread writes a report every period
    std::atomic<int> buzzerPulseMs_{90};

    // The reader's answers: the MCU information event and the response event with its word.
    std::mutex answerMutex_;
    std::condition_variable answerChanged_;
    bool mcuEvent_ = false;
    bool responseEvent_ = false;
    std::uint16_t responseWord_ = 0;

    std::mutex buzzerMutex_;
    std::condition_variable_any buzzerSignal_;
    bool buzzerSignalled_ = false;

    // Declared last: destroyed (and joined) before the members their threads use.
    std::jthread buzzer_;
    std::jthread scan_;
    std::jthread reader_;
};

}  // namespace kolm::middleware
