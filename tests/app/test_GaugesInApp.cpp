// The analog display and the bar graph in the running program: frames from a device over UDP
// through Decode to the needle and the segments, slider and bar releases as bytes at the device,
// copy and paste in edit mode, and saving and opening a project with both kinds.
#include "ControlEvents.h"
#include "TestSupport.h"
#include "uEditMode.h"
#include "uFileHandling.h"
#include "uInit.h"
#include "uMain.h"
#include "uPorts.h"
#include "uQVAnalogDisp.h"
#include "uQVBargraph.h"
#include "uQVConvert.h"
#include "uRunSheet.h"
#include "uSendAnim.h"
#include "uSheetList.h"
#include "uTabBar.h"
#include "uTerminal.h"
#include "uUDPPort.h"

#include <QHostAddress>
#include <QKeyEvent>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>
#include <functional>
#include <gtest/gtest.h>

namespace {

class GaugesInAppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDecimalSeparator(u',');
        form = std::make_unique<TMainForm>();
        Init(*form);
        // The device: a socket of its own that the program sends to and receives from.
        ASSERT_TRUE(device.bind(QHostAddress::LocalHost, 0));
        TQVPort::DeleteAll();
        udp = new TUDPPort;
        udp->SetIp(QStringLiteral("127.0.0.1"));
        udp->SetPort(QStringLiteral("0"));
        udp->SetClientIp(QStringLiteral("127.0.0.1"));
        udp->SetClientPort(QString::number(device.localPort()));

        analog = TQVAnalogDisp::CreateNew();
        analog->SetSource(QStringLiteral("#5"));
        analog->SetOutSource(QStringLiteral("#6"));
        analog->SetMode(TAnalogDisp::ModeInOut);
        analog->SetMaxScale(10);
        analog->SetShowNumeric(true);
        bar = TQVBargraph::CreateNew();
        bar->SetLeft(250);
        bar->SetSource(QStringLiteral("#7"));
        bar->SetOutSource(QStringLiteral("#8"));
        form->TabBar->SelectTab(ModeRun); // compiles
    }
    void TearDown() override { form.reset(); }

    // Connects; step is called every 5 ms while connected until it returns true, then the
    // program disconnects through "Trennen".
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
    void DeviceSends(const QString &frame)
    {
        device.writeDatagram(frame.toUtf8(), QHostAddress::LocalHost, udp->BoundPort());
    }
    // What the device has received so far, one datagram per entry.
    QStringList &DeviceGot()
    {
        while (device.hasPendingDatagrams())
            received << QString::fromUtf8(device.receiveDatagram().data());
        return received;
    }
    static uint32_t LastBar(QWidget *host)
    {
        const auto bars = host->findChildren<TAnimBar *>();
        return bars.isEmpty() ? 0xFFFFFFFF : bars.back()->Colour();
    }

    std::unique_ptr<TMainForm> form;
    TUDPPort *udp = nullptr;
    TQVAnalogDisp *analog = nullptr;
    TQVBargraph *bar = nullptr;
    QUdpSocket device;
    QStringList received;
};

TEST_F(GaugesInAppTest, FramesMoveTheGaugesAndReleasesSendTheSnappedValues)
{
    ASSERT_TRUE(analog->CompiledOk);
    ASSERT_TRUE(analog->OutLine->CompiledOk);
    ASSERT_EQ(analog->OutLine->OutChannel, 6);
    ASSERT_EQ(bar->OutLine->OutChannel, 8);
    TAnalogDisp *g = analog->Gauge;
    // Gauge 188 wide: the scale runs from 23 over 141 pixels; the bar from 83 up to 5.
    const QPoint at37(23 + 52, 14);
    int phase = 0;
    WhileConnected([&] {
        switch (phase) {
        case 0:
            DeviceSends(QStringLiteral("#5F5;"));
            DeviceSends(QStringLiteral("#7F34;"));
            phase = 1;
            return false;
        case 1: // drawn by the refresh
            if (g->NeedlePos() != 0.5 || bar->Gauge->LitCount() != 3)
                return false;
            EXPECT_EQ(analog->ValueLabel->text(), QStringLiteral("5"));
            // 37 % of the scale, 20 steps on 0 to 10: 3,5.
            ctlevents::Press(g, at37);
            ctlevents::Release(g, at37);
            EXPECT_EQ(LastBar(analog), AnimGreen);
            // 37 % up the bar: 4 of 10 segments.
            ctlevents::Press(bar->Gauge, QPoint(19, 54));
            ctlevents::Release(bar->Gauge, QPoint(19, 54));
            EXPECT_EQ(LastBar(bar), AnimGreen);
            phase = 2;
            return false;
        case 2:
            if (DeviceGot().size() < 2)
                return false;
            EXPECT_EQ(DeviceGot(), (QStringList{"#6F3,5;", "#8F40;"}));
            // Released above the scale and beside the bar: nothing goes out, both return.
            ctlevents::Press(g, QPoint(150, 14));
            ctlevents::Release(g, QPoint(150, -3));
            EXPECT_EQ(g->SliderPos(), 0.35);
            ctlevents::Press(bar->Gauge, QPoint(19, 10));
            ctlevents::Release(bar->Gauge, QPoint(45, 10));
            EXPECT_EQ(bar->Gauge->LitCount(), 4);
            // The next thing the device hears is the next release on the scale.
            ctlevents::Press(g, QPoint(23 + 141, 14));
            ctlevents::Release(g, QPoint(23 + 141, 14));
            phase = 3;
            return false;
        default:
            if (DeviceGot().size() < 3)
                return false;
            EXPECT_EQ(DeviceGot().at(2), QStringLiteral("#6F10;"));
            return true;
        }
    });
    EXPECT_EQ(phase, 3);
    EXPECT_FALSE(Terminal()->Connected);
    EXPECT_EQ(DeviceGot().size(), 3);
    // The bar took the sent value as its own; the slider's is kept in its output line.
    EXPECT_EQ(bar->TakeValue().Value, 40.0);
    EXPECT_EQ(analog->OutLine->TakeValue().Value, 10.0);
}

