// Reading single key lines of every entry kind, and writing and reading back whole objects.
#include "FLTestModel.h"
#include "uQVConvert.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Feeds text to the project-file loader and checks which setters ran and which values arrived,
// then writes objects and reads the bytes back. Single lines go through ReadLine, which loads one
// section into a new gauge; the gauge's Calls list tells an ignored line from one that set the
// value it already had. Written objects go through WriteAndRead, where one loader saves a source
// and then loads the result into a new object. The decimal separator is shared state outside the
// loader, so this guard sets it for one test and puts the old one back.
class SeparatorGuard
{
public:
    // The initializer saves the current separator before the body replaces it.
    explicit SeparatorGuard(QChar sep) : m_old(DecimalSeparator()) { SetDecimalSeparator(sep); }
    // Runs on every way out of a test, including the early return of a failed ASSERT, so the next
    // test does not inherit the separator.
    ~SeparatorGuard() { SetDecimalSeparator(m_old); }

private:
    QChar m_old;
};

// Reads one section with the given key line into a fresh gauge.
TGauge ReadLine(const QByteArray &line)
{
    TFileLoad loader;
    // The section's creator keeps a reference to this vector, so it must stay in place for as long
    // as the loader reads.
    std::vector<std::unique_ptr<TGauge>> made;
    DeclareGauge(loader, made);
    // The load succeeds even when the key line is ignored: a bad value is no error of the file.
    EXPECT_TRUE(LoadText(loader, "QVGAUGE\r\n" + line + "\r\n"));
    EXPECT_EQ(made.size(), 1u);
    // ASSERT cannot be used in a function that returns a value, so a load that created nothing
    // falls back to a default gauge after the failure is recorded.
    return made.empty() ? TGauge() : std::move(*made.front());
}

