// A settings file and a batch of changes to it, both from the input: every value the document
// takes must read back as it was given (blanks and quotes included), at once and after the file is
// written and read again, the rewritten file
// must read the same on a second round, and no refused change may alter the file.
//
// Input: the file's bytes, a NUL byte, then one change a line. A change line is its kind (the
// first byte modulo 5: write, write-if-unchanged, replace, delete key, delete section) and then its
// fields separated by 0x01: section, key, value, and for write-if-unchanged the value the key must
// still read as (a missing field: the key must still be missing).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/ini_document.h"

namespace {

using kolm::shared::IniChange;
using kolm::shared::IniDocument;

void Require(bool condition) {
    if (!condition) std::abort();
}

constexpr std::size_t kMaxChanges = 64;

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    while (fields.size() < 4) {
        const std::size_t end = line.find('\x01');
        fields.push_back(line.substr(0, end));
        if (end == std::string_view::npos) break;
        line.remove_prefix(end + 1);
    }
    return fields;
}

std::optional<IniChange> Decode(std::string_view line) {
    if (line.empty()) return std::nullopt;
    const auto kind = static_cast<unsigned char>(line.front()) % 5;
    const std::vector<std::string_view> fields = Fields(line.substr(1));
    const auto field = [&](std::size_t i) { return i < fields.size() ? fields[i] : std::string_view(); };
    switch (kind) {
    case 0: return IniChange::write(field(0), field(1), field(2));
    case 1: {
        std::optional<std::string> expected;
        if (fields.size() > 3) expected = std::string(fields[3]);
        return IniChange::writeIfUnchanged(field(0), field(1), expected, field(2));
    }
    case 2: return IniChange::replace(field(0), field(1), field(2));
    case 3: return IniChange::deleteKey(field(0), field(1));
    default: return IniChange::deleteSection(field(0));
    }
}

std::string Folded(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t split = bytes.find('\0');
    IniDocument document = IniDocument::parse(bytes.substr(0, split));
    std::string_view changes = split == std::string_view::npos ? std::string_view() : bytes.substr(split + 1);

    // The value each written key must read as at the end, by folded section and key.
    std::map<std::pair<std::string, std::string>, std::string> written;
    for (std::size_t count = 0; !changes.empty() && count < kMaxChanges; ++count) {
        const std::size_t end = changes.find('\n');
        const auto change = Decode(changes.substr(0, end));
        changes = end == std::string_view::npos ? std::string_view() : changes.substr(end + 1);
        if (!change) continue;

        const std::string before = document.serialize();
        const bool changed = document.apply(*change);
        if (!kolm::shared::IsWritableChange(*change)) Require(!changed);
        if (!changed) {
            Require(document.serialize() == before);
            continue;
        }
        const auto key = std::make_pair(Folded(change->section), Folded(change->key));
        switch (change->kind) {
        case IniChange::Kind::kWrite:
        case IniChange::Kind::kWriteIfUnchanged:
        case IniChange::Kind::kReplace: {
            const auto now = document.find(change->section, change->key);
            Require(now.has_value() && *now == change->value);
            written[key] = change->value;
            break;
        }
        case IniChange::Kind::kDeleteKey: written.erase(key); break;
        case IniChange::Kind::kDeleteSection:
            std::erase_if(written, [&](const auto& entry) { return entry.first.first == key.first; });
            break;
        }
    }

    const std::string text = document.serialize();
    const IniDocument reread = IniDocument::parse(text);
    Require(reread.serialize() == text);
    for (const auto& [where, value] : written) {
        const auto read = reread.find(where.first, where.second);
        Require(read.has_value() && *read == value);
    }
    return 0;
}
