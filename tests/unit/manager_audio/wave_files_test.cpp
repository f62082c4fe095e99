// The manager's WAV streams: the canonical header, the checks that refuse other files, reading with
// progress and end notices, seeking, writing, and the canonical copy of other PCM WAV files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <typeinfo>

#include "audio/wave_errors.h"
#include "audio/wave_input_file.h"
#include "audio/wave_output_file.h"
#include "audio/wave_source.h"
#include "fake/fake_event_loop.h"
#include "shared/wav_file.h"
#include "temp_folder.h"
#include "wav_bytes.h"
#include "wave_test_messages.h"

namespace kolm::manager::test {
namespace {

using shared::testing::TempFolder;


// What a call threw, by the class's name: "none" when it threw nothing.
std::string Thrown(const std::function<void()>& call) {
    // Handlers are tried in order, so a class derived from one listed earlier would be named as
    // the earlier one; anything not derived from std::exception is not caught here.
    try {
        call();
    } catch (const RiffDoesntMatch&) {
        return "RiffDoesntMatch";
    } catch (const WaveDoesntMatch&) {
        return "WaveDoesntMatch";
    } catch (const FmtDoesntMatch&) {
        return "FmtDoesntMatch";
    } catch (const DataDoesntMatch&) {
        return "DataDoesntMatch";
    } catch (const FileOperation&) {
        return "FileOperation";
    } catch (const std::exception& other) {
        // typeid's name is implementation-defined, so only the prefix is fixed.
        return std::string("other: ") + typeid(other).name();
    }
    return "none";
}

class WaveFiles : public ::testing::Test {
protected:
    WaveFiles() {
        // Every message the loop delivers is kept, progress and end alike.
        loop.setWindowProc([this](const platform::Message& message) {
            messages.push_back(message);
            return 0;
        });
    }
    std::filesystem::path write(const std::string& name, const Bytes& bytes) {
        const auto file = folder / name;
        WriteFile(file, bytes);
        return file;
    }
    // The window's messages since the last call, as (id, wParam, lParam).
    std::vector<std::tuple<platform::MessageId, platform::WParam, platform::LParam>> posted() {
        // Runs what the loop still has pending first, so messages posted before the call are
        // included.
        time.runPending();
        std::vector<std::tuple<platform::MessageId, platform::WParam, platform::LParam>> out;
        for (const auto& m : messages) out.emplace_back(m.id, m.wParam, m.lParam);
        // Cleared so each call returns only what came since the previous one.
        messages.clear();
        return out;
    }

    TempFolder folder;
    platform::fake::VirtualTime time;
    platform::fake::FakeEventLoop loop{time};
    std::vector<platform::Message> messages;
};

TEST_F(WaveFiles, TwoSecondsAt16000BytesASecondMakeA32044ByteFile) {
    const auto file = folder / "greeting.wav";
    {
        // The constructor writes a 44-byte provisional header at once.
        WaveOutputFile out(file, 8000, 16, 1);
        EXPECT_EQ(ReadFile(file).size(), 44u);  // the provisional header is there at once
        const Bytes tenth(1600, 0x11);
        // Twenty tenths of a second at 16000 bytes a second: 32000 data bytes.
        for (int i = 0; i < 20; ++i) out.Deliver(tenth);
        EXPECT_TRUE(out.Close());
    }
    const Bytes bytes = ReadFile(file);
    // 44 + 32000 = 32044 bytes; the RIFF size at offset 4 counts all but the first 8 bytes, 32036,
    // and the data size sits at offset 40.
    ASSERT_EQ(bytes.size(), 32044u);
    EXPECT_EQ(Le32At(bytes, 4), 32036u);
    EXPECT_EQ(Le32At(bytes, 40), 32000u);
    // The general reader accepts the same file with the same format and size.
    shared::WavFile general;
    ASSERT_EQ(general.open(file, nullptr, shared::WavFile::Mode::kRead), shared::WavResult::kOk);
    EXPECT_EQ(general.format(), shared::WavFormat::pcm(1, 8000, 16));
    EXPECT_EQ(general.dataSize(), 32000u);
}

TEST_F(WaveFiles, HeaderFieldsFollowFromTheFormat) {
    // Block align is channels × bits / 8 and the byte rate is rate × block align: 6 channels of 32
    // bits give 24 bytes, and 96000 × 24 = 2304000.
    const struct {
        // WaveFormatInfo lists rate, bits and channels in that order.
        WaveFormatInfo format;
        std::uint32_t bytesPerSecond;
        std::uint16_t blockAlign;
    } cases[] = {
        {{8000, 16, 1}, 16000, 2},
        {{44100, 16, 2}, 176400, 4},
        {{22050, 8, 1}, 22050, 1},
        {{48000, 24, 2}, 288000, 6},
        {{96000, 32, 6}, 2304000, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format.sampleRate);
        // Every case reuses out.wav; within a pass the writer closes before the reader opens it.
        const auto file = folder / "out.wav";
        WaveOutputFile out(file, c.format.sampleRate, c.format.bits, c.format.channels);
        out.Deliver(Bytes(c.blockAlign * 10u, 0x22));
        ASSERT_TRUE(out.Close());
        const Bytes bytes = ReadFile(file);
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), Bytes({'R', 'I', 'F', 'F'}));
        // Offsets of the canonical header: fmt size 16 at 16, format tag 1 at 20, channels at 22,
        // rate at 24, byte rate at 28, block align at 32, bits at 34 and the data size at 40.
        EXPECT_EQ(Le32At(bytes, 16), 16u);
        EXPECT_EQ(Le16At(bytes, 20), 1u);
        EXPECT_EQ(Le16At(bytes, 22), c.format.channels);
        EXPECT_EQ(Le32At(bytes, 24), c.format.sampleRate);
        EXPECT_EQ(Le32At(bytes, 28), c.bytesPerSecond);
        EXPECT_EQ(Le16At(bytes, 32), c.blockAlign);
        EXPECT_EQ(Le16At(bytes, 34), c.format.bits);
        EXPECT_EQ(Le32At(bytes, 40), c.blockAlign * 10u);
        // The canonical reader gives back the same format and size.
        WaveInputFile in(file);
        EXPECT_EQ(in.Format(), c.format);
        EXPECT_EQ(in.dataSize(), c.blockAlign * 10u);
    }
}

