/*
 * Encodes and decodes the fixed-size block of a driver file request. Type and stream are
 * little-endian 32-bit values at offsets 0 and 4. A start request also carries kPathPrefix plus
 * the path as terminated UTF-16, and the fixed sample rate and channel count. Decode accepts only
 * what Encode could have written, using the same path rules. A query answer reuses the path
 * offset.
 */
#include "platform/driver_file_request.h"

#include <algorithm>

namespace kolm::platform::driver_file {
namespace {

// Little-endian: the bytes 01 00 00 00 read as 1 and FF FF FF FF as -1. Callers pass offsets with
// four bytes left in the block.
std::int32_t Int32At(std::span<const std::uint8_t> block, std::size_t at) {
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(block[at + i]) << (8 * i);
    return static_cast<std::int32_t>(bits);
}

void PutInt32(std::span<std::uint8_t> block, std::size_t at, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i) block[at + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF) to UTF-16.
std::optional<std::u16string> Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        std::uint32_t code = 0;
        std::size_t extra = 0;
        std::uint32_t least = 0;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            // Example: "é" is C3 A9; the lead gives 0x03, and (0x03 << 6) | 0x29 gives 0xE9.
            code = lead & 0x1F, extra = 1, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            code = lead & 0x0F, extra = 2, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            code = lead & 0x07, extra = 3, least = 0x10000;
        } else {
            return std::nullopt;
        }
        // The last continuation byte is at at + extra, so that index must lie inside the text.
        if (at + extra >= text.size()) return std::nullopt;
        for (std::size_t i = 1; i <= extra; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            code = (code << 6) | (next & 0x3F);
        }
        // least rejects overlong forms, such as C0 80 decoding to 0, which would otherwise hide
        // characters.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
        if (code >= 0x10000) {
            code -= 0x10000;
            // Example: U+1F600 minus 0x10000 is 0xF600; 0xF600 >> 10 is 0x3D, giving D83D, and
            // 0xF600 & 0x3FF is 0x200, giving DE00.
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        at += extra + 1;
    }
    return out;
}

// UTF-16 to UTF-8; nothing for an unpaired surrogate.
std::optional<std::string> Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        std::uint32_t code = text[at];
        // A low surrogate is valid only right after a high one, which consumes it below.
        if (code >= 0xDC00 && code <= 0xDFFF) return std::nullopt;
        if (code >= 0xD800 && code <= 0xDBFF) {
            if (at + 1 >= text.size() || text[at + 1] < 0xDC00 || text[at + 1] > 0xDFFF) return std::nullopt;
            code = 0x10000 + ((code - 0xD800) << 10) + (text[at + 1] - 0xDC00);
            ++at;
        }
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
    return out;
}

// An absolute file path without "." or ".." parts: the driver writes and reads exactly the file
// named, never one reached by climbing out of a folder.
bool PlainAbsoluteFile(std::string_view path) {
    // Empty parts from doubled slashes are allowed; "/a/../b" and "/a/./b" fail, as does "/"
    // itself.
    if (!path.starts_with('/') || path.ends_with('/')) return false;
    std::size_t at = 1;
    while (at <= path.size()) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        const std::string_view part = path.substr(at, end - at);
        if (part == "." || part == "..") return false;
        at = end + 1;
    }
    return true;
}

// Type and stream both accept only 0, 1 and 2.
bool Known(std::int32_t value) { return value >= 0 && value <= 2; }

}  // namespace

std::optional<Block> Encode(const Request& request) {
    // The block starts zeroed, so a request other than start holds only type and stream, and the
    // bytes after the path's terminator stay zero.
    Block block{};
    PutInt32(block, 0, static_cast<std::int32_t>(request.type));
    PutInt32(block, 4, static_cast<std::int32_t>(request.stream));
    if (request.type != RequestType::kStart) return block;
    // An embedded NUL would end the path early when it is read back.
    if (!PlainAbsoluteFile(request.path) || request.path.find('\0') != std::string::npos) return std::nullopt;
    const auto path = Utf8ToUtf16(request.path);
    if (!path) return std::nullopt;
    std::u16string full(kPathPrefix);
    full += *path;
    // The terminator must fit too.
    if ((full.size() + 1) * 2 > kPathBytes) return std::nullopt;
    for (std::size_t i = 0; i < full.size(); ++i) {
        block[kPathOffset + 2 * i] = static_cast<std::uint8_t>(full[i] & 0xFF);
        block[kPathOffset + 2 * i + 1] = static_cast<std::uint8_t>(full[i] >> 8);
    }
    PutInt32(block, kRateOffset, kSampleRate);
    PutInt32(block, kChannelsOffset, kChannels);
    return block;
}

std::optional<Request> Decode(std::span<const std::uint8_t> block) {
    if (block.size() != kBlockSize) return std::nullopt;
    const std::int32_t type = Int32At(block, 0);
    const std::int32_t stream = Int32At(block, 4);
    if (!Known(type) || !Known(stream)) return std::nullopt;
    Request request{static_cast<RequestType>(type), static_cast<Stream>(stream), {}};
    if (request.type != RequestType::kStart) return request;
    if (Int32At(block, kRateOffset) != kSampleRate || Int32At(block, kChannelsOffset) != kChannels) {
        return std::nullopt;
    }
    std::u16string field;
    bool terminated = false;
    // The path must end within its field. A field with no NUL unit is rejected rather than read
    // past.
    for (std::size_t at = kPathOffset; at < kPathOffset + kPathBytes; at += 2) {
        const auto unit = static_cast<char16_t>(block[at] | block[at + 1] << 8);
        if (unit == u'\0') {
            terminated = true;
            break;
        }
        field.push_back(unit);
    }
    // The prefix is required and is stripped before the path is converted.
    if (!terminated || !field.starts_with(kPathPrefix)) return std::nullopt;
    auto path = Utf16ToUtf8(std::u16string_view(field).substr(kPathPrefix.size()));
    if (!path || !PlainAbsoluteFile(*path)) return std::nullopt;
    request.path = std::move(*path);
    return request;
}

// The fixed-extent span guarantees the block size at compile time. The answer shares the path's
// offset, so a block holds either an answer or a path.
std::int32_t QueryAnswer(std::span<const std::uint8_t, kBlockSize> block) { return Int32At(block, kPathOffset); }

void SetQueryAnswer(std::span<std::uint8_t, kBlockSize> block, std::int32_t answer) {
    PutInt32(block, kPathOffset, answer);
}

}  // namespace kolm::platform::driver_file
