// The project-file sections of the analog display and the bar graph: keys in order, defaults,
// reading through the setters (with and without the automatic resizing), bounds on what a file
// can say, round trips and duplication.
#include "InstrumentEnv.h"
#include "uFileLoader.h"
#include "uQVAnalogDisp.h"
#include "uQVBargraph.h"

#include <QApplication>
#include <QBuffer>
#include <gtest/gtest.h>

namespace {

// Fixture that drives two gauge elements through a real loader, in both directions and in memory.
// Write turns one element into project text, Read feeds text to the same loader, which puts the
// elements it builds on the sheet in Env, and Last fetches the newest one of a given type from
// there. SetUp has to register the loader and both sections before a test creates, reads or writes
// an element. Tests compare either the text or the values that the getters report after reading.
class GaugeSectionsTest : public ::testing::Test
{
protected:
    TInstrumentEnv Env;
    TFileLoad Loader;

    void SetUp() override
    {
        // The loader is published through a global pointer, so it is set before the two FLInit
        // calls that build the sections in it.
        SetFileLoad(&Loader);
        TQVAnalogDisp::FLInit(Loader);
        TQVBargraph::FLInit(Loader);
    }
    // The global pointer is cleared while Loader still exists; gtest destroys the fixture's
    // members after TearDown, and the pointer would otherwise dangle into the next test.
    void TearDown() override { SetFileLoad(nullptr); }

