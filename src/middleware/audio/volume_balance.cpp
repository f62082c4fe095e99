#include "audio/volume_balance.h"

#include <algorithm>

#include "platform/audio_mixer.h"

namespace kolm::middleware {

VolumeBalance ReadVolumeBalance(std::span<const std::uint16_t> channels) {
    if (channels.empty()) return {0, kBalanceUnchanged};
    if (channels.size() == 1) return {channels[0], kBalanceUnchanged};
    const std::int64_t left = channels[0];
    const std::int64_t right = channels[1];
    // Right quieter: right / left * 50, to the nearest whole number.
    if (right < left) return {static_cast<int>(left), static_cast<int>((right * 100 + left) / (2 * left))};
    if (right <= 0) return {static_cast<int>(left), kBalanceCentre};
    // Left quieter (or equal): (2 - left / right) * 50, cut to a whole number.
    return {static_cast<int>(right), static_cast<int>((100 * right - 50 * left) / right)};
}

std::vector<std::uint16_t> WriteVolumeBalance(std::span<const std::uint16_t> current, int volume, int balance) {
    const std::int64_t level = std::clamp(volume, 0, int{platform::kMaxMixerVolume});
    std::vector<std::uint16_t> channels(current.size(), static_cast<std::uint16_t>(level));
    if (channels.size() < 2) return channels;
    if (balance == kBalanceUnchanged) balance = ReadVolumeBalance(current).balance;
    balance = std::clamp(balance, 0, 100);
    // (2 - balance * 0.02) * volume and balance * 0.02 * volume, in whole numbers.
    if (balance >= kBalanceCentre) {
        channels[0] = static_cast<std::uint16_t>(level * (100 - balance) / 50);
    } else {
        channels[1] = static_cast<std::uint16_t>(level * balance / 50);
    }
    return channels;
}

}  // namespace kolm::middleware
