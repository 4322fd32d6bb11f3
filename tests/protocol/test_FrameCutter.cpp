/*
 * Tests how received bytes are cut into frames that run from "#" to ";". FeedStream keeps an
 * unfinished frame for the next call, whereas FeedDatagram drops it at the end of the datagram.
 * Frames go to a callback whose result says whether they were forwarded, and an optional echo
 * receives the cleaned characters and a mark for each frame, with " x" for forwarded ones. The
 * last tests cover TDatagramFrames, which gathers frames from several datagrams and has them
 * decoded in one call.
 */
#include "PortTestSupport.h"
#include "uFrameCutter.h"
#include "uTerminal.h"

#include <gtest/gtest.h>


namespace {

// The callback captures this, so a recorder must stay where it was built. Frames is declared
// before Cutter and so exists before the callback can run. The bytes are copied out of the view,
// so the record does not depend on the cutter's buffer.
struct TRecorder
{
    QList<QByteArray> Frames;
    TFrameCutter Cutter{[this](QByteArrayView f) {
        Frames << f.toByteArray();
        return f.startsWith("#1"); // frames for channel 1.. count as forwarded
    }};
};

// Pieces are the separate reads and Frames the expected result. Name becomes part of the test
// name, for which GoogleTest allows only letters, digits and underscores, without duplicates.
struct TStreamCase
{
    const char *Name;
    QList<QByteArray> Pieces;
    QList<QByteArray> Frames;
};

class StreamFraming : public ::testing::TestWithParam<TStreamCase>
{
};

TEST_P(StreamFraming, CutsFramesFromAnyPieces)
{
    const TStreamCase &c = GetParam();
    // One cutter takes all pieces, because the unfinished frame has to survive between the calls.
    TRecorder r;
    for (const QByteArray &piece : c.Pieces)
        r.Cutter.FeedStream(piece, nullptr);
    EXPECT_EQ(r.Frames, c.Frames);
}

// 300 bytes without a semicolon, 45 more than a frame may hold.
const QByteArray Long300 = "#1F" + QByteArray(297, '7');
const QByteArray Cut254 = "#1S" + QByteArray(251, 'a'); // one byte short of the limit

// Cut254 leaves room for one byte, so a character of two or three bytes behind it is dropped
// whole, even if a read ends inside it. With 253 bytes in front, a two-byte character ends exactly
// at 255 and stays. The case with a zero byte passes its length explicitly, since the literal
// would otherwise end there.
INSTANTIATE_TEST_SUITE_P(
    Cases, StreamFraming,
    ::testing::Values(
        TStreamCase{"TwoFramesOneRead", {"xx#1F5;yy#2F6;"}, {"#1F5;", "#2F6;"}},
        TStreamCase{"CrLfBecomeBlanks", {"#1F1\r\n0;"}, {"#1F1  0;"}},
        TStreamCase{"SplitAcrossReads", {"#1", "F1", "2,5", ";#2S", "ab;"}, {"#1F12,5;", "#2Sab;"}},
        TStreamCase{"ByteByByte", {"#", "9", "F", "1", ";"}, {"#9F1;"}},
        TStreamCase{"HashInsideFrameIsOrdinary", {"#1S#2F3;"}, {"#1S#2F3;"}},
        TStreamCase{"NoiseWithoutHash", {"abc;;;", "\x01\x02;"}, {}},
        TStreamCase{"ControlCharsAllBecomeBlanks", {QByteArray("#5S\t\0\x1f", 6) + ";"}, {"#5S   ;"}},
        TStreamCase{"ByteAbove127Kept", {"#5S\xe4;"}, {"#5S\xe4;"}},
        TStreamCase{"ExactlyMaxLengthWithSemicolon",
                    {"#1S" + QByteArray(251, 'a') + ";"}, {"#1S" + QByteArray(251, 'a') + ";"}},
        // 300 characters without ";": the first 255 go to Decode, the rest up to the next "#"
        // is skipped, its ";" included.
        TStreamCase{"LongFrameCutAndRestSkipped", {Long300 + ";#2F6;"}, {Long300.left(255), "#2F6;"}},
        TStreamCase{"LongFrameSplitAcrossReads",
                    {Long300.left(100), Long300.mid(100, 200), Long300.mid(300) + ";x#3F1;"},
                    {Long300.left(255), "#3F1;"}},
        // The 255-byte cut falls inside a two-byte character: the character is left out whole,
        // its second byte skipped with the rest.
        TStreamCase{"CutNeverSplitsACharacter", {Cut254 + "\xC3\xBC;#2F6;"}, {Cut254, "#2F6;"}},
        TStreamCase{"CutNeverSplitsACharacterAcrossReads",
                    {Cut254 + "\xE2", "\x82\xAC;#2F6;"}, {Cut254, "#2F6;"}},
        TStreamCase{"CharacterEndingAtTheCutStays",
                    {Cut254.left(253) + "\xC3\xBCxyz;"}, {Cut254.left(253) + "\xC3\xBC"}}),
    [](const auto &info) { return std::string(info.param.Name); });

struct TDatagramCase
{
    const char *Name;
    QList<QByteArray> Datagrams;
    QList<QByteArray> Frames;
};

class DatagramFraming : public ::testing::TestWithParam<TDatagramCase>
{
};

TEST_P(DatagramFraming, FramesNeverSpanDatagrams)
{
    const TDatagramCase &c = GetParam();
    // The same cutter takes all datagrams, so a partial frame carried over by mistake would
    // complete in the next one.
    TRecorder r;
    qsizetype counted = 0;
    for (const QByteArray &d : c.Datagrams) {
        r.Cutter.FeedDatagram(d, nullptr);
        // CountFrames works on the raw datagram without the cutter, and both must agree on what
        // counts as a frame.
        counted += CountFrames(d); // what a close that drops the datagram counts as lost
    }
    EXPECT_EQ(r.Frames, c.Frames);
    EXPECT_EQ(counted, c.Frames.size());
}

// After 253 bytes a four-byte character would reach 257, so the frame ends at 253. The long text
// keeps 3 + 252 = 255 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, DatagramFraming,
    ::testing::Values(
        TDatagramCase{"TwoFramesOneDatagram", {"#1F5;#2F6;"}, {"#1F5;", "#2F6;"}},
        TDatagramCase{"FrameSplitOverTwoDatagrams", {"#1F5", "0;"}, {}},
        TDatagramCase{"PartialFrameAtEndDropped", {"#1F5;#2"}, {"#1F5;"}},
        TDatagramCase{"PartialThenWholeInNext", {"#1F5", "#2F6;"}, {"#2F6;"}},
        TDatagramCase{"LongFrameCut", {"#1S" + QByteArray(300, 'b') + ";"},
                      {"#1S" + QByteArray(252, 'b')}},
        TDatagramCase{"CutNeverSplitsACharacter", {Cut254 + "\xC3\xBC;"}, {Cut254}},
        TDatagramCase{"CutNeverSplitsAFourByteCharacter",
                      {Cut254.left(253) + "\xF0\x9F\x98\x80;"}, {Cut254.left(253)}},
        TDatagramCase{"ControlCharsCleaned", {"#1F1\r\n0;"}, {"#1F1  0;"}},
        TDatagramCase{"NoiseAroundFrames", {"zz#3F1;yy;#4S;q"}, {"#3F1;", "#4S;"}}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST(FrameCutterEcho, StreamEchoesEveryCleanCharBeforeItsCommand)
{
    TRecorder r;
    porttest::TEchoSpy echo;
    r.Cutter.FeedStream("xx#1F", &echo);
    r.Cutter.FeedStream("5;\ryy#0S;", &echo);
    // The mark follows directly after the semicolon that completes its frame, and the carriage
    // return is echoed as a blank.
    EXPECT_EQ(echo.All(), QByteArray("xx#1F5;['#1F5;' x] yy#0S;['#0S;']"));
}

TEST(FrameCutterEcho, DatagramEchoesAllCharsThenBackslash)
{
    TRecorder r;
    porttest::TEchoSpy echo;
    r.Cutter.FeedDatagram("a#1F5;b#2", &echo);
    r.Cutter.FeedDatagram("\n", &echo);
    // A backslash closes each datagram. The second one holds only a line feed, which leaves a
    // blank and a backslash.
    EXPECT_EQ(echo.All(), QByteArray("a#1F5;['#1F5;' x]b#2\\ \\"));
}

TEST(FrameCutterEcho, LongFrameEchoShowsAllCharsAndCommandShows255)
{
    TRecorder r;
    porttest::TEchoSpy echo;
    r.Cutter.FeedStream(Long300 + ";", &echo);
    // The skipped rest is still echoed, all 301 characters, while the command shows only the 255
    // that were passed on.
    EXPECT_EQ(echo.Chars(), Long300 + ";");
    ASSERT_EQ(echo.Commands().size(), 1);
    EXPECT_EQ(echo.Commands()[0], u'\'' + QString::fromLatin1(Long300.left(255)) + QStringLiteral("' x"));
}

TEST(FrameCutterEcho, CommandsReadUtf8AndACutFrameShowsNoBrokenCharacter)
{
    TRecorder r;
    porttest::TEchoSpy echo;
    // The read ends after the first byte of a two-byte character; the next read brings the second,
    // and the command must show the character whole.
    r.Cutter.FeedStream("#5SGr\xC3\xBC\xC3", &echo);
    // The literal is split because "\x9Fe" would be read as one longer hex escape.
    r.Cutter.FeedStream(QByteArray("\x9F") + "e;", &echo);
    r.Cutter.FeedDatagram(Cut254 + "\xC3\xBC;", &echo);
    ASSERT_EQ(echo.Commands().size(), 2);
    EXPECT_EQ(echo.Commands()[0], QStringLiteral("'#5SGrüße;'"));
    EXPECT_EQ(echo.Commands()[1], u'\'' + QString::fromLatin1(Cut254) + QStringLiteral("' x"));
}

TEST(FrameCutter, ResetDropsPartialFrame)
{
    TRecorder r;
    r.Cutter.FeedStream("#1F12", nullptr);
    EXPECT_TRUE(r.Cutter.InFrame());
    r.Cutter.Reset();
    // After the reset these bytes have no "#" in front, so they count as noise.
    r.Cutter.FeedStream("3;", nullptr);
    EXPECT_TRUE(r.Frames.isEmpty());
}

TEST(FrameCutter, EndlessNoiseKeepsFrameBufferBounded)
{
    TRecorder r;
    QByteArray noise(1 << 16, '\0');
    // The factor 131 is odd, so each run of 256 bytes contains each byte value once, "#" and ";"
    // included.
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 131 + 7) & 0xff);
    const QByteArray endless(1 << 16, 'a');
    // Opens a frame that the following letters extend far beyond the limit without closing it.
    r.Cutter.FeedStream("#", nullptr);
    for (int i = 0; i < 64; ++i) {
        r.Cutter.FeedStream(endless, nullptr);
        r.Cutter.FeedStream(noise, nullptr);
        r.Cutter.FeedDatagram(noise, nullptr);
        // Checked in each round, since the buffer could grow and shrink again before the end.
        ASSERT_LE(r.Cutter.PartialFrame().size(), MaxFrameLength);
    }
    for (const QByteArray &f : r.Frames)
        ASSERT_LE(f.size(), MaxFrameLength);
}

