// The project-file sections of the text display, text sender, push button and switch bar:
// keys in order, defaults written, reading through the setters, the switch captions of the
// positions in use only, and duplication.
#include "InstrumentEnv.h"
#include "SectionIO.h"
#include "uFileLoader.h"
#include "uQVButton.h"
#include "uQVColor.h"
#include "uQVConvert.h"
#include "uQVRemoteLabel.h"
#include "uQVStringSend.h"
#include "uQVSwitch.h"
#include "uSwitch.h"

#include <QApplication>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Checks the project-file text of four kinds of instrument in both directions: instruments are
// written and compared line by line, and text is read and the resulting instruments inspected.
// SetUp installs the fixture's loader globally and registers the four sections with it; Write and
// Read then go through that loader. Each section read adds a new instrument at the end of the
// sheet, where the tests pick it up. The round trip joins both directions: what is read back or
// duplicated must write the same text again, apart from a copy's position.
class TextSectionsTest : public ::testing::Test
{
protected:
    TInstrumentEnv Env;
    TFileLoad Loader;

    void SetUp() override
    {
        // The global pointer refers to a member of this fixture, so TearDown has to clear it
        // before the loader is destroyed.
        SetFileLoad(&Loader);
        TQVRemoteLabel::FLInit(Loader);
        TQVStringSend::FLInit(Loader);
        TQVButton::FLInit(Loader);
        TQVSwitch::FLInit(Loader);
    }
    void TearDown() override { SetFileLoad(nullptr); }

    QString Write(TQVElement *e) { return sectionio::Write(Loader, e); }
    void Read(const QString &text) { sectionio::Read(Loader, text); }
    // Gives null if the newest instrument is of another kind. The sheet must hold at least one
    // element, as back() on an empty container is undefined.
    template <class T> T *Last() const { return dynamic_cast<T *>(Env.Sheet->Elements().back()); }
};

using sectionio::Keys;

TEST_F(TextSectionsTest, KeysInOrder)
{
    EXPECT_EQ(TQVRemoteLabel::Section()->Name(), QStringLiteral("QVREMOTELABEL"));
    // The order matters as well as the names: a new instrument writes its lines in this sequence.
    EXPECT_EQ(
        Keys(TQVRemoteLabel::Section()),
        QString("denom source position size font bckGndColor frameColor framewidth").split(u' '));
    EXPECT_EQ(TQVStringSend::Section()->Name(), QStringLiteral("QVSTRINGSEND"));
    // The literals are joined before the split, so each one but the last must end in a space, or
    // two keys would merge into one.
    EXPECT_EQ(Keys(TQVStringSend::Section()),
              QString("denom source showName showSource position size font bckGndColor "
                      "editBackColor frameColor framewidth edittext")
                  .split(u' '));
    EXPECT_EQ(TQVButton::Section()->Name(), QStringLiteral("QVBUTTON"));
    EXPECT_EQ(Keys(TQVButton::Section()),
              QString("denom source showDenom showSource position size doubleNotify font "
                      "frameColor framewidth")
                  .split(u' '));
    EXPECT_EQ(TQVSwitch::Section()->Name(), QStringLiteral("QVSWITCH"));
    // Order counts when reading. switchQty precedes the captions because a caption beyond the
    // count is ignored. showDenom and orientation, which both resize the bar, precede size, so the
    // stored size is applied after them.
    EXPECT_EQ(Keys(TQVSwitch::Section()),
              QString("denom source showDenom showSource orientation mode position size "
                      "switchQty caption0 caption1 caption2 caption3 caption4 caption5 caption6 "
                      "caption7 caption8 caption9 font bckGndColor frameColor framewidth")
                  .split(u' '));
}

