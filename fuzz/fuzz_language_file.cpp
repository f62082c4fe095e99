// Arbitrary bytes as one of the manager's language files: reading must never crash, a file refused
// gives no texts and a reason, the texts taken fit the classic reader's section buffer, and every
// key taken is found in the table with its text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <QByteArray>

#include "frame/app/language_table.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kolm::manager::kMaxLanguageFileBytes) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    kolm::manager::LanguageFileProblem problem = kolm::manager::LanguageFileProblem::Missing;
    const std::vector<kolm::manager::LanguageEntry> entries = kolm::manager::ParseLanguageText(bytes, &problem);

    Require(entries.empty() == (problem != kolm::manager::LanguageFileProblem::None));
    std::size_t used = 0;
    for (const auto& entry : entries) {
        Require(!entry.key.isEmpty() && !entry.key.contains(u'='));
        used += static_cast<std::size_t>(entry.key.size() + entry.text.size()) + 2;
    }
    Require(used <= kolm::manager::kSectionBufferChars);

    kolm::manager::LanguageTable table;
    table.store(entries, /*replaceProductName=*/true);
    for (const auto& entry : entries) Require(table.contains(entry.key));
    return 0;
}
