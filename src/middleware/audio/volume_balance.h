#pragma once

#include <cstdint>
#include <span>
#include <vector>

// A mixer volume read and written as one volume and a left/right balance.
namespace kolm::middleware {

// Balance 0..100 with 50 the centre (0: right silent, 100: left silent); -1: one channel, or
// "leave as it is" when writing.
inline constexpr int kBalanceCentre = 50;
inline constexpr int kBalanceUnchanged = -1;

struct VolumeBalance {
    int volume = 0;  // 0..65535
    int balance = kBalanceCentre;
    bool operator==(const VolumeBalance&) const = default;
};

// The louder side's level is the volume; the balance says how far the quieter side is down.
// One channel: its level, balance -1. No channels: volume 0, balance -1.
VolumeBalance ReadVolumeBalance(std::span<const std::uint16_t> channels);

// The channel levels for `volume` (clamped to 0..65535) and `balance` (clamped to 0..100; -1
// keeps the balance `current` has). Channels past the first two take the volume; one channel
// takes the volume.
std::vector<std::uint16_t> WriteVolumeBalance(std::span<const std::uint16_t> current, int volume, int balance);

}  // namespace kolm::middleware
