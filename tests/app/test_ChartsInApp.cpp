// Both charts in the running program: frames over UDP through Decode, sampling on the timing
// threads, the refresh's hand-over, "Werte löschen", pause across disconnect and connect, "Neu"
// and closing while connected, and saving and opening a project with both charts.
#include "TestSupport.h"
#include "uFileHandling.h"
#include "uInit.h"
#include "uMain.h"
#include "uPorts.h"
#include "uQVConvert.h"
#include "uQVMultiTimeChart.h"
#include "uQVTimeChart.h"
#include "uSheetList.h"
#include "uTabBar.h"
#include "uTerminal.h"
#include "uUDPPort.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>
#include <functional>
#include <gtest/gtest.h>

namespace {

class ChartsInAppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDecimalSeparator(u',');
        form = std::make_unique<TMainForm>();
        Init(*form);
        // What these tests build is thrown away by "Neu" and "Öffnen" without a question.
        form->Files->Dialogs.AskUnsaved = [](const QString &) { return TUnsavedAnswer::Discard; };
        TQVPort::DeleteAll();
        udp = new TUDPPort;
        udp->SetIp(QStringLiteral("127.0.0.1"));
        udp->SetPort(QStringLiteral("0"));
        udp->SetClientIp(QStringLiteral("127.0.0.1"));
        udp->SetClientPort(QStringLiteral("9"));
        time = TQVTimeChart::CreateNew();
        time->SetSource(QStringLiteral("#1"));
        time->SetSamplePeriod(0.01);
        multi = TQVMultiTimeChart::CreateNew();
        multi->SetInputSource(1, QStringLiteral("#1"));
        multi->SetInputSource(2, QStringLiteral("#2*10"));
        multi->SetSamplePeriod(0.01);
        form->TabBar->SelectTab(ModeRun);
    }
    void TearDown() override { form.reset(); }

    // Runs the connected loop; step is called every 5 ms while connected until it returns
    // true, then the program disconnects through "Trennen".
    void WhileConnected(const std::function<bool()> &step)
    {
        QTimer probe;
        probe.setInterval(5);
        QObject::connect(&probe, &QTimer::timeout, form.get(), [&] {
            if (Terminal()->Connected && step()) {
                probe.stop();
                form->DisconnectClick();
            }
        });
        probe.start();
        form->ConnectClick();
        // Connecting runs from the event loop; the probe ends the connection.
        if (!testsupport::WaitFor([&] { return Terminal()->Connected; })) {
            ADD_FAILURE() << "did not connect";
            return;
        }
        if (!testsupport::WaitFor([&] { return !Terminal()->Connected; }, std::chrono::seconds(20))) {
            ADD_FAILURE() << "timed out";
            probe.stop();
            form->DisconnectClick();
        }
    }
    void Send(const QString &frame)
    {
        sender.writeDatagram(frame.toUtf8(), QHostAddress::LocalHost, udp->BoundPort());
    }
    static bool Holds(const TQVChartBase *c, int curve, double v)
    {
        const TChartData &d = c->Chart->Data();
        for (int64_t i = 0; i < d.Count(0); ++i)
            if (d.Value(curve, i) == v)
                return true;
        return false;
    }

    std::unique_ptr<TMainForm> form;
    TUDPPort *udp = nullptr;
    TQVTimeChart *time = nullptr;
    TQVMultiTimeChart *multi = nullptr;
    QUdpSocket sender;
};

