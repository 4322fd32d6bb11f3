/*
 * Tests the colour text parser and the rows that edit colours, fonts, file names, switches,
 * choices and texts. The fixture replaces the dialogs with lambdas that hand back an answer
 * prepared by the test, so a button click runs the whole path without opening a window. A test
 * adds its rows, shows Target, then types or clicks and compares the model with the controls.
 * Further tests pin the layout of the rows, and the last one covers rows that share one accessor
 * pair through an index.
 */
#include "GuiInput.h"
#include "PanelEnv.h"
#include "uEENumberRows.h"
#include "uEEPickerRows.h"
#include "uEERows.h"

#include <QImage>
#include <algorithm>
#include <gtest/gtest.h>

using testsupport::Retype;

namespace {

// One parser case; colour counts only when ok is true.
struct ColourText
{
    const char *text;
    bool ok;
    uint32_t colour;
};

TEST(ColourParseTest, HexOrDecimal)
{
    // The limit is 32 bits in both notations: 4294967295 is the largest value accepted, 4294967296
    // is refused, and so are nine hex digits. A lone dollar sign, a minus sign or a stray letter
    // makes the whole text invalid; no leading part of it is used.
    const ColourText cases[] = {
        {"255", true, 0x000000FF},
        {"$00FF8000", true, 0x00FF8000},
        {"$ff", true, 0xFF},
        {"$FFFFFFFF", true, 0xFFFFFFFF},
        {"4294967295", true, 0xFFFFFFFF},
        {"4294967296", false, 0},
        {"$123456789", false, 0},
        {"$", false, 0},
        {"", false, 0},
        {"12a", false, 0},
        {"-1", false, 0},
        {"$0G", false, 0},
    };
    for (const ColourText &c : cases) {
        SCOPED_TRACE(c.text);
        // No case expects this start value, so a parser that reports success without storing a
        // colour is noticed.
        uint32_t v = 0x5A5A5A5A;
        EXPECT_EQ(ParseColorText(QString::fromUtf8(c.text), v), c.ok);
        if (c.ok) {
            EXPECT_EQ(v, c.colour);
        }
    }
}

// The dialog lambdas capture this and read the answer members at the moment of the click. A test
// can therefore change an answer between two clicks without installing the lambdas again.
class PickerTest : public ::testing::Test
{
protected:
    TPanelEnv Env;
    TTarget Target;
    std::vector<uint32_t> ColourPresets;
    // An empty optional stands for a cancelled dialog, which is the state each test starts in. The
    // same holds for the font and file answers.
    std::optional<uint32_t> ColourAnswer;
    std::optional<QFont> FontAnswer;
    std::vector<QString> FileRequests;
    std::optional<QString> FileAnswer;

