#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kolm::sim {

// Turns the display's text bytes into UTF-8, through iconv.
class TextCodec {
public:
    // Nothing when iconv knows no such code page.
    static std::optional<TextCodec> Open(const std::string& codePage);

    TextCodec(TextCodec&& other) noexcept;
    TextCodec& operator=(TextCodec&& other) noexcept;
    TextCodec(const TextCodec&) = delete;
    TextCodec& operator=(const TextCodec&) = delete;
    ~TextCodec();

    const std::string& codePage() const { return codePage_; }
    // UTF-16 texts travel in 2-byte units, so their framing differs from 8-bit texts.
    bool isUtf16() const { return utf16_; }

    // Bytes the code page does not define, and a truncated last character, become U+FFFD.
    std::string toUtf8(std::span<const std::uint8_t> bytes);

private:
    using Handle = void*;  // iconv_t, kept out of this header
    TextCodec(Handle handle, std::string codePage, bool utf16);

    Handle handle_;
    std::string codePage_;
    bool utf16_;
};

}  // namespace kolm::sim
