#pragma once

#include <cstdint>

#include "platform/audio_streams.h"
#include "platform/types.h"

// What the sound player and the recorder share about their streams.
namespace kolm::middleware {

// A part's stream tag: the part's own tag in the low 16 bits and the stream's number above them,
// so that a late notice of a stream the part has since replaced is told apart from the current one.
inline platform::LParam StreamTag(platform::LParam partTag, std::uint32_t streamNumber) {
    return partTag | static_cast<platform::LParam>(std::uint64_t{streamNumber} << 16);
}
inline bool IsPartsTag(platform::LParam tag, platform::LParam partTag) { return (tag & 0xFFFF) == partTag; }
inline std::uint32_t StreamNumberOf(platform::LParam tag) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(tag) >> 16);
}

// Opens the stream on the requested device, or on the system's default one when that device is not
// there (unplugged, renamed).
template <typename Open>
auto OpenOnDeviceOrDefault(platform::StreamRequest request, Open open) {
    auto opened = open(request);
    if (opened.status == platform::AudioStatus::kNoDevice && !request.device.empty()) {
        request.device.clear();
        opened = open(request);
    }
    return opened;
}

}  // namespace kolm::middleware
