// Capture and replay in the running program: the "Mitschnitt" toggle while connected over UDP,
// the replay of that capture into the same charts, the replay's buttons and status, and a file
// that is not a capture.
#include "MainFormEnv.h"
#include "TestSupport.h"
#include "uCaptureBar.h"
#include "uCaptureFile.h"
#include "uCaptureWriter.h"
#include "uPorts.h"
#include "uQVConvert.h"
#include "uQVTimeChart.h"
#include "uReplay.h"
#include "uTabBar.h"
#include "uTerminal.h"
#include "uUDPPort.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using testsupport::WaitFor;

namespace {

// Each test gets a fresh main form with one UDP port on the loopback address and one time chart
// that listens to channel 1. The tests send datagrams through sender and read the outcome from the
// chart, the capture bar and the recorded messages.
class CaptureInAppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env.Answer = TUnsavedAnswer::Discard;
        // The capture started by the button takes its folder and the start of its name from this
        // project file, which the first test checks.
        form->Loader->SetProjectFile(dir.filePath(QStringLiteral("anlage.zorp")));
        TQVPort::DeleteAll();
        udp = new TUDPPort;
        udp->SetIp(QStringLiteral("127.0.0.1"));
        // With port 0 the system picks a free port, so runs cannot collide. The real number is
        // known only once connected, which is why the tests send to BoundPort().
        udp->SetPort(QStringLiteral("0"));
        udp->SetClientIp(QStringLiteral("127.0.0.1"));
        udp->SetClientPort(QStringLiteral("9"));
        chart = TQVTimeChart::CreateNew();
        chart->SetSource(QStringLiteral("#1"));
        // Every received value becomes a sample, so the tests can expect exactly as many samples
        // as frames sent.
        chart->SetEveryValue(true);
        form->TabBar->SelectTab(ModeRun);
    }
    void TearDown() override { form.reset(); }

    // The chart's samples as (time, value).
    std::vector<std::pair<double, double>> Samples() const
    {
        // A copy is returned and not a view, because a replay writes into the same chart and the
        // live samples must outlast it for the comparison.
        std::vector<std::pair<double, double>> out;
        const TChartData &d = chart->Chart->Data();
        // Runs from Begin to End of the curve, without assuming that the first index is 0.
        for (int64_t i = d.Begin(0); i < d.End(0); ++i)
            out.emplace_back(d.Time(0, i), d.Value(0, i));
        return out;
    }
    QString WriteFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        // This has to be EXPECT: gtest's ASSERT macros return without a value and so do not
        // compile in a function that returns one. The file is flushed and closed when f goes out
        // of scope, before the caller opens it.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }

    // Must stay the first member. The references below bind to its parts, and members are
    // initialised in the order of their declaration.
    TMainFormEnv env;
    std::unique_ptr<TMainForm> &form = env.Form;
    QTemporaryDir &dir = env.Dir;
    std::optional<QString> &openAnswer = env.OpenAnswer;
    std::optional<QString> &saveAnswer = env.SaveAnswer;
    QStringList &messages = env.Messages;
    TUDPPort *udp = nullptr;
    TQVTimeChart *chart = nullptr;
    QUdpSocket sender;
};

} // namespace