struct TLineCase
{
    const char *line;
    // setter calls expected; empty when the line must be ignored
    std::vector<const char *> calls;
    // Null where the list of calls already says everything, as for most ignored lines.
    std::function<void(const TGauge &)> check;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TLineCase. Failures then show the line instead of raw bytes.
void PrintTo(const TLineCase &c, std::ostream *os) { *os << '"' << c.line << '"'; }

class KeyLineTest : public ::testing::TestWithParam<std::tuple<TLineCase, char>>
{
};

TEST_P(KeyLineTest, AppliedOrIgnoredExactly)
{
    const auto &[c, sep] = GetParam();
    // Must be set before ReadLine, which does the parsing.
    SeparatorGuard guard{QChar(sep)};
    const TGauge g = ReadLine(QByteArray(c.line));
    QStringList expected;
    for (const char *call : c.calls)
        expected << QString::fromLatin1(call);
    // The whole list is compared, so an extra, missing or reordered setter fails. A position must
    // give left and then top, an ignored line nothing.
    EXPECT_EQ(g.Calls, expected);
    if (c.check)
        c.check(g);
}

// An untouched gauge, for checking that a refused value left the field as it was.
const TGauge Defaults;

// Wraps the expression in a lambda whose parameter is g. An expression with commas inside braces
// needs its own parentheses, or the preprocessor would split it into several arguments.
#define CHECK(expr) [](const TGauge &g) { EXPECT_TRUE(expr) << #expr; }

// The value starts right after the one blank, so "decimal  2" has the value " 2" and is refused.
// Integers end at 2147483647; one more is ignored, not clamped. A position is applied whole or not
// at all: "x=10 y=-5" runs neither setter, yet text after the Y digits, as in "20px", does no
// harm. Fonts are lenient: size=-11 gives 0, and an unclosed name gives an empty name while size=5
// after it still counts.
const TLineCase LineCases[] = {
    // booleans: by prefix, case-sensitive
    {"showName true", {"showName"}, CHECK(g.ShowName)},
    {"showName trueish", {"showName"}, CHECK(g.ShowName)},
    {"showName falsely", {"showName"}, CHECK(!g.ShowName)},
    {"showName True", {}, nullptr},
    {"showName 1", {}, nullptr},
    {"showName ", {}, nullptr},
    // integers: digits only, no sign, 32 bits
    {"decimal 007", {"decimal"}, CHECK(g.Decimal == 7)},
    {"decimal 2147483647", {"decimal"}, CHECK(g.Decimal == 2147483647)},
    {"decimal -2", {}, CHECK(g.Decimal == Defaults.Decimal)},
    {"decimal +2", {}, nullptr},
    {"decimal 2147483648", {}, nullptr},
    {"decimal 99999999999999999999999", {}, nullptr},
    {"decimal  2", {}, nullptr},
    {"decimal 2 ", {}, nullptr},
    {"decimal 1.5", {}, nullptr},
    {"decimal ", {}, nullptr},
    {"decimal", {}, nullptr},
    // reals: "." and "," whatever the locale
    {"minScale 1.5", {"minScale"}, CHECK(g.MinScale == 1.5)},
    {"minScale 1,5", {"minScale"}, CHECK(g.MinScale == 1.5)},
    {"minScale -0,25", {"minScale"}, CHECK(g.MinScale == -0.25)},
    {"minScale 1E-5", {"minScale"}, CHECK(g.MinScale == 1e-5)},
    {"minScale 1.2.3", {}, CHECK(g.MinScale == Defaults.MinScale)},
    {"minScale abc", {}, nullptr},
    {"minScale 1e99999", {}, nullptr},
    {"minScale ", {}, nullptr},
    // colours: "$" + hex or decimal, all 32 bits
    {"frameColor $00FF8000", {"frameColor"}, CHECK(g.FrameColor == 0x00FF8000u)},
    {"frameColor $80000008", {"frameColor"}, CHECK(g.FrameColor == 0x80000008u)},
    {"frameColor $ff", {"frameColor"}, CHECK(g.FrameColor == 0xFFu)},
    {"frameColor 255", {"frameColor"}, CHECK(g.FrameColor == 255u)},
    {"frameColor $1FFFFFFFF", {}, CHECK(g.FrameColor == Defaults.FrameColor)},
    {"frameColor $", {}, nullptr},
    {"frameColor red", {}, nullptr},
    {"frameColor $00GG0000", {}, nullptr},
    // positions: X before Y, unsigned only
    {"position x=10 y=20", {"left", "top"}, CHECK(g.Left == 10 && g.Top == 20)},
    {"position x:10_y:20", {"left", "top"}, CHECK(g.Left == 10 && g.Top == 20)},
    {"position x=10 y=20px", {"left", "top"}, CHECK(g.Left == 10 && g.Top == 20)},
    {"position x:10 Ay:20", {}, nullptr},
    {"position x=-5 y=20", {}, CHECK(g.Left == Defaults.Left && g.Top == Defaults.Top)},
    {"position x=10 y=-5", {}, nullptr},
    {"position x=10 z=20", {}, nullptr},
    {"position x=10 y=", {}, nullptr},
    {"position x=10", {}, nullptr},
    {"position x=10 ", {}, nullptr},
    {"position x=", {}, nullptr},
    {"position x", {}, nullptr},
    {"position y=1 x=2", {}, nullptr},
    {"position x=4294967296 y=1", {}, nullptr},
    {"position x=1 y=99999999999", {}, nullptr},
    // strings: first and last character a double quote, the inside taken unchanged
    {"denom \"Tank 1\"", {"denom"}, CHECK(g.Denom == QStringLiteral("Tank 1"))},
    {"denom \"\"", {"denom"}, CHECK(g.Denom.isEmpty())},
    {"denom \" a\"b \"", {"denom"}, CHECK(g.Denom == QStringLiteral(" a\"b "))},
    {"denom \"Gr\xc3\xbc\xc3\x9f\"", {"denom"}, CHECK(g.Denom == QStringLiteral("Grüß"))},
    {"denom Tank", {}, CHECK(g.Denom == Defaults.Denom)},
    {"denom \"Tank", {}, nullptr},
    {"denom Tank\"", {}, nullptr},
    {"denom \"", {}, nullptr},
    {"denom \"Tank\" ", {}, nullptr},
    // enums: case-insensitive name, whole value
    {"mode inOut", {"mode"}, CHECK(g.Mode == 2)},
    {"mode IN", {"mode"}, CHECK(g.Mode == 0)},
    {"mode inside", {}, CHECK(g.Mode == Defaults.Mode)},
    {"mode ", {}, nullptr},
    // fonts: each attribute on its own; the setter always receives a whole font
    {"font name=\"Courier New\" size=9 color=$000000FF style=italic,bold",
     {"font"},
     CHECK((g.Font == TFLFont{QStringLiteral("Courier New"), 9, 0x000000FF, true, true, false,
                              false}))},
    {"font size=12", {"font"}, CHECK(g.Font == TFLFont{})},
    {"font name=\"Arial\" size=-11 color=$00000000",
     {"font"},
     CHECK((g.Font == TFLFont{QStringLiteral("Arial"), 0, 0, false, false, false, false}))},
    {"font name=\"\" size=5 style=underline,strikeout",
     {"font"},
     CHECK((g.Font == TFLFont{QString(), 5, 0, false, false, true, true}))},
    {"font name=\"Arial size=5 ",
     {"font"},
     CHECK((g.Font == TFLFont{QString(), 5, 0, false, false, false, false}))},
    {"font color=$00FF0000 style=bold", {"font"}, CHECK(g.Font.Color == 0x00FF0000u && g.Font.Bold)},
    {"font color=blue size=99999999999 ", {"font"}, CHECK(g.Font == TFLFont{})},
    // keys: first column, case-sensitive, followed by exactly one blank
    {" decimal 5", {}, nullptr},
    {"Decimal 5", {}, nullptr},
    {"decimal5", {}, nullptr},
    {"decimal\t5", {}, nullptr},
    {"unknownKey 5", {}, nullptr},
    {"\xff\xfe\x00\x01", {}, nullptr},
};

// Each line runs under both separators, which proves that reading "1.5" and "1,5" does not depend
// on the setting.
INSTANTIATE_TEST_SUITE_P(Lines, KeyLineTest,
                         ::testing::Combine(::testing::ValuesIn(LineCases),
                                            ::testing::Values(',', '.')));

TEST(KeyLines, DuplicateKeysApplyInTurnAndTheLastWins)
{
    // The four lines set 4, are ignored, set 6 and are ignored again. The last valid line wins,
    // not the last line, and only two setter calls are recorded.
    const TGauge g = ReadLine("decimal 4\r\ndecimal x\r\ndecimal 6\r\ndecimal -1");
    EXPECT_EQ(g.Decimal, 6);
    EXPECT_EQ(g.Calls, (QStringList{"decimal", "decimal"}));
}

TEST(KeyLines, IndexedEntriesReachTheirPosition)
{
    const TGauge g = ReadLine("caption3 \"drei\"\r\ncaption0 \"null\"\r\nledColor2 $000000FF");
    EXPECT_EQ(g.Captions[3], QStringLiteral("drei"));
    EXPECT_EQ(g.Captions[0], QStringLiteral("null"));
    EXPECT_TRUE(g.Captions[1].isEmpty());
    // The colour accessors take their position from CurrentIndex, so this holds only if the loader
    // sets it to 2 around the call. Position 0 staying 0 shows that the value did not land there.
    EXPECT_EQ(g.Colors[2], 0x000000FFu);
    EXPECT_EQ(g.Colors[0], 0u);
}

// --- Writing and reading back --------------------------------------------------------------

TGauge Sample()
{
    // Every value set here differs from the gauge's default, so one that is lost on the way cannot
    // pass for one that was read.
    TGauge g;
    g.Decimal = 12;
    g.MinScale = -0.25;
    g.ShowName = true;
    // The top bit is set, so the value fits only an unsigned 32-bit number.
    g.FrameColor = 0xFF00FF80;
    g.Left = 120;
    g.Top = 48;
    g.Denom = QStringLiteral("Kessel Süd");
    g.Font = TFLFont{QStringLiteral("Lucida Console"), 11, 0x00FF8000, true, true, true, true};
    g.Mode = 2;
    g.CaptionCount = 3;
    // With a count of 3, positions 0 to 2 are written, the empty third one included. "nie" lies
    // just beyond the count and must not reach the file.
    g.Captions = {"eins", "zwei", "", "nie", "", "", "", "", "", ""};
    // Only three colour entries are declared. The other positions are zero here and by default, so
    // whole arrays can be compared after reading.
    g.Colors = {0x000000FF, 0x0000FF00, 0x00FF0000};
    return g;
}

struct TWritten
{
    QByteArray text;
    std::vector<std::unique_ptr<TGauge>> read;
};

TWritten WriteAndRead(TGauge &source)
{
    TFileLoad loader;
    TWritten out;
    TFLSet *set = DeclareGauge(loader, out.read);
    // The writer runs inside SaveText, not here, so set and source have to be alive until then.
    loader.SetProjectWriter([&](TFileLoad &fl) { fl.SaveSet(set, TFLItem::Of(&source)); });
    bool ok = false;
    out.text = SaveText(loader, &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(LoadText(loader, out.text));
    // A second object would mean that some written value was read as a section header.
    EXPECT_EQ(out.read.size(), 1u);
    return out;
}

class RoundTripTest : public ::testing::TestWithParam<char>
{
};

TEST_P(RoundTripTest, EveryKindReadsBackWhatWasWritten)
{
    SeparatorGuard guard{QChar(GetParam())};
    // The scales cover negative, very small, very large, zero and whole numbers.
    for (double scale : {-0.25, 1e-5, 123456.789, 1.5e20, 0.0, 42.0}) {
        TGauge source = Sample();
        source.MinScale = scale;
        TWritten w = WriteAndRead(source);
        ASSERT_EQ(w.read.size(), 1u);
        const TGauge &g = *w.read.front();
        EXPECT_EQ(g.Decimal, source.Decimal);
        // Compared without tolerance: the written text must carry enough digits to give back the
        // same double.
        EXPECT_EQ(g.MinScale, source.MinScale) << w.text.constData();
        EXPECT_EQ(g.ShowName, source.ShowName);
        EXPECT_EQ(g.FrameColor, source.FrameColor);
        EXPECT_EQ(g.Left, source.Left);
        EXPECT_EQ(g.Top, source.Top);
        EXPECT_EQ(g.Denom, source.Denom);
        EXPECT_EQ(g.Font, source.Font);
        EXPECT_EQ(g.Mode, source.Mode);
        EXPECT_EQ(g.CaptionCount, source.CaptionCount);
        EXPECT_EQ(g.Captions[0], source.Captions[0]);
        EXPECT_EQ(g.Captions[1], source.Captions[1]);
        // positions beyond the count are not written and keep their default
        EXPECT_TRUE(g.Captions[3].isEmpty());
        EXPECT_EQ(g.Colors, source.Colors);
    }
}

TEST_P(RoundTripTest, WrittenLinesHaveTheFileSyntax)
{
    SeparatorGuard guard{QChar(GetParam())};
    TGauge source = Sample();
    const QString text = QString::fromUtf8(WriteAndRead(source).text);
    const QString sep = QString(QChar(GetParam()));
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.first(), QStringLiteral("QVGAUGE"));
    EXPECT_TRUE(lines.last().isEmpty()) << "every line ends in CR LF";
    // The pattern needs a character before the line feed. One at the very start would escape it,
    // but then the first line would not be QVGAUGE.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[^\\r]\\n"))));
    EXPECT_TRUE(lines.contains(QStringLiteral("decimal 12")));
    // Reading takes both separators, but writing uses the one that is set: -0,25 or -0.25.
    EXPECT_TRUE(lines.contains(QStringLiteral("minScale -0") + sep + QStringLiteral("25")));
    EXPECT_TRUE(lines.contains(QStringLiteral("showName true")));
    EXPECT_TRUE(lines.contains(QStringLiteral("frameColor $FF00FF80")));
    EXPECT_TRUE(lines.contains(QStringLiteral("position x=120 y=48")));
    EXPECT_TRUE(lines.contains(QStringLiteral("denom \"Kessel Süd\"")));
    // Written styles have a fixed order, while the reader also takes others, such as italic,bold.
    EXPECT_TRUE(lines.contains(QStringLiteral("font name=\"Lucida Console\" size=11 "
                                              "color=$00FF8000 style=bold,italic,strikeout,underline")));
    EXPECT_TRUE(lines.contains(QStringLiteral("mode inOut")));
    EXPECT_TRUE(lines.contains(QStringLiteral("caption2 \"\"")));
    EXPECT_FALSE(text.contains(QStringLiteral("caption3")));
}

INSTANTIATE_TEST_SUITE_P(Separators, RoundTripTest, ::testing::Values(',', '.'));

TEST(Writing, FontStylesInFixedOrderAndNoneWithoutFlags)
{
    // The four flags are bold, italic, strikeout and underline, so the second and fourth are on
    // here.
    TFLFont f{QStringLiteral("Arial"), 10, 0, false, true, false, true};
    EXPECT_EQ(FLFontToText(f), QStringLiteral("name=\"Arial\" size=10 color=$00000000 "
                                              "style=italic,underline"));
    // Without flags the whole style attribute is left out, together with the blank before it.
    f.Italic = f.Underline = false;
    EXPECT_EQ(FLFontToText(f), QStringLiteral("name=\"Arial\" size=10 color=$00000000"));
    // A double quote inside the name would end the attribute early, so such a name is written as
    // empty. The size and colour after it are unaffected.
    f.Name = QStringLiteral("%1 \"x\"");
    EXPECT_EQ(FLFontToText(f), QStringLiteral("name=\"\" size=10 color=$00000000"));
}

TEST(Writing, UnstorableValuesLeaveTheKeyAloneAndReadBackAsDefault)
{
    struct TCase
    {
        QString denom;
        // The entry has three names, for 0 to 2. The values -1 and 3 lie just outside on either
        // side.
        int32_t mode;
    };
    // A line break cannot be carried by a line; it would even start a header of its own.
    for (const TCase &c : {TCase{QStringLiteral("a\r\nQVGAUGE"), -1},
                           TCase{QStringLiteral("line\nbreak"), 3}}) {
        TGauge source = Sample();
        source.Denom = c.denom;
        source.Mode = c.mode;
        TWritten w = WriteAndRead(source);
        const QStringList lines = QString::fromUtf8(w.text).split(QStringLiteral("\r\n"));
        // The line is the bare key with no blank after it. The reader ignores a key without a
        // value, so the new object keeps its default.
        EXPECT_TRUE(lines.contains(QStringLiteral("denom")));
        EXPECT_TRUE(lines.contains(QStringLiteral("mode")));
        // Written as it stands, the first text would have put QVGAUGE on a line of its own and
        // created a second gauge.
        ASSERT_EQ(w.read.size(), 1u);
        EXPECT_EQ(w.read.front()->Denom, Defaults.Denom);
        EXPECT_EQ(w.read.front()->Mode, Defaults.Mode);
    }
}

// The reader takes everything between a string's first and last character, so quotes anywhere
// inside it come back as they were.
TEST(Writing, StringsWithQuotesReadBack)
{
    // A lone quote is written as three quotes in a row. Taking off the first and the last leaves
    // the one in the middle.
    for (const QString &denom : {QStringLiteral("say \"hi\""), QStringLiteral("\""),
                                 QStringLiteral("\"\""), QStringLiteral("12\" Zoll"),
                                 QStringLiteral("\"vorn")}) {
        SCOPED_TRACE(denom.toStdString());
        TGauge source = Sample();
        source.Denom = denom;
        TWritten w = WriteAndRead(source);
        // The line breaks on both sides pin the whole line, so an added escape character would
        // fail.
        EXPECT_TRUE(w.text.contains(("\r\ndenom \"" + denom + "\"\r\n").toUtf8()));
        ASSERT_EQ(w.read.size(), 1u);
        EXPECT_EQ(w.read.front()->Denom, denom);
    }
}

TEST(Writing, LinesAreRightTrimmed)
{
    TGauge source = Sample();
    // The trimming reaches inside the closing quote: the blank, tab and blank after Tank are
    // dropped before it is written, so this value comes back shorter. The font name keeps its two
    // blanks.
    source.Denom = QStringLiteral("Tank \t ");
    source.Font.Name = QStringLiteral("Arial  ");
    TWritten w = WriteAndRead(source);
    EXPECT_TRUE(w.text.contains("\r\ndenom \"Tank\"\r\n"));
    EXPECT_FALSE(w.text.contains(" \r\n"));
    EXPECT_EQ(w.read.front()->Denom, QStringLiteral("Tank"));
    EXPECT_EQ(w.read.front()->Font.Name, QStringLiteral("Arial  "));
}

TEST(Writing, SaveDisabledEntryIsLeftOutAndKeepsItsDefault)
{
    TFileLoad loader;
    std::vector<std::unique_ptr<TGauge>> read;
    TFLSet *set = DeclareGauge(loader, read);
    // The flag belongs to the set, not to one object, and applies to every save that follows.
    set->Find(QStringLiteral("decimal"))->SaveEnabled = false;
    TGauge source = Sample();
    loader.SetProjectWriter([&](TFileLoad &fl) { fl.SaveSet(set, TFLItem::Of(&source)); });
    const QByteArray text = SaveText(loader);
    EXPECT_FALSE(text.contains("decimal"));
    // the reader ignores the flag
    ASSERT_TRUE(LoadText(loader, text + "decimal 5\r\n"));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.front()->Decimal, 5);
    // The second load adds another gauge to the vector, so back() is the new one and not the one
    // that received 5.
    ASSERT_TRUE(LoadText(loader, text));
    EXPECT_EQ(read.back()->Decimal, Defaults.Decimal);
}

