#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kolm::sim::skype {

// Text helpers for the API's one-line commands and notifications: words are separated by single
// blanks, keywords compare without regard to ASCII case, a value is the rest of the line.

std::string Upper(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);

// Takes a line apart word by word; the value that ends a command may contain blanks.
class WordReader {
public:
    explicit WordReader(std::string_view line) : rest_(line) {}
    // The next blank-separated word (empty at the end of the line).
    std::string_view next();
    // The next word in upper case.
    std::string nextKeyword() { return Upper(next()); }
    // Everything after the next blank, blanks included.
    std::string_view remainder() const { return rest_; }
    bool atEnd() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

// "a, b, c", the API's list form.
std::string JoinList(const std::vector<std::string>& items);

// A decimal number within [min, max], nothing for anything else (signs, blanks, overflow).
std::optional<std::int64_t> ParseInteger(std::string_view text, std::int64_t min, std::int64_t max);

// Case-insensitive match where '*' stands for any run of characters.
bool WildcardMatch(std::string_view pattern, std::string_view text);

}  // namespace kolm::sim::skype
