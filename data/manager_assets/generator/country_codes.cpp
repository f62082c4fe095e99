/*
 * Reads a tab-separated country table into validated Country records and turns them into the INI
 * text the dial page reads. ParseCountryTable walks the text line by line, drops a trailing
 * carriage return, skips blank and '#' lines, and checks each row's three fields, stopping at the
 * first bad row with a message in `error`. CountryIniText then takes the accepted rows in order
 * and numbers them per initial letter. It relies on the parser's guarantee that every name is
 * non-empty and starts with A-Z.
 */
#include "country_codes.h"

#include <algorithm>
#include <map>
#include <set>

namespace kolm::assets {
namespace {

// Limits on the number of rows, on the byte length of a name or description, and on the digits in
// a code.
constexpr std::size_t kMaxCountries = 400;
constexpr std::size_t kMaxField = 80;
constexpr std::size_t kMaxCodeDigits = 7;

// An empty string is rejected, so an empty code field fails. Only the ASCII digits 0-9 count.
bool IsDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Accepts bytes 0x20 to 0x7E only, so tabs and UTF-8 bytes fail. An empty string passes, so
// callers check emptiness themselves.
bool IsPrintableAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// Empty fields are kept, so the count is always tabs plus one: "a\t\tb" gives three fields with an
// empty middle one, and a trailing tab adds an empty last field.
std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

std::string LineError(int lineNumber, std::string_view what) {
    return "line " + std::to_string(lineNumber) + ": " + std::string(what);
}

}  // namespace

// On the first bad row it returns at once, keeping the rows accepted before it. On success `error`
// stays empty.
CountryTable ParseCountryTable(std::string_view text) {
    CountryTable table;
    std::set<std::string> names;
    // Counts every physical line, including skipped ones, so messages point at the source line.
    int lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        // If the last line has no newline, start becomes size + 1 and the loop ends. A final
        // newline adds no empty line.
        start = end + 1;
        ++lineNumber;
        // Handles CRLF input. Without this the '\r' would stay in the description, which only has
        // its length checked.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::vector<std::string_view> fields = SplitTabs(line);
        if (fields.size() != 3) {
            table.error = LineError(lineNumber, "expected name, code and description separated by tabs");
            return table;
        }
        const std::string_view name = fields[0];
        const std::string_view code = fields[1];
        const std::string_view description = fields[2];
        // The A-Z first character also matters to CountryIniText, which uses it as the section
        // letter.
        if (name.empty() || name.size() > kMaxField || name.front() < 'A' || name.front() > 'Z' ||
            !IsPrintableAscii(name)) {
            table.error = LineError(lineNumber, "the name must be printable ASCII starting with A-Z");
            return table;
        }
        // The code is kept as a string, so leading zeros survive: "0044" is accepted as is.
        if (!IsDigits(code) || code.size() > kMaxCodeDigits) {
            table.error = LineError(lineNumber, "the code must be 1 to 7 digits");
            return table;
        }
        // Length is counted in bytes, so a UTF-8 description of fewer than 80 characters can still
        // be refused.
        if (description.empty() || description.size() > kMaxField) {
            table.error = LineError(lineNumber, "the description is empty or too long");
            return table;
        }
        // Names are compared exactly, so "Chad" and "CHAD" both pass.
        if (!names.insert(std::string(name)).second) {
            table.error = LineError(lineNumber, "duplicate name " + std::string(name));
            return table;
        }
        // Checked before the push, so exactly 400 rows are accepted and the 401st valid row is
        // refused.
        if (table.countries.size() == kMaxCountries) {
            table.error = LineError(lineNumber, "too many countries");
            return table;
        }
        table.countries.push_back({std::string(name), std::string(code), std::string(description)});
    }
    // Also set when every line was blank or a comment.
    if (table.countries.empty()) {
        table.error = "no countries";
    }
    return table;
}

// Every line ends in CRLF, including the header comments and the blank line before each section.
std::string CountryIniText(const std::vector<Country>& countries) {
    std::string text =
        "; International dialling codes for the dial page. Sections COUNTRY<initial><n>, numbered\r\n"
        "; from 1 for each initial letter; NAME is shown, DESC is the name in Traditional Chinese,\r\n"
        "; CODE follows the international prefix 00.\r\n";
    std::map<char, int> numberByLetter;
    for (const Country& country : countries) {
        const char letter = country.name.front();
        // Numbering follows input order, not sorted order. For example, Austria, Albania and
        // Belgium give COUNTRYA1, COUNTRYA2 and COUNTRYB1.
        const int number = ++numberByLetter[letter];
        text += "\r\n[COUNTRY";
        text += letter;
        text += std::to_string(number) + "]\r\n";
        text += "NAME=" + country.name + "\r\n";
        text += "DESC=" + country.description + "\r\n";
        text += "CODE=" + country.code + "\r\n";
    }
    return text;
}

}  // namespace kolm::assets
