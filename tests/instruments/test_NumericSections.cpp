// The project-file sections of the numeric display and output: keys, written text, reading
// back through the same setters, and duplication.
#include "InstrumentEnv.h"
#include "SectionIO.h"
#include "uFileLoader.h"
#include "uQVNumericDisp.h"
#include "uQVNumericOut.h"

#include <QBuffer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Registers the two numeric sections with a fresh loader for each test, so that an element can be
// written to text and text read back. Read returns nothing: the tests fetch what it made from
// Env.Sheet.
class NumericSectionsTest : public ::testing::Test
{
protected:
    TInstrumentEnv Env;
    TFileLoad Loader;

    void SetUp() override
    {
        SetFileLoad(&Loader);
        TQVNumericDisp::FLInit(Loader);
        TQVNumericOut::FLInit(Loader);
    }
    // Loader is a member and dies soon after TearDown, so the pointer given to SetFileLoad is
    // withdrawn first; otherwise it would outlive its object.
    void TearDown() override { SetFileLoad(nullptr); }

    QString Write(TQVElement *e) { return sectionio::Write(Loader, e); }
    void Read(const QString &text) { sectionio::Read(Loader, text); }
};

using sectionio::Keys;

TEST_F(NumericSectionsTest, KeysInOrder)
{
    ASSERT_NE(TQVNumericDisp::Section(), nullptr);
    EXPECT_EQ(TQVNumericDisp::Section()->Name(), QStringLiteral("QVNUMERICDISP"));
    // The order counts, as two lists are compared. The pieces of the literal are joined before the
    // split, so the blank at the end of a piece keeps its last key apart from the next one.
    EXPECT_EQ(Keys(TQVNumericDisp::Section()),
              QString("denom source unit position size showName showSource showUnit decimal "
                      "fixedDecimal font bckGndColor frameColor framewidth")
                  .split(u' '));
    EXPECT_EQ(TQVNumericOut::Section()->Name(), QStringLiteral("QVNUMERICOUT"));
    EXPECT_EQ(Keys(TQVNumericOut::Section()),
              QString("denom source unit position size showName showSource showUnit intOnly font "
                      "bckGndColor frameColor framewidth")
                  .split(u' '));
    auto *d = TQVNumericDisp::CreateNew();
    EXPECT_EQ(d->QVFileLoadSet, TQVNumericDisp::Section());
}

TEST_F(NumericSectionsTest, NewDisplayWritesItsDefaults)
{
    auto *d = TQVNumericDisp::CreateNew();
    // The text ends with a line break, so the split yields one empty string after the last key;
    // expected therefore ends with "".
    const QStringList lines = Write(d).split(QStringLiteral("\r\n"));
    const QStringList expected = {
        "QVNUMERICDISP",         "denom \"\"",
        "source \"\"",           "unit \"\"",
        "position x=0 y=0",      "size x=200 y=50",
        "showName false",        "showSource false",
        "showUnit false",        "decimal 2",
        "fixedDecimal false",    "font name=\"default\" size=16 color=$20000000",
        "bckGndColor $00FFFFFF", "frameColor $00C0C0C0",
        "framewidth 6",          ""};
    EXPECT_EQ(lines, expected);
}

