/*
 * Checks how a serial error gets from a receive thread to the user-interface thread:
 * ReportLastError goes through the installed handler, which queues the display and holds the
 * caller until the text was shown or the caller's stop predicate turns true. The handler is
 * static, so the fixture clears it after each test.
 */
#include "TestSupport.h"
#include "uComPort.h"
#include "uLastErrorBox.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

class LastErrorBox : public ::testing::Test
{
protected:
    ~LastErrorBox() override
    {
        QCoreApplication::processEvents(); // let any abandoned report finish
        TComPort::SetLastErrorHandler(nullptr);
    }
};

TEST_F(LastErrorBox, ShownOnTheUserInterfaceThreadWhileTheReceiveThreadWaits)
{
    QStringList shown;
    bool onUiThread = false;
    InstallLastErrorBox([&](const QString &text) {
        onUiThread = QThread::currentThread() == qApp->thread();
        shown << text;
    });
    std::atomic<bool> returned{false};
    std::thread receiver([&] {
        TComPort::ReportLastError(12, [] { return false; });
        returned = true;
    });
    // Joining at once would hang: the display needs this thread's event loop, and receiver waits
    // for the display.
    ASSERT_TRUE(testsupport::WaitFor([&] { return returned.load(); }));
    receiver.join();
    EXPECT_EQ(shown, QStringList{"LastError:12"});
    EXPECT_TRUE(onUiThread);
}

TEST_F(LastErrorBox, AStoppingThreadDoesNotWaitForTheBox)
{
    int shown = 0;
    InstallLastErrorBox([&](const QString &) { ++shown; });
    std::atomic<bool> stop{false};
    std::atomic<bool> returned{false};
    // The user-interface thread is busy (as in Disconnect joining the thread) and shows nothing.
    std::thread receiver([&] {
        TComPort::ReportLastError(5, [&] { return stop.load(); });
        returned = true;
    });
    stop = true;
    receiver.join();
    EXPECT_TRUE(returned);
    EXPECT_EQ(shown, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, 1) << "the abandoned report still shows once";
}

} // namespace