TEST_F(ChartsInAppTest, FramesReachBothChartsAndWerteLoeschenStartsAgain)
{
    int phase = 0;
    WhileConnected([&] {
        if (phase == 0) {
            Send(QStringLiteral("#1F7;"));
            Send(QStringLiteral("#2F0,5;"));
            if (Holds(time, 0, 7) && Holds(multi, 0, 7) && Holds(multi, 1, 5) &&
                time->CurrentTime() >= 1.0)
                phase = 1;
        } else if (phase == 1) {
            form->ButtonValResetClick();
            EXPECT_EQ(time->Chart->Data().Count(0), 0);
            EXPECT_EQ(multi->Chart->Data().Count(0), 0);
            EXPECT_EQ(time->CurrentTime(), 0);
            phase = 2;
        } else if (time->Chart->Data().Count(0) > 0 && multi->Chart->Data().Count(0) > 0) {
            // Sampling went on from a time near zero (a busy machine may add some polls); the
            // value was kept.
            EXPECT_LT(time->Chart->Data().Time(0, 0), 0.5);
            EXPECT_EQ(time->Chart->Data().Value(0, 0), 7);
            return true;
        }
        return false;
    });
    EXPECT_EQ(phase, 2);
    EXPECT_FALSE(Terminal()->Connected);
    EXPECT_FALSE(time->Timer->Enabled());
}

TEST_F(ChartsInAppTest, ADisconnectPausesTheElapsedTime)
{
    const TChartData &d = time->Chart->Data();
    WhileConnected([&] { return d.Count(0) >= 20; });
    ASSERT_FALSE(Terminal()->Connected);
    const double stopped = d.Time(0, d.Count(0) - 1);
    const int64_t before = d.Count(0);
    // Some time passes while disconnected; it must not show on the time axis.
    const QDeadlineTimer pause(1000);
    testsupport::WaitFor([&] { return pause.hasExpired(); });
    WhileConnected([&] { return d.Count(0) > before; });
    EXPECT_GT(d.Time(0, before), stopped);
    EXPECT_LT(d.Time(0, before), stopped + 0.5);
}

TEST_F(ChartsInAppTest, NeuWhileConnectedEndsTheTimingThreads)
{
    bool cleared = false;
    WhileConnected([&] {
        if (time->Chart->Data().Count(0) < 5)
            return false;
        form->NewClick(); // disconnects and frees both charts while they sample
        cleared = true;
        return true;
    });
    EXPECT_TRUE(cleared);
    EXPECT_FALSE(Terminal()->Connected);
    EXPECT_TRUE(CurrentSheet()->Elements().empty());
}

TEST_F(ChartsInAppTest, ClosingTheProgramWhileConnected)
{
    bool closed = false;
    WhileConnected([&] {
        if (multi->Chart->Data().Count(0) < 5)
            return false;
        closed = form->close(); // disconnects; the connected loop ends
        return false;
    });
    EXPECT_TRUE(closed);
    EXPECT_FALSE(Terminal()->Connected);
    form.reset(); // then the window goes, with the sheets and the charts and their threads
}

TEST_F(ChartsInAppTest, AProjectWithBothChartsSavesAndOpens)
{
    form->TabBar->SelectTab(ModeEdit);
    time->SetScaleYMin(-3);
    multi->SetInputActive(4, false);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("charts.zorp"));
    form->Files->Dialogs.Save = [&](const QString &, const QString &, const QString &,
                                    const QString &) { return std::optional<QString>(file); };
    form->Files->Dialogs.Open = [&](const QString &, const QString &, const QString &) {
        return std::optional<QString>(file);
    };
    form->SaveAsClick();
    form->NewClick();
    ASSERT_TRUE(CurrentSheet()->Elements().empty());
    form->OpenClick();
    TQVTimeChart *t = nullptr;
    TQVMultiTimeChart *m = nullptr;
    for (TQVElement *e : CurrentSheet()->Elements()) {
        t = t ? t : dynamic_cast<TQVTimeChart *>(e);
        m = m ? m : dynamic_cast<TQVMultiTimeChart *>(e);
    }
    ASSERT_NE(t, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(t->Source, QStringLiteral("#1"));
    EXPECT_EQ(t->ScaleYMin(), -3);
    EXPECT_EQ(t->SamplePeriod(), 0.01);
    EXPECT_EQ(m->InputSource(2), QStringLiteral("#2*10"));
    EXPECT_FALSE(m->InputActive(4));
    // Sub-elements were not written as instruments of their own: exactly three inputs.
    int inputs = 0;
    for (TQVElement *e : CurrentSheet()->Elements())
        inputs += e->IsSubElement;
    EXPECT_EQ(inputs, 3);
}

} // namespace
