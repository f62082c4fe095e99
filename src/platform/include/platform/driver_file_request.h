#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The handset driver's file play/record property (id 47): one 528-byte little-endian block each
// way, written by the program that asks and read by the driver that answers.
//
//   @0    int32 request type: 0 stop, 1 start with a file, 2 query
//   @4    int32 stream: 0 a file played into the call, 1 what the caller says recorded to a file,
//         2 both sides of the call recorded to a file
//   @8    the file: UTF-16 "\DosDevices\" + absolute path, NUL-terminated within its 512 bytes; a
//         query's answer puts an int32 here (non-zero while the stream runs)
//   @520  int32 sample rate 8000 and @524 int32 channel count 1, in a start only
namespace kolm::platform::driver_file {

inline constexpr std::uint32_t kPropertyId = 47;
inline constexpr std::size_t kBlockSize = 528;
inline constexpr std::size_t kPathOffset = 8;
inline constexpr std::size_t kPathBytes = 512;
inline constexpr std::size_t kRateOffset = 520;
inline constexpr std::size_t kChannelsOffset = 524;
inline constexpr std::int32_t kSampleRate = 8000;
inline constexpr std::int32_t kChannels = 1;
// What leads the absolute path in the field.
inline constexpr std::u16string_view kPathPrefix = u"\\DosDevices\\";

enum class RequestType : std::int32_t { kStop = 0, kStart = 1, kQuery = 2 };
enum class Stream : std::int32_t { kPlay = 0, kRecordCaller = 1, kRecordCall = 2 };

using Block = std::array<std::uint8_t, kBlockSize>;

struct Request {
    RequestType type = RequestType::kStop;
    Stream stream = Stream::kPlay;
    // A start's file as UTF-8: absolute, no "." or ".." parts, not a folder. Empty for a stop or
    // a query (a stop or query block carries no path).
    std::string path;
    bool operator==(const Request&) const = default;
};

// The block of a request. Nothing for a start whose path Decode would refuse (see there), that is
// not UTF-8, holds a NUL, or does not fit the field with its prefix and terminator.
std::optional<Block> Encode(const Request& request);
// The request in `block`. Nothing for a block of another size, an unknown type or stream, and for a
// start: a path field without its NUL, without the prefix or not valid UTF-16, a path that is not
// absolute, has "." or ".." parts or names a folder, or a format other than 8000 Hz mono.
std::optional<Request> Decode(std::span<const std::uint8_t> block);

// The int32 a query's answer holds in the path field.
std::int32_t QueryAnswer(std::span<const std::uint8_t, kBlockSize> block);
void SetQueryAnswer(std::span<std::uint8_t, kBlockSize> block, std::int32_t answer);

}  // namespace kolm::platform::driver_file
