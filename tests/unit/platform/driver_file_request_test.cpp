// The handset driver's file play and record request (property 47): what goes on the wire, what
// comes back from it, and what is refused either way.
#include "platform/driver_file_request.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kolm::platform::driver_file {
namespace {

// Reads four bytes at `at` as a little-endian signed integer. For example, bytes 40 1F 00 00 give
// 8000, and FF FF FF FF give -1.
std::int32_t Int32At(std::span<const std::uint8_t> block, std::size_t at) {
    // The top byte is widened to unsigned before the shift by 24, because a promoted byte of 0x80
    // or more shifted into the sign bit of int would overflow.
    return static_cast<std::int32_t>(block[at] | block[at + 1] << 8 | block[at + 2] << 16 |
                                     static_cast<std::uint32_t>(block[at + 3]) << 24);
}

// Writes `value` as four little-endian bytes at `at`, the inverse of Int32At: 16000 lands as 80 3E
// 00 00, and 0xFFFFFFFF reads back as -1.
void Put(std::vector<std::uint8_t>& block, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) block[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The path field's UTF-16 text up to its NUL.
std::u16string FieldText(std::span<const std::uint8_t> block) {
    std::u16string text;
    // Each unit is two bytes, low byte first. The loop also stops at the field's end, so a field
    // with no NUL yields every unit of the field rather than running on into the rate.
    for (std::size_t at = kPathOffset; at < kPathOffset + kPathBytes && (block[at] | block[at + 1]) != 0; at += 2) {
        text.push_back(static_cast<char16_t>(block[at] | block[at + 1] << 8));
    }
    return text;
}

// With the prefix and a '/': 255 units, and the terminator fills the field.
const std::string kLongest = "/" + std::string(242, 'a');

// Round trip: each request must encode and then decode back to an equal Request. This includes the
// longest path that fits and a stop or query with no path.
TEST(DriverFileRequestTest, WhatIsEncodedDecodesToTheSameRequest) {
    const Request cases[] = {
        {RequestType::kStart, Stream::kPlay, "/home/ann/Greeting.wav"},
        {RequestType::kStart, Stream::kRecordCall, "/home/ann/CR/ann/bob_1_W.wav"},
        // Beyond ASCII, one character outside the basic plane among it (a surrogate pair).
        {RequestType::kStart, Stream::kRecordCaller, "/home/j\xC3\xBCrgen/VM/\xF0\x9F\x98\x80_5_N.wav"},
        {RequestType::kStart, Stream::kRecordCaller, kLongest},
        {RequestType::kStop, Stream::kRecordCaller, {}},
        {RequestType::kQuery, Stream::kRecordCall, {}},
    };
    for (const Request& request : cases) {
        const auto block = Encode(request);
        // ASSERT rather than EXPECT, because dereferencing an empty result on the next line would
        // be undefined.
        ASSERT_TRUE(block) << request.path;
        EXPECT_EQ(Decode(*block), request) << request.path;
    }
}

// A start puts type 1 at byte 0 and the stream at byte 4 (kRecordCall is 2), then the path with
// the prefix in front. Each UTF-8 character becomes UTF-16, so ü is a single unit, and the format
// is a fixed 8000 Hz mono.
TEST(DriverFileRequestTest, AStartCarriesTypeStreamPrefixedUtf16PathAndFormat) {
    const auto block = Encode({RequestType::kStart, Stream::kRecordCall, "/home/j\xC3\xBCrgen/bob_1_W.wav"});
    ASSERT_TRUE(block);
    EXPECT_EQ(Int32At(*block, 0), 1);
    EXPECT_EQ(Int32At(*block, 4), 2);
    EXPECT_EQ(FieldText(*block), u"\\DosDevices\\/home/j\u00fcrgen/bob_1_W.wav");
    EXPECT_EQ(Int32At(*block, kRateOffset), 8000);
    EXPECT_EQ(Int32At(*block, kChannelsOffset), 1);
}

// For stop and query the given path is dropped. The block is byte for byte the one encoded with an
// empty path, and the path, rate and channel fields stay zero.
TEST(DriverFileRequestTest, AStopOrQueryCarriesNoPathNorFormat) {
    for (const RequestType type : {RequestType::kStop, RequestType::kQuery}) {
        const auto block = Encode({type, Stream::kPlay, "/ignored.wav"});
        ASSERT_TRUE(block);
        EXPECT_EQ(Int32At(*block, 0), static_cast<std::int32_t>(type));
        EXPECT_EQ(*block, *Encode({type, Stream::kPlay, {}}));
        EXPECT_EQ(Int32At(*block, kPathOffset), 0);
        EXPECT_EQ(Int32At(*block, kRateOffset), 0);
        EXPECT_EQ(Int32At(*block, kChannelsOffset), 0);
    }
}

// Each start here is refused outright rather than sent cut short or altered. The cases are: paths
// that are not absolute, folders, dot parts, a path one unit past the 255 that leave room for the
// NUL, and UTF-8 that is malformed or holds a NUL.
TEST(DriverFileRequestTest, AStartWhosePathCannotBeSentWholeAndPlainIsNotEncoded) {
    struct Case {
        const char* what;
        std::string path;
    };
    // The NUL case passes its length, 8, so the std::string keeps the bytes after the NUL; built
    // from the bare literal it would end at "/a".
    const Case cases[] = {
        {"empty", ""},
        {"relative", "VM/a.wav"},
        {"a folder", "/vm/"},
        {"parent folder part", "/vm/../etc/a.wav"},
        {"current folder part", "/vm/./a.wav"},
        {"one unit too long", kLongest + "a"},
        {"broken UTF-8", "/a\xC3.wav"},
        {"overlong UTF-8", "/a\xC0\xAF.wav"},
        {"surrogate in UTF-8", "/a\xED\xA0\x80.wav"},
        {"NUL inside", std::string("/a\0b.wav", 8)},
    };
    for (const Case& test : cases) {
        EXPECT_FALSE(Encode({RequestType::kStart, Stream::kPlay, test.path})) << test.what;
    }
}

// Each case copies a good start block, spoils one thing and expects Decode to refuse it. The rate
// and channel cases show that Decode accepts only 8000 Hz mono.
TEST(DriverFileRequestTest, MalformedBlocksAreNotDecoded) {
    using Spoil = std::function<void(std::vector<std::uint8_t>&)>;
    // The path field cleared and then holding `text`, cut at the field's end.
    const auto field = [](std::u16string text) -> Spoil {
        return [text](std::vector<std::uint8_t>& block) {
            // Clears the whole path field first, so a shorter text is not followed by the tail of
            // the good path "/vm/x.wav".
            std::fill(block.begin() + kPathOffset, block.begin() + kRateOffset, 0);
            // Text longer than the field is cut at the field's end with no NUL written. The 12
            // prefix units, '/' and 243 'a's fill exactly 256 units, leaving no room for the end.
            for (std::size_t i = 0; i < text.size() && 2 * i < kPathBytes; ++i) {
                block[kPathOffset + 2 * i] = static_cast<std::uint8_t>(text[i] & 0xFF);
                block[kPathOffset + 2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
            }
        };
    };
    struct Case {
        const char* what;
        Spoil spoil;
    };
    const std::vector<Case> cases{
        {"one byte short", [](auto& block) { block.pop_back(); }},
        {"one byte long", [](auto& block) { block.push_back(0); }},
        {"unknown type", [](auto& block) { Put(block, 0, 3); }},
        {"negative type", [](auto& block) { Put(block, 0, 0xFFFFFFFF); }},
        {"unknown stream", [](auto& block) { Put(block, 4, 3); }},
        {"path without its end", field(u"\\DosDevices\\/" + std::u16string(300, u'a'))},
        {"path filling all 256 units of the field", field(u"\\DosDevices\\/" + std::u16string(256 - 13, u'a'))},
        {"no prefix", field(u"/tmp/x.wav")},
        {"relative path", field(u"\\DosDevices\\tmp/x.wav")},
        {"Windows path", field(u"\\DosDevices\\C:\\VM\\x.wav")},
        {"parent folder part", field(u"\\DosDevices\\/vm/../etc/x.wav")},
        {"current folder part", field(u"\\DosDevices\\/vm/./x.wav")},
        {"a folder", field(u"\\DosDevices\\/vm/")},
        {"empty path", field(u"\\DosDevices\\")},
        {"unpaired high surrogate", field(u"\\DosDevices\\/vm/\xD800x.wav")},
        {"unpaired low surrogate", field(u"\\DosDevices\\/vm/\xDC00x.wav")},
        {"another rate", [](auto& block) { Put(block, kRateOffset, 16000); }},
        {"two channels", [](auto& block) { Put(block, kChannelsOffset, 2); }},
    };
    // The good block is checked first, so a failure below points at the spoil, not at Encode.
    const Block good = *Encode({RequestType::kStart, Stream::kRecordCaller, "/vm/x.wav"});
    ASSERT_TRUE(Decode(good));
    for (const Case& test : cases) {
        // Copied into a vector because the size cases must shrink or grow the block, which a
        // fixed-size Block cannot do.
        std::vector<std::uint8_t> block(good.begin(), good.end());
        test.spoil(block);
        EXPECT_FALSE(Decode(block)) << test.what;
    }
}

// The answer is a signed 32-bit value in the first four bytes of the path field. Passing -2 checks
// that the sign survives, and the 0xAA bytes on either side show nothing else is touched.
TEST(DriverFileRequestTest, AQueryIsAnsweredInThePathFieldAlone) {
    Block block;
    block.fill(0xAA);
    for (const std::int32_t answer : {1, 0, -2}) {
        SetQueryAnswer(block, answer);
        EXPECT_EQ(QueryAnswer(block), answer);
        EXPECT_EQ(Int32At(block, kPathOffset), answer);
    }
    EXPECT_EQ(block[kPathOffset - 1], 0xAA);
    EXPECT_EQ(block[kPathOffset + 4], 0xAA);
}

}  // namespace
}  // namespace kolm::platform::driver_file