    void SetUp() override
    {
        TEEDialogs &d = TPropertyEditor::Dialogs();
        d.PickColor = [this](uint32_t preset) {
            // The preset is logged before the answer is returned, so cancelled requests are
            // counted too.
            ColourPresets.push_back(preset);
            return ColourAnswer;
        };
        d.PickFont = [this](const QFont &) { return FontAnswer; };
        d.PickSaveFile = [this](const QString &title, const QString &dir) {
            // Title and directory are joined with a bar to compare a request as one string; the
            // picture variant below adds the filter as a third part.
            FileRequests.push_back(title + u'|' + dir);
            return FileAnswer;
        };
        d.PickPicture = [this](const QString &title, const QString &dir, const QString &filter) {
            FileRequests.push_back(title + u'|' + dir + u'|' + filter);
            return FileAnswer;
        };
        TPropertyEditor::Files().ProjectDir = [] { return QStringLiteral("/data/proj/"); };
        TPropertyEditor::Files().MakeRelative = [](const QString &n) {
            // The directory prefix has 11 characters, so "/data/proj/tank.png" becomes "tank.png";
            // names outside the directory come back unchanged.
            return n.startsWith(QLatin1String("/data/proj/")) ? n.mid(11) : n;
        };
        TPropertyEditor::CreateListing();
    }
    // Calling this again makes the rows read Target afresh, which some tests use to replace typed
    // text by the stored value.
    void ShowTarget() { TPropertyEditor::Show(TPropertyEditor::CurrentListing(), &Target); }
};

TEST_F(PickerTest, ColourTypedAsDecimalAppliesAndReadsBackAsHex)
{
    auto *row = TEEEFarbe::Add(QStringLiteral("Rahmenfarbe"), TARGET_ACC(GetColour, SetColour));
    EXPECT_EQ(row->Swatch->Fill(), 0x4080FFu); // before anything is shown
    Target.Colour = 0x00C0C0C0;
    ShowTarget();
    EXPECT_EQ(row->Edit->text(), QStringLiteral("$00C0C0C0"));
    // The typed 255 reaches the model, but the field keeps the text as typed. The hex form returns
    // only when the row reads the object again.
    Retype(row->Edit, QStringLiteral("255"));
    EXPECT_EQ(Target.Colour, 0x000000FFu);
    EXPECT_EQ(row->Edit->text(), QStringLiteral("255"));
    EXPECT_EQ(row->Swatch->Fill(), 0x000000FFu);
    // This text is no colour, so the setter must not run and the model keeps 255. Showing the
    // target again then replaces the text with "$000000FF".
    Retype(row->Edit, QStringLiteral("rot"));
    EXPECT_EQ(Target.Colour, 0x000000FFu);
    ShowTarget();
    EXPECT_EQ(row->Edit->text(), QStringLiteral("$000000FF"));
    // The swatch draws the model colour with red in the low byte.
    const QImage img = row->Swatch->grab().toImage();
    EXPECT_EQ(img.pixelColor(10, 10), QColor(255, 0, 0));
    // The corner pixel belongs to the frame, whose grey does not depend on the fill.
    EXPECT_EQ(img.pixelColor(0, 0), QColor(0xAB, 0xAD, 0xB3));
}

TEST_F(PickerTest, ColourDialogStartsFromTheColourAndAppliesOnlyWhenConfirmed)
{
    auto *row =
        TEEEFarbe::Add(QStringLiteral("Hintergrundfarbe"), TARGET_ACC(GetColour, SetColour));
    Target.Colour = 0x00F0F0F0;
    ShowTarget();
    row->Button->click(); // cancelled
    EXPECT_EQ(Target.Sets, 0);
    ColourAnswer = 0x00123456;
    row->Button->click();
    // Both clicks start from the same colour, because the cancelled first one left the model
    // alone.
    EXPECT_EQ(ColourPresets, (std::vector<uint32_t>{0x00F0F0F0, 0x00F0F0F0}));
    EXPECT_EQ(Target.Colour, 0x00123456u);
    EXPECT_EQ(row->Edit->text(), QStringLiteral("$00123456"));
    EXPECT_EQ(row->Swatch->Fill(), 0x00123456u);
}

TEST_F(PickerTest, FontRowShowsDefaultColourBlackAndAppliesFields)
{
    auto *row = TEEEFont::Add(QStringLiteral("Schriftart"), TARGET_ACC(GetFont, SetFont));
    Target.Font.Name = QStringLiteral("Arial");
    Target.Font.Size = 16;
    // clDefault is no paintable colour of its own; the swatch shows black for it.
    Target.Font.Color = clDefault;
    ShowTarget();
    EXPECT_EQ(row->NameEdit->text(), QStringLiteral("Arial"));
    EXPECT_EQ(row->SizeEdit->text(), QStringLiteral("16"));
    EXPECT_EQ(row->Swatch->Fill(), 0x000000u);

    // The text does not parse as a whole, so the leading 1 must not be taken as a size.
    Retype(row->SizeEdit, QStringLiteral("1x"));
    EXPECT_EQ(row->SizeEdit->text(), QStringLiteral("16")); // bad size shown again
    EXPECT_EQ(Target.Font.Size, 16);
    Retype(row->NameEdit, QStringLiteral("Courier"));
    EXPECT_EQ(Target.Font.Name, QStringLiteral("Courier"));
    Retype(row->SizeEdit, QStringLiteral("9"));
    EXPECT_EQ(Target.Font.Size, 9);

    ColourAnswer = 0x000000FF;
    // Emitting the signal directly stands in for a mouse click on the swatch; the colour then
    // comes from ColourAnswer.
    emit row->Swatch->clicked();
    EXPECT_EQ(Target.Font.Color, 0x000000FFu);
    // A font row writes back a whole font value, so a change of colour must carry the earlier name
    // along.
    EXPECT_EQ(Target.Font.Name, QStringLiteral("Courier"));
}

TEST_F(PickerTest, FontDialogResultIsApplied)
{
    auto *row = TEEEFont::Add(QStringLiteral("Schriftart"), TARGET_ACC(GetFont, SetFont));
    // A colour other than the default, so that losing it while the dialog result is applied would
    // show.
    Target.Font.Color = 0x00FF0000;
    ShowTarget();
    QFont f(QStringLiteral("Lucida Console"));
    f.setPointSize(12);
    f.setBold(true);
    FontAnswer = f;
    row->Button->click();
    EXPECT_EQ(Target.Font.Size, 12);
    EXPECT_TRUE(Target.Font.Bold);
    EXPECT_EQ(Target.Font.Color, 0x00FF0000u); // the font dialog does not touch the colour
    EXPECT_EQ(row->SizeEdit->text(), QStringLiteral("12"));
}

TEST_F(PickerTest, PictureFromTheProjectDirectoryIsStoredByName)
{
    auto *row = TEEEBildDatei::Add(QStringLiteral("Bilddatei"), TARGET_ACC(GetFile, SetFile));
    ShowTarget();
    FileAnswer = QStringLiteral("/data/proj/tank.png");
    row->Button->click();
    EXPECT_EQ(Target.File, QStringLiteral("tank.png"));
    EXPECT_EQ(row->Edit->text(), QStringLiteral("tank.png"));
    FileAnswer = QStringLiteral("/elsewhere/pump.jpg");
    row->Button->click();
    EXPECT_EQ(Target.File, QStringLiteral("/elsewhere/pump.jpg"));
    ASSERT_EQ(FileRequests.size(), 2u);
    // Only the title and directory are compared; the filter text after the second bar is left
    // open.
    EXPECT_TRUE(FileRequests[0].startsWith(QStringLiteral("Bilddatei auswählen|/data/proj/|")));
}

TEST_F(PickerTest, FileRowUsesTheSaveDialogAndTypedNames)
{
    auto *row = TEEEDateiauswahl::Add(QStringLiteral("Datei"), TARGET_ACC(GetFile, SetFile));
    ShowTarget();
    row->Button->click(); // cancelled
    EXPECT_EQ(Target.Sets, 0);
    FileAnswer = QStringLiteral("/data/proj/record.dat");
    row->Button->click();
    EXPECT_EQ(Target.File, QStringLiteral("record.dat"));
    // The first entry is the cancelled request. Its title is the dialog's own, not the row caption
    // "Datei".
    EXPECT_EQ(FileRequests.front(), QStringLiteral("Dateiname|/data/proj/"));
    Retype(row->Edit, QStringLiteral("x.dat"));
    EXPECT_EQ(Target.File, QStringLiteral("x.dat"));
}

TEST_F(PickerTest, SwitchChoiceAndTextRows)
{
    auto *sw = TEEEAuswahlFeld::Add(QStringLiteral("Feste Kommastellen"), QStringLiteral("Aktiv"),
                                    TARGET_ACC(GetFlag, SetFlag));
    auto *box = TEEEAuswahlbox::Add(QStringLiteral("Bildmodus"),
                                    {QStringLiteral("Strecken"), QStringLiteral("Feste Breite"),
                                     QStringLiteral("Feste Höhe"), QStringLiteral("Originalgröße")},
                                    TARGET_ACC(GetChoice, SetChoice));
    auto *text =
        TEEEZeichenUAuswahl::Add(QStringLiteral("Name"), QStringLiteral("Zeigen"),
                                 TARGET_ACC(GetText, SetText), TARGET_ACC(GetFlag, SetFlag));
    Target.Choice = 2;
    Target.Text = QStringLiteral("abc");
    ShowTarget();
    EXPECT_EQ(box->Box->currentIndex(), 2);
    EXPECT_EQ(text->Edit->text(), QStringLiteral("abc"));
    // Filling the controls must not come back through their change signals as edits, or merely
    // showing an object would modify it.
    EXPECT_EQ(Target.Sets, 0); // showing applies nothing

    sw->Check->click();
    EXPECT_TRUE(Target.Flag);
    for (int pos = 0; pos < 4; ++pos) {
        // Qt sends activated for a choice made by the user, not for setCurrentIndex, so the test
        // emits it itself. The position is stored as it is, from 0 to 3.
        emit box->Box->activated(pos);
        EXPECT_EQ(Target.Choice, pos);
    }
    Retype(text->Edit, QStringLiteral("Temperatur 1"));
    EXPECT_EQ(Target.Text, QStringLiteral("Temperatur")); // the setter cut it; no re-read
    EXPECT_EQ(text->Edit->text(), QStringLiteral("Temperatur 1"));
    // Both switches use the same flag, and the first click has set it. The flag is cleared behind
    // the panel's back; the text row's box is still unchecked from ShowTarget, so one click turns
    // it on.
    Target.Flag = false;
    text->Check->click(); // the row's own switch, not the edit field
    EXPECT_TRUE(Target.Flag);
    EXPECT_EQ(Target.Text, QStringLiteral("Temperatur"));
}

// The rectangle in actual is read when the table is built, so the rows have to be placed by then.
struct GeometryCase
{
    const char *what;
    QRect actual;
    QRect expected;
};

TEST_F(PickerTest, RowsPlaceTheirControls)
{
    auto *colour = TEEEFarbe::Add(QStringLiteral("Farbe"), TARGET_ACC(GetColour, SetColour));
    auto *font = TEEEFont::Add(QStringLiteral("Schriftart"), TARGET_ACC(GetFont, SetFont));
    auto *in = TEEEEingangUAuswahl::Add(TARGET_ACC(GetText, SetText), TARGET_ACC(GetFlag, SetFlag));
    auto *out = TEEEAusgang::Add(TARGET_ACC(GetText, SetText));
    auto *file = TEEEBildDatei::Add(QStringLiteral("Bilddatei"), TARGET_ACC(GetFile, SetFile));
    auto *line = TEEELinie::Add();
    auto *title = TEEETitel::Add(QStringLiteral("Numerische Digitalanzeige"));
    // ArrangeRows is not called: each Add puts its row below the previous one. Five rows of 40
    // bring the line to 200, and its height of 1 brings the title to 201. Rectangles of controls
    // are relative to their own row.
    const GeometryCase cases[] = {
        {"colour row", colour->geometry(), QRect(0, 0, 380, 40)},
        {"colour edit", colour->Edit->geometry(), QRect(140, 7, 90, 20)},
        {"colour swatch", colour->Swatch->geometry(), QRect(235, 8, 92, 26)},
        {"colour button", colour->Button->geometry(), QRect(332, 7, 28, 28)},
        {"font name", font->NameEdit->geometry(), QRect(140, 7, 90, 20)},
        {"font size", font->SizeEdit->geometry(), QRect(235, 7, 35, 20)},
        {"font swatch", font->Swatch->geometry(), QRect(275, 8, 52, 26)},
        {"input edit", in->Edit->geometry(), QRect(140, 7, 150, 20)},
        // 60 wide as designed, or wider when the font needs it for "Zeigen".
        {"input check", in->Check->geometry(),
         QRect(300, 9, std::max(60, in->Check->sizeHint().width()), 20)},
        {"output edit", out->Edit->geometry(), QRect(140, 7, 220, 20)},
        {"file edit", file->Edit->geometry(), QRect(140, 7, 187, 20)},
        {"line row", line->geometry(), QRect(0, 200, 380, 1)},
        {"title row", title->geometry(), QRect(0, 201, 380, 40)},
        {"title label", title->CaptionLabel()->geometry(), QRect(10, 10, 200, 20)},
    };
    for (const GeometryCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.actual, c.expected);
    }
    EXPECT_EQ(in->Caption(), QStringLiteral("Eingang"));
    EXPECT_EQ(in->Check->text(), QStringLiteral("Zeigen"));
    EXPECT_EQ(in->palette().color(QPalette::Window), QColor(0xDC, 0xED, 0xFE));
    EXPECT_EQ(out->Caption(), QStringLiteral("Ausgang"));
    EXPECT_EQ(out->palette().color(QPalette::Window), QColor(0xDF, 0xFE, 0xDC));
    EXPECT_TRUE(title->CaptionLabel()->font().bold());
}

