#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kolm::assets {

struct Country {
    std::string name;         // English, ASCII, starts with a letter A-Z
    std::string code;         // international dialling code, digits only
    std::string description;  // the name in Traditional Chinese (UTF-8)
};

struct CountryTable {
    std::vector<Country> countries;
    std::string error;  // empty when the table was read
};

// Reads the country source table: one country per line, "name<TAB>code<TAB>description"; blank
// lines and lines starting with '#' are skipped. A malformed line, a duplicate name or a table
// larger than the limits is refused with the line number in `error`.
CountryTable ParseCountryTable(std::string_view text);

// The country file the dial page reads: sections "COUNTRY<letter><n>" with NAME, DESC and CODE,
// numbered from 1 per initial letter in table order.
std::string CountryIniText(const std::vector<Country>& countries);

}  // namespace kolm::assets
