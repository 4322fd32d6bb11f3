// Sheets following the tab strip, the "QVSHEET" section and the background picture.
#include "SheetEnv.h"

#include "uEENumberRows.h"

#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Instrument sections carry no sheet number. Each one lands on the sheet whose QVSHEET section
// came last before it, so "A" goes to sheet 0 and both "B" and "C" go to sheet 1, while sheet 2
// stays empty.
TEST(SheetOps, ThreeSheetSectionsMakeThreeSheetsWithTheirInstruments)
{
    TSheetEnv env;
    const QByteArray file = "QVSHEET\r\nname \"Eins\"\r\nbckColor $00112233\r\n"
                            "QVNUMERICDISP\r\ndenom \"A\"\r\nposition x=10 y=20\r\n"
                            "QVSHEET\r\nname \"Zwei\"\r\n"
                            "QVNUMERICOUT\r\ndenom \"B\"\r\nposition x=30 y=40\r\n"
                            "QVNUMERICDISP\r\ndenom \"C\"\r\nposition x=50 y=60\r\n"
                            "QVSHEET\r\nname \"Drei\"\r\neditColor $00445566\r\n";
    env.Load(file);
    // ASSERT rather than EXPECT, because the indexes 0 to 2 used below need three sheets and three
    // tabs to exist.
    ASSERT_EQ(env.Host->Sheets().Count(), 3);
    ASSERT_EQ(env.Strip()->Count(), 3);
    EXPECT_EQ(env.Strip()->Caption(0), "Eins");
    EXPECT_EQ(env.Strip()->Caption(1), "Zwei");
    EXPECT_EQ(env.Strip()->Caption(2), "Drei");
    EXPECT_EQ(env.SheetAt(0)->Background()->BckColor(), 0x00112233u);
    EXPECT_EQ(env.SheetAt(2)->Background()->EditColor(), 0x00445566u);

    struct Expect { int sheet; QString denom; int left, top; };
    const std::vector<Expect> expected{{0, "A", 10, 20}, {1, "B", 30, 40}, {1, "C", 50, 60}};
    std::vector<int> counts(3, 0);
    for (const Expect &x : expected) {
        const auto &els = env.SheetAt(x.sheet)->Elements();
        auto it = std::find_if(els.begin(), els.end(),
                               [&](TQVElement *e) { return e->Denom() == x.denom; });
        // A missing instrument ends the test here, before the end iterator would be dereferenced.
        // The streamed denom tells which entry of the table failed.
        ASSERT_NE(it, els.end()) << x.denom.toStdString();
        // The sheet itself is the parent widget, so Left and Top count from the sheet's corner and
        // can be compared directly with the x and y of the file.
        EXPECT_EQ((*it)->parentWidget(), env.SheetAt(x.sheet));
        EXPECT_EQ((*it)->Left(), x.left);
        EXPECT_EQ((*it)->Top(), x.top);
    }
    EXPECT_TRUE(env.SheetAt(2)->Elements().empty());
    // The last section's sheet is current and the only one shown.
    EXPECT_EQ(env.Current(), env.SheetAt(2));
    EXPECT_FALSE(env.SheetAt(0)->isVisible());
    EXPECT_TRUE(env.SheetAt(2)->isVisible());
}

TEST(SheetOps, TheTabStripSitsOneLineAboveTheHostsBottomBelowTheSheets)
{
    TSheetEnv env;
    for (const QSize size : {QSize(800, 621), QSize(954, 509), QSize(300, 200)}) {
        env.Host->resize(size);
        // The strip is 20 high and starts 21 above the host's height, which leaves one row free
        // below it. With a height of 621 it covers rows 600 to 619 and row 620 stays empty.
        EXPECT_EQ(env.Strip()->geometry(), QRect(0, size.height() - 21, size.width(), 20));
        // QRect::bottom() is the last row inside the rectangle, so height - 22 means the sheet
        // ends directly above the strip: row 599 for a height of 621.
        EXPECT_EQ(env.Current()->geometry().bottom(), size.height() - 22);
    }
}

