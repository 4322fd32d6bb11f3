/*
 * Checks how compiling ties elements to channels and who receives a frame afterwards. Elements are
 * placed and compiled, then frames are fed and the log shows the hand-overs; after an edit to
 * Source or TimerRefresh the tests compile again. The kind passed to Place decides the role: 1
 * takes the result of a formula, 2 the text of one channel, 3 writes to a channel and receives
 * nothing, 4 takes numbers and, for a lone channel, also texts.
 */
#include "DependencyFixture.h"

#include "ULexer.h"

namespace {

using Strings = std::vector<std::string>;
using Elements = std::vector<TFormulaBase *>;

class Dependencies : public DependencyFixture
{
};

TEST_F(Dependencies, DisplayReceivesResultOnlyForItsChannels)
{
    auto *d = Place(0, "d", 1, "#5*2");
    CompileAll();
    EXPECT_TRUE(d->CompiledOk);
    EXPECT_TRUE(Feed("#5F10;"));
    // The result tells whether an element depends on the channel, and none does on 6. The frame
    // before it gave 10 * 2 = 20.
    EXPECT_FALSE(Feed("#6F10;"));
    EXPECT_EQ(Log, Strings{"d=20"});
    EXPECT_EQ(d->Value, 20.0);
    EXPECT_TRUE(d->ValuePending.load());
}

TEST_F(Dependencies, RepeatedChannelIsRegisteredOnceAndRecalculatedOnce)
{
    auto *d = Place(0, "d", 1, "#5+#5");
    CompileAll();
    // The element's own list keeps both mentions while the channel lists the element once;
    // otherwise one frame would log the result twice.
    EXPECT_EQ(ChannelVector(d->ChannelList), (std::vector<int>{5, 5}));
    EXPECT_EQ(Dependents(5), Elements{d});
    Feed("#5F3;");
    EXPECT_EQ(Log, Strings{"d=6"});
}

TEST_F(Dependencies, DeliveryFollowsSheetThenElementOrder)
{
    // Created out of sheet order on purpose: the sheets decide, not the creation.
    auto *c = Place(1, "c", 1, "#5*3");
    auto *a = Place(0, "a", 1, "#5");
    auto *b = Place(0, "b", 1, "#6+#5");
    Place(1, "x", 1, "#6");
    CompileAll();
    EXPECT_EQ(Dependents(5), (Elements{a, b, c}));
    // Channel 6 has no data yet and counts as 0, so b gives 0 + 10.
    Feed("#5F10;");
    EXPECT_EQ(Log, (Strings{"a=10", "b=10", "c=30"}));
}

TEST_F(Dependencies, TextChannelTakesExactlyOneChannel)
{
    auto *t = Place(0, "t", 2, "#7");
    auto *bad = Place(0, "bad", 2, "#7+1");
    auto *two = Place(0, "two", 2, "#7 #8");
    CompileAll();
    EXPECT_TRUE(t->CompiledOk);
    EXPECT_FALSE(bad->CompiledOk);
    EXPECT_FALSE(two->CompiledOk);
    EXPECT_EQ(Dependents(7), Elements{t});
    EXPECT_TRUE(Dependents(8).empty());
    Feed("#7Sabc;");
    Feed("#7F5;"); // a number is nothing for a text channel
    EXPECT_EQ(Log, Strings{"t:'abc'"});
}

TEST_F(Dependencies, InOutTakesTextsOnlyForASingleChannel)
{
    auto *single = Place(0, "single", 4, "#8");
    auto *complex = Place(0, "complex", 4, "#8*2");
    CompileAll();
    EXPECT_TRUE(single->CompiledOk);
    EXPECT_TRUE(complex->CompiledOk);
    EXPECT_FALSE(single->ComplexFormula);
    EXPECT_TRUE(complex->ComplexFormula);
    Feed("#8F4;");
    // The text goes to the lone channel only, not to the element that calculates #8*2.
    Feed("#8Shi;");
    EXPECT_EQ(Log, (Strings{"single=4", "complex=8", "single:'hi'"}));
}

TEST_F(Dependencies, InOutWithBadFormulaReceivesNothing)
{
    auto *e = Place(0, "e", 4, "#8*");
    CompileAll();
    EXPECT_FALSE(e->CompiledOk);
    // The text does name channel 8, but an element is registered only when its formula compiles.
    EXPECT_TRUE(Dependents(8).empty());
    Feed("#8F4;");
    Feed("#8Shi;");
    EXPECT_TRUE(Log.empty());
}

TEST_F(Dependencies, OutputChannelIsAWriterWithoutInputs)
{
    auto *out = Place(0, "out", 3, "#12");
    // Blanks count as an empty source, which SourceEmpty tells apart from a wrong one like #12+1.
    // Both leave OutChannel at 0.
    auto *empty = Place(0, "empty", 3, "  ");
    auto *complex = Place(0, "complex", 3, "#12+1");
    auto *text = Place(0, "text", 3, "'x'");
    CompileAll();

    EXPECT_TRUE(out->CompiledOk);
    EXPECT_EQ(out->OutChannel, 12);
    EXPECT_EQ(out->ChannelList.Count(), 0);
    EXPECT_EQ(Writers(12), Elements{out});
    EXPECT_TRUE(Dependents(12).empty());

    EXPECT_FALSE(empty->CompiledOk);
    EXPECT_TRUE(empty->SourceEmpty);
    EXPECT_EQ(empty->OutChannel, 0);

    EXPECT_FALSE(complex->CompiledOk);
    EXPECT_FALSE(complex->SourceEmpty);
    EXPECT_EQ(complex->OutChannel, 0);
    EXPECT_EQ(complex->ChannelList.Count(), 0);

    EXPECT_FALSE(text->CompiledOk);
    EXPECT_EQ(text->OutChannel, 0);

    Feed("#12F1;");
    Feed("#12Sx;");
    EXPECT_TRUE(Log.empty());
}

TEST_F(Dependencies, WriterThatIsAlreadyDependentIsNotListedAgain)
{
    auto *display = Place(0, "display", 1, "#9");
    CompileAll();
    // The call is made directly because compiling a display adds no writer. An element that
    // already depends on the channel is left out of its writers.
    Term.AddWriter(9, display);
    EXPECT_TRUE(Writers(9).empty());
}

TEST_F(Dependencies, ChannelWithoutDataEvaluatesZero)
{
    Place(0, "d", 1, "#40+#41");
    CompileAll();
    Feed("#41F2;");
    EXPECT_EQ(Log, Strings{"d=2"});
}

TEST_F(Dependencies, ValueReceivedBeforeCompileIsSeenLater)
{
    EXPECT_FALSE(Feed("#30F7;"));
    // A value is stored even when no element wants it, and compiling does not reset it: 7 + 1
    // gives 8 below.
    EXPECT_EQ(Term.Kanal[30].Value, 7.0);
    Place(0, "d", 1, "#30+#31");
    CompileAll();
    Feed("#31F1;");
    EXPECT_EQ(Log, Strings{"d=8"});
}

TEST_F(Dependencies, FailedFormulasAreNotRegistered)
{
    const char *bad[] = {"#5+", "#5000", "sinus(#5)", "max(#5,#6)", "'#5'"};
    std::vector<TRecordingElement *> elements;
    for (const char *src : bad)
        elements.push_back(Place(0, src, 1, src));
    CompileAll();
    for (auto *e : elements) {
        EXPECT_FALSE(e->CompiledOk) << e->TypeTag.toStdString();
        EXPECT_FALSE(e->SourceEmpty);
    }
    EXPECT_TRUE(Dependents(5).empty());
    Feed("#5F1;");
    Feed("#6F1;");
    EXPECT_TRUE(Log.empty());
}

TEST_F(Dependencies, RecompileRebuildsTheListsFromScratch)
{
    auto *d = Place(0, "d", 1, "#5");
    auto *o = Place(0, "o", 3, "#6");
    CompileAll();
    // A second run over unchanged elements must not list them twice.
    CompileAll();
    EXPECT_EQ(Dependents(5), Elements{d});
    EXPECT_EQ(Writers(6), Elements{o});

    d->Source = QStringLiteral("#7");
    o->Source = QStringLiteral("#8");
    CompileAll();
    EXPECT_TRUE(Dependents(5).empty());
    EXPECT_TRUE(Writers(6).empty());
    EXPECT_EQ(Dependents(7), Elements{d});
    EXPECT_EQ(Writers(8), Elements{o});
    EXPECT_EQ(o->OutChannel, 8);
    // InUse stays once a channel has been depended on.
    EXPECT_TRUE(Term.Kanal[5].InUse);
    EXPECT_TRUE(Term.Kanal[7].InUse);
    // Channel 8 is only written to, and a writer does not set InUse.
    EXPECT_FALSE(Term.Kanal[8].InUse);

    Feed("#5F1;");
    Feed("#7F2;");
    EXPECT_EQ(Log, Strings{"d=2"});
}

TEST_F(Dependencies, FormulaBrokenByAnEditLeavesNoProgramBehind)
{
    auto *d = Place(0, "d", 4, "#8*2");
    auto *t = Place(0, "t", 2, "#8");
    CompileAll();
    ASSERT_FALSE(d->UpnList.empty());

    // One text breaks off inside its quotes, the other lacks an operand, and in both cases the old
    // program has to go.
    d->Source = QStringLiteral("'unfinished");
    t->Source = QStringLiteral("#8+");
    CompileAll();
    EXPECT_FALSE(d->CompiledOk);
    EXPECT_FALSE(t->CompiledOk);
    // The old program pointed into the destroyed tokens: it must be gone with them.
    EXPECT_TRUE(d->UpnList.empty());
    EXPECT_TRUE(t->UpnList.empty());
    {
        // These calls bypass Decode, so the test takes the lock itself. With no program left, they
        // must hand over nothing.
        std::lock_guard lock(Term.DecodeLock);
        Calculate(d);
        DeliverText(d);
        DeliverText(t);
    }
    EXPECT_TRUE(Log.empty());
}

TEST_F(Dependencies, CalculateIgnoresElementsThatAreNoFormulaInput)
{
    auto *text = Place(0, "text", 2, "#3");
    auto *out = Place(0, "out", 3, "#3");
    CompileAll();
    std::lock_guard lock(Term.DecodeLock);
    Calculate(text);
    Calculate(out);
    DeliverText(out);
    EXPECT_TRUE(Log.empty());
}

TEST_F(Dependencies, SubElementsAreCompiledInTheirPlace)
{
    auto *slider = Place(0, "slider", 1, "#20");
    auto *line = Place(0, "line", 3, "#21");
    line->IsSubElement = true;
    CompileAll();
    EXPECT_TRUE(line->CompiledOk);
    EXPECT_EQ(line->OutChannel, 21);
    EXPECT_EQ(Dependents(20), Elements{slider});
}

TEST_F(Dependencies, NumbersUseEitherSeparatorAndLiteralsAlwaysTheDot)
{
    auto *d = Place(0, "d", 1, "#5*0.5");
    for (const QChar sep : {QChar(u','), QChar(u'.')}) {
        SetDecimalSeparator(sep);
        CompileAll();
        ASSERT_TRUE(d->CompiledOk);
        Feed("#5F3,5;");
        // 3.5 * 0.5 is 1.75: the comma in the frame is read under either setting, and the literal
        // keeps its dot.
        EXPECT_EQ(d->Value, 1.75);
        Feed("#5F5.5;");
        EXPECT_EQ(d->Value, 2.75);
    }
}

TEST_F(Dependencies, RefreshListHoldsTimerRefreshElementsInOrder)
{
    auto *b = Place(1, "b", 1, "#1");
    auto *a = Place(0, "a", 1, "#1");
    auto *quiet = Place(0, "quiet", 1, "#1");
    b->TimerRefresh = true;
    a->TimerRefresh = true;
    CompileAll();
    // b was created first but lies on sheet 1, so a comes before it; quiet did not ask for the
    // timer.
    const auto &list = RefreshList();
    EXPECT_EQ(Elements(list.begin(), list.end()), (Elements{a, b}));

    Feed("#1F2;");
    Term.OnTimer();
    // The frame marked the values as pending. The tick updates the display and clears the mark, so
    // the second tick finds nothing to do.
    EXPECT_EQ(a->Updates, 1);
    EXPECT_EQ(b->Updates, 1);
    EXPECT_EQ(quiet->Updates, 0);
    EXPECT_FALSE(a->ValuePending.load());
    Term.OnTimer(); // nothing pending any more
    EXPECT_EQ(a->Updates, 1);

    b->TimerRefresh = false;
    CompileAll();
    EXPECT_EQ(Elements(RefreshList().begin(), RefreshList().end()), Elements{a});
}

TEST_F(Dependencies, WithoutElementSourceNothingIsRegistered)
{
    Place(0, "d", 1, "#5");
    CompileAll();
    ASSERT_FALSE(Dependents(5).empty());
    SetElementSource(nullptr);
    // Compiling drops the earlier registrations even when there are no elements to read, so no
    // channel keeps pointing to an element of the removed source.
    CompileAll();
    EXPECT_TRUE(Dependents(5).empty());
    EXPECT_EQ(RefreshList().Count(), 0);
}

} // namespace
