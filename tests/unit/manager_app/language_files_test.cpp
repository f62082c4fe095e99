// The installed language files against the keys the manager asks for: every key that the code names
// and every key of the pages' list must have a text in each language.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include "frame/app/language_table.h"

namespace kolm::manager {
namespace {

// Root of the source tree as given by the build; both the language files and the manager sources
// are read from under it.
const std::filesystem::path kSourceDir = KOLM_SOURCE_DIR;

// Only upper-case ASCII letters, digits and underscore count, so a lower-case letter or any
// punctuation ends a key.
bool IsKeyCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// Every "IDS_[A-Z0-9_]+" of the text.
void CollectKeys(const std::string& text, std::set<std::string>& keys) {
    constexpr std::string_view kPrefix = "IDS_";
    // The next search starts one past the last match rather than at its end, so a run such as
    // "IDS_IDS_X" yields both "IDS_IDS_X" and "IDS_X".
    for (std::size_t at = text.find(kPrefix); at != std::string::npos; at = text.find(kPrefix, at + 1)) {
        std::size_t end = at + kPrefix.size();
        while (end < text.size() && IsKeyCharacter(text[end])) ++end;
        // A bare prefix with no key character after it, as in "IDS_" followed by a space, is not
        // taken as a key.
        if (end > at + kPrefix.size()) keys.insert(text.substr(at, end - at));
    }
}

std::set<std::string> KeysNamedInManagerCode() {
    std::set<std::string> keys;
    // Walks every subfolder; the set drops keys that are named in several files.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kSourceDir / "src" / "manager")) {
        const auto extension = entry.path().extension();
        // Other entries are skipped, so keys named in other file types are not counted.
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        CollectKeys(text, keys);
    }
    return keys;
}

std::set<std::string> KeysListedForPages() {
    std::set<std::string> keys;
    // One key per line. Lines starting with '#' and empty lines are skipped, and other lines are
    // taken verbatim with no trimming. A file that cannot be opened gives an empty set.
    std::ifstream in(KOLM_PAGE_KEYS_FILE);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') keys.insert(line);
    }
    return keys;
}

class LanguageFilesTest : public ::testing::TestWithParam<const char*> {
protected:
    std::vector<LanguageEntry> entries() const {
        // The language code is placed between a fixed prefix and ".dll".
        return ReadLanguageFile(kSourceDir / "data" / "manager_lang" /
                                (std::string("ORVANELindrelRes") + GetParam() + ".dll"));
    }
    LanguageTable load() const {
        LanguageTable table;
        // false means no product-name replacement, so the texts are checked as written in the
        // file.
        table.store(entries(), false);
        return table;
    }
    // Both checks are needed because a key can be present with an empty text.
    static void expectTexts(const LanguageTable& table, const std::set<std::string>& keys) {
        for (const std::string& key : keys) {
            const QString qkey = QString::fromStdString(key);
            EXPECT_TRUE(table.contains(qkey)) << key << " is missing";
            EXPECT_FALSE(table.text(qkey).isEmpty()) << key << " has no text";
        }
    }
};

TEST_P(LanguageFilesTest, HoldsEveryKeyThePagesList) {
    const std::set<std::string> keys = KeysListedForPages();
    // Guards against an empty or unreadable page list, which would let the check below pass with
    // nothing tested.
    ASSERT_GT(keys.size(), 100U);
    expectTexts(load(), keys);
}

TEST_P(LanguageFilesTest, HoldsEveryKeyTheManagerCodeNames) { expectTexts(load(), KeysNamedInManagerCode()); }

TEST_P(LanguageFilesTest, HoldsEachKeyOnceAndNoStrayKey) {
    // A stray key is a typo of a wanted one; a duplicate hides the first text.
    std::set<std::string> wanted = KeysListedForPages();
    // Forms the union of both sources; merge moves the nodes over and leaves in the temporary only
    // keys that wanted already has.
    wanted.merge(KeysNamedInManagerCode());
    std::set<std::string> seen;
    for (const LanguageEntry& entry : entries()) {
        const std::string key = entry.key.toStdString();
        // insert reports false in .second when the key was already seen.
        EXPECT_TRUE(seen.insert(key).second) << key << " appears twice";
        EXPECT_TRUE(wanted.contains(key)) << key << " is used nowhere";
    }
}

// The lambda names each instance after its language code.
INSTANTIATE_TEST_SUITE_P(Languages, LanguageFilesTest, ::testing::Values("Enu", "Chs", "Cht"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace kolm::manager