    // Saves one element instead of a whole project: the project writer is replaced by a lambda
    // that saves just e, using the section the element itself carries in QVFileLoadSet. The lambda
    // holds a bare pointer, so e must be alive during SaveTo. Each call installs a new writer,
    // which lets a test write several elements in turn.
    QString Write(TQVElement *e)
    {
        Loader.SetProjectWriter(
            [e](TFileLoad &l) { l.SaveSet(e->QVFileLoadSet, TFLItem::Of<TQVElement>(e)); });
        QBuffer buf;
        buf.open(QIODevice::WriteOnly);
        // An EXPECT rather than an ASSERT, because gtest's fatal assertions need a function
        // returning void. After a failed save the text is still returned and the caller's
        // comparison fails as well.
        EXPECT_TRUE(Loader.SaveTo(buf));
        return QString::fromUtf8(buf.data());
    }
    // Loads text as if it were a project file. Elements end up on the sheet beside those a test
    // made earlier, so callers pick up the result with Last.
    void Read(const QString &text)
    {
        // QBuffer works on this array without copying it, so the array is a named local that
        // outlives the buffer.
        QByteArray bytes = text.toUtf8();
        QBuffer buf(&bytes);
        buf.open(QIODevice::ReadOnly);
        EXPECT_TRUE(Loader.LoadFrom(buf));
    }
    // Searches from the back of the sheet, so the newest element wins over older ones of the same
    // type. The cast also skips the output lines, which are sheet elements of their own and can
    // stand behind their gauge. Returns null when no element of the type exists, hence the null
    // checks in the tests.
    template <class T> T *Last() const
    {
        for (auto it = Env.Sheet->Elements().rbegin(); it != Env.Sheet->Elements().rend(); ++it)
            if (auto *t = dynamic_cast<T *>(*it))
                return t;
        return nullptr;
    }
};

// Collects key names in index order, so comparing the list catches a moved key as well as a
// missing or an extra one.
QStringList Keys(const TFLSet *set)
{
    QStringList keys;
    for (int i = 0; i < set->Count(); ++i)
        keys << set->Entry(i)->Name();
    return keys;
}

TEST_F(GaugeSectionsTest, KeysInOrder)
{
    ASSERT_NE(TQVAnalogDisp::Section(), nullptr);
    EXPECT_EQ(TQVAnalogDisp::Section()->Name(), QStringLiteral("QVANALOGDISP"));
    // The order matters beyond looks: orientation stands before size, so in a written file the
    // stored size follows the key that can turn the instrument.
    EXPECT_EQ(Keys(TQVAnalogDisp::Section()),
              QString("denom outDenom source outSource unit showName showOutName showSource "
                      "showOutSource showUnit mode orientation showNumeric scaleLabeling position "
                      "size decimal minScale maxScale spacing subspacing thickness subThickness "
                      "slideSpacing font bckGndColor scaleBckGndColor needleColor scaleColor "
                      "frameColor framewidth")
                  .split(u' '));
    ASSERT_NE(TQVBargraph::Section(), nullptr);
    // Mixed case here, unlike the other section's name; the spelling is part of the file format,
    // since section names are compared exactly.
    EXPECT_EQ(TQVBargraph::Section()->Name(), QStringLiteral("QVBarGraph"));
    EXPECT_EQ(Keys(TQVBargraph::Section()),
              QString("denom inSource outSource unit showName showSource showUnit mode "
                      "orientation showMarks position size minScale maxScale stepQty "
                      "stepClearance clearance effectA effectB bckGndColor scaleBckGndColor "
                      "lightColor darkColor frameColor framewidth")
                  .split(u' '));
    // A new element must already carry its section, because Write takes the key set from the
    // element and not from its type.
    EXPECT_EQ(TQVAnalogDisp::CreateNew()->QVFileLoadSet, TQVAnalogDisp::Section());
    EXPECT_EQ(TQVBargraph::CreateNew()->QVFileLoadSet, TQVBargraph::Section());
}

TEST_F(GaugeSectionsTest, NewInstrumentsWriteTheirDefaults)
{
    // The default font size follows the application font, which differs between machines, so the
    // expected line is built at run time.
    const QString font = QStringLiteral("font name=\"default\" size=%1 color=$20000000")
                             .arg(QApplication::font().pointSize());
    const QStringList analog = {"QVANALOGDISP",
                                "denom \"\"",
                                "outDenom \"\"",
                                "source \"\"",
                                "outSource \"\"",
                                "unit \"\"",
                                "showName false",
                                "showOutName false",
                                "showSource false",
                                "showOutSource false",
                                "showUnit false",
                                "mode in",
                                "orientation horz",
                                "showNumeric false",
                                "scaleLabeling false",
                                "position x=0 y=0",
                                "size x=200 y=40",
                                "decimal 2",
                                "minScale 0",
                                "maxScale 100",
                                "spacing 4",
                                "subspacing 5",
                                "thickness 3",
                                "subThickness 2",
                                "slideSpacing 20",
                                font,
                                "bckGndColor $00F0F0F0",
                                "scaleBckGndColor $00FFFFFF",
                                "needleColor $000000FF",
                                "scaleColor $00000000",
                                "frameColor $00C0C0C0",
                                "framewidth 6",
                                ""};
    // The text ends with a line break, so splitting at CR LF leaves an empty last item; that is
    // the closing empty string in both expected lists.
    EXPECT_EQ(Write(TQVAnalogDisp::CreateNew()).split(QStringLiteral("\r\n")), analog);
    const QStringList bar = {"QVBarGraph",
                             "denom \"\"",
                             "inSource \"\"",
                             "outSource \"\"",
                             "unit \"\"",
                             "showName false",
                             "showSource false",
                             "showUnit false",
                             "mode inOut",
                             "orientation vert",
                             "showMarks false",
                             "position x=0 y=0",
                             "size x=50 y=100",
                             "minScale 0",
                             "maxScale 100",
                             "stepQty 10",
                             "stepClearance 2",
                             "clearance x=5 y=5",
                             "effectA true",
                             "effectB false",
                             "bckGndColor $00A6A6A6",
                             "scaleBckGndColor $00707070",
                             "lightColor $000080FF",
                             "darkColor $00E9E9E9",
                             "frameColor $00C0C0C0",
                             "framewidth 6",
                             ""};
    EXPECT_EQ(Write(TQVBargraph::CreateNew()).split(QStringLiteral("\r\n")), bar);
}

// Uses values that differ from the defaults, so a key that was ignored would show. Spellings vary
// on purpose: INOUT in capitals is accepted as a mode, and the scale limits use a comma in one
// line and a point in the other.
TEST_F(GaugeSectionsTest, ReadingGoesThroughTheSetters)
{
    Read(QStringLiteral("QVANALOGDISP\r\n"
                        "denom \"Druck\"\r\n"
                        "outDenom \"Soll\"\r\n"
                        "source \"#5*2\"\r\n"
                        "outSource \"#6\"\r\n"
                        "unit \"abcdefghijklmno\"\r\n"
                        "mode INOUT\r\n"
                        "orientation vert\r\n"
                        "scaleLabeling true\r\n"
                        "size x=60 y=220\r\n"
                        "minScale -1,5\r\n"
                        "maxScale 2.5\r\n"
                        "spacing 8\r\n"
                        "slideSpacing 4\r\n"
                        "needleColor $00FF0000\r\n"
                        "QVBarGraph\r\n"
                        "inSource \"#7\"\r\n"
                        "outSource \"#8\"\r\n"
                        "mode out\r\n"
                        "orientation horz\r\n"
                        "size x=120 y=40\r\n"
                        "stepQty 20\r\n"
                        "clearance x=3 y=4\r\n"
                        "effectB true\r\n"
                        "lightColor $0000FF00\r\n"));
    auto *a = Last<TQVAnalogDisp>();
    auto *b = Last<TQVBargraph>();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->Denom(), QStringLiteral("Druck"));
    EXPECT_EQ(a->OutDenom(), QStringLiteral("Soll"));
    EXPECT_EQ(a->Source, QStringLiteral("#5*2"));
    // The output source is kept by the separate output line, so the key has to reach that object
    // and not just the display.
    EXPECT_EQ(a->OutLine->Source, QStringLiteral("#6"));
    // The file gives 15 characters and the setter keeps the first 10.
    EXPECT_EQ(a->UnitText(), QStringLiteral("abcdefghij"));
    EXPECT_EQ(a->Mode(), 2);
    EXPECT_EQ(a->Orientation(), 1);
    EXPECT_TRUE(a->ScaleLabeling());
    EXPECT_EQ(a->size(), QSize(60, 220));
    EXPECT_EQ(a->MinScale(), -1.5);
    EXPECT_EQ(a->MaxScale(), 2.5);
    EXPECT_EQ(a->Spacing(), 8);
    // One label more than there are divisions, as both ends are labelled: spacing 8 gives 9.
    EXPECT_EQ(a->ScaleLabelCount(), 9);
    EXPECT_EQ(a->SlideSteps(), 4);
    EXPECT_EQ(a->NeedleColor(), 0x00FF0000u);
    EXPECT_EQ(b->Source, QStringLiteral("#7"));
    EXPECT_EQ(b->OutSource(), QStringLiteral("#8"));
    EXPECT_EQ(b->Mode(), 1);
    EXPECT_EQ(b->Orientation(), 0);
    // The bar graph turns itself on the orientation key, but the size key comes later in the text
    // and has the last word.
    EXPECT_EQ(b->size(), QSize(120, 40));
    EXPECT_EQ(b->StepQty(), 20);
    EXPECT_EQ(b->ClearanceX(), 3);
    EXPECT_EQ(b->ClearanceY(), 4);
    EXPECT_TRUE(b->EffectB());
    EXPECT_EQ(b->LightColor(), 0x0000FF00u);
}

