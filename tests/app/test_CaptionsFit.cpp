// Captions are drawn whole in the fonts of a stock desktop: every ribbon button of every page and
// every text of every property row of every built kind fits its widget, and the widget its row.
#include "uEEEintrag.h"
#include "uInit.h"
#include "uMain.h"
#include "uPropertyEditor.h"
#include "uQVConvert.h"
#include "uQVControls.h"
#include "uQVKinds.h"
#include "uRibbonButton.h"
#include "uStatusShape.h"
#include "uTabBar.h"
#include "uTermSheet.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <gtest/gtest.h>

namespace {

// Why text does not fit w, or empty when it does.
QString Clipped(const QWidget *w, const QString &text, int need)
{
    // A widget that was hidden on purpose or has no text counts as fitting, and so does an exact
    // fit: a need of 80 px passes at width 80, while 81 gives the message. isHidden() is used
    // rather than isVisible(), so a widget that merely sits in a hidden parent is still measured.
    if (text.isEmpty() || w->isHidden() || need <= w->width())
        return QString();
    return QStringLiteral("\"%1\" needs %2 px, has %3").arg(text).arg(need).arg(w->width());
}

QString LabelClipped(const QLabel *label)
{
    // Wrapped text may break onto further lines, and rich text has markup in text() that is not
    // drawn, so a one-line width says nothing about either. Such labels are passed as fitting.
    if (label->wordWrap() || label->textFormat() == Qt::RichText)
        return QString();
    const QMargins m = label->contentsMargins();
    // The label's margin() applies on both sides, hence twice. Text 70 px wide with contents
    // margins of 1 and 1 and a margin of 2 needs 70 + 1 + 1 + 4 = 76 px.
    const int need = label->fontMetrics().horizontalAdvance(label->text()) + m.left() + m.right() +
                     2 * label->margin();
    return Clipped(label, label->text(), need);
}

QString ButtonClipped(const QAbstractButton *b)
{
    // The size hint already includes the frame and padding the button wants around its text, so it
    // is compared with the width as it is.
    return Clipped(b, b->text(), b->sizeHint().width());
}

// At the designed size and at the smallest the window allows.
class CaptionsFit : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        SetDecimalSeparator(u',');
        form = std::make_unique<TMainForm>();
        // Init comes before the resize because the smaller run reads minimumSize() from the
        // finished form, and both sizes are set before the window is shown.
        Init(*form);
        if (GetParam())
            form->resize(form->minimumSize());
        else
            form->resize(TMainForm::DesignWidth, TMainForm::DesignHeight);
        form->show();
    }
    void TearDown() override { form.reset(); }
    std::unique_ptr<TMainForm> form;
};

TEST_P(CaptionsFit, EveryRibbonButtonShowsItsCaptionWhole)
{
    const QList<TRibbonButton *> buttons = form->findChildren<TRibbonButton *>();
    ASSERT_FALSE(buttons.isEmpty());
    // One flag for each entry of the watched list below, in the same order. A caption added there
    // needs a larger array here.
    bool named[4] = {};
    for (TRibbonButton *b : buttons) {
        SCOPED_TRACE(b->Caption().toStdString());
        // The rectangle is in the button's own coordinates, so it is compared with the button's
        // width and height and not with its position.
        const QRect caption = b->CaptionRect();
        if (!b->Caption().isEmpty()) {
            // Inside the frame, with a pixel of air on either side.
            EXPECT_GE(caption.left(), 2);
            // QRect::right() is the last column inside the rectangle. In a button 60 px wide the
            // caption may end at column 57, which leaves 58 and 59 free, just as a left edge of 2
            // leaves 0 and 1 free.
            EXPECT_LE(caption.right(), b->width() - 3);
            EXPECT_LE(caption.bottom(), b->height() - 2);
        }
        // The button itself lies within the window.
        EXPECT_LT(b->mapTo(form.get(), QPoint(b->width() - 1, 0)).x(), form->width());
        const QStringList watched = {QStringLiteral("Textinstrumente"),
                                     QStringLiteral("Schaltinstrumente"),
                                     QString::fromUtf8("Werte löschen"),
                                     QStringLiteral("Hintergrund")};
        // Buttons that are not watched give -1 and set no flag. Without the flags, a caption that
        // vanished from the ribbon would simply not be checked, and the test would still pass.
        const int at = watched.indexOf(b->Caption());
        if (at >= 0)
            named[at] = true;
    }
    for (bool seen : named)
        EXPECT_TRUE(seen) << "a caption the ribbon is known to hold went missing";
}

