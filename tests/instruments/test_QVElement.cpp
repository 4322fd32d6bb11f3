/*
 * Exercises the base instrument through a probe whose overrides count the hooks the base calls,
 * and through an edit companion that counts syncs and redrawn marks. The tests go from setters and
 * drawing, over membership in sheets and compile colours, to the hand-over of values between
 * threads and the sending of numbers with its activity bar. The fixture supplies the sheet and the
 * terminal that elements attach to. Factory, gate and status line are shared beyond one element,
 * so tests that change them clear them before or after use.
 */
#include "InstrumentEnv.h"
#include "TestSupport.h"
#include "uCompileStates.h"
#include "uQVColor.h"
#include "uQVControls.h"
#include "uSendAnim.h"
#include "uStatusLine.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>
#include <latch>
#include <thread>

namespace {

// Exposes the send convention of the base.
class TProbe : public TQVElement
{
public:
    using TQVElement::ResizeSelf;
    using TQVElement::SendCommand;
    using TQVElement::SendNumber;
    using TQVElement::TQVElement;
    // Counts of the hooks the base has called. The overrides do nothing else, so a test sees
    // whether and how often a setter reached its hook.
    int Captions = 0;
    int Sources = 0;
    int Layouts = 0;
    void UpdateCaption() override { ++Captions; }
    void SourceChanged() override { ++Sources; }
    void Relayout() override { ++Layouts; }
};

// Stands in for the edit companion of an element. It counts into integers owned by the test,
// because the element owns the companion and destroys it with itself.
class TCountingEditComp : public TEditComp
{
public:
    explicit TCountingEditComp(int *syncs, int *marks) : m_syncs(syncs), m_marks(marks) {}
    void Sync() override { ++*m_syncs; }
    void GeometryChanged() override { ++*m_marks; }

private:
    // Borrowed, not owned: both integers have to be declared before the element that holds this
    // object, so that they outlive it.
    int *m_syncs;
    int *m_marks;
};

class ElementTest : public ::testing::Test
{
protected:
    // Built anew for every test. Probes on a test's stack die before it and so leave their parent
    // sheet before the sheet itself is destroyed.
    TInstrumentEnv Env;
};

TEST_F(ElementTest, NewElementHasBaseDefaults)
{
    TProbe e(Env.Sheet);
    EXPECT_EQ(e.FrameWidth(), 6);
    // Colours are plain numbers with red in the lowest byte and blue in the third, the reverse of
    // the usual RGB notation.
    EXPECT_EQ(e.FrameColor(), 0x00C0C0C0u);
    EXPECT_EQ(e.FramePenColor(), 0x00C0C0C0u);
    EXPECT_EQ(e.GetBckGndColor(), 0x00FFFFFFu);
    EXPECT_EQ(e.geometry(), QRect(0, 0, 0, 0));
    EXPECT_EQ(e.parentWidget(), Env.Sheet);
    EXPECT_EQ(e.Value, 0.0);
    EXPECT_FALSE(e.IsSubElement);
}

// The limit of 9000 is inclusive. A larger value is dropped rather than clamped: after 120,
// setting 9001 still reads 120, while a clamp would read 9000.
TEST_F(ElementTest, GeometryAboveLimitIsIgnored)
{
    struct Case
    {
        const char *name;
        // Setter and getter are held as member pointers, so one loop body checks the four
        // properties alike.
        void (TQVElement::*set)(int);
        int (TQVElement::*get)() const;
    };
    const Case cases[] = {{"left", &TQVElement::SetLeft, &TQVElement::Left},
                          {"top", &TQVElement::SetTop, &TQVElement::Top},
                          {"width", &TQVElement::SetWidth, &TQVElement::Width},
                          {"height", &TQVElement::SetHeight, &TQVElement::Height}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TProbe e(Env.Sheet);
        (e.*c.set)(120);
        (e.*c.set)(9001);
        EXPECT_EQ((e.*c.get)(), 120);
        (e.*c.set)(9000);
        EXPECT_EQ((e.*c.get)(), 9000);
    }
}

// Names keep their first 32 characters and formulas their first 255. A cut value is still accepted
// and calls its hook once.
TEST_F(ElementTest, NameAndFormulaAreCut)
{
    TProbe e(Env.Sheet);
    e.SetDenom(QString(40, u'n'));
    EXPECT_EQ(e.Denom(), QString(32, u'n'));
    EXPECT_EQ(e.Captions, 1);
    e.SetSource(QString(300, u'1'));
    EXPECT_EQ(e.GetSource().size(), 255);
    EXPECT_EQ(e.Sources, 1);
    e.SetDenom(QStringLiteral("Temp"));
    EXPECT_EQ(e.Denom(), QStringLiteral("Temp"));
}

// An accepted setter ends in one Sync of the companion; a change of position also calls
// GeometryChanged. Suspension holds the syncs back and makes up for them with a single one.
TEST_F(ElementTest, SettersAlignEditCompUnlessSuspended)
{
    int syncs = 0, marks = 0;
    // The factory is static and captures the two counters by reference, so it must not survive
    // this test.
    TQVElement::SetEditCompFactory(
        [&](TQVElement *) { return std::make_unique<TCountingEditComp>(&syncs, &marks); });
    struct Reset
    {
        // Clears the factory even when an assertion leaves the test early. The element is declared
        // later and is therefore destroyed before this runs.
        ~Reset() { TQVElement::SetEditCompFactory({}); }
    } reset;
    TProbe e(Env.Sheet);
    e.EditComp = std::make_unique<TCountingEditComp>(&syncs, &marks);
    e.SetFrameColor(0x112233);
    e.SetDenom(QStringLiteral("a"));
    e.SetLeft(10);
    // Colour, name and left edge give one sync each, 3 in all; just the left edge moves the marks.
    EXPECT_EQ(syncs, 3);
    EXPECT_EQ(marks, 1);
    e.SetLeft(9001); // ignored: no sync either
    EXPECT_EQ(syncs, 3);

    // Two moves while suspended leave the count at 3, and lifting the suspension adds one sync,
    // not two.
    e.SetSyncSuspended(true);
    e.SetLeft(20);
    e.SetTop(30);
    EXPECT_EQ(syncs, 3);
    e.SetSyncSuspended(false);
    EXPECT_EQ(syncs, 4);
    // Suspension delays the sync alone; the position itself has been applied.
    EXPECT_EQ(e.pos(), QPoint(20, 30));
}

TEST_F(ElementTest, FrameWidthRelaysOut)
{
    TProbe e(Env.Sheet);
    // The count is compared with one taken here, so layouts made during construction do not
    // matter.
    const int before = e.Layouts;
    e.SetFrameWidth(12);
    EXPECT_EQ(e.FrameWidth(), 12);
    EXPECT_GT(e.Layouts, before);
}

// With a frame of 5 on 60 x 40 pixels, columns 0 to 4 and 55 to 59 belong to the frame and 5 to 54
// to the background. At the bottom the background ends with row 34. The pixels checked lie on both
// sides of these borders, so an error of one pixel shows.
TEST_F(ElementTest, FrameIsDrawnInsideTheBounds)
{
    TProbe e(Env.Sheet);
    e.SetWidth(60);
    e.SetHeight(40);
    e.SetFrameWidth(5);
    e.SetFrameColor(0x000000FF);  // red
    e.SetBckGndColor(0x00FF0000); // blue
    // Renders the widget without showing it. The size is asserted first because the coordinates
    // below are only valid for an image of exactly that size.
    const QImage img = e.grab().toImage();
    ASSERT_EQ(img.size(), QSize(60, 40));
    const QColor red(255, 0, 0), blue(0, 0, 255);
    EXPECT_EQ(img.pixelColor(0, 0), red); // square corner
    EXPECT_EQ(img.pixelColor(59, 39), red);
    EXPECT_EQ(img.pixelColor(4, 20), red);  // last frame column
    EXPECT_EQ(img.pixelColor(5, 20), blue); // first background column
    EXPECT_EQ(img.pixelColor(54, 20), blue);
    EXPECT_EQ(img.pixelColor(55, 20), red);
    EXPECT_EQ(img.pixelColor(30, 34), blue);
    EXPECT_EQ(img.pixelColor(30, 35), red);
}

TEST_F(ElementTest, ColourHelperSwapsRedAndBlue)
{
    // 0x00AFD2AE splits into blue AF = 175, green D2 = 210 and red AE = 174.
    EXPECT_EQ(ToQColor(0x00AFD2AE), QColor(174, 210, 175));
    EXPECT_EQ(FromQColor(QColor(211, 173, 173)), 0x00ADADD3u);
    EXPECT_EQ(FromQColor(ToQColor(0x00123456)), 0x00123456u);
}

// Sub-elements are entered in the sheet's list like ordinary elements, behind those created
// earlier, and the global element source visits them in the same order.
TEST_F(ElementTest, ElementsJoinTheCurrentSheetInCreationOrder)
{
    // Created with new and left to the parent: the sheet deletes a, and b is deleted by hand
    // below.
    auto *a = new TProbe(Env.Sheet);
    auto *b = new TProbe(Env.Sheet);
    // The second argument becomes the InputKind of the sub-element.
    TQVElement *sub = TQVElement::CreateSubElement(b, 3);
    EXPECT_TRUE(sub->IsSubElement);
    EXPECT_FALSE(sub->TimerRefresh);
    EXPECT_EQ(sub->InputKind, 3);
    EXPECT_EQ(sub->size(), QSize(0, 0));
    ASSERT_EQ(Env.Sheet->Elements().size(), 3u);
    EXPECT_EQ(Env.Sheet->Elements()[0], a);
    EXPECT_EQ(Env.Sheet->Elements()[1], b);
    EXPECT_EQ(Env.Sheet->Elements()[2], sub);

    std::vector<TFormulaBase *> seen;
    ElementSource()->ForEachElement([&](TFormulaBase *e) { seen.push_back(e); });
    EXPECT_EQ(seen, (std::vector<TFormulaBase *>{a, b, sub}));

    // Destroyed elements have to leave the list by themselves, otherwise it would keep dangling
    // pointers. Here it shrinks from 3 to 1.
    delete b; // takes its sub-element along
    ASSERT_EQ(Env.Sheet->Elements().size(), 1u);
    EXPECT_EQ(Env.Sheet->Elements()[0], a);
}

TEST_F(ElementTest, ElementsOutliveNoSheet)
{
    auto sheet2 = std::make_unique<TSheet>(Env.Host.get());
    Env.Sheets.AddSheet(sheet2.get());
    // Made current before the elements are created, since they are expected in the list of this
    // sheet.
    Env.Sheets.SetCurrentSheet(sheet2.get());
    new TProbe(sheet2.get());
    TQVElement::CreateSubElement(new TProbe(sheet2.get()), 1);
    EXPECT_EQ(sheet2->Elements().size(), 3u);
    // Destroying the current sheet takes its three elements along, removes it from the list of
    // sheets and makes the remaining sheet current again.
    sheet2.reset();
    EXPECT_EQ(Env.Sheets.Sheets().size(), 1u);
    EXPECT_EQ(Env.Sheets.CurrentSheet(), Env.Sheet);
}

struct CompileCase
{
    bool compiledOk;
    bool sourceEmpty;
    uint32_t colour;
};

// The compile state changes only the pen colour the frame is drawn with. The colour set by the
// user stays readable meanwhile and comes back when the state is hidden.
TEST_F(ElementTest, CompileStateColours)
{
    const CompileCase cases[] = {
        {true, false, 0x00AFD2AE}, {false, true, 0x00C0C0C0}, {false, false, 0x00ADADD3}};
    for (const CompileCase &c : cases) {
        TProbe e(Env.Sheet);
        // Differs from the three state colours, so neither a missing change nor a missing restore
        // can go unnoticed.
        e.SetFrameColor(0x00123456);
        e.CompiledOk = c.compiledOk;
        e.SourceEmpty = c.sourceEmpty;
        e.ShowCompileState();
        EXPECT_EQ(e.FramePenColor(), c.colour);
        EXPECT_EQ(e.FrameColor(), 0x00123456u);
        e.HideCompileState();
        EXPECT_EQ(e.FramePenColor(), 0x00123456u);
    }
}

// One wrong formula makes the whole instrument wrong, even beside a good one. Without a wrong one,
// a single good formula is enough for the good colour, and the empty colour needs both to be
// empty.
TEST_F(ElementTest, CompileStateOfSeveralFormulas)
{
    // An instrument with an input and an output formula: each formula is ok, empty or wrong.
    enum F { Ok, Empty, Wrong };
    struct Case
    {
        F in, out;
        uint32_t colour;
    };
    const Case cases[] = {{Empty, Empty, SourceEmptyColor},  {Ok, Empty, CompiledOkColor},
                          {Empty, Ok, CompiledOkColor},      {Ok, Ok, CompiledOkColor},
                          {Wrong, Empty, CompileErrorColor}, {Ok, Wrong, CompileErrorColor},
                          {Wrong, Wrong, CompileErrorColor}};
    // Wrong is the state with both flags false: there is a formula, but it did not compile.
    auto set = [](TFormulaBase &f, F state) {
        f.CompiledOk = state == Ok;
        f.SourceEmpty = state == Empty;
    };
    for (const Case &c : cases) {
        TFormulaBase in, out;
        set(in, c.in);
        set(out, c.out);
        EXPECT_EQ(TQVElement::CompileStateColor({&in, &out}), c.colour) << c.in << "," << c.out;
    }
}

TEST_F(ElementTest, ResizeSelfLaysOutAndRedrawsMarks)
{
    int syncs = 0, marks = 0;
    TProbe e(Env.Sheet);
    e.EditComp = std::make_unique<TCountingEditComp>(&syncs, &marks);
    const int layouts = e.Layouts;
    // Width and height change in one step, so there is one sync and one redraw of the marks
    // instead of two.
    e.ResizeSelf(40, 200);
    EXPECT_EQ(e.size(), QSize(40, 200));
    EXPECT_GT(e.Layouts, layouts);
    EXPECT_EQ(syncs, 1);
    EXPECT_EQ(marks, 1);
    // A size with one side out of range is refused as a whole: the valid height of 10 is not
    // applied either.
    e.ResizeSelf(9001, 10); // above the maximum: ignored
    EXPECT_EQ(e.size(), QSize(40, 200));
}

// States are shown only while the gate returns true and the terminal is not connected. The three
// calls try gate off, gate on but connected, and gate on without connection.
TEST_F(ElementTest, ShowAllCompileStatesFollowsGateAndConnection)
{
    bool gate = false;
    // The gate is asked through a reference to the local flag, so changing the flag below is
    // enough. The guard removes the gate before the flag goes out of scope.
    SetCompileStateGate([&] { return gate; });
    struct Reset
    {
        ~Reset() { SetCompileStateGate({}); }
    } reset;
    auto *ok = new TProbe(Env.Sheet);
    ok->CompiledOk = true;
    auto *bad = new TProbe(Env.Sheet);
    bad->SourceEmpty = false;
    // Hidden as it would be in run mode. Showing the states has to reveal it, or its error colour
    // could not be seen, and hiding them must hide it again.
    bad->HideInRun = true;
    bad->hide();
    TQVElement *sub = TQVElement::CreateSubElement(ok, 3);
    sub->CompiledOk = true;

    ShowAllCompileStates(); // check box off
    EXPECT_FALSE(CompileStatesShown());
    EXPECT_EQ(ok->FramePenColor(), 0x00C0C0C0u);

    gate = true;
    Env.Term.Connected = true;
    ShowAllCompileStates(); // connected
    EXPECT_FALSE(CompileStatesShown());
    Env.Term.Connected = false;

    ShowAllCompileStates();
    EXPECT_TRUE(CompileStatesShown());
    EXPECT_EQ(ok->FramePenColor(), CompiledOkColor);
    EXPECT_EQ(bad->FramePenColor(), CompileErrorColor);
    EXPECT_EQ(sub->FramePenColor(), 0x00C0C0C0u); // sub-elements never coloured
    EXPECT_FALSE(bad->isHidden());
    EXPECT_TRUE(sub->isHidden());

    HideAllCompileStates();
    EXPECT_FALSE(CompileStatesShown());
    EXPECT_EQ(ok->FramePenColor(), 0x00C0C0C0u);
    EXPECT_EQ(bad->FramePenColor(), 0x00C0C0C0u);
    EXPECT_TRUE(bad->isHidden());
}

// Snapshots taken while the decoding thread stores numbers (odd steps) and texts (even steps)
// are whole: a number with its flag, a text with its flag, and never older than the one before.
TEST_F(ElementTest, ValueHandOverIsSafeAcrossThreads)
{
    // Even, so the last store is a text and the final snapshot can be compared with "2000".
    constexpr int Steps = 2000;
    TProbe e(Env.Sheet);
    // Holds both threads until each is ready, so that storing and reading overlap.
    std::latch start(2);
    std::atomic<bool> done{false};
    std::thread decoder([&] {
        start.arrive_and_wait();
        for (int i = 1; i <= Steps; ++i) {
            // The storing side holds DecodeLock, but the reading loop below does not take it.
            // TakeValue therefore has to deliver matching parts without help from its caller.
            std::lock_guard lock(Env.Term.DecodeLock);
            if (i % 2)
                e.SetValue(i);
            else
                e.SetText(QString::number(i));
        }
        done = true;
    });
    // The step a snapshot stands for, or -1 when its parts do not belong together.
    auto stepOf = [](const TValueSnapshot &s) {
        // A number must be odd, or 0 for the state before the first store. So 7 gives step 7,
        // while 8 marked as a number gives -1, because step 8 stored a text.
        if (s.ValueIsNumber) {
            const bool whole = s.Value == std::floor(s.Value) && s.Value >= 0 && s.Value <= Steps;
            return whole && (s.Value == 0 || int(s.Value) % 2 == 1) ? int(s.Value) : -1;
        }
        // A text must be an even step: "8" gives 8, "7" or an empty text gives -1.
        bool ok = false;
        const int i = s.Text.toInt(&ok);
        return ok && i > 0 && i <= Steps && i % 2 == 0 ? i : -1;
    };
    start.arrive_and_wait();
    int last = 0;
    int taken = 0;
    bool finished = false;
    bool whole = true, inOrder = true;
    while (!finished) {
        finished = done.load(); // one more snapshot after the last store
        const int step = stepOf(e.TakeValue());
        ++taken;
        // Failures are collected and reported after the join. Leaving the test while the thread is
        // still joinable would end the process.
        whole = whole && step != -1;
        // Equal steps are allowed, since the reader may take the same value several times.
        inOrder = inOrder && step >= last;
        last = std::max(last, step);
    }
    decoder.join();
    EXPECT_TRUE(whole) << "a snapshot mixed two stores";
    EXPECT_TRUE(inOrder) << "a snapshot went back in time";
    EXPECT_EQ(last, Steps) << taken << " snapshots";
    // Taking a value does not use it up: the flag stays set and a second call returns the same
    // text.
    EXPECT_TRUE(e.ValuePending.load());
    EXPECT_EQ(e.TakeValue().Text, QStringLiteral("2000"));
}

// --- send convention and the activity marker ---

QList<TAnimBar *> Bars(QWidget *host)
{
    return host->findChildren<TAnimBar *>();
}

// One line of the send table: the state before sending, then the expected result and colour of the
// bar.
struct SendCase
{
    const char *name;
    bool connected;
    bool compiled;
    bool withPort;
    TActivity expected;
    uint32_t colour;
};

TEST_F(ElementTest, SendConventionDecidesAndMarks)
{
    const SendCase cases[] = {
        {"not connected", false, true, true, TActivity::NotSent, AnimYellow},
        {"not compiled", true, false, true, TActivity::Refused, AnimRed},
        {"sent", true, true, true, TActivity::Sent, AnimGreen},
        {"no port took it", true, true, false, TActivity::NotSent, AnimYellow},
    };
    for (const SendCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The port is not handed to anything; that it exists is enough for the send to find it.
        // Without one, a connected and compiled output still ends as NotSent.
        auto port = c.withPort ? std::make_unique<TRecordingPort>() : nullptr;
        Env.Term.Connected = c.connected;
        TProbe e(Env.Sheet);
        e.resize(200, 40);
        TQVElement *out = TQVElement::CreateSubElement(&e, 3);
        out->CompiledOk = c.compiled;
        out->OutChannel = 5;
        // The status line is shared, so a text left by an earlier case would otherwise be taken
        // for this one's.
        TStatusLine::Clear();
        EXPECT_EQ(e.SendNumber(*out, 12.3), c.expected);
        // Only a refusal is the user's to mend; it is said in the status line.
        EXPECT_EQ(TStatusLine::Text(), c.expected == TActivity::Refused
                                           ? "Nicht gesendet: Die Formel ist fehlerhaft."
                                           : "");
        const auto bars = Bars(&e);
        // Every outcome shows exactly one bar, also when nothing went out.
        ASSERT_EQ(bars.size(), 1);
        EXPECT_EQ(bars[0]->Colour(), c.colour);
        if (port && c.expected == TActivity::Sent) {
            EXPECT_EQ(port->Sent, std::vector<QString>{QStringLiteral("#5F12,3;")});
        } else if (port) {
            EXPECT_TRUE(port->Sent.empty());
        }
        Env.Term.Connected = false;
    }
}

// Values that are not finite have no digits to send and are refused even though connection and
// formula are fine. The message starts with the instrument's name when it has one. A huge but
// finite number such as -1e300 still goes out.
TEST_F(ElementTest, NumbersWithoutADigitTextAreRefused)
{
    TRecordingPort port;
    Env.Term.Connected = true;
    TProbe e(Env.Sheet);
    e.resize(200, 40);
    TQVElement *out = TQVElement::CreateSubElement(&e, 3);
    out->CompiledOk = true;
    out->OutChannel = 5;
    e.SetDenom(QStringLiteral("Sollwert"));
    for (double v : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        TStatusLine::Clear();
        EXPECT_EQ(e.SendNumber(*out, v), TActivity::Refused) << v;
        EXPECT_EQ(TStatusLine::Text(), "Sollwert: Nicht gesendet: Der Wert ist keine Zahl.");
    }
    EXPECT_TRUE(port.Sent.empty());
    EXPECT_EQ(e.SendNumber(*out, -1e300), TActivity::Sent);
    EXPECT_EQ(port.Sent, std::vector<QString>{QStringLiteral("#5F-1E300;")});
    Env.Term.Connected = false;
}

TEST_F(ElementTest, ActivityBarRunsSixTicksAndRemovesItself)
{
    QWidget host;
    host.resize(300, 40);
    new TAnim(&host, 1);
    new TAnim(&host, 3); // several at once on one host
    auto bars = Bars(&host);
    ASSERT_EQ(bars.size(), 2);
    for (TAnimBar *b : bars)
        EXPECT_EQ(b->geometry(), QRect(220, 0, 40, 6));
    // Becomes null when the bar deletes itself, which is why the condition below tests it before
    // reading its position.
    QPointer<TAnimBar> first = bars[0];
    ASSERT_TRUE(testsupport::WaitFor([&] { return first && first->x() > 220; }));
    // Polling may miss a tick, so the test asks for a multiple of the step: on a host 300 wide, x
    // runs 220, 320, 420.
    EXPECT_EQ((first->x() - 220) % 100, 0); // moves by a third of the host's width per tick
    ASSERT_TRUE(testsupport::WaitFor([&] { return Bars(&host).empty(); }));
    EXPECT_TRUE(host.findChildren<TAnim *>().isEmpty());
}

TEST_F(ElementTest, ActivityBarDiesWithItsHost)
{
    auto host = std::make_unique<QWidget>();
    host->resize(120, 30);
    QPointer<TAnim> anim = new TAnim(host.get(), 2);
    EXPECT_EQ(Bars(host.get())[0]->Colour(), AnimYellow);
    host.reset(); // must not leave a timer firing into a dead bar
    EXPECT_TRUE(anim.isNull());
}

} // namespace