TEST_F(PickerTest, SwitchIsSixtyWideUnlessItsCaptionNeedsMore)
{
    // An empty caption asks for little room, so the designed width of 60 applies.
    auto *shortOne = TEEEAuswahlFeld::Add(QStringLiteral("Feste Kommastellen"), QString(),
                                          TARGET_ACC(GetFlag, SetFlag));
    auto *longOne =
        TEEEAuswahlFeld::Add(QStringLiteral("Leuchteffekt"), QStringLiteral("Schattenfarbe"),
                             TARGET_ACC(GetFlag, SetFlag));
    EXPECT_EQ(shortOne->Check->geometry(), QRect(145, 9, 60, 20));
    const QRect wide = longOne->Check->geometry();
    // The left edge stays fixed and extra width grows to the right.
    EXPECT_EQ(wide.topLeft(), QPoint(145, 9));
    // The whole caption is shown, and the box stays inside the row.
    EXPECT_GE(wide.width(), longOne->Check->sizeHint().width());
    EXPECT_GT(wide.width(), 60);
    // QRect::right() is left + width - 1, so from 145 the box may be at most 226 wide and keeps
    // clear of the edge of the 380 wide row.
    EXPECT_LE(wide.right(), 370);
}

TEST_F(PickerTest, FormulaMarksShowTheirWholeText)
{
    auto *out =
        TEEEAusgangUAuswahl::Add(TARGET_ACC(GetText, SetText), TARGET_ACC(GetFlag, SetFlag));
    QLabel *mark = nullptr;
    // The mark is looked up by its text among the row's labels.
    for (QLabel *l : out->findChildren<QLabel *>())
        if (l->text() == QStringLiteral("=>"))
            mark = l;
    ASSERT_NE(mark, nullptr);
    // It ends at the designed right edge (118 + 12) and is as wide as its text needs.
    EXPECT_EQ(mark->geometry().right() + 1, 130);
    // With the right edge fixed at 130, a font that needs more than 12 pushes the left edge below
    // 118.
    EXPECT_GE(mark->width(),
              std::max(12, mark->fontMetrics().horizontalAdvance(QStringLiteral("=>"))));
    EXPECT_LE(mark->x(), 118);
}