TEST_F(WaveFiles, FilesOutsideTheCanonicalLayoutAreRefusedWithTheirError) {
    // The canonical layout: RIFF tag and size in bytes 0 to 8, WAVE at 8, a fmt chunk with a
    // 16-byte body from 12 to 36, and the data chunk header from 36 to 44.
    const Bytes fmt = Chunk("fmt ", FmtBody(1, 1, 8000, 16));
    const Bytes data = Chunk("data", Bytes(100, 1));
    const Bytes good = Riff({fmt, data});
    // Keeps only the first size bytes of the good file.
    const auto cut = [&](std::size_t size) { return Bytes(good.begin(), good.begin() + static_cast<long>(size)); };
    Bytes notWave = good;
    // Byte 8 is the first letter of the WAVE tag.
    notWave[8] = 'A';
    Bytes lowerRiff = good;
    lowerRiff[0] = 'r';
    const struct {
        const char* name;
        Bytes bytes;
        const char* error;
    } cases[] = {
        {"canonical", good, "none"},
        {"empty", {}, "RiffDoesntMatch"},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}, "RiffDoesntMatch"},
        {"riff in lower case", lowerRiff, "RiffDoesntMatch"},
        {"cut in the RIFF block", cut(10), "RiffDoesntMatch"},
        {"not WAVE", notWave, "WaveDoesntMatch"},
        {"cut after the RIFF block", cut(12), "FmtDoesntMatch"},
        {"cut in the fmt block", cut(30), "FmtDoesntMatch"},
        {"data before fmt", Riff({data, fmt}), "FmtDoesntMatch"},
        {"LIST before fmt", Riff({Chunk("LIST", Bytes(8, 0)), fmt, data}), "FmtDoesntMatch"},
        {"float samples", Riff({Chunk("fmt ", FmtBody(3, 1, 8000, 32)), data}), "FmtDoesntMatch"},
        {"12-bit samples", Riff({Chunk("fmt ", FmtBody(1, 1, 8000, 12)), data}), "FmtDoesntMatch"},
        {"no channels", Riff({Chunk("fmt ", FmtBody(1, 0, 8000, 16)), data}), "FmtDoesntMatch"},
        {"no rate", Riff({Chunk("fmt ", FmtBody(1, 1, 0, 16)), data}), "FmtDoesntMatch"},
        {"cut after the fmt block", cut(36), "DataDoesntMatch"},
        {"cut in the data block", cut(40), "DataDoesntMatch"},
        {"LIST between fmt and data", Riff({fmt, Chunk("LIST", Bytes(26, 0)), data}), "DataDoesntMatch"},
        {"fact between fmt and data", Riff({fmt, Chunk("fact", Bytes(4, 0)), data}), "DataDoesntMatch"},
        {"18-byte fmt", Riff({Chunk("fmt ", FmtBody(1, 1, 8000, 16, true)), data}), "DataDoesntMatch"},
    };
    // Each error names the first part of the layout that fails: a cut at 10 breaks the 12-byte
    // RIFF block, a cut at 30 falls in the fmt block, which ends at 36, and a cut at 40 leaves the
    // data header short of 44; any chunk between fmt and data, or an 18-byte fmt body, puts
    // something other than the data header at 36.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = write("case.wav", c.bytes);
        EXPECT_EQ(Thrown([&] { WaveInputFile in(file); }), c.error);
    }
}

