// A value that is no longer computed is never shown as current: an instrument with a formula
// that does not compile is washed out outside edit mode until the formula compiles again.
#include "MainFormEnv.h"
#include "TestSupport.h"
#include "uQVInOut.h"
#include "uQVNumericDisp.h"
#include "uStaleCover.h"
#include "uTabBar.h"

#include <QImage>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

class StaleValues : public ::testing::Test, public TMainFormEnv
{
protected:
    void SetUp() override
    {
        Form->resize(TMainForm::DesignWidth, TMainForm::DesignHeight);
        Form->show();
        disp = TQVNumericDisp::CreateNew();
        disp->SetSource(QStringLiteral("#5*2"));
        io = TQVInOut::CreateNew();
        io->SetTop(150);
        io->SetSource(QStringLiteral("#1"));
        Form->TabBar->SelectTab(ModeRun);
        disp->SetValueLocked(2.1);
        disp->UpdateDisplay();
    }

    // The lightness of the darkest point of the instrument as it is drawn on the sheet: its
    // value's digits.
    static int Darkest(TQVElement *e)
    {
        const QImage shot = e->grab().toImage();
        int darkest = 255;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                darkest = std::min(darkest, QColor(shot.pixel(x, y)).lightness());
        return darkest;
    }

    TQVNumericDisp *disp = nullptr;
    TQVInOut *io = nullptr;
};

TEST_F(StaleValues, AFormulaThatStopsCompilingWashesTheLastValueOut)
{
    EXPECT_FALSE(StaleShown(*disp));
    EXPECT_FALSE(StaleShown(*io));
    const int current = Darkest(disp);
    ASSERT_LT(current, 60);

    Form->TabBar->SelectTab(ModeEdit);
    disp->SetSource(QStringLiteral("#1+"));
    Form->TabBar->SelectTab(ModeRun);
    ASSERT_TRUE(StaleShown(*disp));
    EXPECT_FALSE(StaleShown(*io));
    // Greyed over the whole instrument, with the reason on hover.
    EXPECT_GT(Darkest(disp), current + 80);
    auto *cover = disp->findChild<TStaleCover *>();
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->geometry(), disp->rect());
    EXPECT_TRUE(cover->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(disp->CompileMessage().isEmpty());
    // It follows a new size.
    disp->SetWidth(disp->width() + 40);
    EXPECT_EQ(cover->geometry(), disp->rect());

    // Edit mode shows the instrument itself; the wash stays away until the formula compiles.
    Form->TabBar->SelectTab(ModeEdit);
    EXPECT_FALSE(StaleShown(*disp));
    Form->TabBar->SelectTab(ModeConsole);
    EXPECT_TRUE(StaleShown(*disp));
    Form->TabBar->SelectTab(ModeEdit);
    disp->SetSource(QStringLiteral("#1+1"));
    Form->TabBar->SelectTab(ModeRun);
    EXPECT_FALSE(StaleShown(*disp));
}

TEST_F(StaleValues, EveryFormulaOfAnInstrumentCountsAnEmptyOneDoesNot)
{
    struct Case
    {
        const char *in;
        const char *out;
        bool stale;
    };
    const Case cases[] = {
        {"#1", "", false},   {"", "", false},      {"#1", "#40", false},
        {"#1", "#4*", true}, {"#1*", "#40", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.in) + " -> " + c.out);
        Form->TabBar->SelectTab(ModeEdit);
        io->SetSource(QString::fromUtf8(c.in));
        io->OutLine->SetSource(QString::fromUtf8(c.out));
        Form->TabBar->SelectTab(ModeRun);
        EXPECT_EQ(StaleShown(*io), c.stale);
        EXPECT_EQ(HasStaleValue(*io), c.stale);
    }
}

} // namespace
