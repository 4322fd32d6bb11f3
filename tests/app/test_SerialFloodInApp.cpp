// A serial device that writes as fast as the line takes it while the user ends the connection in
// the running program: "Trennen", the edit mode and closing the window each end it at once,
// join the receive thread and let go of the device, which then backs up; after "Trennen" and
// the edit mode a new connection reads the device again.
#include "../ports/PortTestSupport.h"
#include "TestSupport.h"
#include "uComPort.h"
#include "uFileHandling.h"
#include "uInit.h"
#include "uMain.h"
#include "uPorts.h"
#include "uQVConvert.h"
#include "uQVNumericDisp.h"
#include "uRibbonButton.h"
#include "uTabBar.h"
#include "uTermSheet.h"
#include "uTerminal.h"
#include "uViewActions.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <atomic>
#include <cerrno>
#include <gtest/gtest.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

using testsupport::WaitFor;

namespace {

// Writes "#1F<n>;" frames with a rising n to the device side of a pseudo-terminal as fast as it
// takes them, from a thread of its own.
class TFloodingDevice
{
public:
    explicit TFloodingDevice(int master) : m_master(master)
    {
        m_thread = std::thread([this] { Run(); });
    }
    ~TFloodingDevice()
    {
        m_stop = true;
        m_thread.join();
    }
    // Times the line had no room for the next bytes: nobody read it for a while.
    uint64_t Stalls() const { return m_stalls.load(); }
    uint64_t Frames() const { return m_frames.load(); }

private:
    void Run()
    {
        QByteArray chunk;
        int64_t n = 0;
        while (!m_stop) {
            if (chunk.isEmpty()) {
                for (int i = 0; i < 100; ++i)
                    chunk += "#1F" + QByteArray::number(++n) + ';';
                m_frames += 100;
            }
            pollfd p{m_master, POLLOUT, 0};
            if (::poll(&p, 1, 10) == 0) {
                ++m_stalls;
                continue;
            }
            const ssize_t w = ::write(m_master, chunk.constData(), size_t(chunk.size()));
            if (w > 0)
                chunk.remove(0, w);
            else if (w < 0 && errno != EINTR && errno != EAGAIN)
                return;
        }
    }

    const int m_master;
    std::atomic<bool> m_stop{false};
    std::atomic<uint64_t> m_stalls{0};
    std::atomic<uint64_t> m_frames{0};
    std::thread m_thread;
};

// Descriptors of this process open on the given device.
int OpenOn(const QString &device)
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    int n = 0;
    for (const QFileInfo &fd : fds.entryInfoList(QDir::System | QDir::NoDotAndDotDot))
        n += fd.symLinkTarget() == device;
    return n;
}

double Channel(int k)
{
    std::lock_guard lock(Terminal()->DecodeLock);
    return Terminal()->Kanal[size_t(k)].Value;
}

enum class TEnd { Trennen, EditMode, CloseWindow };

class SerialFloodInApp : public ::testing::TestWithParam<TEnd>
{
protected:
    void SetUp() override
    {
        SetDecimalSeparator(u',');
        form = std::make_unique<TMainForm>();
        Init(*form);
        // The display added below changes the project: closing the window would ask.
        form->Files->Dialogs.AskUnsaved = [](const QString &) { return TUnsavedAnswer::Discard; };
        form->show();
        ASSERT_FALSE(pty.SlavePath().isEmpty());
        TQVPort::DeleteAll();
        com = new TComPort;
        com->SetPort(pty.SlavePath());
        auto *disp = TQVNumericDisp::CreateNew();
        disp->SetSource(QStringLiteral("#1"));
        // The terminal view echoes every character of the line: the busiest path to the window.
        form->TerminalSheet->Actions->CheckBox->setChecked(true);
    }
    void TearDown() override { form.reset(); }

    // Connects from run mode and waits until the flood shows on channel 1.
    void ConnectAndSeeTheFlood()
    {
        form->TabBar->SelectTab(ModeRun);
        const double before = Channel(1);
        form->ButtonConnect->Clicked();
        ASSERT_TRUE(WaitFor([&] { return Terminal()->Connected; })) << "did not connect";
        ASSERT_TRUE(WaitFor([&] { return Channel(1) > before; })) << "nothing arrived";
        EXPECT_EQ(OpenOn(pty.SlavePath()), 2) << "the port and the test's own end";
    }

    std::unique_ptr<TMainForm> form;
    porttest::TPty pty;
    TComPort *com = nullptr;
};

TEST_P(SerialFloodInApp, EndingTheConnectionLetsGoOfTheDeviceAtOnce)
{
    TFloodingDevice device(pty.Master());
    ConnectAndSeeTheFlood();
    switch (GetParam()) {
    case TEnd::Trennen: form->ButtonDisconnect->Clicked(); break;
    case TEnd::EditMode: form->TabBar->SelectTab(ModeEdit); break;
    case TEnd::CloseWindow: ASSERT_TRUE(form->close()); break;
    }
    // Ended when the click returns, not later.
    EXPECT_FALSE(Terminal()->Connected);
    EXPECT_FALSE(com->Connected);
    EXPECT_EQ(com->Thread, nullptr);
    EXPECT_EQ(form->StatusLabel->text(), QStringLiteral("Getrennt"));
    EXPECT_EQ(OpenOn(pty.SlavePath()), 1) << "only the test's own end stays open";
    const double last = Channel(1);
    if (GetParam() == TEnd::CloseWindow)
        form.reset(); // the program goes while the device still writes
    // Nobody reads the line any more: the device backs up, and nothing more is decoded.
    const uint64_t stalls = device.Stalls();
    EXPECT_TRUE(WaitFor([&] { return device.Stalls() > stalls + 2; })) << "the line is still read";
    if (!form)
        return;
    EXPECT_EQ(Channel(1), last);
    EXPECT_EQ(form->TabBar->SelectedIndex(), GetParam() == TEnd::EditMode ? ModeEdit : ModeRun);

    // A new connection takes up the flood where it stands.
    ConnectAndSeeTheFlood();
    EXPECT_GT(Channel(1), last);
    form->ButtonDisconnect->Clicked();
    EXPECT_FALSE(Terminal()->Connected);
    EXPECT_EQ(com->Thread, nullptr);
}

std::string EndName(const ::testing::TestParamInfo<TEnd> &info)
{
    switch (info.param) {
    case TEnd::Trennen: return "Trennen";
    case TEnd::EditMode: return "EditMode";
    case TEnd::CloseWindow: return "CloseWindow";
    }
    return "?";
}

INSTANTIATE_TEST_SUITE_P(Ends, SerialFloodInApp,
                         ::testing::Values(TEnd::Trennen, TEnd::EditMode, TEnd::CloseWindow),
                         EndName);

} // namespace