TEST(ValueCopy, CopiesEveryEntryWhateverItsFlag)
{
    TFileLoad loader;
    std::vector<std::unique_ptr<TGauge>> made;
    TFLSet *set = DeclareGauge(loader, made);
    TGauge source = Sample();
    source.CaptionCount = 1; // captions 1 and 3 are not saved, but copied
    // The getter of captionCount switches this flag as well, but only once it is called. Set here,
    // it is off from the start.
    set->Find(QStringLiteral("caption3"))->SaveEnabled = false;
    TGauge copy;
    // The target comes before the source.
    loader.ValueCopy(*set, TFLItem::Of(&copy), TFLItem::Of(&source));
    EXPECT_EQ(copy.Decimal, source.Decimal);
    EXPECT_EQ(copy.MinScale, source.MinScale);
    EXPECT_EQ(copy.FrameColor, source.FrameColor);
    EXPECT_EQ(copy.Font, source.Font);
    // Covers all ten positions, so "nie" at position 3 must arrive although its entry is switched
    // off and the count is 1.
    EXPECT_EQ(copy.Captions, source.Captions);
    EXPECT_EQ(copy.Colors, source.Colors);
    EXPECT_EQ(copy.Mode, source.Mode);
    EXPECT_EQ(copy.Denom, source.Denom);
    // Copying sets X before Y, in the same order as reading a position line.
    EXPECT_LT(copy.Calls.indexOf("left"), copy.Calls.indexOf("top"));
    EXPECT_TRUE(made.empty()) << "copying creates nothing";
    EXPECT_TRUE(source.Calls.isEmpty()) << "the source is only read";
}
} // namespace
