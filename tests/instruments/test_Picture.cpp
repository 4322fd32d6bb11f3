// The picture display: the view modes with their sizes, the value picking a picture, pictures
// found in the project's folder, missing and broken files, count-driven rows and the size row,
// and the section.
#include "KindsEnv.h"
#include "uDependencies.h"
#include "uEENumberRows.h"
#include "uEEPickerRows.h"
#include "uQVPictureFile.h"
#include "uSheetBckgnd.h"

#include "../sheets/SheetEnv.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <climits>
#include <cmath>
#include <sys/stat.h>

namespace {

// A picture of size filled with colour, with a black band down its right quarter so that a
// cut-off right half can be seen.
QString MakePicture(const QString &path, QSize size, QColor colour)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    // The painter is a temporary and ends with this statement, which finishes the painting before
    // the image is saved. At 400 pixels wide the band covers 300 to 399.
    QPainter(&img).fillRect(size.width() * 3 / 4, 0, size.width() / 4, size.height(), Qt::black);
    EXPECT_TRUE(img.save(path));
    return path;
}

QRgb PixelAt(QWidget *w, QPoint p)
{
    // The grab renders the instrument with its children, so p counts from the outer corner, frame
    // included, and nothing has to be on the screen.
    return w->grab().toImage().pixel(p);
}

class PictureTest : public ::testing::Test
{
protected:
    TKindsEnv K;
    QTemporaryDir Dir;

    // The default is twice as wide as high, which the sizes expected in the tests rest on. Saving
    // creates no folders, so a subfolder in name must exist before the call.
    QString Pic(const QString &name, QSize size = QSize(400, 200), QColor c = Qt::red)
    {
        return MakePicture(Dir.filePath(name), size, c);
    }
};

TEST_F(PictureTest, NewPictureDisplay)
{
    auto *pic = TQVPicture::CreateNew();
    EXPECT_EQ(pic->size(), QSize(200, 200));
    EXPECT_EQ(pic->ViewMode(), vmFixWidth);
    EXPECT_EQ(pic->PicQty(), 1);
    EXPECT_EQ(pic->GetInitValue(), 1.0);
    EXPECT_EQ(pic->CurrentPicture(), 1);
    EXPECT_TRUE(pic->TimerRefresh);
    EXPECT_EQ(pic->FrameWidth(), 6);
    EXPECT_EQ(pic->Font().Color, 0x0000FF00u);
    EXPECT_EQ(pic->PicturePanel->geometry(), QRect(6, 6, 188, 188));
    // Without a picture the grey panel shows.
    EXPECT_EQ(PixelAt(pic, {100, 100}), QColor(0x80, 0x80, 0x80).rgb());
}

