// Why a formula does not compile, told by the instrument on hover (run and edit mode) and by its
// formula rows in the property panel. Every built kind of the kinds table is walked, so kinds
// added later are covered as they land.
#include "uEERows.h"
#include "uEditPanel.h"
#include "uFormulaCheck.h"
#include "uInit.h"
#include "uMain.h"
#include "uPropertyEditor.h"
#include "uQVConvert.h"
#include "uQVKinds.h"
#include "uQVNumericDisp.h"
#include "uTabBar.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

const QString Single = QString::fromUtf8(SingleChannelMessage);
const QString Incomplete = QStringLiteral("Parser: Statement incomplete");

bool MustBeOneChannel(int inputKind)
{
    // These two kinds have to name exactly one channel; the other kinds take a whole expression.
    return inputKind == InputOutChannel || inputKind == InputTextChannel;
}

// A formula that fails for the input kind, and what the compile says about it.
QString BadFormula(int inputKind)
{
    // "#5+1" is a complete expression and fails only where a single channel is required. "#5+"
    // lacks its right operand and so fails as an expression too.
    return MustBeOneChannel(inputKind) ? QStringLiteral("#5+1") : QStringLiteral("#5+");
}
QString BadMessage(int inputKind)
{
    return MustBeOneChannel(inputKind) ? Single : Incomplete;
}

void SetFormula(TQVElement *e, const TFormulaBase *f, const QString &source)
{
    // The instrument's own formula goes through SetSource, while a sub-element has its field
    // written directly. The cast is needed because CompileFormulas hands out pointers to const.
    if (f == e)
        e->SetSource(source);
    else
        const_cast<TFormulaBase *>(f)->Source = source; // a sub-element, as its row sets it
}

// Hovers over w; the tooltip shown, or empty when nothing answered.
QString Hover(QWidget *w)
{
    const QPoint at(w->width() / 2, w->height() / 2);
    QHelpEvent e(QEvent::ToolTip, at, w->mapToGlobal(at));
    // The event must be accepted as well as a tooltip visible, because one from an earlier hover
    // may still be on the screen when this widget has nothing to tell.
    const bool answered = QApplication::sendEvent(w, &e) && e.isAccepted();
    return answered && QToolTip::isVisible() ? QToolTip::text() : QString();
}

class FormulaMessages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the form is built, so the tests do not depend on the separator of the
        // system's locale.
        SetDecimalSeparator(u',');
        form = std::make_unique<TMainForm>();
        Init(*form);
        form->resize(TMainForm::DesignWidth, TMainForm::DesignHeight);
        form->show();
    }
    void TearDown() override
    {
        // The tooltip is a window of its own and could otherwise outlast the form into the next
        // test.
        QToolTip::hideText();
        form.reset();
    }
    std::vector<const TInstrumentKind *> Built() const
    {
        std::vector<const TInstrumentKind *> kinds;
        for (const TInstrumentKind &k : InstrumentKinds())
            if (k.Built())
                kinds.push_back(&k);
        return kinds;
    }

    std::unique_ptr<TMainForm> form;
};

TEST_F(FormulaMessages, EveryKindTellsWhyOnHoverInRunAndEditMode)
{
    // With no built kind the loop below would pass without checking anything.
    ASSERT_FALSE(Built().empty());
    for (const TInstrumentKind *kind : Built()) {
        SCOPED_TRACE(kind->TypeTag);
        TQVElement *e = CreateInstrument(kind->Id);
        ASSERT_NE(e, nullptr);
        const std::vector<TNamedFormula> formulas = e->CompileFormulas();
        ASSERT_FALSE(formulas.empty());
        EXPECT_EQ(formulas.front().Formula, e) << "the instrument's own formula comes first";

        QStringList expected;
        for (const TNamedFormula &f : formulas) {
            SetFormula(e, f.Formula, BadFormula(f.Formula->InputKind));
            const QString why = BadMessage(f.Formula->InputKind);
            // The label is put in front only if the instrument has several formulas; a single one
            // gives the bare message.
            expected << (formulas.size() > 1 ? f.Label + QStringLiteral(": ") + why : why);
        }
        EXPECT_EQ(e->CompileMessage(), expected.join(u'\n'));

        form->TabBar->SelectTab(ModeRun);
        EXPECT_EQ(e->FramePenColor(), CompileErrorColor);
        EXPECT_EQ(Hover(e), expected.join(u'\n'));

        // Edit mode, and the formulas change without a compile: the snapshot tells the text now.
        form->TabBar->SelectTab(ModeEdit);
        // In edit mode the mouse meets this view and not the instrument, so the view has to answer
        // the hover with the instrument's current message.
        TEditCompView *view = EditCompOf(e);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(Hover(view), expected.join(u'\n'));
        // "#5" is valid for every input kind, both as a single channel and as an expression, so
        // all messages must vanish.
        for (const TNamedFormula &f : formulas)
            SetFormula(e, f.Formula, QStringLiteral("#5"));
        EXPECT_EQ(e->CompileMessage(), QString());
        EXPECT_EQ(Hover(view), QString()) << "nothing to tell, no tooltip";
        EXPECT_EQ(Hover(e), QString());
    }
}