TEST_P(CaptionsFit, RibbonButtonsStandSideBySideWithinTheirGroups)
{
    // A page wider than the window squeezes its groups: buttons then cover their neighbours'
    // captions, which the check of each button alone does not see.
    struct Page
    {
        int mode;
        QStringList captions; // the ribbon buttons the page must have, at least
    };
    // The lists are minimums: further buttons on a page do no harm, but a listed caption without a
    // visible button fails.
    const Page pages[] = {
        {ModeRun, {"Verbinden", "Trennen", QString::fromUtf8("Werte löschen")}},
        {ModeEdit,
         {"Entfernen", "Analog/Digital", "Diagramme", "Textinstrumente", "Schaltinstrumente",
          "Optische Instr.", "Erweiterte Instr.", "Kanalliste", "Hintergrund"}},
        {ModeConsole, {"Verbinden", "Trennen"}},
        {ModeTerminal, {"Verbinden", "Trennen"}},
        {ModeInterface, {"Entfernen", "Serielle", "UDP-Verbindung", "MQTT", "Verbindungstest"}},
    };
    for (const Page &p : pages) {
        SCOPED_TRACE(p.mode);
        form->TabBar->SelectTab(p.mode);
        // The page is read only after SelectTab, since currentWidget() is whichever page is in
        // front at that moment.
        QWidget *page = form->Notebook1->currentWidget();
        const QList<TRibbonButton *> buttons = page->findChildren<TRibbonButton *>();
        QStringList shown;
        // Only visible buttons count as shown, but the geometry checks further down run over
        // hidden ones too.
        for (TRibbonButton *b : buttons)
            if (b->isVisible())
                shown << b->Caption();
        for (const QString &caption : p.captions)
            EXPECT_TRUE(shown.contains(caption)) << caption.toStdString() << " missing";
        for (TRibbonButton *b : buttons) {
            SCOPED_TRACE(b->Caption().toStdString());
            const QWidget *group = b->parentWidget();
            // A button's geometry is relative to its parent, so it is held against the group's
            // rect(), which starts at 0,0 in the same coordinates.
            EXPECT_TRUE(group->rect().contains(b->geometry()));
            EXPECT_TRUE(page->rect().contains(group->geometry()));
            for (TRibbonButton *other : buttons) {
                // Positions can be compared only between buttons of one parent; in two groups both
                // first buttons may well stand at the same x. Touching edges are allowed: a button
                // over columns 0 to 39 and one starting at 40 do not intersect.
                if (other != b && other->parentWidget() == group) {
                    EXPECT_FALSE(b->geometry().intersects(other->geometry()))
                        << other->Caption().toStdString();
                }
            }
        }
    }
}

TEST_P(CaptionsFit, EveryPropertyRowOfEveryKindShowsItsTextsWhole)
{
    // Counts the rows over all kinds, so that the test cannot pass by having found nothing to
    // measure.
    int rows = 0;
    for (const TInstrumentKind &kind : InstrumentKinds()) {
        if (!kind.Built())
            continue;
        SCOPED_TRACE(kind.TypeTag);
        TQVElement *e = CreateInstrument(kind.Id);
        ASSERT_NE(e, nullptr);
        TEEListing *listing = e->GetListing();
        ASSERT_NE(listing, nullptr);
        // The rows are measured between Show and Hide, while the editor displays them. The loop
        // hides each listing before it goes on to the next kind.
        TPropertyEditor::Show(listing, e);
        for (TEEEintrag *row : listing->Rows) {
            ++rows;
            SCOPED_TRACE(row->Caption().toStdString());
            // Only direct children have a geometry in the row's coordinates, which the check of
            // the right edge relies on. The inner parts of a compound widget are left out for the
            // same reason.
            for (QWidget *w : row->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (w->isHidden())
                    continue;
                // Stays empty for widgets that are neither label nor button; for those only the
                // right edge is checked.
                QString why;
                if (auto *label = qobject_cast<QLabel *>(w))
                    why = LabelClipped(label);
                else if (auto *button = qobject_cast<QAbstractButton *>(w))
                    why = ButtonClipped(button);
                EXPECT_TRUE(why.isEmpty()) << why.toStdString();
                // In a row 200 px wide the last column is 199, so a widget whose right() is 199
                // still fits.
                EXPECT_LE(w->geometry().right(), row->width() - 1)
                    << w->metaObject()->className() << " reaches beyond its row";
            }
        }
        TPropertyEditor::Hide();
    }
    EXPECT_GT(rows, 0);
}

