/*
 * Builds settings key and section names by joining a user, a word or a prefix, and a number.
 */
#include "shared/settings_keys.h"

namespace kolm::shared::ini {

std::string UserKey(std::string_view user, std::string_view handleOrWord) {
    std::string key;
    key.reserve(user.size() + 1 + handleOrWord.size());
    // User "u" and word "w" give "u_w".
    key.append(user).append("_").append(handleOrWord);
    return key;
}

std::string UserIndexedKey(std::string_view user, std::string_view word, int index) {
    // "u", "w" and 3 give "u_w3", while UserNumberedKey("u", 3) gives "u_3".
    return UserKey(user, word) + std::to_string(index);
}

std::string UserNumberedKey(std::string_view user, int index) { return UserKey(user, std::to_string(index)); }

std::string IndexedName(std::string_view prefix, int index) { return std::string(prefix) + std::to_string(index); }

std::string ReserveFolderSection(int folderNumber) { return IndexedName(section::kReserveFolderPrefix, folderNumber); }

std::string CountrySection(char letter, int number) {
    std::string name(section::kCountryPrefix);
    // The letter sits between the prefix and the number.
    name += letter;
    return name + std::to_string(number);
}

}  // namespace kolm::shared::ini