TEST_F(FormulaMessages, SubElementsGoByTheirUse)
{
    auto *d = TQVNumericDisp::CreateNew();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->CompileFormulas().size(), 1u);
    EXPECT_EQ(d->CompileFormulas()[0].Label, "Eingang");
    d->SetSource(QStringLiteral("#1000"));
    // One formula: the message alone, exactly as the lexer gives it.
    EXPECT_EQ(d->CompileMessage(), "Lexer: Highest allowed Channel number #999");

    // Adding inputs changes the label of the first one: "Eingang" becomes "Eingang 1" once there
    // are several. The only output stays without a number and does not shift the count of the
    // inputs.
    TQVElement *out = TQVElement::CreateSubElement(d, InputOutChannel);
    TQVElement *in2 = TQVElement::CreateSubElement(d, InputDisplay);
    TQVElement *in3 = TQVElement::CreateSubElement(d, InputDisplay);
    const std::vector<TNamedFormula> f = d->CompileFormulas();
    ASSERT_EQ(f.size(), 4u);
    const std::pair<QString, const TFormulaBase *> want[] = {
        {"Eingang 1", d}, {"Ausgang", out}, {"Eingang 2", in2}, {"Eingang 3", in3}};
    for (std::size_t i = 0; i < f.size(); ++i) {
        EXPECT_EQ(f[i].Label, want[i].first) << i;
        EXPECT_EQ(f[i].Formula, want[i].second) << i;
    }
    // The second input is left as created and adds no line, so three of the four formulas report,
    // in the order of CompileFormulas.
    out->Source = QStringLiteral("#3;#4");
    in3->Source = QStringLiteral("(#1");
    EXPECT_EQ(d->CompileMessage(), "Eingang 1: Lexer: Highest allowed Channel number #999\n"
                                   "Ausgang: " + Single + "\n"
                                   "Eingang 3: Closing bracket expected");
}

TEST_F(FormulaMessages, FormulaRowsOfEveryKindSayWhatTheTooltipSays)
{
    int formulaRows = 0;
    for (const TInstrumentKind *kind : Built()) {
        SCOPED_TRACE(kind->TypeTag);
        TQVElement *e = CreateInstrument(kind->Id);
        ASSERT_NE(e, nullptr);
        TEEListing *listing = e->GetListing();
        ASSERT_NE(listing, nullptr);
        TPropertyEditor::Show(listing, e);
        for (std::size_t i = 0; i < listing->Rows.size(); ++i) {
            TEEEintrag *row = listing->Rows[i];
            // Rows without a message label are not formula rows, and hidden ones do not apply to
            // this instrument.
            if (!row->FormulaMessage() || row->isHidden())
                continue;
            ++formulaRows;
            SCOPED_TRACE(row->Caption().toStdString());
            auto *edit = row->findChild<QLineEdit *>();
            ASSERT_NE(edit, nullptr);
            // An output row must name one channel whatever the instrument's own input takes, so
            // the type of the row decides which bad formula and message fit.
            const bool output = dynamic_cast<TEEEAusgang *>(row) ||
                                dynamic_cast<TEEEAusgangUAuswahl *>(row);
            const int kindOfRow = output ? InputOutChannel : e->InputKind;
            const int baseHeight = row->height();

            edit->setFocus();
            // Changing the text is enough to bring up the message; Enter has not been pressed yet
            // and the instrument still has its old formula.
            edit->setText(BadFormula(kindOfRow));
            const QString why = BadMessage(kindOfRow);
            EXPECT_TRUE(row->FormulaMessage()->isVisibleTo(row));
            EXPECT_EQ(row->FormulaMessage()->text(), why);
            EXPECT_GT(row->height(), baseHeight) << "the message gets room of its own";
            for (std::size_t j = i + 1; j < listing->Rows.size(); ++j)
                if (!listing->Rows[j]->isHidden()) {
                    // QRect's bottom is the last line inside the row, hence the 1: a row at y 40
                    // with height 20 has its bottom at 59, and the next one starts at 60.
                    EXPECT_EQ(listing->Rows[j]->y(), row->geometry().bottom() + 1);
                    break;
                }
            // Applied, the instrument's tooltip tells the same.
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(edit, &enter);
            // Contained, not equal, because an instrument with several formulas adds labels and
            // perhaps further lines.
            EXPECT_TRUE(e->CompileMessage().contains(why));

            // A valid formula has to take the message and its extra height away again, and it
            // leaves no error behind for the rows that follow.
            edit->setText(QStringLiteral("#5"));
            QApplication::sendEvent(edit, &enter);
            EXPECT_TRUE(row->FormulaMessage()->isHidden());
            EXPECT_EQ(row->height(), baseHeight);
        }
        TPropertyEditor::Hide();
    }
    // Guards against a run in which every row was skipped and nothing was compared.
    EXPECT_GT(formulaRows, 0);
}

} // namespace
