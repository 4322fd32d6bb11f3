// Project files written by an earlier build open to the same instruments and save to the same
// bytes, through the main window's own Open and Save As; the demo also after a run against the
// device simulator.
#include "ChildProcess.h"
#include "TestSupport.h"
#include "uFileHandling.h"
#include "uFileLoader.h"
#include "uInit.h"
#include "uMain.h"
#include "uQVControls.h"
#include "uQVConvert.h"
#include "uQVKinds.h"
#include "uQVNumericDisp.h"
#include "uRibbonButton.h"
#include "uSheetList.h"
#include "uTabBar.h"
#include "uTerminal.h"
#include "uUDPPort.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <gtest/gtest.h>

namespace {

const QString DataDir = QStringLiteral(QUELVI_SOURCE_DIR "/tests/app/data");
const QString ExamplesDir = QStringLiteral(QUELVI_SOURCE_DIR "/examples");

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// Copies every file of from into to, so pictures named relative to a project stay beside it.
void CopyFolder(const QString &from, const QDir &to)
{
    for (const QString &name : QDir(from).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(from + u'/' + name, to.filePath(name))) << name.toStdString();
}

class ProjectBytes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetDecimalSeparator(u',');
        CopyFolder(ExamplesDir, QDir(dir.path()));
        CopyFolder(DataDir, QDir(dir.path()));
        form = std::make_unique<TMainForm>();
        Init(*form);
        form->Files->Dialogs.Save = [this](const QString &, const QString &, const QString &,
                                           const QString &) { return saveAnswer; };
        form->Files->Dialogs.Message = [this](const QString &text) { messages << text; };
    }
    void TearDown() override { form.reset(); }

    // Opens name from the copied folder and saves it under a new name there; returns the bytes.
    QByteArray OpenAndSave(const QString &name)
    {
        form->Files->OpenFile(dir.filePath(name));
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        saveAnswer = dir.filePath(QStringLiteral("again_") + name);
        form->SaveAsClick();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        return ReadAll(*saveAnswer);
    }

    // The type tags of the instruments on every sheet, in sheet and list order.
    QStringList Kinds() const
    {
        QStringList tags;
        SheetList()->ForEachQVElement([&](TQVElement *e) {
            if (!e->IsSubElement)
                tags << e->TypeTag;
        });
        return tags;
    }

    QTemporaryDir dir;
    std::unique_ptr<TMainForm> form;
    std::optional<QString> saveAnswer;
    QStringList messages;
};

TEST_F(ProjectBytes, TheDemoSavesAsItDidBeforeAndAgainUnchanged)
{
    const QByteArray saved = OpenAndSave(QStringLiteral("demo.zorp"));
    EXPECT_EQ(saved, ReadAll(DataDir + QStringLiteral("/demo_saved.zorp")));
    const QByteArray again = OpenAndSave(QStringLiteral("demo_saved.zorp"));
    EXPECT_EQ(again, saved);
}

TEST_F(ProjectBytes, EveryKindWithChangedSettingsSavesToTheSameBytes)
{
    const QByteArray before = ReadAll(DataDir + QStringLiteral("/every_kind.zorp"));
    const QByteArray saved = OpenAndSave(QStringLiteral("every_kind.zorp"));
    EXPECT_EQ(saved, before);
    // The file holds every kind of the table, so none escapes the comparison.
    const QStringList opened = Kinds();
    for (const TInstrumentKind &kind : InstrumentKinds())
        EXPECT_TRUE(opened.contains(QString::fromLatin1(kind.TypeTag))) << kind.TypeTag;
}

// A UDP port on 127.0.0.1 that nobody holds at the moment.
quint16 FreeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

TEST_F(ProjectBytes, TheDemoRunsAgainstTheDeviceSimulatorAndSavesUnchanged)
{
    form->Files->OpenFile(dir.filePath(QStringLiteral("demo.zorp")));
    ASSERT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    ASSERT_EQ(TQVPort::PortList().size(), 1u);
    auto *udp = dynamic_cast<TUDPPort *>(TQVPort::PortList()[0]);
    ASSERT_NE(udp, nullptr);
    const QString demoPort = udp->GetPort(), demoClientPort = udp->GetClientPort();

    // The demo's fixed ports may be taken on a test machine: both ends get free ones, and the
    // demo's own come back before it is saved.
    const quint16 own = FreeUdpPort();
    ASSERT_NE(own, 0);
    testsupport::TChildProcess devsim;
    ASSERT_TRUE(devsim.Start(QStringLiteral(QUELVI_DEVSIM),
                             {"--udp", "--bind", "127.0.0.1:0", "--peer",
                              QStringLiteral("127.0.0.1:%1").arg(own), "-q", "--rate", "200",
                              "-c", "1:sine:5:4", "-c", "2:ramp:100:10", "-c",
                              QString::fromUtf8("25:text:Pumpe läuft,Tank voll")}));
    // "UDP 127.0.0.1:<its port> -> 127.0.0.1:<ours>"
    const QByteArray first = devsim.ReadLine(std::chrono::seconds(10));
    const QByteArray simPort = first.split(' ').value(1).split(':').value(1);
    ASSERT_FALSE(simPort.isEmpty()) << first.toStdString();
    udp->SetPort(QString::number(own));
    udp->SetClientPort(QString::fromLatin1(simPort));

    QLabel *sine = nullptr; // the demo's "Sinus" display of channel 1
    SheetList()->ForEachQVElement([&](TQVElement *e) {
        if (auto *d = dynamic_cast<TQVNumericDisp *>(e); d && d->Denom() == "Sinus")
            sine = d->ValueLabel;
    });
    ASSERT_NE(sine, nullptr);
    const QString sineBefore = sine->text();

    form->TabBar->SelectTab(ModeRun);
    form->ButtonConnect->Clicked();
    ASSERT_TRUE(testsupport::WaitFor([] { return Terminal()->Connected; })) << "did not connect";
    const auto channel = [](int k) {
        std::lock_guard lock(Terminal()->DecodeLock);
        return Terminal()->Kanal[size_t(k)];
    };
    // A moment of the run: the ramp climbs, the texts and the sine arrive and show.
    const bool arrived = testsupport::WaitFor([&] {
        return channel(2).Value > 1 && !channel(25).Text.isEmpty() && channel(1).Value != 0 &&
               sine->text() != sineBefore;
    });
    // Frames still unread when the connection ends count as lost; none before.
    const uint64_t lostWhileRunning = udp->LostCount();
    form->ButtonDisconnect->Clicked();
    EXPECT_TRUE(arrived) << "frames " << udp->FramesReceived() << ", sine shows "
                         << sine->text().toStdString();
    EXPECT_FALSE(Terminal()->Connected);
    EXPECT_EQ(lostWhileRunning, 0u);
    EXPECT_TRUE(QStringList({QString::fromUtf8("Pumpe läuft"), "Tank voll"})
                    .contains(channel(25).Text))
        << channel(25).Text.toStdString();
    devsim.Stop();

    udp->SetPort(demoPort);
    udp->SetClientPort(demoClientPort);
    saveAnswer = dir.filePath(QStringLiteral("after_run.zorp"));
    form->SaveAsClick();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_EQ(ReadAll(*saveAnswer), ReadAll(DataDir + QStringLiteral("/demo_saved.zorp")));
}

} // namespace
