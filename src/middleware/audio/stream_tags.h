#pragma once

#include <cstdint>

#include "platform/audio_streams.h"
#include "platform/types.h"

// What the sound player and the recorder share about their streams.
namespace kolm::middleware {

// A part's stream tag with the stream's number above it (the platform's form).
using platform::IsPartsTag;
using platform::StreamNumberOf;
using platform::StreamTag;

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