// Cleaning tests eight bytes at a time: every byte value, at every place of a word and in the
// tail, turns into a blank exactly when it is a control character.
TEST(DatagramFrames, CleaningReplacesExactlyTheControlCharacters)
{
    for (int value = 0; value < 256; ++value)
        for (int at = 0; at < 19; ++at) {
            // 19 bytes are two words of eight and a tail of three, so the loop reaches each place
            // in both.
            QByteArray bytes(19, 'a');
            bytes[at] = char(value);
            CleanInPlace(bytes.data(), bytes.size());
            QByteArray expected(19, 'a');
            // Only values below 32 turn into blanks; 127 and the bytes of multi-byte characters
            // stay.
            expected[at] = value < 32 ? ' ' : char(value);
            ASSERT_EQ(bytes, expected) << "byte " << value << " at " << at;
        }
}

// A wake-up of the UDP receive thread: the frames of several datagrams go to the decoder in one
// call, and the echo follows datagram by datagram with each frame's mark.
TEST(DatagramFrames, SeveralDatagramsDecodeInOneCallAndEchoInOrder)
{
    QByteArray a = "x#1F5;#2\t", b = "#3S;", c = "noise";
    TDatagramFrames frames;
    for (QByteArray *d : {&a, &b, &c}) {
        // Cleaning comes before Add, which is why the tab after "#2" shows up as a blank in the
        // echo.
        CleanInPlace(d->data(), d->size());
        frames.Add(*d);
    }
    int calls = 0;
    QList<QByteArray> decoded;
    porttest::TEchoSpy echo;
    frames.Finish(
        [&](std::span<const QByteArrayView> f, std::span<bool> forwarded) {
            ++calls;
            for (size_t i = 0; i < f.size(); ++i) {
                decoded << f[i].toByteArray();
                // The two spans run in parallel: entry i of forwarded belongs to frame i and
                // decides whether its echo mark gets the " x".
                forwarded[i] = f[i].startsWith("#3");
            }
        },
        &echo);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(decoded, (QList<QByteArray>{"#1F5;", "#3S;"}));
    // The unfinished "#2 " and the noise appear as characters only; neither gets a mark.
    EXPECT_EQ(echo.All(), QByteArray("x#1F5;['#1F5;']#2 \\#3S;['#3S;' x]\\noise\\"));
    // Finish leaves the collection empty, so the same object can take the next datagrams.
    EXPECT_TRUE(frames.IsEmpty());

    // Without a terminal nothing is forwarded.
    QByteArray d = "#1F1;";
    frames.Add(d);
    frames.Finish(
        [](std::span<const QByteArrayView> f, std::span<bool> forwarded) {
            DecodeAllLocked(f, nullptr, forwarded);
        },
        &echo);
    // Compares the last entry of the list as a whole, so a trailing " x" would make this fail.
    EXPECT_TRUE(echo.Commands().endsWith(QStringLiteral("'#1F1;'")));
}

} // namespace
