// The long run: the real main window, offscreen, opens a project with a UDP port and a serial
// port and connects to two device simulators that send 20,000 frames a second each, numbers on
// numeric displays and texts on the console. While connected, the pages "Ausführen", "Konsole"
// and "Terminal" take turns (each switch compiles again under the decode lock). At the end every
// frame sent must have reached Decode, no loss may be counted, and the resident memory of the
// second half of the run must not have grown.
//
// Label "soak": not part of the default run. ./test --soak MINUTES sets QUELVI_SOAK_MINUTES.
#include "TestSupport.h"
#include "uComPort.h"
#include "uConsoleSheet.h"
#include "uFileHandling.h"
#include "uInit.h"
#include "uMain.h"
#include "uQVConvert.h"
#include "uRibbonButton.h"
#include "uSheetList.h"
#include "uTabBar.h"
#include "uTerminal.h"
#include "uUDPPort.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Rate = 20000;  // frames a second from each device
constexpr int Channels = 10; // per device; one of them a counter, one the console

long ResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// A device simulator; its first line tells where it listens.
struct TSim
{
    QProcess Process;
    QString FirstLine;
    bool Start(const QStringList &args)
    {
        Process.setProgram(QStringLiteral(QUELVI_DEVSIM));
        Process.setArguments(args);
        Process.start();
        if (!Process.waitForStarted(10000))
            return false;
        while (!Process.canReadLine())
            if (!Process.waitForReadyRead(10000))
                return false;
        FirstLine = QString::fromLatin1(Process.readLine()).trimmed();
        return true;
    }
    QString Output() { return QString::fromLatin1(Process.readAllStandardOutput()); }
};

QStringList SimChannels(int first, const QString &consoleText)
{
    QStringList args{QStringLiteral("-c"), QStringLiteral("%1:count").arg(first)};
    const char *kinds[] = {"sine", "ramp", "random:0:5", "sine:100:7", "ramp:1000:3", "random",
                           "sine:1:0.5", "ramp:10:0.1"};
    for (int i = 0; i < Channels - 2; ++i)
        args << QStringLiteral("-c") << QStringLiteral("%1:%2").arg(first + 1 + i).arg(kinds[i]);
    args << QStringLiteral("-c") << QStringLiteral("0:text:") + consoleText;
    return args;
}

quint16 FreeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