TEST_F(WaveFiles, WhatCannotBeOpenedOrCreatedIsAFileOperationError) {
    // A missing file, a folder in the file's place, or a missing parent folder for the output all
    // give FileOperation.
    EXPECT_EQ(Thrown([&] { WaveInputFile in(folder / "missing.wav"); }), "FileOperation");
    EXPECT_EQ(Thrown([&] { WaveInputFile in(folder.path()); }), "FileOperation");
    EXPECT_EQ(Thrown([&] { WaveOutputFile out(folder / "no" / "such" / "folder.wav", 8000, 16, 1); }), "FileOperation");
    EXPECT_EQ(Thrown([&] { WaveOutputFile out(folder.path(), 8000, 16, 1); }), "FileOperation");
    // A FIFO in a file's place is refused at once rather than waited on.
    ASSERT_EQ(::mkfifo((folder / "pipe.wav").c_str(), 0600), 0);
    EXPECT_EQ(Thrown([&] { WaveInputFile in(folder / "pipe.wav"); }), "FileOperation");
    EXPECT_EQ(Thrown([&] { WaveOutputFile out(folder / "pipe.wav", 8000, 16, 1); }), "FileOperation");
    // A sample size the writer does not take is a format error, not a file error.
    EXPECT_EQ(Thrown([&] { WaveOutputFile out(folder / "odd.wav", 8000, 12, 1); }), "FmtDoesntMatch");
    // OpenWaveSource passes the same error through for a file that is not there.
    EXPECT_EQ(Thrown([&] { OpenWaveSource(folder / "missing.wav"); }), "FileOperation");
}

TEST_F(WaveFiles, ReadingPostsProgressUntilTheLastBytesAndTheEndOnceTheyWerePlayed) {
    Bytes data(10000);
    // i × 13 wrapped to a byte makes the content vary, so a byte out of order would show.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 13);
    WaveInputFile in(write("message.wav", Canonical(1, 8000, 16, data)));
    bool playing = true;
    in.SetNotify(&loop, kProgress, kEnd, &playing);

    Bytes got;
    Bytes buffer(4000);
    std::vector<std::size_t> sizes;
    // The loop ends on the first Fill that returns 0.
    while (const std::size_t n = in.Fill(buffer)) {
        sizes.push_back(n);
        got.insert(got.end(), buffer.begin(), buffer.begin() + static_cast<long>(n));
    }
    // 10000 bytes in a 4000-byte buffer: two full reads and a last one of 2000.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{4000, 4000, 2000}));
    EXPECT_EQ(got, data);
    using Posted = std::vector<std::tuple<platform::MessageId, platform::WParam, platform::LParam>>;
    // Progress is posted for the first two reads only, each with the bytes read so far and the
    // byte rate 16000; the last read and the empty one post none.
    EXPECT_EQ(posted(), (Posted{{kProgress, 4000, 16000}, {kProgress, 8000, 16000}}));
    EXPECT_TRUE(playing);

    // The end, with both parameters 0, is posted by FinishPlaying, which also clears the flag;
    // reading to the end alone does neither.
    in.FinishPlaying(false);
    EXPECT_EQ(posted(), (Posted{{kEnd, 0, 0}}));
    EXPECT_FALSE(playing);
    // A second call posts nothing: the end is told once.
    in.FinishPlaying(false);
    EXPECT_TRUE(posted().empty());
}

TEST_F(WaveFiles, ADataChunkLongerThanTheFileIsReadAsFarAsTheFileGoes) {
    // 5000 data bytes; one more byte makes 5001 in the file, while the header claims 10000.
    Bytes bytes = Canonical(1, 8000, 16, Bytes(5000, 7));
    bytes.push_back(7);  // half a sample more
    bytes[40] = 0x10;    // claims 10000 bytes
    bytes[41] = 0x27;
    WaveInputFile in(write("cut.wav", bytes));
    EXPECT_EQ(in.dataSize(), 5000u);  // whole samples only
    Bytes buffer(8000);
    // The first read gives everything there is and the next one nothing, rather than an error.
    EXPECT_EQ(in.Fill(buffer), 5000u);
    EXPECT_EQ(in.Fill(buffer), 0u);
}