TEST_F(GaugeSectionsTest, AnalogDisplayDoesNotResizeItselfWhileAFileIsRead)
{
    // Without a size key the file's captions and orientation leave the default size.
    Read(QStringLiteral("QVANALOGDISP\r\nshowName true\r\norientation vert\r\n"));
    auto *a = Last<TQVAnalogDisp>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->size(), QSize(200, 40));
    EXPECT_EQ(a->Orientation(), 1);
    // The bar graph turns itself while reading too.
    Read(QStringLiteral("QVBarGraph\r\norientation horz\r\n"));
    auto *b = Last<TQVBargraph>();
    ASSERT_NE(b, nullptr);
    // The default 50 by 100 with its sides swapped, although no size key was given; the analog
    // display above kept its 200 by 40.
    EXPECT_EQ(b->size(), QSize(100, 50));
}

TEST_F(GaugeSectionsTest, TheBarGraphSectionNameIsComparedExactly)
{
    // The first section differs from the registered name in case alone. It must be skipped
    // together with its key, so neither a second bar graph nor the value 3 may appear.
    Read(QStringLiteral("QVBARGRAPH\r\nstepQty 3\r\nQVBarGraph\r\nstepQty 4\r\n"));
    ASSERT_EQ(Env.Sheet->Elements().size(), 2u); // one bar graph and its output line
    auto *b = Last<TQVBargraph>();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->StepQty(), 4);
}

// 2000000000 still fits a 32-bit int, so it gets through as a number and tests the upper bounds
// themselves. 1e400 is beyond the range of a double, while 1e300 is finite and is therefore cut to
// the maximum instead of being dropped.
TEST_F(GaugeSectionsTest, FileNumbersAreBounded)
{
    Read(QStringLiteral("QVANALOGDISP\r\n"
                        "spacing 2000000000\r\n"
                        "subspacing 2000000000\r\n"
                        "slideSpacing 2000000000\r\n"
                        "decimal 2000000000\r\n"
                        "thickness 1e400\r\n"
                        "subThickness 1e300\r\n"
                        "minScale 1e400\r\n"
                        "framewidth 2000000000\r\n"
                        "QVBarGraph\r\n"
                        "stepQty 2000000000\r\n"
                        "stepClearance 2000000000\r\n"
                        "clearance x=2000000000 y=2000000000\r\n"));
    auto *a = Last<TQVAnalogDisp>();
    auto *b = Last<TQVBargraph>();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->Spacing(), MaxSpacing);
    EXPECT_EQ(a->ScaleLabelCount(), MaxSpacing + 1);
    EXPECT_EQ(a->SubSpacing(), MaxSubSpacing);
    EXPECT_EQ(a->SlideSteps(), MaxSlideSteps);
    EXPECT_EQ(a->Decimals(), MaxDecimals);
    EXPECT_EQ(a->Thickness(), 3.0); // not a finite number: the old value stays
    EXPECT_EQ(a->SubThickness(), MaxThickness);
    // Same rule as for thickness: 1e400 is not finite, so the default 0 stays.
    EXPECT_EQ(a->MinScale(), 0.0);
    EXPECT_EQ(a->FrameWidth(), MaxFrameWidth);
    EXPECT_EQ(b->StepQty(), MaxStepQty);
    EXPECT_EQ(b->StepClearance(), MaxGeometry);
    EXPECT_EQ(b->ClearanceX(), MaxGeometry);
    EXPECT_EQ(b->ClearanceY(), MaxGeometry);
    // No result is checked here; the calls have to come back with the bounded values in place.
    a->Gauge->Buffer();
    b->Gauge->Buffer();
}