TEST_F(CaptureInAppTest, ALiveRunCapturedReplaysIntoTheSameChartSampleForSample)
{
    TCaptureBar &bar = *form->CaptureBar;
    EXPECT_FALSE(bar.ButtonCapture->isEnabled()); // only while connected
    form->ConnectClick();
    // Connecting finishes from the event loop and not within ConnectClick, so the test waits
    // before it looks at the button.
    ASSERT_TRUE(WaitFor([] { return Terminal()->Connected; }));
    ASSERT_TRUE(bar.ButtonCapture->isEnabled());
    bar.ButtonCapture->click();
    ASSERT_TRUE(bar.ButtonCapture->isChecked()) << messages.join(u'\n').toStdString();
    ASSERT_TRUE(form->CaptureWriter->Running());
    constexpr int Frames = 200;
    // The frames carry the values 1 to 200, from "#1F1;" to "#1F200;", so a lost or swapped one
    // shows up in the comparison.
    for (int i = 1; i <= Frames; ++i)
        sender.writeDatagram("#1F" + QByteArray::number(i) + ";", QHostAddress::LocalHost,
                             udp->BoundPort());
    ASSERT_TRUE(WaitFor([&] { return Samples().size() == size_t(Frames); }))
        << Samples().size();
    // Taken before the replay starts, which will fill this same chart.
    const auto live = Samples();
    form->DisconnectClick();
    ASSERT_TRUE(WaitFor([] { return !Terminal()->Connected; }));
    // The capture ended with the connection, in the project's folder under a dated name.
    EXPECT_FALSE(form->CaptureWriter->Running());
    EXPECT_FALSE(bar.ButtonCapture->isChecked());
    const QFileInfo file(form->CaptureWriter->Path());
    EXPECT_EQ(file.absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    EXPECT_TRUE(file.fileName().startsWith(QStringLiteral("anlage_Mitschnitt_")))
        << file.fileName().toStdString();

    QString why;
    // Speed 0 replays without keeping the recorded pace, so the test need not wait for the length
    // of the live run.
    ASSERT_TRUE(bar.StartReplay(file.absoluteFilePath(), 0, why)) << why.toStdString();
    EXPECT_TRUE(bar.ButtonReplay->isChecked());
    EXPECT_TRUE(form->StatusLabel->text().startsWith(QStringLiteral("Wiedergabe")));
    // The sample count alone would not do, since the chart may still hold the 200 live samples
    // when the replay starts. Asking for exactly 200 after the end also shows that the replay was
    // not appended to them, which would give 400.
    ASSERT_TRUE(WaitFor([&] {
        return form->Replay->Finished() && Samples().size() == size_t(Frames);
    })) << Samples().size();
    const auto replayed = Samples();
    for (size_t i = 0; i < live.size(); ++i) {
        ASSERT_EQ(replayed[i].second, live[i].second) << i;
        if (i > 0) { // the same spacing, to the microsecond the capture keeps
            // Only the gaps between samples are compared, as the two runs need not start at the
            // same time value. Rounding two stamps to whole microseconds can shift their
            // difference by up to one, and 2e-6 s leaves room for that.
            EXPECT_NEAR(replayed[i].first - replayed[i - 1].first,
                        live[i].first - live[i - 1].first, 2e-6)
                << i;
        }
    }
    EXPECT_TRUE(form->StatusLabel->text().endsWith(QStringLiteral("(Ende)")))
        << form->StatusLabel->text().toStdString();
    // Disconnecting ends a finished replay as well, and the status returns to that of an idle
    // program.
    form->DisconnectClick();
    EXPECT_FALSE(form->Replay->Active());
    EXPECT_EQ(form->StatusLabel->text(), QStringLiteral("Getrennt"));
}

TEST_F(CaptureInAppTest, ACaptureUnderAChosenName)
{
    TCaptureBar &bar = *form->CaptureBar;
    form->ConnectClick();
    ASSERT_TRUE(WaitFor([] { return Terminal()->Connected; }));
    // Cancelled, and a folder that does not exist: no capture, the latter says why.
    bar.ActionCaptureAs->trigger();
    saveAnswer = QStringLiteral("/nonexistent/ordner/m.txt");
    bar.ActionCaptureAs->trigger();
    EXPECT_FALSE(form->CaptureWriter->Running());
    EXPECT_FALSE(bar.ButtonCapture->isChecked());
    // One message after two attempts: cancelling the dialog stays silent, and only the folder that
    // cannot be written to is reported.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(*saveAnswer)) << messages[0].toStdString();

    saveAnswer = dir.filePath(QStringLiteral("eigen.txt"));
    bar.ActionCaptureAs->trigger();
    EXPECT_TRUE(form->CaptureWriter->Running());
    EXPECT_TRUE(bar.ButtonCapture->isChecked());
    EXPECT_EQ(form->CaptureWriter->Path(), *saveAnswer);
    sender.writeDatagram("#1F3;", QHostAddress::LocalHost, udp->BoundPort());
    // The line reaches the file while the capture still runs.
    EXPECT_TRUE(WaitFor([&] {
        QFile f(*saveAnswer);
        // Only the end of the file is compared, because the time stamp in front varies. The
        // newline is part of it, so a half-written line does not match and the next poll reads the
        // file anew. The address shows the configured port 0, not the one the system picked.
        return f.open(QIODevice::ReadOnly) && f.readAll().endsWith("\tE\t127.0.0.1:0\t#1F3;\n");
    }));
    bar.ButtonCapture->click();
    EXPECT_FALSE(form->CaptureWriter->Running());
    EXPECT_TRUE(Terminal()->Connected); // the connection goes on
    form->DisconnectClick();
}

TEST_F(CaptureInAppTest, FramesDroppedForASlowDiskAreReportedWhenTheCaptureEnds)
{
    TCaptureBar &bar = *form->CaptureBar;
    form->ConnectClick();
    ASSERT_TRUE(WaitFor([] { return Terminal()->Connected; }));
    // A pipe nobody drains yet stands for a disk that stopped.
    const QString path = dir.filePath(QStringLiteral("stau"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // The read end is opened first and without blocking. That succeeds at once although nobody
    // writes yet, and the writer then finds a reader when it opens its end.
    const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    saveAnswer = path;
    bar.ActionCaptureAs->trigger();
    ASSERT_TRUE(form->CaptureWriter->Running()) << messages.join(u'\n').toStdString();
    // 44 bytes: three in front, forty digits and the closing semicolon.
    const QByteArray frame = "#1F" + QByteArray(40, '7') + ";";
    const QByteArrayView v(frame);
    // The frames go straight to the writer and not through the socket, so none can get lost on the
    // way. With the pipe full, the writer's backlog grows until it drops a frame, and that ends
    // the loop after the current batch.
    while (form->CaptureWriter->Dropped() == 0)
        for (int i = 0; i < 10000; ++i)
            form->CaptureWriter->Received(udp, std::span<const QByteArrayView>(&v, 1), 0);
    // Final from here on, as no more frames are fed in, so the message must name exactly this
    // number.
    const uint64_t dropped = form->CaptureWriter->Dropped();

    // Draining has to start before the disconnect, so that what is still waiting can flow out
    // while the capture ends. The thread first clears O_NONBLOCK; otherwise read() would fail on
    // an empty pipe and the loop would stop early.
    std::thread drain([&] {
        ::fcntl(reader, F_SETFL, 0);
        char buf[1 << 16];
        // read() returns 0 once the write end is closed, so the join below also waits until the
        // writer has let go of the pipe.
        while (::read(reader, buf, sizeof buf) > 0) {
        }
    });
    // Dropping frames says nothing by itself; the one message comes with the end of the capture.
    EXPECT_TRUE(messages.isEmpty());
    form->DisconnectClick(); // ends the capture
    drain.join();
    ::close(reader);
    EXPECT_FALSE(form->CaptureWriter->Running());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("fehlen %1 Rahmen").arg(dropped)))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(path));
}