TEST_F(WaveFiles, SeekIsClampedToTheDataAndKeepsWholeFrames) {
    Bytes data(8000);
    // Byte i is i / 4 wrapped to a byte, so every byte of frame k holds the same value and a
    // one-frame read shows where it started.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i / 4);
    const auto file = write("stereo.wav", Canonical(2, 8000, 16, data));  // 4-byte frames
    // Positions are in bytes: 3002 rounds down to the frame at 3000, targets past either end clamp
    // to 0 or 8000, and relative moves count from what was read first, so 4000 − 1000 gives 3000.
    const struct {
        std::uint32_t readFirst;
        std::int64_t position;
        bool absolute;
        std::uint32_t expected;
    } cases[] = {
        {0, 3000, true, 3000},    {0, 3002, true, 3000},     {0, 99999, true, 8000},
        {0, -5, true, 0},         {4000, -1000, false, 3000}, {4000, 1000, false, 5000},
        {4000, -99999, false, 0}, {4000, 99999, false, 8000}, {8000, -4, false, 7996},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.readFirst << " " << c.position << " " << c.absolute);
        WaveInputFile in(file);
        Bytes first(c.readFirst);
        ASSERT_EQ(in.Fill(first), c.readFirst);
        in.Seek(c.position, c.absolute);
        EXPECT_EQ(in.position(), c.expected);
        Bytes next(4);
        // At 8000 the data is used up and Fill returns 0.
        if (c.expected < 8000) {
            ASSERT_EQ(in.Fill(next), 4u);
            EXPECT_EQ(next, Bytes(4, static_cast<std::uint8_t>(c.expected / 4)));
        } else {
            EXPECT_EQ(in.Fill(next), 0u);
        }
    }
}

TEST_F(WaveFiles, ReadsGiveWholeFramesWhateverTheBufferSize) {
    // 40 bytes of 4-byte frames: ten frames.
    const auto file = write("stereo16.wav", Canonical(2, 11025, 16, Bytes(40, 9)));  // 4-byte frames
    // Each read rounds the buffer down to whole frames: 7 gives 4, 13 gives 12, 3 gives nothing,
    // and 4410 takes all 40 bytes.
    const struct {
        std::size_t buffer;
        std::size_t firstRead;
    } cases[] = {{7, 4}, {3, 0}, {13, 12}, {4410, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.buffer);
        WaveInputFile in(file);
        Bytes buffer(c.buffer);
        EXPECT_EQ(in.Fill(buffer), c.firstRead);
        // The position advances by exactly what was read.
        EXPECT_EQ(in.position(), c.firstRead);
    }
}

TEST_F(WaveFiles, SeekingBackAfterTheLastReadTakesBackTheEnd) {
    WaveInputFile in(write("short.wav", Canonical(1, 8000, 16, Bytes(100, 3))));
    bool playing = true;
    in.SetNotify(&loop, kProgress, kEnd, &playing);
    Bytes buffer(100);
    ASSERT_EQ(in.Fill(buffer), 100u);
    // Moving back 50 bytes after the last read leaves data unread again.
    in.Seek(-50, false);
    in.FinishPlaying(false);  // the last 50 bytes are still to be played
    EXPECT_TRUE(posted().empty());
    // So FinishPlaying posted no end and the flag stays set.
    EXPECT_TRUE(playing);
    EXPECT_EQ(in.Fill(buffer), 50u);
    // Once those 50 bytes are read, the end is posted and the flag cleared.
    in.FinishPlaying(false);
    EXPECT_EQ(posted().size(), 1u);
    EXPECT_FALSE(playing);
}

TEST_F(WaveFiles, EachDeliveryPostsTheBytesWrittenSoFar) {
    WaveOutputFile out(folder / "rec.wav", 8000, 16, 1);
    out.SetNotify(&loop, kProgress);
    out.Deliver(Bytes(100, 1));
    out.Deliver(Bytes(50, 2));
    using Posted = std::vector<std::tuple<platform::MessageId, platform::WParam, platform::LParam>>;
    // Each Deliver posts the running total of bytes written in wParam, with 0 in lParam.
    EXPECT_EQ(posted(), (Posted{{kProgress, 100, 0}, {kProgress, 150, 0}}));
    EXPECT_EQ(out.bytesWritten(), 150u);
    EXPECT_TRUE(out.Close());
    // A writer that closed without error reports no failure.
    EXPECT_FALSE(out.failed());
    const Bytes bytes = ReadFile(folder / "rec.wav");
    // After the 44-byte header the file holds the delivered bytes, in order.
    EXPECT_EQ(Bytes(bytes.begin() + 44, bytes.end()), [] {
        Bytes expected(100, 1);
        expected.insert(expected.end(), 50, 2);
        return expected;
    }());
}

