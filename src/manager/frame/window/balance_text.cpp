#include "balance_text.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace kolm::manager {

std::string BalanceText(std::string_view currency, double balance) {
    // A corrupt file must not make the strip show "nan" or a hundred digits.
    if (!std::isfinite(balance) || std::fabs(balance) > 1e12) balance = 0.0;
    std::array<char, 64> number{};
    std::snprintf(number.data(), number.size(), "%.2f", balance);
    std::string text(currency.empty() ? std::string_view("EUR") : currency);
    text += ' ';
    text += number.data();
    return text;
}

}  // namespace kolm::manager