TEST_F(TextSectionsTest, NewInstrumentsWriteTheirDefaults)
{
    // The empty last entry comes from the line break that ends the section: splitting after it
    // leaves an empty string.
    EXPECT_EQ(Write(TQVRemoteLabel::CreateNew()).split(QStringLiteral("\r\n")),
              QStringList({"QVREMOTELABEL", "denom \"\"", "source \"\"", "position x=0 y=0",
                           "size x=200 y=50", "font name=\"default\" size=12 color=$20000000",
                           "bckGndColor $00FFFFFF", "frameColor $00C0C0C0", "framewidth 6", ""}));

    const QString sender = Write(TQVStringSend::CreateNew());
    EXPECT_TRUE(sender.contains(QStringLiteral("showName false\r\nshowSource false\r\n")));
    EXPECT_TRUE(sender.contains(QStringLiteral("size x=200 y=50\r\n")));
    EXPECT_TRUE(sender.contains(QStringLiteral("bckGndColor $00FFFFFF\r\n")));
    // This default comes from the application palette and varies with the desktop theme, so the
    // expected text is computed instead of fixed.
    const uint32_t edit = FromQColor(QApplication::palette().color(QPalette::Base));
    EXPECT_TRUE(sender.contains(QStringLiteral("editBackColor ") + ColorToText(edit) + "\r\n"));
    // The empty text is written too, as a pair of quotes, and edittext closes the section.
    EXPECT_TRUE(sender.endsWith(QStringLiteral("framewidth 6\r\nedittext \"\"\r\n")));

    EXPECT_EQ(
        Write(TQVButton::CreateNew()).split(QStringLiteral("\r\n")).mid(0, 8),
        QStringList({"QVBUTTON", "denom \"\"", "source \"\"", "showDenom false", "showSource false",
                     "position x=0 y=0", "size x=100 y=50", "doubleNotify false"}));

    const QStringList bar = Write(TQVSwitch::CreateNew()).split(QStringLiteral("\r\n"));
    // Ten caption keys are registered, yet a bar with two switches writes two, so the font line
    // follows at index 12.
    EXPECT_EQ(
        bar.mid(0, 12),
        QStringList({"QVSWITCH", "denom \"\"", "source \"\"", "showDenom false", "showSource false",
                     "orientation horz", "mode xor", "position x=0 y=0", "size x=120 y=50",
                     "switchQty 2", "caption0 \"Aus\"", "caption1 \"Ein\""}));
    // Only the start is compared here; the rest of the font line is left open.
    EXPECT_TRUE(bar[12].startsWith(QStringLiteral("font ")));
    EXPECT_EQ(bar.mid(13),
              QStringList({"bckGndColor $00EEEEEE", "frameColor $00C0C0C0", "framewidth 6", ""}));
}

TEST_F(TextSectionsTest, SwitchWritesTheCaptionsOfThePositionsInUseOnly)
{
    auto *a = TQVSwitch::CreateNew();
    a->SetSwitchCount(4);
    for (int p = 0; p < 4; ++p)
        a->SetCaption(p, QStringLiteral("S%1").arg(p));
    auto *b = TQVSwitch::CreateNew(); // two switches: the shared entries follow each bar
    // Writing four captions, then two for the other bar, then two for the first after shrinking
    // shows that the number is taken from the bar at each write and not left over from the
    // previous one.
    const QString textA = Write(a);
    EXPECT_TRUE(textA.contains(QStringLiteral("caption3 \"S3\"\r\n")));
    EXPECT_FALSE(textA.contains(QStringLiteral("caption4")));
    const QString textB = Write(b);
    EXPECT_FALSE(textB.contains(QStringLiteral("caption2")));
    a->SetSwitchCount(2);
    const QString shrunk = Write(a);
    EXPECT_TRUE(shrunk.contains(QStringLiteral("caption1 \"S1\"\r\n")));
    // The bar still remembers captions 2 and 3 for a later, larger count, but the file does not
    // carry them.
    EXPECT_FALSE(shrunk.contains(QStringLiteral("caption2")));
    EXPECT_FALSE(shrunk.contains(QStringLiteral("caption3")));
}