TEST(SheetOps, DeletingAndMovingTabsKeepsSheetsInStep)
{
    TSheetEnv env;
    env.Strip()->AddTab();
    env.Strip()->AddTab();
    ASSERT_EQ(env.Host->Sheets().Count(), 3);
    // The pointers identify the sheets while their indexes change. After both moves the order is
    // s[2], s[0], s[1]. DeleteTab(2) then removes s[1], so that pointer must not be used from
    // there on.
    std::vector<TSheet *> s{env.SheetAt(0), env.SheetAt(1), env.SheetAt(2)};
    env.Strip()->SetCaption(0, "a");
    env.Strip()->SetCaption(1, "b");
    env.Strip()->SetCaption(2, "c");

    env.Strip()->SelectTab(1);
    EXPECT_EQ(env.Current(), s[1]);
    env.Strip()->MoveRight(1); // selected tab moves right and stays selected
    EXPECT_EQ(env.Strip()->ActiveIndex(), 2);
    EXPECT_EQ(env.SheetAt(2), s[1]);
    EXPECT_EQ(env.SheetAt(1), s[2]);
    EXPECT_EQ(env.Current(), s[1]);
    EXPECT_EQ(s[1]->Background()->SheetName(), "b");

    env.Strip()->MoveLeft(1); // tab "c" back to index 1 -> now index 0
    EXPECT_EQ(env.SheetAt(0), s[2]);
    EXPECT_EQ(env.SheetAt(1), s[0]);

    // Deleting the selected last tab selects its left neighbour and its sheet.
    env.Strip()->DeleteTab(2);
    // With "b" gone the order is "c", "a". The selection goes to index 1, which is s[0] because
    // the two moves had shifted it there.
    ASSERT_EQ(env.Host->Sheets().Count(), 2);
    EXPECT_EQ(env.Strip()->ActiveIndex(), 1);
    EXPECT_EQ(env.Current(), s[0]);
    EXPECT_TRUE(s[0]->isVisible());
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(env.SheetAt(i)->Background()->SheetName(), env.Strip()->Caption(i));

    // Deleting the selected first tab: the former second becomes index 0 and current.
    env.Strip()->SelectTab(0);
    env.Strip()->DeleteTab(0);
    ASSERT_EQ(env.Host->Sheets().Count(), 1);
    EXPECT_EQ(env.Current(), s[0]);
    EXPECT_EQ(env.Strip()->ActiveIndex(), 0);
}

TEST(SheetOps, DeletingASheetDestroysItsInstrumentsAndForgetsThem)
{
    TSheetEnv env;
    env.Strip()->AddTab();
    env.Strip()->SelectTab(1);
    TQVNumericDisp *d = env.NewDisp(0, 0);
    d->SetSource("#3");
    // The channel lists the instrument as a dependent once its source has been compiled. Without
    // this step the check below would have nothing to prove.
    CompileAll();
    ASSERT_TRUE(env.Term.Kanal[3].Dependents.Contains(d));
    // QPointer turns null when its QObject is destroyed, so it can be asked after the deletion,
    // which the raw pointer d does not allow. From there on d serves only as a value to search
    // for.
    QPointer<TQVNumericDisp> alive(d);
    env.Strip()->SelectTab(0);
    env.Strip()->DeleteTab(1);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(env.Term.Kanal[3].Dependents.Count(), 0);
    EXPECT_FALSE(RefreshList().Contains(d));
    // A frame for the channel reaches nothing dead.
    std::lock_guard lock(env.Term.DecodeLock);
    // The frame addresses channel 3, the one the deleted instrument depended on. A leftover entry
    // in the list would be followed here. The lock is declared after env, so it is released before
    // env is destroyed.
    env.Term.Decode(QStringLiteral("#3F1;"), nullptr);
}

TEST(SheetOps, EditColourReachesTheStripAtOnceBackgroundColourOnlyOnChange)
{
    TSheetEnv env;
    TSheetBckgnd *bg = env.Current()->Background();
    env.Host->LeaveEditMode();
    bg->SetEditColor(0x00010203);
    // The edit colour shows although the host is in run mode. The background colour set next is
    // only stored and does not replace it on the strip.
    EXPECT_EQ(env.Strip()->StripColour(), 0x00010203u); // in run mode too
    bg->SetBckColor(0x00040506);
    EXPECT_EQ(env.Strip()->StripColour(), 0x00010203u);
    // The host is already in run mode, yet the repeated call is what brings the stored background
    // colour to the strip.
    env.Host->LeaveEditMode();
    EXPECT_EQ(env.Strip()->StripColour(), 0x00040506u);
    env.Host->EnterEditMode();
    EXPECT_EQ(env.Strip()->StripColour(), 0x00010203u);
    EXPECT_EQ(env.Host->HostColour(), 0xD2EAECu);
}

