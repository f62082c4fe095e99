#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace kolm::platform::linux_backend {

// The handset driver's file play and record request (property 47), 528 bytes, little-endian:
//   @0   int32 type: 0 stop, 1 start with a file, 2 query
//   @4   int32 channel: 0 play a file into the call, 1 record what the caller says, 2 record both sides
//   @8   the file path in UTF-16, "\DosDevices\" followed by an absolute path, NUL-terminated within
//        the 512 bytes up to @520; a query's answer is an int32 here (1 while the channel runs)
//   @520 int32 sample rate (8000) and @524 int32 channels (1), for a start
inline constexpr std::size_t kFileRequestSize = 528;
inline constexpr std::size_t kFileRequestPathOffset = 8;
inline constexpr std::size_t kFileRequestPathBytes = 512;
inline constexpr std::size_t kFileRequestRateOffset = 520;
inline constexpr std::size_t kFileRequestChannelsOffset = 524;
inline constexpr std::uint32_t kFileRequestRate = 8000;
inline constexpr std::uint32_t kFileRequestChannels = 1;
// What leads the path, as the property's callers write it.
inline constexpr std::u16string_view kDosDevicesPrefix = u"\\DosDevices\\";

enum class FileRequestType : std::uint8_t { kStop = 0, kStart = 1, kQuery = 2 };
enum class CallChannel : std::uint8_t { kPlay = 0, kRecordCaller = 1, kRecordCall = 2 };

struct FileRequest {
    FileRequestType type = FileRequestType::kStop;
    CallChannel channel = CallChannel::kPlay;
    // A start's file: absolute, without "." or ".." parts; empty for a stop or a query.
    std::filesystem::path file;
};

// The request in `block`, or nothing when the block is not one: a wrong size, an unknown type or
// channel, and for a start a path that is not NUL-terminated in its field, lacks the prefix, is not
// valid UTF-16, is not absolute or has "." or ".." parts, or a format other than 8000 Hz mono.
std::optional<FileRequest> ParseFileRequest(std::span<const std::uint8_t> block);

// A query's answer into `block` (a whole request block).
void PutFileQueryAnswer(std::span<std::uint8_t> block, bool running);

}  // namespace kolm::platform::linux_backend
