/*
 * Checks conversions between settings-file text and program values: the stored form of the remote
 * password, handset key codes for a dial string, the MCU version text, flag words, key-name
 * builders and the accepted change codes. Each test only pins inputs to outputs, without touching
 * files.
 */
#include "shared/setting_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/message_codes.h"
#include "shared/settings_keys.h"

namespace kolm::shared {
namespace {

TEST(RemotePassword, RoundTripsKeepingLeadingZeros) {
    struct Case {
        std::string typed;
        std::string stored;
    };
    // Each pair is checked both ways; "0000" and "0007" show that leading zeros survive the trip.
    const Case cases[] = {{"0123", "1123851"}, {"0000", "0"}, {"0007", "63959"}, {"9999", "91360863"}};
    for (const Case& c : cases) {
        EXPECT_EQ(StoreRemotePassword(c.typed), c.stored);
        EXPECT_EQ(RemotePasswordFromStored(c.stored), c.typed);
    }
}

TEST(RemotePassword, MissingOrEmptyKeyMatchesNoTypedKeys) {
    EXPECT_EQ(RemotePasswordFromStored(std::nullopt), kNoRemotePassword);
    EXPECT_EQ(RemotePasswordFromStored(""), kNoRemotePassword);
    EXPECT_EQ(kNoRemotePassword.size(), 4U);
    // None of its four characters is a keypad digit, '*' or '#', so no typed key sequence can
    // equal it.
    EXPECT_EQ(kNoRemotePassword.find_first_of("0123456789*#"), std::string_view::npos);
}

TEST(RemotePassword, StoredValueIsDividedLikeTheMiddlewareDoes) {
    EXPECT_EQ(RemotePasswordFromStored("1123852"), "0123");  // remainder dropped
    // An unparsable stored value decodes as "0000", not as kNoRemotePassword.
    EXPECT_EQ(RemotePasswordFromStored("junk"), "0000");
}

TEST(CallNumber, BecomesHandsetKeyCodes) {
    // Traced: '0' gives 11, ',' 13, '1' 1 and '#' 12.
    EXPECT_EQ(HandsetKeyCodesFromNumber("0,1#"), (std::vector<std::uint8_t>{11, 13, 1, 12}));
    // '+', spaces and parentheses are dropped; '*' gives 10 and '0' again 11.
    EXPECT_EQ(HandsetKeyCodesFromNumber("+49 (30) 9*"), (std::vector<std::uint8_t>{4, 9, 3, 11, 9, 10}));
    // Letters and '-' have no code, so nothing is left.
    EXPECT_TRUE(HandsetKeyCodesFromNumber("abc-").empty());
}

TEST(McuVersion, ShowsThreeHexFields) {
    EXPECT_EQ(McuVersionText(0), "00 - 00 - 00");
    // 0x1 << 12 | 0x1F << 7 | 0x7F: every field at its largest.
    EXPECT_EQ(McuVersionText((1 << 12) | (0x1F << 7) | 0x7F), "01 - 1f - 7f");
    // Low 7 bits 0x25, (0xF0A5 >> 7) & 0x1F = 0x01, 0xF0A5 >> 12 = 0x0f: the top field is not cut
    // to one bit.
    EXPECT_EQ(McuVersionText(0xF0A5), "0f - 01 - 25");
}

TEST(FlagWords, MapBothWays) {
    EXPECT_EQ(FlagText(true), "1");
    EXPECT_EQ(FlagText(false), "0");
    EXPECT_EQ(EnableText(true), "ENABLE");
    EXPECT_EQ(EnableText(false), "DISABLE");
    EXPECT_TRUE(IsEnableText("ENABLE"));
    EXPECT_FALSE(IsEnableText("DISABLE"));
    EXPECT_EQ(FlagFromSkypeBoolean("TRUE"), "1");
    EXPECT_EQ(FlagFromSkypeBoolean("FALSE"), "0");
}

TEST(KeyBuilders, JoinUserWordsAndNumbers) {
    EXPECT_EQ(ini::UserKey("alice", "bob"), "alice_bob");
    EXPECT_EQ(ini::UserKey("alice", ini::word::kCurrency), "alice_CURRENCY");
    EXPECT_EQ(ini::UserIndexedKey("alice", ini::key::kKeyPrefix, 12), "alice_KEY12");
    EXPECT_EQ(ini::UserIndexedKey("alice", ini::word::kCallHandle, 0), "alice_CALLHANDLE0");
    EXPECT_EQ(ini::UserNumberedKey("alice", 3), "alice_3");
    EXPECT_EQ(ini::IndexedName(ini::key::kKeyPrefix, 63), "KEY63");
    EXPECT_EQ(ini::ReserveFolderSection(1), "RESERVEFOLDER1");
    EXPECT_EQ(ini::CountrySection('B', 12), "COUNTRYB12");
}

TEST(ChangeCodes, OnlyKnownCodesAreAccepted) {
    EXPECT_EQ(ChangeCodeFromWParam(1824), ChangeCode::kSettingsChanged);
    EXPECT_EQ(ChangeCodeFromWParam(1863), ChangeCode::kMicArrayChanged);
    EXPECT_EQ(ChangeCodeFromWParam(1852), ChangeCode::kSendDtmf);
    // 1823 and 1864 lie just outside the accepted codes, 1853 between two accepted ones.
    EXPECT_EQ(ChangeCodeFromWParam(1823), std::nullopt);
    EXPECT_EQ(ChangeCodeFromWParam(1853), std::nullopt);
    EXPECT_EQ(ChangeCodeFromWParam(1864), std::nullopt);
    // Its low 32 bits are 0x720, which is 1824; refusing it shows the whole wParam is checked, not
    // a truncated one.
    EXPECT_EQ(ChangeCodeFromWParam(0x1'0000'0720ULL), std::nullopt);
}

}  // namespace
}  // namespace kolm::shared