TEST_F(TextSectionsTest, ReadingGoesThroughTheSetters)
{
    // The text mixes normal and awkward input: an orientation in capitals, a caption beyond the
    // count, a huge count, an unknown mode, and show flags placed before the text they show. Each
    // section name starts a new instrument.
    Read(QStringLiteral("QVSWITCH\r\n"
                        "denom \"Licht\"\r\n"
                        "source \"#7\"\r\n"
                        "orientation VERT\r\n"
                        "mode dipSwitch\r\n"
                        "switchQty 3\r\n"
                        "caption0 \"Bad\"\r\n"
                        "caption2 \"Flur\"\r\n"
                        "caption5 \"zu weit\"\r\n"
                        "QVSWITCH\r\n"
                        "switchQty 2000000000\r\n"
                        "mode unknown\r\n"
                        "QVBUTTON\r\n"
                        "showDenom true\r\n"
                        "denom \"Pumpe\"\r\n"
                        "doubleNotify true\r\n"
                        "QVSTRINGSEND\r\n"
                        "edittext \"Grüße °C\"\r\n"
                        "showSource true\r\n"
                        "source \"#25\"\r\n"
                        "QVREMOTELABEL\r\n"
                        "source \"#25\"\r\n"
                        "font name=\"Arial\" size=20 color=$000000FF style=bold\r\n"));
    const auto &els = Env.Sheet->Elements();
    // One instrument per section, in the order of the text. The assertion also guards the fixed
    // indexes 0 to 4 used below.
    ASSERT_EQ(els.size(), 5u);
    auto *bar = dynamic_cast<TQVSwitch *>(els[0]);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->IsVert(), 1);
    EXPECT_EQ(bar->SwitchMode(), TQVSwitch::ModeDip);
    EXPECT_EQ(bar->SwitchCount(), 3);
    EXPECT_EQ(bar->CaptionAt(0), QStringLiteral("Bad"));
    // No caption1 line was given, so the default stays.
    EXPECT_EQ(bar->CaptionAt(1), QStringLiteral("Ein"));
    EXPECT_EQ(bar->CaptionAt(2), QStringLiteral("Flur"));
    EXPECT_EQ(bar->CaptionAt(5), QString()); // beyond the count: ignored
    // Loaded bars start pressed at switch 0, whatever the file says.
    EXPECT_TRUE(bar->Switches[0]->Pressed());
    auto *big = dynamic_cast<TQVSwitch *>(els[1]);
    ASSERT_NE(big, nullptr);
    // The count is clamped to the maximum of ten, just as in a direct setter call.
    EXPECT_EQ(big->SwitchCount(), 10);
    // An unknown mode word leaves the mode a new bar starts with.
    EXPECT_EQ(big->SwitchMode(), TQVSwitch::ModeXor);
    auto *button = dynamic_cast<TQVButton *>(els[2]);
    ASSERT_NE(button, nullptr);
    // showDenom came before denom in the text, so the button must refresh its face when the name
    // arrives later.
    EXPECT_EQ(button->ButtonControl->text(), QStringLiteral("Pumpe"));
    EXPECT_TRUE(button->DoubleNotify());
    auto *sender = dynamic_cast<TQVStringSend *>(els[3]);
    ASSERT_NE(sender, nullptr);
    EXPECT_EQ(sender->InputEdit->text(), QStringLiteral("Grüße °C"));
    // The name is not shown, so the label holds the arrow and the source alone.
    EXPECT_EQ(sender->NameLabel->text(), QStringLiteral("=> #25"));
    auto *label = dynamic_cast<TQVRemoteLabel *>(els[4]);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Font().Size, 20);
    EXPECT_TRUE(label->Font().Bold);
}