TEST_F(PictureTest, ViewModesSizeTheInstrument)
{
    struct Case
    {
        int mode;
        QSize instrument;
        QRect view;
    };
    // The frame takes 12 of each dimension and the picture is 400 x 200. Fixed width: 200 - 12 =
    // 188 wide, so 94 high, and 94 + 12 = 106. Fixed height: 188 high, so 376 wide, and 388 with
    // the frame. vmFit scales by the larger of 188 / 400 and 188 / 200, giving 376 x 188;
    // vmStretch drops the proportions.
    const Case cases[] = {
        {vmFixWidth, {200, 106}, {0, 0, 188, 94}},
        {vmFixHeight, {388, 200}, {0, 0, 376, 188}},
        {vmOrig, {412, 212}, {0, 0, 400, 200}},
        // Covers the panel's height; the right half reaches beyond the panel and is cut off.
        {vmFit, {200, 200}, {0, 0, 376, 188}},
        {vmStretch, {200, 200}, {0, 0, 188, 188}},
    };
    const QString file = Pic(QStringLiteral("wide.png"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        auto *pic = TQVPicture::CreateNew();
        pic->SetViewMode(c.mode);
        pic->SetPicFile(1, file);
        EXPECT_EQ(pic->size(), c.instrument);
        // The view counts from the panel's corner, the panel from the instrument's. Slots are
        // numbered from 1, like the pictures.
        EXPECT_EQ(pic->PictureImages[1]->geometry(), c.view);
        EXPECT_EQ(pic->PicturePanel->geometry(), QRect(QPoint(6, 6), c.instrument - QSize(12, 12)));
        // Red on the left; the band of the right quarter only where the mode shows it.
        EXPECT_EQ(PixelAt(pic, {20, 50}), QColor(Qt::red).rgb());
        // Ten pixels from the edge is still inside the frame of 6. In an instrument 200 wide that
        // is 184 in the panel: past the band's start at 141 when the view is 188 wide, but before
        // its start at 282 when vmFit makes the view 376 wide.
        const QRgb right = PixelAt(pic, {c.instrument.width() - 10, 50});
        EXPECT_EQ(right, c.mode == vmFit ? QColor(Qt::red).rgb() : QColor(Qt::black).rgb());
    }
}

TEST_F(PictureTest, ModeSetBeforeTheFileAdaptsAndAChangeOfWidthFollows)
{
    auto *pic = TQVPicture::CreateNew();
    pic->SetPicFile(1, Pic(QStringLiteral("wide.png")));
    ASSERT_EQ(pic->size(), QSize(200, 106));
    pic->SetWidth(300);
    EXPECT_EQ(pic->size(), QSize(300, 156)); // 12 + 288 / 2
    pic->SetViewMode(vmFixHeight);
    EXPECT_EQ(pic->size(), QSize(300, 156)); // 12 + 2 * 144 = 300 already
    // 62 - 12 = 50 high, so 100 wide, and 112 with the frame.
    pic->SetHeight(62);
    EXPECT_EQ(pic->size(), QSize(112, 62));
}

TEST_F(PictureTest, ValuePicksThePictureAndZeroHidesIt)
{
    auto *pic = TQVPicture::CreateNew();
    pic->SetPicQty(3);
    for (int n = 1; n <= 3; ++n)
        pic->SetPicFile(n, Pic(QStringLiteral("p%1.png").arg(n), {100, 100},
                               QColor::fromHsv(n * 100, 255, 255)));
    pic->SetSource(QStringLiteral("#5"));
    CompileAll();
    // Looks at all ten slots, whatever the count, and returns the first one shown, or 0. isHidden
    // tells whether the slot itself was hidden and does not depend on the window being shown, as
    // isVisible would.
    auto visiblePicture = [pic] {
        for (int n = 1; n <= 10; ++n)
            if (!pic->PictureImages[std::size_t(n)]->isHidden())
                return n;
        return 0;
    };
    EXPECT_EQ(visiblePicture(), 1);
    // Receiving only stores the value; with TimerRefresh set, the picture changes at the next
    // OnTimer.
    K.Receive(QStringLiteral("#5F2;"));
    EXPECT_EQ(visiblePicture(), 1); // not before the refresh
    K.Env.Term.OnTimer();
    EXPECT_EQ(visiblePicture(), 2);
    EXPECT_EQ(pic->CurrentPicture(), 2);
    // 0 hides the whole instrument and not just the picture; HideInRun records this. A later value
    // brings it back.
    K.Receive(QStringLiteral("#5F0;"));
    K.Env.Term.OnTimer();
    EXPECT_TRUE(pic->isHidden());
    EXPECT_TRUE(pic->HideInRun);
    // The comma is a decimal comma: 1.5 is rounded to picture 2.
    K.Receive(QStringLiteral("#5F1,5;"));
    K.Env.Term.OnTimer();
    EXPECT_FALSE(pic->isHidden());
    EXPECT_FALSE(pic->HideInRun);
    EXPECT_EQ(pic->CurrentPicture(), 2);
    // Above the count of 3, so the last picture is shown.
    K.Receive(QStringLiteral("#5F7;"));
    K.Env.Term.OnTimer();
    EXPECT_EQ(pic->CurrentPicture(), 3);
    // "Werte löschen" returns to the picture of the initial value.
    pic->ResetValue();
    EXPECT_EQ(pic->CurrentPicture(), 1);
    pic->SetInitValue(2);
    EXPECT_EQ(pic->CurrentPicture(), 2);
}

TEST_F(PictureTest, MissingOrBrokenFilesShowTheGreyPanel)
{
    QFile broken(Dir.filePath(QStringLiteral("broken.png")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The signature is that of a PNG, so the file passes for one by its start and then fails when
    // its content is decoded.
    broken.write("\x89PNG\r\n\x1a\nthis is not a picture");
    broken.close();
    QString why;
    EXPECT_TRUE(LoadPictureFile(broken.fileName(), &why).isNull());
    EXPECT_FALSE(why.isEmpty());

    // Four ways to have no picture: a broken file, a missing file by full path, one by bare name,
    // and no name at all.
    for (const QString &name : {broken.fileName(), Dir.filePath(QStringLiteral("none.png")),
                                QStringLiteral("none.png"), QString()}) {
        SCOPED_TRACE(name.toStdString());
        auto *pic = TQVPicture::CreateNew();
        pic->SetViewMode(vmOrig);
        pic->SetPicFile(1, name);
        EXPECT_TRUE(pic->PictureImages[1]->IsEmpty());
        EXPECT_EQ(pic->size(), QSize(200, 200));
        EXPECT_EQ(PixelAt(pic, {100, 190}), QColor(0x80, 0x80, 0x80).rgb());
        EXPECT_EQ(pic->PicFile(1), name); // the name stays as it was stored
    }
}

TEST_F(PictureTest, TransparentPartsShowTheGreyPanel)
{
    // The alpha channel is needed here; the RGB32 of MakePicture has none.
    QImage img(50, 50, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    const QString path = Dir.filePath(QStringLiteral("clear.png"));
    ASSERT_TRUE(img.save(path));
    auto *pic = TQVPicture::CreateNew();
    pic->SetPicFile(1, path);
    // The square picture is scaled to the full 188 x 188 panel, so this point lies on it and the
    // grey comes through from behind.
    EXPECT_EQ(PixelAt(pic, {100, 100}), QColor(0x80, 0x80, 0x80).rgb());
}

// A project folder copied elsewhere together with its pictures still shows them: names in the
// project's folder are stored bare and looked up there.
TEST_F(PictureTest, PicturesAreFoundInTheProjectFolder)
{
    QTemporaryDir place;
    const QString a = place.filePath(QStringLiteral("a/"));
    const QString b = place.filePath(QStringLiteral("b/"));
    ASSERT_TRUE(QDir().mkpath(a + QStringLiteral("bilder")));
    MakePicture(a + QStringLiteral("tank.png"), {400, 200}, Qt::red);
    MakePicture(a + QStringLiteral("bilder/pumpe.png"), {100, 100}, Qt::blue);

    K.Loader.SetProjectFile(a + QStringLiteral("anlage.zorp"));
    // Gives the picture rows the project's folder to open the dialog in, and the function that
    // shortens a chosen path to a name relative to it.
    TPropertyEditor::Files() =
        TEEFileContext{[this] { return K.Loader.ProjectDir(); },
                       [this](const QString &n) { return K.Loader.MakeRelative(n); }};
    auto *pic = TQVPicture::CreateNew();
    pic->SetPicQty(2);
    TPropertyEditor::Show(TQVPicture::Listing(), pic);
    std::vector<TEEEBildDatei *> rows;
    // Collects the rows in listing order, so rows[0] belongs to picture 1. All ten exist even with
    // a count of 2.
    for (TEEEintrag *row : TQVPicture::Listing()->Rows)
        if (auto *r = dynamic_cast<TEEEBildDatei *>(row))
            rows.push_back(r);
    ASSERT_EQ(rows.size(), 10u);
    QString dialogDir;
    // Takes the place of the file dialog: notes the folder it was asked to open and answers with a
    // full path, which the row then has to shorten.
    TPropertyEditor::Dialogs().PickPicture = [&](const QString &, const QString &dir,
                                                 const QString &) -> std::optional<QString> {
        dialogDir = dir;
        return a + QStringLiteral("tank.png");
    };
    rows[0]->PickFile();
    EXPECT_EQ(dialogDir, a);
    EXPECT_EQ(pic->PicFile(1), QStringLiteral("tank.png"));
    EXPECT_EQ(rows[0]->Edit->text(), QStringLiteral("tank.png"));
    rows[1]->Edit->setText(QStringLiteral("bilder/pumpe.png"));
    // setText does not emit editingFinished, so the signal is sent by hand to make the row pass
    // its text to the picture.
    emit rows[1]->Edit->editingFinished();
    EXPECT_EQ(pic->PicFile(2), QStringLiteral("bilder/pumpe.png"));
    EXPECT_FALSE(pic->PictureImages[2]->IsEmpty());
    const QString project = K.Write(pic);

    // The folder moves: only the copy remains.
    ASSERT_TRUE(QDir().mkpath(b + QStringLiteral("bilder")));
    for (const char *f : {"tank.png", "bilder/pumpe.png"})
        ASSERT_TRUE(QFile::copy(a + QLatin1String(f), b + QLatin1String(f)));
    ASSERT_TRUE(QDir(a).removeRecursively());
    K.Loader.SetProjectFile(b + QStringLiteral("anlage.zorp"));
    K.Read(project);
    auto *back = K.All<TQVPicture>().back();
    ASSERT_NE(back, pic);
    EXPECT_EQ(back->PicFile(1), QStringLiteral("tank.png"));
    EXPECT_FALSE(back->PictureImages[1]->IsEmpty());
    EXPECT_FALSE(back->PictureImages[2]->IsEmpty());
    EXPECT_EQ(back->size(), QSize(200, 106));
}

TEST_F(PictureTest, SheetBackgroundFindsItsPictureInTheProjectFolder)
{
    MakePicture(Dir.filePath(QStringLiteral("hg.png")), {40, 20}, Qt::green);
    K.Loader.SetProjectFile(Dir.filePath(QStringLiteral("p.zorp")));
    K.Env.Sheet->Background()->SetPicMode(pmOrig);
    // A bare name, looked up in the folder of p.zorp; the size of 40 x 20 shows that the file was
    // read.
    K.Env.Sheet->Background()->SetPicFile(QStringLiteral("hg.png"));
    EXPECT_EQ(K.Env.Sheet->Background()->LoadedPicture.size(), QSize(40, 20));
}

TEST_F(PictureTest, PictureRowsAndEntriesFollowTheCount)
{
    auto *pic = TQVPicture::CreateNew();
    pic->SetPicQty(3);
    pic->SetPicFile(2, QStringLiteral("zwei.png"));
    pic->SetPicFile(3, QStringLiteral("drei.png"));
    TPropertyEditor::Show(TQVPicture::Listing(), pic);
    auto shownRows = [] {
        int n = 0;
        for (TEEEintrag *row : TQVPicture::Listing()->Rows)
            if (dynamic_cast<TEEEBildDatei *>(row) && !row->isHidden())
                ++n;
        return n;
    };
    EXPECT_EQ(shownRows(), 3);
    EXPECT_TRUE(K.Write(pic).contains(QStringLiteral("picFile3 \"drei.png\"")));
    // The listing is still showing pic, and its rows follow the new count without another Show.
    pic->SetPicQty(1);
    EXPECT_EQ(shownRows(), 1);
    const QString text = K.Write(pic);
    // Picture 2 was given a name, but entries above the count are not written.
    EXPECT_FALSE(text.contains(QStringLiteral("picFile2")));
    EXPECT_FALSE(text.contains(QStringLiteral("picFile3")));
    EXPECT_TRUE(text.contains(QStringLiteral("picQty 1\r\npicFile1 \"\"\r\ninit 1\r\n")));
}

TEST_F(PictureTest, SizeRowFieldsFollowTheViewMode)
{
    auto *pic = TQVPicture::CreateNew();
    pic->SetPicFile(1, Pic(QStringLiteral("wide.png")));
    TPropertyEditor::Show(TQVPicture::Listing(), pic);
    TEEEIntPaar *size = nullptr;
    for (TEEEintrag *row : TQVPicture::Listing()->Rows)
        if (row->Caption() == QStringLiteral("Abmaße"))
            size = static_cast<TEEEIntPaar *>(row);
    ASSERT_NE(size, nullptr);
    struct Case
    {
        int mode;
        bool widthFree, heightFree;
        const char *width, *height;
    };
    // The cases run in order on one picture, and each starts from the size the last one left. 106
    // high gives 94 inside, so 188 wide and 200 again; vmOrig goes to 400 + 12 by 200 + 12; the
    // last two keep that size. A dimension that follows from the picture is read-only.
    const Case cases[] = {
        {vmFixWidth, true, false, "200", "106"}, {vmFixHeight, false, true, "200", "106"},
        {vmOrig, false, false, "412", "212"},    {vmFit, true, true, "412", "212"},
        {vmStretch, true, true, "412", "212"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        pic->SetViewMode(c.mode);
        EXPECT_EQ(size->Edit1->isReadOnly(), !c.widthFree);
        EXPECT_EQ(size->Edit2->isReadOnly(), !c.heightFree);
        EXPECT_EQ(size->Edit1->text(), QLatin1String(c.width));
        EXPECT_EQ(size->Edit2->text(), QLatin1String(c.height));
    }
}

TEST_F(PictureTest, SectionRoundTrip)
{
    EXPECT_EQ(SectionKeys(TQVPicture::Section()),
              QString("denom source showDenom showSource viewMode position size picQty picFile1 "
                      "picFile2 picFile3 picFile4 picFile5 picFile6 picFile7 picFile8 picFile9 "
                      "picFile10 init font frameColor framewidth")
                  .split(u' '));
    auto *pic = TQVPicture::CreateNew();
    QStringList lines = K.WriteLines(pic);
    // The section name and 13 of the 22 keys: with a count of 1, picFile2 to picFile10 are left
    // out.
    ASSERT_EQ(lines.size(), 14);
    EXPECT_TRUE(lines[11].endsWith(QStringLiteral(" color=$0000FF00")));
    // Of the font line only the colour is checked; it is taken out so that the rest compares as
    // one list.
    lines.removeAt(11);
    EXPECT_EQ(lines, QStringList({"QVPICTURE", "denom \"\"", "source \"\"", "showDenom false",
                                  "showSource false", "viewMode fixWidth", "position x=0 y=0",
                                  "size x=200 y=200", "picQty 1", "picFile1 \"\"", "init 1",
                                  "frameColor $00C0C0C0", "framewidth 6"}));

    const QString file = Pic(QStringLiteral("wide.png"));
    pic->SetViewMode(vmFixHeight);
    pic->SetPicQty(2);
    pic->SetPicFile(1, file);
    pic->SetPicFile(2, QStringLiteral("fehlt.png"));
    pic->SetInitValue(2.5);
    pic->SetDenom(QStringLiteral("Ventil"));
    pic->SetShowName(true);
    pic->SetSource(QStringLiteral("#9"));
    pic->SetShowSource(true);
    EXPECT_EQ(pic->CaptionLabel->text(), QStringLiteral("Ventil=#9"));
    const QString text = K.Write(pic);
    K.Read(text);
    auto *back = K.All<TQVPicture>().back();
    EXPECT_EQ(back->ViewMode(), vmFixHeight);
    EXPECT_EQ(back->PicQty(), 2);
    EXPECT_EQ(back->PicFile(1), file);
    EXPECT_EQ(back->GetInitValue(), 2.5);
    EXPECT_EQ(back->CurrentPicture(), 2);
    EXPECT_EQ(back->size(), pic->size());
    EXPECT_EQ(K.Write(back), text);

    auto *copy = static_cast<TQVPicture *>(pic->Duplicate());
    EXPECT_EQ(copy->PicFile(1), file);
    EXPECT_FALSE(copy->PictureImages[1]->IsEmpty());
    EXPECT_EQ(copy->Left(), 0);

    // Out-of-range values from a file.
    K.Read(QStringLiteral("QVPICTURE\r\npicQty 99\r\nviewMode zoom\r\n"));
    EXPECT_EQ(K.All<TQVPicture>().back()->PicQty(), 10);
    EXPECT_EQ(K.All<TQVPicture>().back()->ViewMode(), vmFixWidth);
}

// A missing picture says which file is missing and every place it was looked for, on the grey
// panel and in the tooltip.
TEST_F(PictureTest, AMissingPictureSaysWhereItWasLookedFor)
{
    K.Loader.SetProjectFile(Dir.filePath(QStringLiteral("anlage.zorp")));
    auto *pic = TQVPicture::CreateNew();
    pic->SetPicFile(1, QStringLiteral("bilder/tank.png"));
    const QString problem = pic->PictureProblem(1);
    EXPECT_TRUE(problem.contains(QStringLiteral("„bilder/tank.png“ fehlt"))) << problem.toStdString();
    // A relative name is searched in the project's folder and in the current directory, and the
    // message has to name both.
    EXPECT_TRUE(problem.contains(Dir.filePath(QStringLiteral("bilder/tank.png"))));
    EXPECT_TRUE(problem.contains(QDir::current().absoluteFilePath(QStringLiteral("bilder/tank.png"))));
    EXPECT_EQ(pic->ProblemLabel->text(), problem);
    EXPECT_TRUE(pic->ProblemLabel->isVisibleTo(pic));
    // Plain text, so that markup characters in a file name are shown as they are and not
    // interpreted.
    EXPECT_EQ(pic->ProblemLabel->textFormat(), Qt::PlainText);
    EXPECT_EQ(pic->toolTip(), problem);
    // Found once it is there; no file named, nothing to say.
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("bilder")));
    Pic(QStringLiteral("bilder/tank.png"));
    // The same name is set again: an unchanged name must not keep the file from being looked for
    // anew.
    pic->SetPicFile(1, QStringLiteral("bilder/tank.png"));
    EXPECT_TRUE(pic->PictureProblem(1).isEmpty());
    EXPECT_FALSE(pic->ProblemLabel->isVisibleTo(pic));
    EXPECT_TRUE(pic->toolTip().isEmpty());
    pic->SetPicFile(1, QString());
    EXPECT_TRUE(pic->PictureProblem(1).isEmpty());
}

// Files a project names that must not be decoded: not regular files (a FIFO would block the
// window forever at load) and pictures whose pixels would take too much memory (the size is
// read first). Each is refused with its reason on the grey panel.
TEST_F(PictureTest, FilesThatAreNotPicturesToLoadAreRefused)
{
    const QString fifo = Dir.filePath(QStringLiteral("rohr.png"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // 5700 x 5700 in two colours: a small file, 124 MiB once decoded.
    const QString huge = Dir.filePath(QStringLiteral("riesig.png"));
    {
        QImage mono(5700, 5700, QImage::Format_Mono);
        mono.fill(0);
        ASSERT_TRUE(mono.save(huge));
    }
    // Makes sure the file is small, so that the refusal rests on its pixels and not on its length.
    ASSERT_LT(QFileInfo(huge).size(), 200 * 1024);
    struct Case
    {
        QString file;
        QString reason;
    };
    const Case cases[] = {
        {fifo, QStringLiteral("keine gewöhnliche Datei")},
        {Dir.path(), QStringLiteral("keine gewöhnliche Datei")},
        {huge, QStringLiteral("zu groß: 5.700 × 5.700 Bildpunkte")},
    };
    // The expected text has the German thousands separator, as in 5.700, so the locale is set
    // before the message is made.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        auto *pic = TQVPicture::CreateNew();
        pic->SetPicFile(1, c.file);
        EXPECT_TRUE(pic->PictureImages[1]->IsEmpty());
        EXPECT_TRUE(pic->PictureProblem(1).contains(c.reason)) << pic->PictureProblem(1).toStdString();
        EXPECT_EQ(pic->toolTip(), pic->PictureProblem(1));
    }
    // The default locale is shared by the whole process. The loop uses EXPECT, so this line is
    // also reached after a failed case.
    QLocale::setDefault(QLocale::system());
}

// Every slot and every instrument naming the same file holds one decoded copy; a changed file
// is read again.
TEST_F(PictureTest, ThePicturesOfOneFileAreShared)
{
    const QString file = Pic(QStringLiteral("tank.png"), {64, 32});
    auto *a = TQVPicture::CreateNew();
    auto *b = TQVPicture::CreateNew();
    a->SetPicQty(3);
    for (int n = 1; n <= 3; ++n)
        a->SetPicFile(n, file);
    // From here a relative name is looked up in Dir, so the full path in a and the short name in b
    // lead to one file.
    K.Loader.SetProjectFile(Dir.filePath(QStringLiteral("anlage.zorp")));
    b->SetPicFile(1, QStringLiteral("tank.png")); // the same file by its name in the project
    // Equal addresses of the pixels prove sharing, where equal colours would not. constBits leaves
    // the shared data alone; bits would make a copy first.
    const uchar *bits = a->PictureImages[1]->Picture().constBits();
    ASSERT_NE(bits, nullptr);
    for (int n = 2; n <= 3; ++n)
        EXPECT_EQ(a->PictureImages[std::size_t(n)]->Picture().constBits(), bits);
    EXPECT_EQ(b->PictureImages[1]->Picture().constBits(), bits);

    QImage changed(64, 32, QImage::Format_RGB32);
    changed.fill(Qt::blue);
    QFile::remove(file);
    ASSERT_TRUE(changed.save(file));
    a->SetPicFile(1, file);
    EXPECT_NE(a->PictureImages[1]->Picture().constBits(), bits);
    EXPECT_EQ(a->PictureImages[1]->Picture().pixel(1, 1), QColor(Qt::blue).rgb());
}

// A picture 1 pixel wide and 300,000 high at the largest width in "Feste Breite": its height
// lies far beyond an int before it is limited.
TEST_F(PictureTest, AVeryNarrowPictureAtTheLargestWidth)
{
    QImage tall(1, 300000, QImage::Format_RGB32);
    tall.fill(Qt::red);
    const QString file = Dir.filePath(QStringLiteral("lang.png"));
    ASSERT_TRUE(tall.save(file));
    // Inside the frame 8988 remains, and 8988 x 300000 is 2,696,400,000, above the largest int of
    // 2,147,483,647. Both modes scale by the width here.
    for (const int mode : {vmFixWidth, vmFit}) {
        SCOPED_TRACE(mode);
        auto *pic = TQVPicture::CreateNew();
        pic->SetViewMode(mode);
        pic->SetWidth(9000);
        pic->SetPicFile(1, file);
        ASSERT_FALSE(pic->PictureImages[1]->IsEmpty());
        EXPECT_EQ(pic->width(), 9000);
        // Beyond the largest height: the height stays.
        EXPECT_EQ(pic->height(), 200);
        EXPECT_GT(pic->PictureImages[1]->height(), 0);
    }
    // Beyond the range the nearest end is returned, and 0 for NaN. Halves go to the even
    // neighbour: 2.5 to 2, 3.5 to 4.
    EXPECT_EQ(NearestInt(1e300), INT_MAX);
    EXPECT_EQ(NearestInt(-1e300), INT_MIN);
    EXPECT_EQ(NearestInt(std::nan("")), 0);
    EXPECT_EQ(NearestInt(2.5), 2);
    EXPECT_EQ(NearestInt(3.5), 4);
}

// In edit mode a value of 0 shows picture 1 instead of hiding the instrument.
TEST(PictureEditMode, ZeroShowsPictureOneInEditMode)
{
    TSheetEnv env;
    QTemporaryDir dir;
    auto *pic = TQVPicture::CreateNew();
    pic->SetPicQty(2);
    pic->SetPicFile(2, MakePicture(dir.filePath(QStringLiteral("z.png")), {20, 20}, Qt::blue));
    pic->SetInitValue(2);
    ASSERT_EQ(pic->CurrentPicture(), 2);
    // Edit mode comes before the 0: outside it the same value would hide the instrument.
    env.Host->EnterEditMode();
    pic->SetInitValue(0);
    EXPECT_EQ(pic->CurrentPicture(), 1);
    // HideInRun still records the 0, while the instrument itself is not hidden and can be edited.
    EXPECT_TRUE(pic->HideInRun);
    EXPECT_FALSE(pic->isHidden());
}

} // namespace
