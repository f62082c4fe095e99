#include "linux/hidapi_backend.h"

#include <hidapi.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>

namespace kolm::platform::linux_backend {

namespace {

constexpr std::string_view kHidrawPrefix = "/dev/hidraw";
constexpr std::size_t kMaxHidrawDigits = 4;
// A machine with more HID interfaces than this is not a desktop; the rest are not listed.
constexpr std::size_t kMaxListedInterfaces = 1024;
// How long one hidapi read waits before a pending cancelRead() is looked at again.
constexpr Milliseconds kReadSlice{50};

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

// An open hidraw node: a read handle for the reader thread and a write handle for the writers.
class HidapiDevice final : public HidDevice {
public:
    HidapiDevice(hid_device* reader, hid_device* writer, std::string path, HidrawReportShape shape)
        : reader_(reader), writer_(writer), path_(std::move(path)), shape_(shape) {}
    ~HidapiDevice() override {
        hid_close(reader_);
        hid_close(writer_);
    }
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
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (cancelPending_.exchange(false)) return {HidReadStatus::Cancelled, 0};
            const auto left = std::chrono::duration_cast<Milliseconds>(deadline - std::chrono::steady_clock::now());
            const Milliseconds slice = std::clamp(left, Milliseconds{0}, kReadSlice);
            const int got = hid_read_timeout(reader_, buffer.data() + offset, buffer.size() - offset,
                                             static_cast<int>(slice.count()));
            if (got > 0) {
                if (offset != 0) buffer[0] = 0;
                return {HidReadStatus::Data, static_cast<std::size_t>(got) + offset};
            }
            if (got < 0) return {failureStatus() == HidWriteStatus::Disconnected ? HidReadStatus::Disconnected
                                                                                 : HidReadStatus::Error, 0};
            if (left <= Milliseconds{0}) return {HidReadStatus::Timeout, 0};
        }
    }

    void cancelRead() override { cancelPending_.store(true); }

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

    hid_device* const reader_;
    hid_device* const writer_;
    const std::string path_;
    const HidrawReportShape shape_;
    std::atomic<bool> cancelPending_{false};
    std::mutex writeMutex_;  // the write handle's state also serves productString()
};

}  // namespace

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

std::unique_ptr<HidDevice> HidapiBackend::open(const std::string& path) {
    if (!available_) return nullptr;
    const auto shape = ReadHidrawReportShape(path);
    if (!shape) return nullptr;
    hid_device* const reader = hid_open_path(path.c_str());
    if (reader == nullptr) return nullptr;
    hid_device* const writer = hid_open_path(path.c_str());
    if (writer == nullptr) {
        hid_close(reader);
        return nullptr;
    }
    return std::make_unique<HidapiDevice>(reader, writer, path, *shape);
}

}  // namespace kolm::platform::linux_backend
