#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The handset driver's file play/record property (id 47): one 528-byte block each way, shared by
// the program that asks and the driver that answers.
//
//   @0    int32 request type: 0 stop, 1 start with a file, 2 query
//   @4    int32 stream: 0 a file played into the call, 1 what the caller says recorded to a file,
//         2 both sides of the call recorded to a file
//   @8    the file: UTF-16LE "\DosDevices\" + absolute path, NUL-terminated (512 bytes); a query's
//         answer puts int32 "still playing" (non-zero) here
//   @520  int32 sample rate 8000 and @524 int32 channel count 1, in start requests only
namespace kolm::middleware::driver_file {

inline constexpr std::size_t kBlockSize = 528;
inline constexpr std::size_t kPathOffset = 8;
inline constexpr std::size_t kPathBytes = 512;
inline constexpr std::size_t kRateOffset = 520;
inline constexpr std::size_t kChannelsOffset = 524;
inline constexpr std::int32_t kSampleRate = 8000;
inline constexpr std::int32_t kChannels = 1;
// Put in front of the absolute path.
inline constexpr std::u16string_view kPathPrefix = u"\\DosDevices\\";

enum class RequestType : std::int32_t { kStop = 0, kStart = 1, kQuery = 2 };
enum class Stream : std::int32_t { kPlay = 0, kRecordCaller = 1, kRecordCall = 2 };

using Block = std::array<std::uint8_t, kBlockSize>;

struct Request {
    RequestType type = RequestType::kStop;
    Stream stream = Stream::kPlay;
    // The absolute path as UTF-8, without the prefix; empty for stop and query.
    std::string path;
};

// The block of a request. Nothing for a start whose path is not absolute, not UTF-8, holds a NUL
// or does not fit the block with its prefix and terminator.
std::optional<Block> Encode(const Request& request);
// A block as the driver reads it. Nothing for an unknown type or stream, a start without the prefix
// or the terminator, or a path that is not valid UTF-16.
std::optional<Request> Decode(const Block& block);

// The int32 a query's answer holds at the path.
std::int32_t QueryAnswer(const Block& block);
void SetQueryAnswer(Block& block, std::int32_t answer);

}  // namespace kolm::middleware::driver_file