TEST_F(GaugesInAppTest, NotConnectedTheSliderShowsYellowAndSendsNothing)
{
    ctlevents::Press(analog->Gauge, QPoint(60, 14));
    ctlevents::Release(analog->Gauge, QPoint(60, 14));
    EXPECT_EQ(LastBar(analog), AnimYellow);
    EXPECT_TRUE(DeviceGot().isEmpty());
}

TEST_F(GaugesInAppTest, CopyAndPasteInEditMode)
{
    form->TabBar->SelectTab(ModeEdit);
    analog->SetOrientation(1);
    bar->SetStepQty(6);
    for (TQVElement *e : {static_cast<TQVElement *>(analog), static_cast<TQVElement *>(bar)}) {
        form->RunSheet->Edit().SelectElement(e);
        QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
        QApplication::sendEvent(form->RunSheet, &copy);
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(form->RunSheet, &paste);
        form->RunSheet->Edit().ClearSelection();
    }
    std::vector<TQVAnalogDisp *> analogs;
    std::vector<TQVBargraph *> bars;
    for (TQVElement *e : CurrentSheet()->Elements()) {
        if (auto *a = dynamic_cast<TQVAnalogDisp *>(e))
            analogs.push_back(a);
        if (auto *b = dynamic_cast<TQVBargraph *>(e))
            bars.push_back(b);
    }
    ASSERT_EQ(analogs.size(), 2u);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(analogs[1]->Orientation(), 1);
    EXPECT_EQ(analogs[1]->size(), analogs[0]->size());
    EXPECT_EQ(analogs[1]->Gauge->size(), QSize(28, 188));
    EXPECT_EQ(analogs[1]->OutSource(), QStringLiteral("#6"));
    EXPECT_EQ(bars[1]->StepQty(), 6);
    EXPECT_EQ(bars[1]->pos(), QPoint(0, 0));
}

TEST_F(GaugesInAppTest, AProjectWithBothKindsSavesAndOpens)
{
    form->TabBar->SelectTab(ModeEdit);
    analog->SetDenom(QStringLiteral("Drehzahl"));
    analog->SetShowName(true);
    analog->SetScaleLabeling(true);
    analog->SetOrientation(1);
    const QSize analogSize = analog->size();
    bar->SetMode(TBargraph::ModeOut);
    bar->SetOrientation(0);
    bar->SetShowMarks(true);
    const QSize barSize = bar->size();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("gauges.zorp"));
    form->Files->Dialogs.Save = [&](const QString &, const QString &, const QString &,
                                    const QString &) { return std::optional<QString>(file); };
    form->Files->Dialogs.Open = [&](const QString &, const QString &, const QString &) {
        return std::optional<QString>(file);
    };
    form->SaveAsClick();
    form->NewClick();
    ASSERT_TRUE(CurrentSheet()->Elements().empty());
    form->OpenClick();
    TQVAnalogDisp *a = nullptr;
    TQVBargraph *b = nullptr;
    int subElements = 0;
    for (TQVElement *e : CurrentSheet()->Elements()) {
        a = a ? a : dynamic_cast<TQVAnalogDisp *>(e);
        b = b ? b : dynamic_cast<TQVBargraph *>(e);
        subElements += e->IsSubElement;
    }
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(subElements, 2); // the output lines were not written as instruments
    EXPECT_EQ(a->Denom(), QStringLiteral("Drehzahl"));
    EXPECT_EQ(a->OutSource(), QStringLiteral("#6"));
    EXPECT_EQ(a->Mode(), TAnalogDisp::ModeInOut);
    EXPECT_EQ(a->Orientation(), 1);
    EXPECT_EQ(a->size(), analogSize);
    EXPECT_EQ(a->MaxScale(), 10);
    EXPECT_EQ(b->Mode(), TBargraph::ModeOut);
    EXPECT_EQ(b->Orientation(), 0);
    EXPECT_TRUE(b->ShowMarks());
    EXPECT_EQ(b->size(), barSize);
    EXPECT_EQ(b->pos(), QPoint(250, 0));
}

} // namespace