TEST_F(TextSectionsTest, WrittenSettingsReadBackAndDuplicate)
{
    auto *label = TQVRemoteLabel::CreateNew();
    label->SetDenom(QStringLiteral("Meldung"));
    label->SetSource(QStringLiteral("#25"));
    // A position other than zero, so that the position reset of the copy is really put to the
    // test.
    label->SetLeft(30);
    label->SetFrameColor(0x00FF8000);

    auto *sender = TQVStringSend::CreateNew();
    sender->SetSource(QStringLiteral("#26"));
    sender->SetShowName(true);
    sender->SetEditText(QStringLiteral("Hallo Welt"));
    sender->SetEditBackColor(0x0080FFFF);

    auto *button = TQVButton::CreateNew();
    button->SetSource(QStringLiteral("#5"));
    button->SetShowSource(true);
    button->SetDoubleNotify(true);
    TFontValue f;
    f.Name = QStringLiteral("Arial");
    f.Size = 14;
    f.Italic = true;
    button->SetFont(f);

    auto *bar = TQVSwitch::CreateNew();
    bar->SetSource(QStringLiteral("#9"));
    // Must come before the caption of switch 2, which would be ignored at the default count of
    // two.
    bar->SetSwitchCount(3);
    bar->SetCaption(2, QStringLiteral("Drei"));
    bar->SetSwitchMode(TQVSwitch::ModeSwitchBar);
    bar->SetShowName(true);
    bar->SetDenom(QStringLiteral("Licht"));
    bar->SetIsVert(1);

    for (TQVElement *e : std::initializer_list<TQVElement *>{label, sender, button, bar}) {
        SCOPED_TRACE(e->TypeTag.toStdString());
        const QString text = Write(e);
        const std::size_t before = Env.Sheet->Elements().size();
        Read(text);
        ASSERT_EQ(Env.Sheet->Elements().size(), before + 1);
        TQVElement *back = Env.Sheet->Elements().back();
        EXPECT_EQ(back->TypeTag, e->TypeTag);
        // Comparing the second text with the first covers every written key at once, including
        // those with no check of their own.
        EXPECT_EQ(Write(back), text);

        TQVElement *copy = e->Duplicate();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->pos(), QPoint(0, 0));
        EXPECT_EQ(copy->size(), e->size());
        QString expected = text;
        // A duplicate starts at 0, 0, so the position is the one line allowed to differ. For the
        // label, x=30 y=0 becomes x=0 y=0.
        expected.replace(QRegularExpression(QStringLiteral("position x=\\d+ y=\\d+")),
                         QStringLiteral("position x=0 y=0"));
        EXPECT_EQ(Write(copy), expected);
    }
    // The bar is last in the list above and its duplicate was made last, so the newest element is
    // that copy.
    auto *barCopy = Last<TQVSwitch>();
    ASSERT_NE(barCopy, nullptr);
    EXPECT_EQ(barCopy->CaptionAt(2), QStringLiteral("Drei"));
    // Caption height and switch geometry are not in the file text, so the text comparison cannot
    // cover them; the copy has to work them out again.
    EXPECT_EQ(barCopy->CaptionHeight(), bar->CaptionHeight());
    EXPECT_EQ(barCopy->Switches[0]->geometry(), bar->Switches[0]->geometry());
}

TEST_F(TextSectionsTest, AnEditTextWithQuotesReadsBack)
{
    auto *sender = TQVStringSend::CreateNew();
    sender->SetEditText(QStringLiteral("Sag \"Hallo\""));
    const QString text = Write(sender);
    // Inner quotes are written as they are, without an escape. Reading must therefore not stop at
    // the first quote after Sag, which would cut the text short.
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nedittext \"Sag \"Hallo\"\"\r\n")));
    Read(text);
    auto *back = Last<TQVStringSend>();
    // Makes sure the text was read into a new instrument; comparing the original with itself would
    // prove nothing.
    ASSERT_NE(back, sender);
    EXPECT_EQ(back->EditText(), QStringLiteral("Sag \"Hallo\""));
}

} // namespace
