/*
 * Checks the private window-message and timer id tables: no id may repeat within a table, and
 * message ids must avoid the window system's own and registered ranges.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "window_ids.h"

namespace kolm::middleware {
namespace {

// Collects each value that occurs more than once. It is reported once, in ascending order, because
// the loop walks the distinct values of a `std::set`. An empty result means no repeats, and a
// failure prints the clashing ids.
template <typename Ids>
std::vector<std::uint32_t> Repeated(const Ids& ids) {
    std::multiset<std::uint32_t> seen(ids.begin(), ids.end());
    std::vector<std::uint32_t> repeated;
    for (const auto id : std::set<std::uint32_t>(ids.begin(), ids.end())) {
        if (seen.count(id) > 1) repeated.push_back(id);
    }
    return repeated;
}

TEST(WindowIds, NoTwoPrivateMessagesShareAnId) { EXPECT_EQ(Repeated(kWindowMessageIds), std::vector<std::uint32_t>{}); }

TEST(WindowIds, NoTwoTimersShareAnId) { EXPECT_EQ(Repeated(kWindowTimerIds), std::vector<std::uint32_t>{}); }

// Every private message id must be nonzero, must not equal any of the listed system messages, and
// must lie below `kFirstRegistered`.
TEST(WindowIds, PrivateMessagesStayClearOfTheWindowSystemsOwnAndTheRegisteredRange) {
    const std::vector<platform::MessageId> system{platform::msg::kCreate,   platform::msg::kDestroy,
                                                  platform::msg::kClose,    platform::msg::kQuit,
                                                  platform::msg::kCopyData, platform::msg::kTimer,
                                                  platform::msg::kDeviceChange};
    for (const platform::MessageId id : kWindowMessageIds) {
        EXPECT_EQ(std::count(system.begin(), system.end(), id), 0) << id;
        EXPECT_LT(id, platform::msg::kFirstRegistered) << id;
        EXPECT_NE(id, 0u);
    }
}

}  // namespace
}  // namespace kolm::middleware
