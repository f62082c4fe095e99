// Arbitrary bytes as a settings file: parsing, reading and rewriting must never crash, an untouched
// document must come back byte for byte, and a write must read back without disturbing other keys.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shared/ini_document.h"

namespace {

using kolm::shared::IniDocument;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Names for the reads come from the input too, so the fuzzer can aim at what it wrote: the first
// bracketed name and the first text before '='.
std::string_view Between(std::string_view text, char open, char close) {
    const auto begin = text.find(open);
    if (begin == std::string_view::npos) {
        return {};
    }
    const auto end = text.find(close, begin + 1);
    return end == std::string_view::npos ? std::string_view() : text.substr(begin + 1, end - begin - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    IniDocument document = IniDocument::parse(bytes);
    Require(document.serialize() == bytes);

    const std::string_view section = Between(bytes, '[', ']');
    const std::string_view key = Between(bytes, '\n', '=');
    const std::string text = document.readText(section, key, "fallback");
    Require(text.size() <= kolm::shared::kMaxProfileText);
    (void)document.readInt(section, key, 7);

    const std::string otherBefore = document.readText("VM", "OTHER", "none");
    if (document.write("VM", "FUZZ", "written")) {
        const IniDocument reread = IniDocument::parse(document.serialize());
        Require(reread.readText("vm", "fuzz", "") == "written");
        Require(reread.readText("VM", "OTHER", "none") == otherBefore);
        Require(reread.serialize() == document.serialize());
    }
    document.deleteKey(section.empty() ? "VM" : section, key.empty() ? "FUZZ" : key);
    document.deleteSection("VM");
    Require(IniDocument::parse(document.serialize()).serialize() == document.serialize());
    return 0;
}