TEST_F(NumericSectionsTest, NewOutputWritesItsDefaults)
{
    auto *o = TQVNumericOut::CreateNew();
    const QString text = Write(o);
    // The defaults differ from those of the display: 40 high instead of 50, font size 9 instead of
    // 16, and a background of F0F0F0. The line break in the searched text pins the end of the
    // value, so that 400 would not pass as 40.
    EXPECT_TRUE(text.contains(QStringLiteral("size x=200 y=40\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("intOnly false\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("font name=\"default\" size=9 color=$20000000\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("bckGndColor $00F0F0F0\r\n")));
}

TEST_F(NumericSectionsTest, ReadingGoesThroughTheSetters)
{
    // Two sections in one text give two instruments, in file order. Several values are out of the
    // ordinary: a unit of 15 characters, a y of 9001, two inexact spellings of true, leading
    // zeros, and no frameColor at all.
    Read(QStringLiteral("QVNUMERICDISP\r\n"
                        "denom \"Tank 1\"\r\n"
                        "source \"#5+1\"\r\n"
                        "unit \"abcdefghijklmno\"\r\n"
                        "position x=10 y=9001\r\n"
                        "size x=300 y=60\r\n"
                        "showName true\r\n"
                        "showSource trueish\r\n"
                        "showUnit True\r\n"
                        "decimal 007\r\n"
                        "fixedDecimal true\r\n"
                        "font name=\"Courier New\" size=9 color=$000000FF style=italic,bold\r\n"
                        "bckGndColor $00123456\r\n"
                        "framewidth 3\r\n"
                        "QVNUMERICOUT\r\n"
                        "source \"#7\"\r\n"
                        "intOnly true\r\n"));
    ASSERT_EQ(Env.Sheet->Elements().size(), 2u);
    auto *d = dynamic_cast<TQVNumericDisp *>(Env.Sheet->Elements()[0]);
    auto *o = dynamic_cast<TQVNumericOut *>(Env.Sheet->Elements()[1]);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(d->Denom(), QStringLiteral("Tank 1"));
    // The source between the equals signs shows that "trueish" switched showSource on, while
    // ShowUnit below stays false for "True": the word is compared with its case, and text after it
    // does no harm.
    EXPECT_EQ(d->NameLabel->text(), QStringLiteral("Tank 1=#5+1="));
    EXPECT_EQ(d->UnitText(), QStringLiteral("abcdefghij"));
    EXPECT_EQ(d->pos(), QPoint(10, 0)); // y above 9000 ignored
    EXPECT_EQ(d->size(), QSize(300, 60));
    EXPECT_FALSE(d->ShowUnit());
    EXPECT_EQ(d->Decimals(), 7);
    EXPECT_TRUE(d->FixedDecimal());
    EXPECT_EQ(d->Font().Size, 9);
    EXPECT_EQ(d->Font().Color, 0x000000FFu);
    EXPECT_TRUE(d->Font().Bold);
    EXPECT_TRUE(d->Font().Italic);
    EXPECT_EQ(d->GetBckGndColor(), 0x00123456u);
    EXPECT_EQ(d->FrameColor(), 0x00C0C0C0u); // missing key keeps the default
    EXPECT_EQ(d->FrameWidth(), 3);
    EXPECT_EQ(o->GetSource(), QStringLiteral("#7"));
    EXPECT_TRUE(o->IntOnly());
}

TEST_F(NumericSectionsTest, HugeNumbersInAFileAreBoundedToWhatCanBeDrawn)
{
    // Each case: a key line and what the instrument holds afterwards.
    struct Case
    {
        const char *line;
        std::function<int(TQVNumericDisp *)> get;
        int want;
    };
    // A number that fits 32 bits but is too large is lowered to the limit, as with 2000000000 for
    // decimal. One that does not fit leaves the default, here 6 for framewidth. A size above 9000
    // is ignored, not lowered, so the width stays 200.
    const Case cases[] = {
        {"decimal 2000000000", [](auto *d) { return d->Decimals(); }, MaxDecimals},
        {"decimal 21", [](auto *d) { return d->Decimals(); }, MaxDecimals},
        {"decimal 20", [](auto *d) { return d->Decimals(); }, 20},
        {"framewidth 2000000000", [](auto *d) { return d->FrameWidth(); }, MaxFrameWidth},
        {"framewidth 99999999999", [](auto *d) { return d->FrameWidth(); }, 6}, // past 32 bits
        {"font name=\"Arial\" size=2000000000 color=$00000000",
         [](auto *d) { return d->Font().Size; }, MaxFontSize},
        {"size x=9001 y=40", [](auto *d) { return d->width(); }, 200},
        {"size x=9000 y=9000", [](auto *d) { return d->width(); }, 9000},
    };
    for (const Case &c : cases) {
        // fixedDecimal is switched on so that the number of decimals affects the length of the
        // text checked below. Each pass adds another instrument to the sheet, hence back() for the
        // newest.
        Read(QStringLiteral("QVNUMERICDISP\r\nfixedDecimal true\r\n") +
             QString::fromLatin1(c.line) + QStringLiteral("\r\n"));
        auto *d = dynamic_cast<TQVNumericDisp *>(Env.Sheet->Elements().back());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(c.get(d), c.want) << c.line;
        // Drawn at once: the text stays short and the layout keeps inside the instrument.
        d->SetValue(-1.5);
        d->UpdateDisplay();
        // The 3 stands for the sign, the 1 and the decimal separator of -1.5; the rest is
        // decimals.
        EXPECT_LE(d->ValueLabel->text().size(), 3 + MaxDecimals) << c.line;
        EXPECT_GE(d->ValueLabel->width(), 0) << c.line;
        EXPECT_LE(d->ValueLabel->width(), d->width()) << c.line;
        EXPECT_LE(d->ValueLabel->height(), d->height()) << c.line;
    }
}

TEST_F(NumericSectionsTest, WrittenSettingsReadBackAndDuplicate)
{
    auto *d = TQVNumericDisp::CreateNew();
    d->SetDenom(QStringLiteral("Druck"));
    d->SetSource(QStringLiteral("max(#1;#2)"));
    // The leading blank has to survive the quotes in the file and the duplication.
    d->SetUnitText(QStringLiteral(" bar"));
    d->SetShowUnit(true);
    d->SetLeft(40);
    d->SetTop(30);
    d->SetDecimals(3);
    d->SetFrameColor(0x00FF8000);
    TFontValue f;
    f.Name = QStringLiteral("Arial");
    f.Size = 12;
    f.Color = 0x00000080;
    f.Underline = true;
    d->SetFont(f);
    const QString text = Write(d);

    Read(text);
    ASSERT_EQ(Env.Sheet->Elements().size(), 2u);
    auto *back = dynamic_cast<TQVNumericDisp *>(Env.Sheet->Elements()[1]);
    ASSERT_NE(back, nullptr);
    // Comparing the second text with the first covers every key of the section without a getter
    // for each.
    EXPECT_EQ(Write(back), text);

    auto *copy = dynamic_cast<TQVNumericDisp *>(d->Duplicate());
    ASSERT_NE(copy, nullptr);
    // The position is not copied: d stands at 40, 30, the duplicate starts at the corner.
    EXPECT_EQ(copy->pos(), QPoint(0, 0));
    EXPECT_EQ(copy->UnitText(), QStringLiteral(" bar"));
    EXPECT_EQ(copy->Decimals(), 3);
    EXPECT_EQ(copy->Font().Size, 12);
    EXPECT_EQ(copy->FrameColor(), 0x00FF8000u);
    EXPECT_EQ(Env.Sheet->Elements().back(), copy);

    auto *o = TQVNumericOut::CreateNew();
    // Both values differ from the defaults, false and 200, so a fresh output could not pass for
    // the copy.
    o->SetIntOnly(true);
    o->SetWidth(260);
    auto *oc = dynamic_cast<TQVNumericOut *>(o->Duplicate());
    ASSERT_NE(oc, nullptr);
    EXPECT_TRUE(oc->IntOnly());
    EXPECT_EQ(oc->width(), 260);
}

} // namespace