TEST_F(GaugeSectionsTest, WrittenSettingsReadBackAndDuplicate)
{
    auto *a = TQVAnalogDisp::CreateNew();
    a->SetDenom(QStringLiteral("Pegel"));
    a->SetShowName(true);
    a->SetOutSource(QStringLiteral("#9"));
    a->SetMode(2);
    a->SetOrientation(1);
    a->SetShowNumeric(true);
    a->SetScaleLabeling(true);
    a->SetLeft(30);
    a->SetDecimals(1);
    a->SetMinScale(-10);
    a->SetMaxScale(10);
    a->SetSpacing(5);
    a->SetThickness(2.5);
    a->SetScaleColor(0x00336699);
    TFontValue f;
    f.Name = QStringLiteral("Arial");
    f.Size = 11;
    f.Bold = true;
    a->SetFont(f);
    const QString aText = Write(a);
    EXPECT_TRUE(aText.contains(QStringLiteral("mode inOut\r\n")));
    EXPECT_TRUE(aText.contains(QStringLiteral("orientation vert\r\n")));
    // Fractions are written with a comma, though reading takes a point too.
    EXPECT_TRUE(aText.contains(QStringLiteral("thickness 2,5\r\n")));

    auto *b = TQVBargraph::CreateNew();
    b->SetDenom(QStringLiteral("Füllstand"));
    b->SetShowName(true);
    b->SetOrientation(0);
    b->SetShowMarks(true);
    b->SetMode(1);
    b->SetOutSource(QStringLiteral("#4"));
    b->SetStepQty(7);
    b->SetClearanceX(9);
    b->SetDarkColor(0x00010203);
    const QString bText = Write(b);

    // Each text ends with a line break, so the two sections can simply be joined into one file.
    Read(aText + bText);
    auto *a2 = Last<TQVAnalogDisp>();
    auto *b2 = Last<TQVBargraph>();
    // Makes sure that Last found the element just read and not the original, which would match its
    // own text trivially.
    ASSERT_NE(a2, a);
    ASSERT_NE(b2, b);
    // Writing the copy again compares all keys of the section at once, including those without a
    // getter check here.
    EXPECT_EQ(Write(a2), aText);
    EXPECT_EQ(Write(b2), bText);
    EXPECT_EQ(a2->size(), a->size());
    EXPECT_EQ(a2->Gauge->geometry(), a->Gauge->geometry());
    EXPECT_EQ(b2->Gauge->geometry(), b->Gauge->geometry());

    auto *ac = dynamic_cast<TQVAnalogDisp *>(a->Duplicate());
    ASSERT_NE(ac, nullptr);
    // A duplicate does not take over the position: the original was moved to left 30, the copy
    // starts at the origin.
    EXPECT_EQ(ac->pos(), QPoint(0, 0));
    EXPECT_EQ(ac->size(), a->size());
    EXPECT_EQ(ac->Gauge->geometry(), a->Gauge->geometry());
    EXPECT_EQ(ac->OutSource(), QStringLiteral("#9"));
    EXPECT_EQ(ac->Font().Size, 11);
    // The copy needs an output line of its own; a shared one would let a change to one display
    // alter the other.
    EXPECT_NE(ac->OutLine, a->OutLine);
    auto *bc = dynamic_cast<TQVBargraph *>(b->Duplicate());
    ASSERT_NE(bc, nullptr);
    EXPECT_EQ(bc->size(), b->size());
    EXPECT_EQ(bc->Gauge->geometry(), b->Gauge->geometry());
    EXPECT_EQ(bc->Mode(), 1);
    EXPECT_EQ(bc->StepQty(), 7);
    // The output line goes onto the sheet after its bar graph, so it is the last element once the
    // duplicate exists.
    EXPECT_EQ(Env.Sheet->Elements().back(), bc->OutLine);
}

} // namespace