TEST_F(CaptureInAppTest, AFileThatIsNoCaptureIsRefusedAndNothingChanges)
{
    // A real, readable project file, so it is refused for its content and not because it cannot be
    // opened.
    openAnswer = QStringLiteral(QUELVI_SOURCE_DIR "/examples/demo.zorp");
    const QString status = form->StatusLabel->text();
    form->CaptureBar->ButtonReplay->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("demo.zorp"))) << messages[0].toStdString();
    // The click itself checks the button, so a refused file has to uncheck it again.
    EXPECT_FALSE(form->CaptureBar->ButtonReplay->isChecked());
    EXPECT_FALSE(form->Replay->Active());
    EXPECT_FALSE(Terminal()->Connected);
    EXPECT_EQ(form->StatusLabel->text(), status);
    // Cancelling the dialog does nothing either.
    openAnswer.reset();
    form->CaptureBar->ButtonReplay->click();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_FALSE(form->Replay->Active());
}

TEST_F(CaptureInAppTest, ReplayButtonsPauseSpeedAndStatus)
{
    TCaptureBar &bar = *form->CaptureBar;
    // Two frames 60,000,000 microseconds apart, one minute. At 5x the second is due after 12
    // seconds, which keeps the replay running while the buttons are tried.
    openAnswer = WriteFile(QStringLiteral("m.txt"), "# Quelvi-Mitschnitt 1\n"
                                                    "0\tE\t-\t#1F5;\n"
                                                    "60000000\tE\t-\t#1F6;\n");
    // Chosen before the replay starts, to show that the start takes over the speed already set in
    // the box.
    bar.SpeedBox->setCurrentIndex(bar.SpeedBox->findText(QStringLiteral("5x")));
    bar.ButtonReplay->click();
    ASSERT_TRUE(form->Replay->Active()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(form->Replay->Speed(), 5);
    // The slider counts tenths of a second: 60 s give 600.
    EXPECT_EQ(bar.Position->maximum(), 600);
    EXPECT_TRUE(form->StatusLabel->text().startsWith(QStringLiteral("Wiedergabe 0:00")));
    EXPECT_TRUE(form->StatusLabel->text().endsWith(QStringLiteral("/ 1:00,0 (5x)")));
    EXPECT_FALSE(bar.ButtonCapture->isEnabled()); // a replay is not captured
    bar.ButtonPause->click();
    EXPECT_TRUE(form->Replay->Paused());
    EXPECT_TRUE(form->StatusLabel->text().endsWith(QStringLiteral("(angehalten)")));
    // The speed is changed while paused, so the replay cannot rush to its end before the checks
    // that follow.
    bar.SpeedBox->setCurrentIndex(bar.SpeedBox->findText(QStringLiteral("max.")));
    EXPECT_EQ(form->Replay->Speed(), 0);
    // "Verbinden" leaves the replay alone; the button ends it.
    form->ConnectClick();
    EXPECT_TRUE(form->Replay->Active());
    // The same button that started the replay ends it, and this time no file is asked for.
    bar.ButtonReplay->click();
    EXPECT_FALSE(form->Replay->Active());
    EXPECT_FALSE(Terminal()->Connected);
    EXPECT_EQ(form->StatusLabel->text(), QStringLiteral("Getrennt"));
    EXPECT_FALSE(bar.ButtonPause->isEnabled());
}
