#include "linux/hidapi_backend.h"

#include <fcntl.h>
#include <hidapi.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

namespace kolm::platform::linux_backend {

namespace {

constexpr std::string_view kHidrawPrefix = "/dev/hidraw";
constexpr std::size_t kMaxHidrawDigits = 4;
// A machine with more HID interfaces than this is not a desktop; the rest are not listed.
constexpr std::size_t kMaxListedInterfaces = 1024;

std::string SystemError(int error) { return std::strerror(error); }

// The poll() time-out for what is left of a read's time-out; -1 waits without one.
int PollTimeout(std::optional<std::chrono::steady_clock::time_point> deadline) {
    if (!deadline) return -1;
    const auto left = std::chrono::ceil<Milliseconds>(*deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<Milliseconds::rep>(left.count(), 0, INT_MAX));
}

HidOpenError OpenErrorOf(int error) {
    switch (error) {
        case EACCES:
        case EPERM: return HidOpenError::PermissionDenied;
        case ENOENT:
        case ENODEV:
        case ENXIO: return HidOpenError::NotFound;
        case EBUSY: return HidOpenError::Busy;
        default: return HidOpenError::Failed;
    }
}

void AppendUtf8(std::string& out, char32_t codePoint) {
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) codePoint = 0xFFFD;
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

// An open hidraw node: our own read descriptor for the reader thread and a hidapi handle for the
// writers.
class HidapiDevice final : public HidDevice {
public:
    HidapiDevice(int readFd, hid_device* writer, std::string path, HidrawReportShape shape)
        : reader_(readFd), writer_(writer), path_(std::move(path)), shape_(shape) {}
    ~HidapiDevice() override { hid_close(writer_); }
    HidapiDevice(const HidapiDevice&) = delete;
    HidapiDevice& operator=(const HidapiDevice&) = delete;

    std::size_t inputReportLength() const override { return shape_.lengths.input; }
    std::size_t outputReportLength() const override { return shape_.lengths.output; }

    std::string productString() override {
        std::array<wchar_t, HidapiBackend::kMaxProductCharacters + 1> text{};
        std::lock_guard lock(writeMutex_);
        if (hid_get_product_string(writer_, text.data(), text.size()) != 0) return {};
        return WideToUtf8(text.data(), HidapiBackend::kMaxProductCharacters);
    }

    HidReadResult read(std::span<std::uint8_t> buffer, Milliseconds timeout) override {
        // Without report ids the kernel's report goes behind a 0 report id byte.
        const std::size_t offset = shape_.usesReportIds ? 0 : 1;
        if (buffer.size() <= offset) return {HidReadStatus::Error, 0};
        const HidReadResult result = reader_.read(buffer.subspan(offset), timeout);
        if (result.status != HidReadStatus::Data) return result;
        if (offset != 0) buffer[0] = 0;
        return {HidReadStatus::Data, result.size + offset};
    }

    void cancelRead() override { reader_.cancel(); }
    bool readable() const { return reader_.ready(); }
    int readerSetupError() const { return reader_.setupError(); }

    HidWriteStatus write(std::span<const std::uint8_t> report, Milliseconds) override {
        std::lock_guard lock(writeMutex_);
        if (hid_write(writer_, report.data(), report.size()) < 0) return failureStatus();
        return HidWriteStatus::Done;
    }

private:
    // hidapi says only "failed": a node that is gone means the device was pulled out.
    HidWriteStatus failureStatus() const {
        std::error_code error;
        return std::filesystem::exists(path_, error) ? HidWriteStatus::Error : HidWriteStatus::Disconnected;
    }

    PolledReportReader reader_;
    hid_device* const writer_;
    const std::string path_;
    const HidrawReportShape shape_;
    std::mutex writeMutex_;  // the write handle's state also serves productString()
};

}  // namespace

PolledReportReader::PolledReportReader(int fd)
    : fd_(fd), cancel_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), setupError_(cancel_ < 0 ? errno : 0) {
    if (fd_ >= 0) {
        const int flags = ::fcntl(fd_, F_GETFL);
        if (flags >= 0) ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
    }
}

PolledReportReader::~PolledReportReader() {
    if (fd_ >= 0) ::close(fd_);
    if (cancel_ >= 0) ::close(cancel_);
}