TEST(SheetOps, NewProjectLeavesOneEmptyDefaultSheet)
{
    TSheetEnv env;
    env.NewDisp(5, 5);
    env.Strip()->AddTab();
    env.Strip()->SelectTab(1);
    env.NewDisp(5, 5);
    // A colour other than the default, so that the check after NewProject() proves a real reset.
    env.Current()->Background()->SetBckColor(1);
    env.Host->NewProject();
    ASSERT_EQ(env.Host->Sheets().Count(), 1);
    EXPECT_TRUE(env.SheetAt(0)->Elements().empty());
    EXPECT_EQ(env.Strip()->Caption(0), "Blatt 1");
    EXPECT_EQ(env.Current(), env.SheetAt(0));
    EXPECT_EQ(env.SheetAt(0)->Background()->BckColor(), TSheetBckgnd::DefaultBckColor);
    EXPECT_TRUE(env.Host->Sheets().ReuseFirstSheet);
}

// The mode and the wished size go in, w and h are the rendered size that must come out.
struct ScaleCase
{
    int mode, picWidth, picHeight, w, h;
};

// The picture is 400 by 200, a ratio of 2 to 1. A fixed width of 800 gives 800 * 200 / 400 = 400
// as height, and a fixed height of 100 gives a width of 200. The wish that a mode does not use,
// such as 555, must have no influence.
TEST(SheetBackground, ScalingModesGiveTheirSizes)
{
    TSheetEnv env;
    QTemporaryDir dir;
    const QString path =
        TSheetEnv::WritePicture(dir.filePath("pic.png"), QSize(400, 200), Qt::red);
    ASSERT_FALSE(path.isEmpty());
    const std::vector<ScaleCase> cases{
        {pmFixWidth, 800, 555, 800, 400}, {pmFixHeight, 555, 100, 200, 100},
        {pmOrig, 10, 10, 400, 200},       {pmStretch, 321, 123, 321, 123},
        {pmFixWidth, 333, 10, 333, 167}, // 166.5 rounds to the nearest
    };
    for (const ScaleCase &c : cases) {
        TSheetBckgnd *bg = env.Current()->Background();
        bg->SetPicFile(path);
        bg->SetPicWidth(c.picWidth);
        bg->SetPicHeight(c.picHeight);
        // The same background serves all cases, so each starts in the mode left by the one before.
        // The rendering is checked only after the mode is set as the last of the four values.
        bg->SetPicMode(c.mode);
        EXPECT_EQ(bg->RenderedWidth(), c.w) << c.mode;
        EXPECT_EQ(bg->RenderedHeight(), c.h) << c.mode;
        EXPECT_EQ(bg->Rendered.size(), QSize(c.w, c.h)) << c.mode;
    }
    // Over 9000 is ignored; a missing file empties the picture but keeps the last rendering.
    TSheetBckgnd *bg = env.Current()->Background();
    bg->SetPicWidth(9001);
    // A width over the limit is rejected as a whole and not cut to 9000, so the 333 of the last
    // case remains.
    EXPECT_EQ(bg->PicWidth(), 333);
    bg->SetPicFile(dir.filePath("missing.png"));
    EXPECT_TRUE(bg->LoadedPicture.isNull());
    EXPECT_FALSE(bg->Rendered.isNull());
}

TEST(SheetBackground, ShownSizeFollowsTheMode)
{
    TSheetEnv env;
    QTemporaryDir dir;
    const QString path =
        TSheetEnv::WritePicture(dir.filePath("pic.png"), QSize(400, 200), Qt::blue);
    ASSERT_FALSE(path.isEmpty());
    TSheetBckgnd *bg = env.Current()->Background();
    bg->SetPicFile(path);
    bg->SetPicWidth(600);
    bg->SetPicHeight(50);
    const std::vector<std::array<int, 3>> cases{
        {pmStretch, 600, 50}, {pmFixWidth, 600, 300}, {pmFixHeight, 100, 50}, {pmOrig, 400, 200}};
    // The wishes of 600 and 50 survive the mode changes. pmFixWidth shows a height of 600 * 200 /
    // 400 = 300, yet pmFixHeight afterwards still starts from 50 and gets 50 * 400 / 200 = 100 as
    // width.
    for (const auto &c : cases) {
        bg->SetPicMode(c[0]);
        EXPECT_EQ(bg->ShownWidth(), c[1]) << c[0];
        EXPECT_EQ(bg->ShownHeight(), c[2]) << c[0];
    }
}

