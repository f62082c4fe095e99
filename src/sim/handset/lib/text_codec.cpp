/*
 * Wraps an iconv descriptor that converts from one display code page to UTF-8. Open creates the
 * descriptor, and the move operations pass its ownership on, leaving the source with a null handle
 * so that only one object closes it. toUtf8 converts one text per call, resets the shift state
 * first and puts U+FFFD where the input fails.
 */
#include "sim/text_codec.h"

#include <iconv.h>

#include <cerrno>
#include <cctype>
#include <utility>
#include <vector>

namespace kolm::sim {

namespace {
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Ignores case, hyphens and underscores: "utf-16le" and "UTF_16LE" match, plain "UTF-16" does not.
bool NamesUtf16LittleEndian(const std::string& codePage) {
    std::string upper;
    for (char c : codePage) {
        if (c != '-' && c != '_') upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper == "UTF16LE";
}

iconv_t AsIconv(void* handle) { return static_cast<iconv_t>(handle); }
}  // namespace

std::optional<TextCodec> TextCodec::Open(const std::string& codePage) {
    iconv_t handle = ::iconv_open("UTF-8", codePage.c_str());
    // iconv_open signals failure with (iconv_t)-1, not null.
    if (handle == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    return TextCodec(handle, codePage, NamesUtf16LittleEndian(codePage));
}

TextCodec::TextCodec(Handle handle, std::string codePage, bool utf16)
    : handle_(handle), codePage_(std::move(codePage)), utf16_(utf16) {}

TextCodec::TextCodec(TextCodec&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      codePage_(std::move(other.codePage_)),
      utf16_(other.utf16_) {}

TextCodec& TextCodec::operator=(TextCodec&& other) noexcept {
    if (this != &other) {
        // The current handle is closed before the other's is taken, so it is not left open.
        if (handle_ != nullptr) ::iconv_close(AsIconv(handle_));
        handle_ = std::exchange(other.handle_, nullptr);
        codePage_ = std::move(other.codePage_);
        utf16_ = other.utf16_;
    }
    return *this;
}

TextCodec::~TextCodec() {
    if (handle_ != nullptr) ::iconv_close(AsIconv(handle_));
}

std::string TextCodec::toUtf8(std::span<const std::uint8_t> bytes) {
    std::string utf8;
    // A moved-from codec converts nothing and returns an empty string.
    if (handle_ == nullptr) return utf8;
    iconv(AsIconv(handle_), nullptr, nullptr, nullptr, nullptr);  // a fresh shift state per text

    // iconv takes a pointer to writable char, so the bytes are copied into a buffer of its own.
    std::vector<char> input(bytes.begin(), bytes.end());
    char* in = input.data();
    std::size_t inLeft = input.size();
    // Four UTF-8 bytes per input byte is the most any code page needs; a loop catches the rest.
    std::vector<char> output(input.size() * 4 + 16);
    const std::size_t unit = utf16_ ? 2 : 1;
    while (inLeft > 0) {
        char* out = output.data();
        std::size_t outLeft = output.size();
        const std::size_t result = iconv(AsIconv(handle_), &in, &inLeft, &out, &outLeft);
        utf8.append(output.data(), output.size() - outLeft);
        if (result != static_cast<std::size_t>(-1)) break;
        // E2BIG means the output buffer filled up; in and inLeft have already advanced, so the
        // loop goes on with the buffer empty again.
        if (errno == E2BIG) continue;
        utf8 += kReplacementCharacter;
        if (errno != EILSEQ || inLeft < unit) break;  // EINVAL: the text ends inside a character
        in += unit;
        inLeft -= unit;
    }
    return utf8;
}

}  // namespace kolm::sim
