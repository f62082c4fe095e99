// The handset driver's file play and record request (property 47): what is taken and what refused.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "linux/handset_file_request.h"

namespace kolm::platform::linux_backend {
namespace {

// Writes `value` little-endian, as four bytes at `at`.
void Put(std::vector<std::uint8_t>& block, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) block[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Writes UTF-16 units low byte first from the path offset, stopping at the last whole unit before
// the rate. It writes no NUL and clears nothing, so callers rely on zero bytes already being
// there.
void PutPath(std::vector<std::uint8_t>& block, const std::u16string& text) {
    for (std::size_t i = 0; i < text.size() && kFileRequestPathOffset + 2 * i + 1 < kFileRequestRateOffset; ++i) {
        block[kFileRequestPathOffset + 2 * i] = static_cast<std::uint8_t>(text[i] & 0xFF);
        block[kFileRequestPathOffset + 2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
    }
}

// A well-formed start of `channel` with the file `path` (after the prefix).
std::vector<std::uint8_t> Start(std::uint32_t channel, const std::u16string& path) {
    // Zero-filled, so the path written below ends in a NUL and every field not written stays 0.
    std::vector<std::uint8_t> block(kFileRequestSize, 0);
    // Type 1 is a start. The 8000 Hz, one-channel format set below is the only format the parser
    // takes.
    Put(block, 0, 1);
    Put(block, 4, channel);
    PutPath(block, u"\\DosDevices\\" + path);
    Put(block, kFileRequestRateOffset, 8000);
    Put(block, kFileRequestChannelsOffset, 1);
    return block;
}

// The checks below show channel 0 is kPlay, 1 is kRecordCaller and 2 is kRecordCall.
TEST(HandsetFileRequestTest, WellFormedRequestsAreTaken) {
    const auto play = ParseFileRequest(Start(0, u"/home/ann/Greeting.wav"));
    ASSERT_TRUE(play);
    EXPECT_EQ(play->type, FileRequestType::kStart);
    EXPECT_EQ(play->channel, CallChannel::kPlay);
    EXPECT_EQ(play->file, "/home/ann/Greeting.wav");

    // Beyond ASCII, a surrogate pair among it: the file name arrives in UTF-8.
    const auto record = ParseFileRequest(Start(2, u"/vm/J\u00fcrgen_\U0001F600_W.wav"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->channel, CallChannel::kRecordCall);
    EXPECT_EQ(record->file, "/vm/J\u00fcrgen_\U0001F600_W.wav");

    // The longest path leaves room for its end in the field's last unit.
    const std::u16string longest = u"/" + std::u16string(256 - 13 - 1, u'a');
    // 12 prefix units plus 243 path units make 255, leaving the last of the 256 units for the NUL.
    const auto full = ParseFileRequest(Start(1, longest));
    ASSERT_TRUE(full);
    // All ASCII, so the UTF-8 name has as many bytes as the text had UTF-16 units.
    EXPECT_EQ(full->file.string().size(), longest.size());

    // A stop and a query need no path nor format.
    for (const std::uint32_t type : {0U, 2U}) {
        // Types 0 and 2 are stop and query, and an all-zero path field is accepted for them.
        std::vector<std::uint8_t> block(kFileRequestSize, 0);
        Put(block, 0, type);
        Put(block, 4, 1);
        const auto request = ParseFileRequest(block);
        ASSERT_TRUE(request) << type;
        EXPECT_EQ(request->type, static_cast<FileRequestType>(type));
        EXPECT_EQ(request->channel, CallChannel::kRecordCaller);
        EXPECT_TRUE(request->file.empty());
    }
}

// Each case spoils one thing in a good start for channel 1 and expects the parser to refuse it.
TEST(HandsetFileRequestTest, MalformedRequestsAreRefused) {
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> spoil;
    };
    // Cases that write a shorter path clear bytes 8 to 520 first, since PutPath clears nothing.
    // For example, "\DosDevices\/vm/" written over the good path would otherwise keep "x.wav"
    // after it.
    const std::vector<Case> cases{
        {"one byte short", [](auto& block) { block.pop_back(); }},
        {"one byte long", [](auto& block) { block.push_back(0); }},
        {"unknown type", [](auto& block) { Put(block, 0, 3); }},
        {"negative type", [](auto& block) { Put(block, 0, 0xFFFFFFFF); }},
        {"unknown channel", [](auto& block) { Put(block, 4, 3); }},
        {"path without its end",
         [](auto& block) {
             // PutPath writes over the good path and is cut at the field's end, leaving no NUL in
             // the field.
             PutPath(block, u"\\DosDevices\\/" + std::u16string(300, u'a'));
         }},
        {"path filling all 256 units of the field",
         [](auto& block) { PutPath(block, u"\\DosDevices\\/" + std::u16string(256 - 13, u'a')); }},
        {"no prefix", [](auto& block) { std::fill(block.begin() + 8, block.begin() + 520, 0); PutPath(block, u"/tmp/x.wav"); }},
        {"relative path", [](auto& block) { std::fill(block.begin() + 8, block.begin() + 520, 0); PutPath(block, u"\\DosDevices\\tmp/x.wav"); }},
        {"Windows path", [](auto& block) { std::fill(block.begin() + 8, block.begin() + 520, 0); PutPath(block, u"\\DosDevices\\C:\\VM\\x.wav"); }},
        {"parent folder part", [](auto& block) { std::fill(block.begin() + 8, block.begin() + 520, 0); PutPath(block, u"\\DosDevices\\/vm/../etc/x.wav"); }},
        {"a folder", [](auto& block) { std::fill(block.begin() + 8, block.begin() + 520, 0); PutPath(block, u"\\DosDevices\\/vm/"); }},
        {"empty path", [](auto& block) { std::fill(block.begin() + 8, block.begin() + 520, 0); PutPath(block, u"\\DosDevices\\"); }},
        {"unpaired surrogate", [](auto& block) { std::fill(block.begin() + 8, block.begin() + 520, 0); PutPath(block, u"\\DosDevices\\/vm/\xD800x.wav"); }},
        {"another rate", [](auto& block) { Put(block, kFileRequestRateOffset, 16000); }},
        {"two channels", [](auto& block) { Put(block, kFileRequestChannelsOffset, 2); }},
    };
    // The untouched block must parse, so each refusal below comes from its spoil.
    ASSERT_TRUE(ParseFileRequest(Start(1, u"/vm/x.wav")));
    for (const Case& test : cases) {
        // A fresh block for each case, so spoils never add up.
        auto block = Start(1, u"/vm/x.wav");
        test.spoil(block);
        EXPECT_FALSE(ParseFileRequest(block)) << test.what;
    }
}

// The answer goes into bytes 8 to 11 as a little-endian int32, 1 for true and 0 for false. Bytes 7
// and 12 keep their 0xAA, so nothing outside those four bytes is written.
TEST(HandsetFileRequestTest, AQueryIsAnsweredInThePathField) {
    std::vector<std::uint8_t> block(kFileRequestSize, 0xAA);
    PutFileQueryAnswer(block, true);
    EXPECT_EQ(std::vector<std::uint8_t>(block.begin() + 8, block.begin() + 12), (std::vector<std::uint8_t>{1, 0, 0, 0}));
    PutFileQueryAnswer(block, false);
    EXPECT_EQ(std::vector<std::uint8_t>(block.begin() + 8, block.begin() + 12), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(block[7], 0xAA);
    EXPECT_EQ(block[12], 0xAA);
}

}  // namespace
}  // namespace kolm::platform::linux_backend
