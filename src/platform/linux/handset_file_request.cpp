#include "handset_file_request.h"

#include <string>

namespace kolm::platform::linux_backend {
namespace {

std::uint32_t UInt32At(std::span<const std::uint8_t> block, std::size_t at) {
    return static_cast<std::uint32_t>(block[at]) | static_cast<std::uint32_t>(block[at + 1]) << 8 |
           static_cast<std::uint32_t>(block[at + 2]) << 16 | static_cast<std::uint32_t>(block[at + 3]) << 24;
}

// The path field's text up to its NUL; nothing when the field holds no NUL.
std::optional<std::u16string> PathField(std::span<const std::uint8_t> block) {
    std::u16string text;
    for (std::size_t at = kFileRequestPathOffset; at < kFileRequestPathOffset + kFileRequestPathBytes; at += 2) {
        const auto unit = static_cast<char16_t>(block[at] | block[at + 1] << 8);
        if (unit == u'\0') return text;
        text.push_back(unit);
    }
    return std::nullopt;
}

void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// UTF-8 of `text`; nothing for an unpaired surrogate.
std::optional<std::string> ToUtf8(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return std::nullopt;
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return std::nullopt;
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

// An absolute path without "." or ".." parts: the driver writes and reads exactly the file named.
bool PlainAbsolute(const std::filesystem::path& path) {
    if (!path.is_absolute()) return false;
    for (const auto& part : path.relative_path()) {
        if (part == "." || part == "..") return false;
    }
    return true;
}

std::optional<std::filesystem::path> StartFile(std::span<const std::uint8_t> block) {
    if (UInt32At(block, kFileRequestRateOffset) != kFileRequestRate ||
        UInt32At(block, kFileRequestChannelsOffset) != kFileRequestChannels) {
        return std::nullopt;
    }
    const auto field = PathField(block);
    if (!field || !field->starts_with(kDosDevicesPrefix)) return std::nullopt;
    const auto text = ToUtf8(std::u16string_view(*field).substr(kDosDevicesPrefix.size()));
    if (!text) return std::nullopt;
    std::filesystem::path path(*text);
    if (!PlainAbsolute(path) || text->ends_with('/')) return std::nullopt;
    return path;
}

}  // namespace

std::optional<FileRequest> ParseFileRequest(std::span<const std::uint8_t> block) {
    if (block.size() != kFileRequestSize) return std::nullopt;
    const std::uint32_t type = UInt32At(block, 0);
    const std::uint32_t channel = UInt32At(block, 4);
    if (type > static_cast<std::uint32_t>(FileRequestType::kQuery) ||
        channel > static_cast<std::uint32_t>(CallChannel::kRecordCall)) {
        return std::nullopt;
    }
    FileRequest request{static_cast<FileRequestType>(type), static_cast<CallChannel>(channel), {}};
    if (request.type == FileRequestType::kStart) {
        auto file = StartFile(block);
        if (!file) return std::nullopt;
        request.file = std::move(*file);
    }
    return request;
}

void PutFileQueryAnswer(std::span<std::uint8_t> block, bool running) {
    if (block.size() < kFileRequestPathOffset + 4) return;
    const std::uint32_t value = running ? 1 : 0;
    for (std::size_t i = 0; i < 4; ++i) block[kFileRequestPathOffset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace kolm::platform::linux_backend