HidReadResult PolledReportReader::read(std::span<std::uint8_t> buffer, Milliseconds timeout) {
    if (!ready() || buffer.empty()) return {HidReadStatus::Error, 0};
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (timeout.count() >= 0) deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::array<pollfd, 2> waits{pollfd{cancel_, POLLIN, 0}, pollfd{fd_, POLLIN, 0}};
        const int ready = ::poll(waits.data(), waits.size(), PollTimeout(deadline));
        if (ready < 0) {
            if (errno == EINTR) continue;
            return {HidReadStatus::Error, 0};
        }
        if (ready == 0) return {HidReadStatus::Timeout, 0};
        if ((waits[0].revents & POLLIN) != 0) {
            std::uint64_t count = 0;
            // Takes every cancel made so far: one read ends for all of them.
            [[maybe_unused]] const ssize_t taken = ::read(cancel_, &count, sizeof count);
            return {HidReadStatus::Cancelled, 0};
        }
        const short device = waits[1].revents;
        if ((device & POLLNVAL) != 0) return {HidReadStatus::Error, 0};
        // hidraw signals a device that is gone with POLLHUP | POLLERR, also while reports wait.
        if ((device & (POLLHUP | POLLERR)) != 0) return {HidReadStatus::Disconnected, 0};
        if ((device & POLLIN) == 0) continue;
        const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
        if (got > 0) return {HidReadStatus::Data, static_cast<std::size_t>(got)};
        if (got == 0) return {HidReadStatus::Disconnected, 0};  // end of file: the other side is gone
        switch (errno) {
            case EINTR:
            case EAGAIN: continue;  // another reader took it
            case ENODEV:
            case EIO: return {HidReadStatus::Disconnected, 0};
            default: return {HidReadStatus::Error, 0};
        }
    }
}

void PolledReportReader::cancel() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(cancel_, &one, sizeof one);
}

std::optional<std::filesystem::path> HidrawDescriptorFile(std::string_view devicePath,
                                                          const std::filesystem::path& sysfs) {
    if (!devicePath.starts_with(kHidrawPrefix)) return std::nullopt;
    const std::string_view number = devicePath.substr(kHidrawPrefix.size());
    if (number.empty() || number.size() > kMaxHidrawDigits ||
        !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    return sysfs / "class/hidraw" / ("hidraw" + std::string(number)) / "device/report_descriptor";
}

std::optional<HidrawReportShape> ReadHidrawReportShape(std::string_view devicePath,
                                                       const std::filesystem::path& sysfs) {
    const auto file = HidrawDescriptorFile(devicePath, sysfs);
    if (!file) return std::nullopt;
    std::ifstream in(*file, std::ios::binary);
    if (!in) return std::nullopt;
    // One byte over the limit, so that the parser sees an oversized descriptor as such.
    std::vector<std::uint8_t> bytes(kMaxHidDescriptorBytes + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    const HidReportLayout layout = ParseHidReportDescriptor(bytes);
    if (!layout.ok()) return std::nullopt;
    return HidrawReportShape{layout.lengths(), layout.usesReportIds};
}

std::string WideToUtf8(const wchar_t* text, std::size_t maxCharacters) {
    std::string out;
    if (text == nullptr) return out;
    for (std::size_t i = 0; i < maxCharacters && text[i] != L'\0'; ++i) {
        AppendUtf8(out, static_cast<char32_t>(text[i]));
    }
    return out;
}

HidapiBackend::HidapiBackend() : available_(hid_init() == 0) {}

HidapiBackend::~HidapiBackend() {
    if (available_) hid_exit();
}

std::vector<HidDeviceInfo> HidapiBackend::enumerate() {
    std::vector<HidDeviceInfo> listed;
    if (!available_) return listed;
    hid_device_info* const all = hid_enumerate(0, 0);
    for (const hid_device_info* info = all; info != nullptr && listed.size() < kMaxListedInterfaces;
         info = info->next) {
        if (info->path == nullptr) continue;
        listed.push_back(HidDeviceInfo{info->path, info->vendor_id, info->product_id,
                                       WideToUtf8(info->product_string, kMaxProductCharacters)});
    }
    hid_free_enumeration(all);
    return listed;
}

HidOpenResult HidapiBackend::open(const std::string& path) {
    if (!available_) return HidOpenResult::Failed(HidOpenError::Failed, "hid_init failed: hidapi did not start");
    // Our own descriptor first: it says why a node cannot be opened, where hidapi only fails.
    const int readFd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (readFd < 0) {
        const int error = errno;
        return HidOpenResult::Failed(OpenErrorOf(error), "open(" + path + ", read-only): " + SystemError(error));
    }
    const auto fail = [readFd](HidOpenError kind, std::string detail) {
        ::close(readFd);
        return HidOpenResult::Failed(kind, std::move(detail));
    };
    const auto shape = ReadHidrawReportShape(path);
    if (!shape) {
        return fail(HidOpenError::Unsupported, "report descriptor of " + path + " is missing, unreadable or refused");
    }
    // hidapi opens for reading and writing; a node the user may read but not write fails there
    // without saying why.
    if (::access(path.c_str(), R_OK | W_OK) != 0) {
        const int error = errno;
        return fail(OpenErrorOf(error), "access(" + path + ", read-write): " + SystemError(error));
    }
    hid_device* const writer = hid_open_path(path.c_str());
    if (writer == nullptr) {
        const wchar_t* const reason = hid_error(nullptr);
        return fail(HidOpenError::Failed, "hid_open_path(" + path + "): " +
                                              (reason != nullptr ? WideToUtf8(reason, kMaxProductCharacters) : "failed"));
    }
    auto device = std::make_unique<HidapiDevice>(readFd, writer, path, *shape);
    if (!device->readable()) {
        return HidOpenResult::Failed(HidOpenError::Failed,
                                     "eventfd for reading " + path + ": " + SystemError(device->readerSetupError()));
    }
    return HidOpenResult::Opened(std::move(device));
}

}  // namespace kolm::platform::linux_backend
