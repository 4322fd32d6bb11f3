// Values through the whole road: compile, decode under the lock, refresh on the timer; and
// sends through the compiled output channel.
#include "GuiInput.h"
#include "InstrumentEnv.h"
#include "uCompileStates.h"
#include "uDependencies.h"
#include "uQVNumericDisp.h"
#include "uQVNumericOut.h"
#include "uSendAnim.h"

#include <gtest/gtest.h>

namespace {

// Unlike the fixtures that set compile results by hand, these tests go through CompileAll, so
// source text, channel lists and refresh work together.
class NumericFlowTest : public ::testing::Test
{
protected:
    TInstrumentEnv Env;

    void Receive(const QString &frame)
    {
        std::lock_guard lock(Env.Term.DecodeLock);
        Env.Term.Decode(frame, nullptr);
    }
};

struct FlowCase
{
    QChar sep;
    const char *frame;
    int decimals;
    bool showUnit;
    const char *shown;
};

TEST_F(NumericFlowTest, DisplayShowsTheFormulaResultAfterTheRefresh)
{
    // The formula adds 1 to what arrives: 12,3456 becomes 13,3456 and is cut to 13,34. The
    // separator setting rules the output alone: in the last row a frame written with a comma is
    // still understood and shown with a point.
    const FlowCase cases[] = {
        {u',', "#5F12,3;", 2, false, "13,3"},
        {u',', "#5F12,3456;", 2, false, "13,34"}, // cut, not rounded
        {u',', "#5F12,3;", 0, false, "13"},
        {u',', "#5F12,3;", 2, true, "13,3 V"},
        {u'.', "#5F12.3;", 2, false, "13.3"},
        {u'.', "#5F12,3;", 1, true, "13.3 V"},
    };
    for (const FlowCase &c : cases) {
        SCOPED_TRACE(c.frame);
        SetDecimalSeparator(c.sep);
        auto *disp = TQVNumericDisp::CreateNew();
        disp->SetSource(QStringLiteral("#5+1"));
        disp->SetDecimals(c.decimals);
        disp->SetUnitText(QStringLiteral(" V"));
        disp->SetShowUnit(c.showUnit);
        disp->SetDenom(QStringLiteral("Temp"));
        disp->SetShowName(true);
        disp->SetShowSource(true);
        CompileAll();
        ASSERT_TRUE(disp->CompiledOk);

        // Taken after all settings and the compile, since these may redraw the label themselves;
        // from here on just the frame could change it.
        const QString before = disp->ValueLabel->text();
        Receive(QString::fromUtf8(c.frame));
        EXPECT_EQ(disp->ValueLabel->text(), before); // nothing drawn on arrival
        EXPECT_TRUE(disp->ValuePending.load());
        // The timer is the refresh: it draws the value that decoding left pending.
        Env.Term.OnTimer();
        EXPECT_EQ(disp->ValueLabel->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(disp->NameLabel->text(), QStringLiteral("Temp=#5+1="));
        delete disp;
        CompileAll(); // drop the deleted display from the lists
    }
}

TEST_F(NumericFlowTest, OutputSendsToTheCompiledChannel)
{
    TRecordingPort port;
    auto *out = TQVNumericOut::CreateNew();
    out->SetSource(QStringLiteral("#5"));
    CompileAll();
    ASSERT_TRUE(out->CompiledOk);
    ASSERT_EQ(out->OutChannel, 5);
    Env.Term.Connected = true;
    // Emptied first, because typed characters would otherwise join the text already in the box.
    out->InputEdit->clear();
    testsupport::TypeText(out->InputEdit, QStringLiteral("12,3"));
    testsupport::PressEnter(out->InputEdit);
    // Reset before the checks, so that a failing ASSERT cannot leave the terminal marked as
    // connected.
    Env.Term.Connected = false;
    EXPECT_EQ(port.Sent, std::vector<QString>{QStringLiteral("#5F12,3;")});
    const auto bars = out->findChildren<TAnimBar *>();
    ASSERT_EQ(bars.size(), 1);
    EXPECT_EQ(bars[0]->Colour(), AnimGreen);
}

TEST_F(NumericFlowTest, OutputWithAFormulaIsRefused)
{
    TRecordingPort port;
    auto *out = TQVNumericOut::CreateNew();
    out->SetSource(QStringLiteral("#5+1"));
    CompileAll();
    EXPECT_FALSE(out->CompiledOk);
    out->InputEdit->setText(QStringLiteral("12,3"));
    Env.Term.Connected = true;
    // The compile result counts only while connected. Without a connection the same output reports
    // NotSent, so the connection is the first thing decided.
    EXPECT_EQ(out->Send(), TActivity::Refused);
    Env.Term.Connected = false;
    EXPECT_EQ(out->Send(), TActivity::NotSent);
    EXPECT_TRUE(port.Sent.empty());
}

TEST_F(NumericFlowTest, CompileStatesAfterCompiling)
{
    // The gate is set through a free function and is not part of the fixture, so it must be
    // cleared at the end of the test; otherwise it would stay in place for the tests that follow.
    SetCompileStateGate([] { return true; });
    auto *good = TQVNumericDisp::CreateNew();
    good->SetSource(QStringLiteral("#5+1"));
    // Left without a source on purpose, to get the colour of an empty formula.
    auto *empty = TQVNumericDisp::CreateNew();
    auto *bad = TQVNumericDisp::CreateNew();
    bad->SetSource(QStringLiteral("#5+"));
    CompileAll();
    ShowAllCompileStates();
    EXPECT_EQ(good->FramePenColor(), CompiledOkColor);
    EXPECT_EQ(empty->FramePenColor(), SourceEmptyColor);
    EXPECT_EQ(bad->FramePenColor(), CompileErrorColor);
    HideAllCompileStates(); // a connect starts
    // Hiding gives each display its own frame colour back, whatever state it showed.
    for (TQVNumericDisp *d : {good, empty, bad})
        EXPECT_EQ(d->FramePenColor(), d->FrameColor());
    SetCompileStateGate({});
}

} // namespace