TEST(Soak, RealProgramAgainstDevsimKeepsMemoryFlatAndLosesNothing)
{
    const int minutes = qEnvironmentVariableIntValue("QUELVI_SOAK_MINUTES");
    if (minutes <= 0)
        GTEST_SKIP() << "runs with ./test --soak MINUTES";
    const qint64 seconds = qint64(minutes) * 60;
    const qint64 perDevice = seconds * Rate / Channels * Channels;

    SetDecimalSeparator(u',');
    TMainForm form;
    Init(form);
    form.show();
    QStringList messages;
    form.Files->Dialogs.Message = [&](const QString &text) { messages << text; };

    const quint16 ownPort = FreeUdpPort();
    const QStringList common{QStringLiteral("--wait"), QStringLiteral("-q"), QStringLiteral("-r"),
                             QString::number(Rate), QStringLiteral("-n"), QString::number(perDevice)};
    TSim udpSim;
    ASSERT_TRUE(udpSim.Start(QStringList{QStringLiteral("--udp"), QStringLiteral("--bind"),
                                         QStringLiteral("127.0.0.1:0"), QStringLiteral("--peer"),
                                         QStringLiteral("127.0.0.1:%1").arg(ownPort)} +
                             common + SimChannels(1, QStringLiteral("UDP Zeile\\n"))));
    // "UDP 127.0.0.1:<its port> -> ..."
    const QString simPort = udpSim.FirstLine.section(u' ', 1, 1).section(u':', 1, 1);
    ASSERT_FALSE(simPort.isEmpty()) << udpSim.FirstLine.toStdString();
    TSim ptySim;
    ASSERT_TRUE(ptySim.Start(QStringList{QStringLiteral("--pty")} + common +
                             SimChannels(11, QStringLiteral("PTY Zeile\\n"))));
    const QString ptyPath = ptySim.FirstLine.section(u' ', 1);
    ASSERT_TRUE(ptyPath.startsWith(u'/')) << ptySim.FirstLine.toStdString();

    QByteArray project = "QVGENERAL\r\nshowCompileState false\r\nconsoleActive true\r\n"
                         "QVCOMPORT\r\nport \"" +
                         ptyPath.toUtf8() +
                         "\"\r\nbaudrate 115200\r\n"
                         "QVUDPPORT\r\nip \"127.0.0.1\"\r\nport \"" +
                         QByteArray::number(ownPort) +
                         "\"\r\nclientIp \"127.0.0.1\"\r\nclientPort \"" + simPort.toUtf8() +
                         "\"\r\nQVSHEET\r\nname \"Soak\"\r\n";
    const char *formulas[] = {"#1", "#11", "#2*2", "max(#3;#13)", "#4+#14", "if(#5>500;1;0)",
                              "sqrt(abs(#6))", "#7/#17", "min(#8;#18;#19)", "#9-#10"};
    for (int i = 0; i < 10; ++i)
        project += "QVNUMERICDISP\r\ndenom \"Anzeige " + QByteArray::number(i) + "\"\r\nsource \"" +
                   formulas[i] + "\"\r\nposition x=" + QByteArray::number(10 + (i % 4) * 230) +
                   " y=" + QByteArray::number(10 + (i / 4) * 100) + "\r\ndecimal 2\r\n";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("soak.zorp"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(project);
    }
    form.Files->OpenFile(path);
    ASSERT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    ASSERT_EQ(TQVPort::PortList().size(), 2u);
    TQVPort *com = TQVPort::PortList()[0];
    TQVPort *udp = TQVPort::PortList()[1];
    form.TabBar->SelectTab(ModeRun);

    // Drives the run from inside the connected loop.
    std::vector<long> rss;
    QElapsedTimer clock;
    bool started = false, failed = false;
    int page = 0;
    qint64 lastChange = 0;
    uint64_t lastTotal = 0;
    QTimer driver;
    driver.setInterval(100);
    QObject::connect(&driver, &QTimer::timeout, &form, [&] {
        if (!Terminal()->Connected)
            return;
        if (!started) {
            started = true;
            clock.start();
            Terminal()->Send(20, QStringLiteral("#20F1;")); // both devices start on this
            rss.push_back(ResidentKiB());
            return;
        }
        const qint64 ms = clock.elapsed();
        if (ms / 10000 > qint64(rss.size()) - 1)
            rss.push_back(ResidentKiB());
        const int wanted = int(ms / 5000) % 3;
        if (wanted != page) {
            page = wanted;
            form.TabBar->SelectTab(page == 0 ? ModeRun : page == 1 ? ModeConsole : ModeTerminal);
        }
        const uint64_t total = com->FramesReceived() + udp->FramesReceived();
        if (total != lastTotal) {
            lastTotal = total;
            lastChange = ms;
        }
        const bool simsDone = udpSim.Process.state() == QProcess::NotRunning &&
                              ptySim.Process.state() == QProcess::NotRunning;
        const bool allIn = total >= uint64_t(2 * perDevice);
        const bool stalled = ms - lastChange > 10000;
        failed = ms > (seconds + 300) * 1000;
        if ((simsDone && (allIn || stalled)) || failed || (stalled && ms > 20000 && total == 0)) {
            rss.push_back(ResidentKiB());
            form.ButtonDisconnect->Clicked();
        }
    });
    driver.start();
    form.ButtonConnect->Clicked(); // queued: the connected loop runs from the event loop
    ASSERT_TRUE(testsupport::WaitFor([&] { return started && !Terminal()->Connected; },
                                     std::chrono::seconds(seconds + 600)));
    driver.stop();
    udpSim.Process.waitForFinished(10000);
    ptySim.Process.waitForFinished(10000);

    const QString udpOut = udpSim.Output(), ptyOut = ptySim.Output();
    std::printf("soak: %d min, %lld frames per device, UDP received %llu lost %llu, serial "
                "received %llu lost %llu\n",
                minutes, static_cast<long long>(perDevice),
                static_cast<unsigned long long>(udp->FramesReceived()),
                static_cast<unsigned long long>(udp->LostCount()),
                static_cast<unsigned long long>(com->FramesReceived()),
                static_cast<unsigned long long>(com->LostCount()));
    std::printf("soak: resident KiB every 10 s:");
    for (long r : rss)
        std::printf(" %ld", r);
    std::printf("\n");
    std::fflush(stdout);

    EXPECT_FALSE(failed) << "the run did not end in time";
    EXPECT_TRUE(udpOut.contains(QStringLiteral("SENT %1").arg(perDevice))) << udpOut.toStdString();
    EXPECT_TRUE(ptyOut.contains(QStringLiteral("SENT %1").arg(perDevice))) << ptyOut.toStdString();
    EXPECT_EQ(udp->FramesReceived(), uint64_t(perDevice));
    EXPECT_EQ(com->FramesReceived(), uint64_t(perDevice));
    EXPECT_EQ(udp->LostCount(), 0u);
    EXPECT_EQ(com->LostCount(), 0u);
    // The counters arrived in order to their last value: channel 1 and 11 count 1, 2, 3, ...
    {
        std::lock_guard<std::mutex> lock(Terminal()->DecodeLock);
        EXPECT_EQ(Terminal()->Kanal[1].Value, double(perDevice / Channels));
        EXPECT_EQ(Terminal()->Kanal[11].Value, double(perDevice / Channels));
    }
    EXPECT_FALSE(form.ConsoleSheet->Lines().isEmpty());
    // Flat memory: the second half of the run may not grow beyond a few MiB (caches settle in
    // the first half).
    ASSERT_GE(rss.size(), 4u);
    const size_t half = rss.size() / 2;
    const long settled = *std::max_element(rss.begin() + 1, rss.begin() + long(half) + 1);
    const long end = rss.back();
    std::printf("soak: resident at start %ld KiB, after the first half at most %ld KiB, at the "
                "end %ld KiB\n",
                rss.front(), settled, end);
    EXPECT_LE(end - settled, 8 * 1024) << "resident memory grew in the second half";
}

} // namespace