TEST_P(CaptionsFit, TheHelpTextOfEveryRibbonPageIsShownWhole)
{
    struct Page { int mode; QWidget *page; };
    const Page pages[] = {{ModeConsole, form->PageConsole},
                          {ModeTerminal, form->PageTerm},
                          {ModeInterface, form->PageInterface}};
    for (const Page &p : pages) {
        form->TabBar->SelectTab(p.mode);
        // The help label is found by its object name, and the page must hold exactly one. A
        // renamed label therefore fails here and does not slip past the checks below.
        const QList<QLabel *> helps = p.page->findChildren<QLabel *>(QStringLiteral("HelpText"));
        ASSERT_EQ(helps.size(), 1) << p.mode;
        const QLabel *help = helps.front();
        SCOPED_TRACE(help->text().left(30).toStdString());
        ASSERT_TRUE(help->isVisible());
        // The height check below asks how tall the text becomes when broken at the label's width.
        // Without word wrap the text could run out at the right and still pass it.
        ASSERT_TRUE(help->wordWrap());
        // Wrapped at the width it has, every line fits the height it has.
        EXPECT_LE(help->heightForWidth(help->width()), help->height())
            << "width " << help->width();
        // And the label itself lies inside the ribbon and the window.
        const QRect inRibbon(help->mapTo(form->Notebook1, QPoint(0, 0)), help->size());
        // A label tall enough for its text can still be cut off by the widget around it, so its
        // rectangle is also mapped into the ribbon and tested there.
        EXPECT_TRUE(form->Notebook1->rect().contains(inRibbon))
            << inRibbon.x() << "," << inRibbon.y() << " " << inRibbon.width() << "x"
            << inRibbon.height();
    }
}

TEST_P(CaptionsFit, TheTerminalShowsItsEightyColumnsBesideTheScrollBar)
{
    form->TabBar->SelectTab(ModeTerminal);
    QPlainTextEdit *memo = form->TerminalSheet->Memo1;
    ASSERT_TRUE(memo->isVisible());
    // The widest line is taken as TTerm::Columns times the letter M, plus the document's margin on
    // the left and on the right. The sum is held against the viewport, because the memo's own
    // width would include the scroll bar.
    const int need = memo->fontMetrics().horizontalAdvance(QString(TTerm::Columns, u'M')) +
                     2 * int(memo->document()->documentMargin());
    EXPECT_GE(memo->viewport()->width(), need);
}

TEST_P(CaptionsFit, EveryModeTabCanBeClickedBesideTheStatus)
{
    // The bounding box of both status widgets, so the gap between them is closed to tabs as well.
    const QRect status = form->ConnectStatus3->geometry().united(form->Alive->geometry());
    for (int i = 0; i < form->TabBar->Count(); ++i) {
        QWidget *tab = form->TabBar->Tab(i);
        SCOPED_TRACE(tab->objectName().toStdString() + " " + std::to_string(i));
        const QRect r(tab->mapTo(form.get(), QPoint(0, 0)), tab->size());
        EXPECT_LE(r.right(), form->width() - 1);
        EXPECT_FALSE(r.intersects(status));
        // childAt() returns the innermost widget at the point, which may be a part of the tab and
        // not the tab itself, so descendants are accepted too. With no child there it returns null
        // and the check fails.
        QWidget *top = form->childAt(r.center());
        EXPECT_TRUE(top == tab || tab->isAncestorOf(top))
            << "covered by " << (top ? top->metaObject()->className() : "nothing");
    }
}

TEST(CaptionsFitSmallest, TheWindowCannotBeMadeNarrowerThanItsTabsAndStatus)
{
    TMainForm form;
    Init(form);
    form.show();
    // Deliberately smaller than the window permits; Qt raises the size to the minimum, which the
    // next line observes.
    form.resize(400, 200);
    EXPECT_GE(form.width(), form.minimumWidth());
    // The minimum must reach at least the right end of the last tab: with the bar at x = 10 and
    // tabs 600 px wide, that is 610.
    EXPECT_GE(form.minimumWidth(), form.TabBar->x() + form.TabBar->TabsWidth());
    // A minimum above the design width would make the run at the designed size impossible, since
    // its resize would be raised as well.
    EXPECT_LE(form.minimumWidth(), TMainForm::DesignWidth);
}

// Bool() runs each test with false and then true; the function turns these into the readable
// suffixes Designed and Smallest.
INSTANTIATE_TEST_SUITE_P(Sizes, CaptionsFit, ::testing::Bool(), [](const auto &info) {
    return std::string(info.param ? "Smallest" : "Designed");
});

} // namespace
