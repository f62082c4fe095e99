/*
 * Tests the fixed-size block for a driver file request. Encode writes type and stream as
 * little-endian 32-bit integers at offsets 0 and 4, a prefixed UTF-16 path at kPathOffset, and the
 * rate and channel fields, and it refuses paths it cannot carry whole. Decode reverses this and
 * rejects malformed blocks. A query's answer is stored where the path would be. The last test
 * passes blocks through the fake handset driver's property 47.
 */
#include <gtest/gtest.h>

#include <string>

#include "device/driver_file_request.h"
#include "fake/fake_handset_driver.h"

namespace kolm::middleware::driver_file {
namespace {

// Reads a little-endian int: bytes 01 00 00 00 give 1. The top byte is widened to unsigned before
// the 24-bit shift, so it never shifts into the sign bit of an int.
std::int32_t Int32At(const Block& block, std::size_t at) {
    return static_cast<std::int32_t>(block[at] | block[at + 1] << 8 | block[at + 2] << 16 |
                                     static_cast<std::uint32_t>(block[at + 3]) << 24);
}

TEST(DriverFileRequest, StartCarriesTypeStreamPrefixedPathRateAndChannels) {
    const auto block = Encode({RequestType::kStart, Stream::kRecordCall, "/home/ann/CR/ann/bob_1_W.wav"});
    ASSERT_TRUE(block);
    EXPECT_EQ(Int32At(*block, 0), 1);
    EXPECT_EQ(Int32At(*block, 4), 2);
    EXPECT_EQ(Int32At(*block, kRateOffset), 8000);
    EXPECT_EQ(Int32At(*block, kChannelsOffset), 1);
    std::u16string path;
    // Collects UTF-16LE units up to the first zero unit; the stored path starts with the
    // "\DosDevices\" prefix.
    for (std::size_t at = kPathOffset; block->at(at) != 0 || block->at(at + 1) != 0; at += 2) {
        path.push_back(static_cast<char16_t>(block->at(at) | block->at(at + 1) << 8));
    }
    EXPECT_EQ(path, u"\\DosDevices\\/home/ann/CR/ann/bob_1_W.wav");

    // Decode strips that prefix again and returns the UTF-8 path as given.
    const auto decoded = Decode(*block);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->type, RequestType::kStart);
    EXPECT_EQ(decoded->stream, Stream::kRecordCall);
    EXPECT_EQ(decoded->path, "/home/ann/CR/ann/bob_1_W.wav");
}

// For stop and query, the path area and both format fields stay zero even when a path is passed.
TEST(DriverFileRequest, StopAndQueryHaveNoPathNorFormat) {
    for (const RequestType type : {RequestType::kStop, RequestType::kQuery}) {
        const auto block = Encode({type, Stream::kPlay, "/ignored.wav"});
        ASSERT_TRUE(block);
        EXPECT_EQ(Int32At(*block, 0), static_cast<std::int32_t>(type));
        EXPECT_EQ(Int32At(*block, kPathOffset), 0);
        EXPECT_EQ(Int32At(*block, kRateOffset), 0);
        EXPECT_EQ(Int32At(*block, kChannelsOffset), 0);
    }
}

TEST(DriverFileRequest, NonAsciiPathsTravelAsUtf16) {
    const std::string path = "/home/j\xC3\xBCrgen/VM/\xF0\x9F\x98\x80_5_N.wav";
    const auto block = Encode({RequestType::kStart, Stream::kRecordCaller, path});
    ASSERT_TRUE(block);
    // u-umlaut is one unit after the 12 of the prefix and "/home/j".
    const std::size_t umlaut = kPathOffset + 2 * (kPathPrefix.size() + 7);
    EXPECT_EQ(block->at(umlaut), 0xFC);
    EXPECT_EQ(block->at(umlaut + 1), 0x00);
    ASSERT_TRUE(Decode(*block));
    EXPECT_EQ(Decode(*block)->path, path);
}

TEST(DriverFileRequest, RefusesPathsThatCannotBeSentWhole) {
    // "/" plus 242 'a' and the 12-unit prefix make 255 units, which is accepted. "/" plus all 243
    // make 256, which is refused.
    const std::string longest(243, 'a');  // with '/' and the prefix: 255 units and the terminator
    EXPECT_TRUE(Encode({RequestType::kStart, Stream::kPlay, "/" + longest.substr(1)}));
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"empty", ""},
        {"relative", "VM/a.wav"},
        {"too long", "/" + longest},
        {"broken UTF-8", "/a\xC3.wav"},
        {"overlong UTF-8", "/a\xC0\xAF.wav"},
        {"surrogate in UTF-8", "/a\xED\xA0\x80.wav"},
        {"NUL inside", std::string("/a\0b.wav", 8)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Encode({RequestType::kStart, Stream::kPlay, c.path})) << c.name;
    }
}

// Decode rejects type 3, stream 7, a path lacking the prefix, and a path with no zero unit
// anywhere within kPathBytes.
TEST(DriverFileRequest, DecodeRefusesMalformedBlocks) {
    Block unknownType{};
    unknownType[0] = 3;
    EXPECT_FALSE(Decode(unknownType));
    Block unknownStream{};
    unknownStream[4] = 7;
    EXPECT_FALSE(Decode(unknownStream));
    Block noPrefix{};
    noPrefix[0] = 1;
    noPrefix[kPathOffset] = '/';
    EXPECT_FALSE(Decode(noPrefix));
    auto unterminated = *Encode({RequestType::kStart, Stream::kPlay, "/a.wav"});
    // Writing 'a' into the low byte of every unit makes each unit non-zero, so no terminator is
    // left.
    for (std::size_t at = kPathOffset; at < kPathOffset + kPathBytes; at += 2) unterminated[at] = 'a';
    EXPECT_FALSE(Decode(unterminated));
}

// The answer is a 32-bit integer at kPathOffset, readable with the same Int32At.
TEST(DriverFileRequest, QueryAnswerSitsAtThePath) {
    Block block = *Encode({RequestType::kQuery, Stream::kPlay, {}});
    SetQueryAnswer(block, 1);
    EXPECT_EQ(QueryAnswer(block), 1);
    EXPECT_EQ(Int32At(block, kPathOffset), 1);
}

// The fake driver records what it is sent through property 47, keeping the numeric type and stream
// (1 and 1) and the raw prefixed UTF-16 path. For a query, getProperty writes the answer set by
// setFileQueryAnswer back into the block.
TEST(DriverFileRequest, TheFakeDriverReadsWhatIsSent) {
    platform::fake::FakeHandsetDriver driver;
    const auto path = *driver.findInterface();
    const auto block = *Encode({RequestType::kStart, Stream::kRecordCaller, "/x/y.wav"});
    ASSERT_TRUE(driver.setProperty(path, 47, block));
    ASSERT_EQ(driver.fileRequests().size(), 1u);
    EXPECT_EQ(driver.fileRequests()[0].type, 1);
    EXPECT_EQ(driver.fileRequests()[0].stream, 1);
    EXPECT_EQ(driver.fileRequests()[0].path, u"\\DosDevices\\/x/y.wav");

    driver.setFileQueryAnswer(1);
    Block query = *Encode({RequestType::kQuery, Stream::kPlay, {}});
    ASSERT_TRUE(driver.setProperty(path, 47, query));
    ASSERT_TRUE(driver.getProperty(path, 47, query));
    EXPECT_EQ(QueryAnswer(query), 1);
}

}  // namespace
}  // namespace kolm::middleware::driver_file