TEST(SheetBackground, PictureLargerThanTheSheetIsClippedNotScaled)
{
    TSheetEnv env;
    env.Host->LeaveEditMode();
    QTemporaryDir dir;
    const QString path =
        TSheetEnv::WritePicture(dir.filePath("big.png"), QSize(2000, 1500), QColor(10, 200, 30));
    ASSERT_FALSE(path.isEmpty());
    TSheetBckgnd *bg = env.Current()->Background();
    bg->SetPicMode(pmOrig);
    bg->SetPicFile(path);
    const QImage shot = env.Current()->grab().toImage();
    // The sheet keeps its own size although the picture is larger in both directions. The equal
    // sizes also make the shot's last pixel the sheet's lower right corner.
    ASSERT_EQ(shot.size(), env.Current()->size());
    EXPECT_EQ(QColor(shot.pixel(shot.width() - 1, shot.height() - 1)), QColor(10, 200, 30));
}

} // namespace

namespace {
TEST(SheetBackground, SizeRowEditableFieldsFollowTheMode)
{
    TSheetEnv env;
    TSheetBckgnd *bg = env.Current()->Background();
    bg->ShowProperties();
    ASSERT_EQ(TPropertyEditor::CurrentObject(), bg);
    TEEEIntPaar *row = nullptr;
    // The row is found by its type, since qobject_cast gives null for the other kinds. The loop
    // does not stop at a hit, so the last matching row would win.
    for (TEEEintrag *r : TSheetBckgnd::Listing()->Rows)
        if (auto *p = qobject_cast<TEEEIntPaar *>(r))
            row = p;
    ASSERT_NE(row, nullptr);
    // mode, width editable, height editable
    const std::vector<std::array<int, 3>> cases{
        {pmStretch, 1, 1}, {pmFixWidth, 1, 0}, {pmFixHeight, 0, 1}, {pmOrig, 0, 0}};
    for (const auto &c : cases) {
        bg->SetPicMode(c[0]);
        // Edit1 is the width and Edit2 the height. A field is open exactly when the mode uses its
        // value, so pmFixWidth locks the height and pmOrig locks both.
        EXPECT_EQ(!row->Edit1->isReadOnly(), bool(c[1])) << c[0];
        EXPECT_EQ(!row->Edit2->isReadOnly(), bool(c[2])) << c[0];
    }
    EXPECT_EQ(row->Edit1->text(), "0"); // no picture: nothing rendered in "Originalgröße"
    bg->SetPicMode(pmStretch);
    bg->SetPicWidth(700);
    // The setter alone updates the open property row. ShowProperties() is not called again.
    EXPECT_EQ(row->Edit1->text(), "700");
}

TEST(SheetBackground, ReadOnlySizeFieldsApplyNothingOnEnter)
{
    TSheetEnv env;
    TSheetBckgnd *bg = env.Current()->Background();
    bg->SetPicMode(pmStretch);
    bg->SetPicWidth(640);
    bg->SetPicHeight(480);
    bg->ShowProperties();
    TEEEIntPaar *row = nullptr;
    for (TEEEintrag *r : TSheetBckgnd::Listing()->Rows)
        if (auto *p = qobject_cast<TEEEIntPaar *>(r))
            row = p;
    ASSERT_NE(row, nullptr);
    struct Case { int mode; QLineEdit *edit; };
    // Each entry pairs a mode with a field that the mode locks. pmOrig locks both fields and
    // therefore appears twice.
    for (const Case &c : {Case{pmFixWidth, row->Edit2}, Case{pmFixHeight, row->Edit1},
                          Case{pmOrig, row->Edit1}, Case{pmOrig, row->Edit2}}) {
        bg->SetPicMode(c.mode);
        ASSERT_TRUE(c.edit->isReadOnly()) << c.mode;
        // Read-only stops only the user's typing, setText() still works. The field thus holds a
        // value that would be applied if the handler ignored the lock.
        c.edit->setText("123");
        emit c.edit->editingFinished(); // what Enter in the field reports
        // Both values are checked, because a wrong handler could also write the other one.
        EXPECT_EQ(bg->PicWidth(), 640) << c.mode;
        EXPECT_EQ(bg->PicHeight(), 480) << c.mode;
    }
    // The editable field still applies.
    bg->SetPicMode(pmFixWidth);
    row->Edit1->setText("320");
    emit row->Edit1->editingFinished();
    EXPECT_EQ(bg->PicWidth(), 320);
}
} // namespace
