#pragma once

#include <string>
#include <string_view>

namespace kolm::manager {

// The strip's balance text: currency (EUR when none is known), a blank and two decimals.
std::string BalanceText(std::string_view currency, double balance);

}  // namespace kolm::manager
