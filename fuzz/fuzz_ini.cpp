// Arbitrary bytes as a settings file: parsing, reading and rewriting must never crash, an untouched
// document must come back byte for byte, and a write must read back without disturbing other keys.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ascii.h"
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

    // Deletions first, so that one rewrite and one re-read check them together with the write:
    // each parse and serialization of a large input costs, and the fuzzer's speed is what finds faults.
    document.deleteKey(section.empty() ? "VM" : section, key.empty() ? "FUZZ" : key);
    if (!section.empty() && !kolm::shared::ascii::EqualsNoCase(section, "VM")) {
        document.deleteSection(section);
    }
    const std::string otherBefore = document.readText("VM", "OTHER", "none");
    const bool written = document.write("VM", "FUZZ", "written");
    const std::string rewritten = document.serialize();
    const IniDocument reread = IniDocument::parse(rewritten);
    Require(reread.serialize() == rewritten);
    Require(reread.readText("vm", "fuzz", "") == (written ? "written" : document.readText("VM", "FUZZ", "")));
    Require(reread.readText("VM", "OTHER", "none") == otherBefore);
    return 0;
}