TEST_F(WaveFiles, OtherPcmWavFilesArePlayedFromACanonicalCopy) {
    // 8820 samples in stereo are 4410 frames, a tenth of a second at 44100 Hz.
    const std::vector<std::int16_t> samples = Ramp(4410 * 2);
    const Bytes data = Le16Samples(samples);
    // An extensible fmt body: the common 16 bytes with tag 0xFFFE, then the extension's size and
    // fields.
    Bytes extensibleFmt = FmtBody(0xFFFE, 2, 44100, 16);
    // The extension size: 22 bytes follow.
    Put16(extensibleFmt, 22);
    Put16(extensibleFmt, 16);                    // valid bits
    Put32(extensibleFmt, 3);                     // front left and right
    Put16(extensibleFmt, 1);                     // the PCM sub-format GUID
    // The rest of the 16-byte sub-format GUID after its first two bytes.
    for (const std::uint8_t b : {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}) {
        extensibleFmt.push_back(b);
    }
    const struct {
        const char* name;
        Bytes bytes;
        const char* canonicalError;
    } cases[] = {
        {"LIST between fmt and data",
         Riff({Chunk("fmt ", FmtBody(1, 2, 44100, 16)), Chunk("LIST", Bytes(30, 'x')), Chunk("data", data)}),
         "DataDoesntMatch"},
        {"18-byte fmt", Riff({Chunk("fmt ", FmtBody(1, 2, 44100, 16, true)), Chunk("data", data)}), "DataDoesntMatch"},
        {"extensible fmt", Riff({Chunk("fmt ", extensibleFmt), Chunk("fact", Bytes(4, 0)), Chunk("data", data)}),
         "FmtDoesntMatch"},
        {"chunks before fmt", Riff({Chunk("bext", Bytes(11, 1)), Chunk("fmt ", FmtBody(1, 2, 44100, 16)), Chunk("data", data)}),
         "FmtDoesntMatch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = write("chosen.wav", c.bytes);
        // The canonical reader refuses each of these files with its own error.
        EXPECT_EQ(Thrown([&] { WaveInputFile in(file); }), c.canonicalError);
        std::unique_ptr<WaveInputFile> source;
        // OpenWaveSource accepts them all and reads the same format and data.
        ASSERT_EQ(Thrown([&] { source = OpenWaveSource(file); }), "none");
        EXPECT_EQ(source->Format(), (WaveFormatInfo{44100, 16, 2}));
        // A buffer larger than the data, so one Fill returns all of it.
        Bytes got(data.size() + 100);
        EXPECT_EQ(source->Fill(got), data.size());
        got.resize(data.size());
        EXPECT_EQ(got, data);
        EXPECT_EQ(ReadFile(file), c.bytes);  // the user's file stays as it was
    }
}

TEST_F(WaveFiles, FilesNoReaderCanUseGiveTheCanonicalError) {
    const Bytes data(100, 1);
    const struct {
        const char* name;
        Bytes bytes;
        const char* error;
    } cases[] = {
        {"garbage", Bytes(300, 0xA5), "RiffDoesntMatch"},
        {"nothing after WAVE", Riff({}), "FmtDoesntMatch"},
        {"float samples behind a LIST", Riff({Chunk("fmt ", FmtBody(3, 1, 8000, 32)), Chunk("LIST", Bytes(4, 0)), Chunk("data", data)}),
         "FmtDoesntMatch"},
        {"no data chunk", Riff({Chunk("fmt ", FmtBody(1, 1, 8000, 16)), Chunk("LIST", Bytes(4, 0))}), "DataDoesntMatch"},
        {"4 kHz behind a LIST", Riff({Chunk("fmt ", FmtBody(1, 1, 4000, 16)), Chunk("LIST", Bytes(4, 0)), Chunk("data", data)}),
         "FmtDoesntMatch"},
    };
    // OpenWaveSource throws here as well: RiffDoesntMatch for garbage, DataDoesntMatch when there
    // is no data chunk, and FmtDoesntMatch for nothing after WAVE, float samples or the 4 kHz
    // rate.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = write("bad.wav", c.bytes);
        EXPECT_EQ(Thrown([&] { OpenWaveSource(file); }), c.error);
    }
}

}  // namespace
}  // namespace kolm::manager::test
