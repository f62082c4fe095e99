#include "device/mcu_text_encoding.h"

#include <iconv.h>

#include <algorithm>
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

// Encodes `utf8` one character at a time while the bytes stay within `budget`, and returns how
// many bytes of `utf8` that took (the output is left unfinished).
std::size_t EncodeWithin(Converter& converter, std::string_view utf8, std::size_t budget, std::string& out) {
    std::size_t taken = 0;
    while (taken < utf8.size()) {
        const std::size_t before = out.size();
        std::string_view character = utf8.substr(taken, SequenceLength(utf8.substr(taken)));
        const std::size_t length = character.size();
        if (!converter.convert(character, out)) {
            // The replacement goes through the converter too, so that it is encoded like the text.
            out.resize(before);
            std::string_view replacement(&kReplacement, 1);
            if (!converter.convert(replacement, out)) out += kReplacement;
        }
        if (out.size() > budget) {
            out.resize(before);
            break;
        }
        taken += length;
    }
    return taken;
}

}  // namespace

std::string EncodeMcuText(std::string_view utf8, std::string_view encoding, std::size_t maxBytes) {
    if (!Converter(encoding, "UTF-8").valid()) {
        // One byte per character: any cut is on a character boundary.
        std::string ascii = AsciiOnly(utf8);
        if (ascii.size() > maxBytes) ascii.resize(maxBytes);
        return ascii;
    }
    // A character set with shift states may need a few bytes more to end the text: the characters
    // then get that much less room.
    for (std::size_t budget = maxBytes;;) {
        Converter converter(encoding, "UTF-8");
        std::string out;
        const std::size_t taken = EncodeWithin(converter, utf8, budget, out);
        if (taken < utf8.size()) {
            // The converter's shift state has seen the character that did not fit: encode the
            // characters that did afresh.
            Converter fresh(encoding, "UTF-8");
            out.clear();
            EncodeWithin(fresh, utf8.substr(0, taken), std::string::npos, out);
            fresh.finish(out);
        } else {
            converter.finish(out);
        }
        if (out.size() <= maxBytes || budget == 0) return out;
        budget -= std::min(budget, out.size() - maxBytes);
    }
}

}  // namespace kolm::middleware
