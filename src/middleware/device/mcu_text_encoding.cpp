#include "device/mcu_text_encoding.h"

#include <iconv.h>

#include <array>
#include <cerrno>

namespace kolm::middleware {

namespace {

constexpr char kReplacement = '?';

// An iconv conversion descriptor that closes itself.
class Converter {
public:
    Converter(std::string_view to, std::string_view from)
        : cd_(iconv_open(std::string(to).c_str(), std::string(from).c_str())) {}
    ~Converter() {
        if (valid()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much of `in` as it can, appending to `out`. Stops at the first byte sequence that
    // cannot be converted (false) or at the end of the input (true).
    bool convert(std::string_view& in, std::string& out) {
        std::array<char, 256> buffer;
        char* inPtr = const_cast<char*>(in.data());
        std::size_t inLeft = in.size();
        for (;;) {
            char* outPtr = buffer.data();
            std::size_t outLeft = buffer.size();
            const std::size_t result = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
            const int error = errno;
            out.append(buffer.data(), static_cast<std::size_t>(outPtr - buffer.data()));
            in = std::string_view(inPtr, inLeft);
            if (result != static_cast<std::size_t>(-1)) return true;
            if (error != E2BIG) return false;
        }
    }

    // Ends the text in the initial shift state (for the character sets that have shift states).
    void finish(std::string& out) {
        std::array<char, 16> buffer;
        char* outPtr = buffer.data();
        std::size_t outLeft = buffer.size();
        iconv(cd_, nullptr, nullptr, &outPtr, &outLeft);
        out.append(buffer.data(), static_cast<std::size_t>(outPtr - buffer.data()));
    }

private:
    iconv_t cd_;
};

bool IsContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length of the (possibly broken) UTF-8 sequence at the start of `text`: its lead byte and the
// continuation bytes that follow, at most as many as the lead byte announces.
std::size_t SequenceLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text.front());
    std::size_t announced = 1;
    if ((lead & 0xE0) == 0xC0) announced = 2;
    else if ((lead & 0xF0) == 0xE0) announced = 3;
    else if ((lead & 0xF8) == 0xF0) announced = 4;
    std::size_t length = 1;
    while (length < announced && length < text.size() &&
           IsContinuationByte(static_cast<unsigned char>(text[length]))) {
        ++length;
    }
    return length;
}

std::string AsciiOnly(std::string_view utf8) {
    std::string out;
    while (!utf8.empty()) {
        const std::size_t length = SequenceLength(utf8);
        const auto lead = static_cast<unsigned char>(utf8.front());
        out += lead < 0x80 ? static_cast<char>(lead) : kReplacement;
        utf8.remove_prefix(length);
    }
    return out;
}

}  // namespace

std::string EncodeMcuText(std::string_view utf8, std::string_view encoding) {
    Converter converter(encoding, "UTF-8");
    if (!converter.valid()) return AsciiOnly(utf8);

    std::string out;
    while (!converter.convert(utf8, out) && !utf8.empty()) {
        // The replacement goes through the converter too, so that it is encoded like the text.
        std::string_view replacement(&kReplacement, 1);
        if (!converter.convert(replacement, out)) out += kReplacement;
        utf8.remove_prefix(SequenceLength(utf8));
    }
    converter.finish(out);
    return out;
}

}  // namespace kolm::middleware