TEST_F(PickerTest, DescriptionBreaksLinesAtCarriageReturns)
{
    auto *d = TEEEBeschreibung::Add(140, QStringLiteral("Erste Zeile \r\nZweite\rDritte"));
    EXPECT_EQ(d->height(), 140);
    EXPECT_EQ(d->Memo->geometry(), QRect(6, 10, 360, 140));
    EXPECT_TRUE(d->Memo->isReadOnly());
    // "\r\n" counts as one break and a lone "\r" as another, which gives three blocks; counting
    // both characters of the pair would give four.
    EXPECT_EQ(d->Memo->document()->blockCount(), 3);
}

TEST_F(PickerTest, CaptionsAreCutTo32Characters)
{
    // Builds a caption of 40 equal letters, 8 more than are kept.
    auto *row = TEEEIntFeld::Add(QString(40, u'c'), TARGET_ACC(GetInt, SetInt));
    EXPECT_EQ(row->Caption().size(), 32);
}

} // namespace

namespace {

// Indexed rows share one accessor pair; the position travels in the loader's CurrentIndex.
TEST(IndexedRowTest, RowsPublishTheirIndexBeforeEveryAccess)
{
    TPanelEnv env;
    TPropertyEditor::CreateListing();
    // Created with three empty entries, because the accessors index into the list without growing
    // it.
    QStringList captions(3);
    TEEAccessor<QString> acc;
    // The object argument is ignored; the current index alone selects the entry. Each row must
    // therefore publish its own index right before it reads or writes.
    acc.Get = [&](QObject *) { return captions[TPropertyEditor::CurrentIndex()]; };
    acc.Set = [&](QObject *, const QString &s) { captions[TPropertyEditor::CurrentIndex()] = s; };
    std::vector<TEEEZeichenfeld *> rows;
    for (int i = 0; i < 3; ++i) {
        rows.push_back(TEEEZeichenfeld::Add(QStringLiteral("Text %1").arg(i), acc));
        // The index is assigned after Add and must be in place before Show, which does the first
        // reads.
        rows.back()->Index = i;
        captions[i] = QStringLiteral("c%1").arg(i);
    }
    QObject target;
    TPropertyEditor::Show(TPropertyEditor::CurrentListing(), &target);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rows[std::size_t(i)]->Edit->text(), QStringLiteral("c%1").arg(i));
    // Points the shared index at another row on purpose. If row 2 wrote without publishing its own
    // index, "neu" would end up in entry 0.
    TPropertyEditor::SetCurrentIndex(0);
    Retype(rows[2]->Edit, QStringLiteral("neu"));
    EXPECT_EQ(captions, (QStringList{"c0", "c1", "neu"}));
}

} // namespace
