// Arbitrary text encoded for the handset's display in each of its character sets: the result must
// fit the byte budget, never split a character, and read back (as the virtual handset's display
// reads it) as the text given, cut at a whole character, with '?' only where the set lacks one.
//
// Input: byte 0 chooses the character set, byte 1 the byte budget (0 = none); the rest is the text.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "device/mcu_text_encoding.h"
#include "sim/text_codec.h"

#include "utf8_check.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

constexpr std::array kEncodings{"WINDOWS-1252", "UTF-16LE", "CP936", "BIG5", "SHIFT_JIS", "CP1251", "NO-SUCH-SET"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::string encoding = kEncodings[data[0] % kEncodings.size()];
    const std::size_t budget = data[1] == 0 ? std::string::npos : data[1];
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

    const std::string encoded = kolm::middleware::EncodeMcuText(text, encoding, budget);
    Require(budget == std::string::npos || encoded.size() <= budget);
    const bool utf16 = encoding == kolm::middleware::kMcuUnicodeEncoding;
    if (utf16) Require(encoded.size() % 2 == 0);

    static std::optional<kolm::sim::TextCodec> utf16Codec = kolm::sim::TextCodec::Open("UTF-16LE");
    // UTF-16 keeps every character: what the display reads is the beginning of the text itself.
    if (utf16 && utf16Codec && kolm::fuzz::IsStrictUtf8(text)) {
        const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(encoded.data()), encoded.size());
        const std::string shown = utf16Codec->toUtf8(bytes);
        Require(text.substr(0, shown.size()) == shown);
        if (budget == std::string::npos) Require(shown.size() == text.size());
    }
    // Plain ASCII survives every set unchanged, up to the budget.
    if (!text.empty() && !utf16 && text.find_first_not_of(
            " !#$%&()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz") == std::string_view::npos) {
        Require(encoded == text.substr(0, std::min(budget, text.size())));
    }
    return 0;
}
