/*
 * Text helpers for the API's command lines: ASCII case folding and case-blind comparison,
 * splitting on single blanks, joining lists with ", ", strict integer parsing within bounds, and
 * case-blind matching of '*' patterns.
 */
#include "sim/skype/api_text.h"

#include <charconv>

namespace kolm::sim::skype {

namespace {
// Only ASCII a to z are folded; other bytes compare exactly.
char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = UpperChar(c);
    return upper;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (UpperChar(a[i]) != UpperChar(b[i])) return false;
    }
    return true;
}

// Blanks in a row give empty words; once the text is used up, every call returns an empty word.
std::string_view WordReader::next() {
    const std::size_t blank = rest_.find(' ');
    const std::string_view word = rest_.substr(0, blank);
    rest_ = blank == std::string_view::npos ? std::string_view() : rest_.substr(blank + 1);
    return word;
}

std::string JoinList(const std::vector<std::string>& items) {
    std::string joined;
    for (const std::string& item : items) {
        if (!joined.empty()) joined += ", ";
        joined += item;
    }
    return joined;
}

std::optional<std::int64_t> ParseInteger(std::string_view text, std::int64_t min, std::int64_t max) {
    // Rejects empty text and a leading '+'; "12x" or a value outside [min, max] also give nullopt.
    if (text.empty() || text.front() == '+') return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < min || value > max) {
        return std::nullopt;
    }
    return value;
}

// Only '*' is special, matching any run including none: "GET*" matches "get user".
bool WildcardMatch(std::string_view pattern, std::string_view text) {
    // Greedy matching with one backtrack point: linear in practice, never recursive.
    std::size_t p = 0, t = 0;
    std::size_t starAt = std::string_view::npos, resumeAt = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = t;
        } else if (p < pattern.size() && UpperChar(pattern[p]) == UpperChar(text[t])) {
            ++p;
            ++t;
        } else if (starAt != std::string_view::npos) {
            // On a mismatch the last star takes one more text character and matching retries after
            // it.
            p = starAt + 1;
            t = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace kolm::sim::skype
