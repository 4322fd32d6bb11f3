// Every frame sent at full speed reaches Decode, in order, over a real pty and over loopback
// UDP; long runs of noise on either leave the port working.
#include "PortTestSupport.h"
#include "TestSupport.h"
#include "uComPort.h"
#include "uUDPPort.h"

#include <gtest/gtest.h>

#include <thread>

using namespace porttest;
using testsupport::WaitFor;

namespace {

constexpr int FrameCount = 100000;
const auto Patience = std::chrono::minutes(3); // a bound for slow sanitiser builds, not a timing

QByteArray SequenceFrame(int i) { return "#0S" + QByteArray::number(i) + ";"; }

TEST(PortThroughput, PtyDeliversEveryFrameInOrder)
{
    TTerminalRig rig;
    rig.Console.ExpectSequence();
    TPty pty;
    auto *port = new TComPort;
    port->Port = pty.SlavePath();
    port->Connect();
    ASSERT_TRUE(port->Connected);
    port->StartReceive();

    std::thread device([&] {
        // Writes block while the pty is full, so the device runs exactly as fast as we read.
        QByteArray chunk;
        for (int i = 0; i < FrameCount; ++i) {
            chunk += SequenceFrame(i);
            if (chunk.size() > 3000 || i == FrameCount - 1) {
                if (!pty.Write(chunk))
                    return;
                chunk.clear();
            }
        }
    });
    const bool all = WaitFor([&] { return rig.Console.Count() >= FrameCount; }, Patience);
    device.join();
    EXPECT_TRUE(all) << rig.Console.Count();
    EXPECT_EQ(rig.Console.Count(), FrameCount);
    EXPECT_EQ(rig.Console.OutOfOrder(), 0);
}

TEST(PortThroughput, UdpDeliversEveryFrameInOrder)
{
    TTerminalRig rig;
    rig.Console.ExpectSequence();
    auto device = MakePeer();
    ASSERT_TRUE(device);
    auto *port = NewUdpPortFor(*device);
    port->Connect();
    ASSERT_TRUE(port->Connected);
    port->StartReceive();
    device->SetRemote(QStringLiteral("127.0.0.1"), QString::number(port->BoundPort()));

    // One frame per datagram as fast as the port takes them; the sender stays at most a window
    // ahead of Decode so that the socket's buffer cannot overflow (UDP itself drops then).
    constexpr int Window = 64;
    std::atomic<bool> abort{false};
    std::thread sender([&] {
        for (int i = 0; i < FrameCount && !abort.load(); ++i) {
            while (i - rig.Console.Count() >= Window && !abort.load())
                std::this_thread::yield();
            device->Send(SequenceFrame(i));
        }
    });
    const bool all = WaitFor([&] { return rig.Console.Count() >= FrameCount; }, Patience);
    abort.store(true);
    sender.join();
    EXPECT_TRUE(all) << rig.Console.Count();
    EXPECT_EQ(rig.Console.Count(), FrameCount);
    EXPECT_EQ(rig.Console.OutOfOrder(), 0);
}

TEST(PortThroughput, PtyNoiseWithoutMarkersIsSkipped)
{
    TTerminalRig rig;
    TPty pty;
    auto *port = new TComPort;
    port->Port = pty.SlavePath();
    port->Connect();
    ASSERT_TRUE(port->Connected);
    port->StartReceive();
    QByteArray noise(1 << 16, '\0');
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 37 + 11) & 0xff);
    std::thread device([&] {
        pty.Write("#1F");                       // a frame that never ends
        for (int i = 0; i < 32; ++i)
            pty.Write(QByteArray(1 << 16, 'x')); // endless bytes without "#" or ";"
        for (int i = 0; i < 32; ++i)
            pty.Write(noise);
        pty.Write(";#0Salive;");
    });
    const bool alive = WaitFor([&] { return rig.Console.Texts().contains(QStringLiteral("alive")); },
                               Patience);
    device.join();
    EXPECT_TRUE(alive);
    EXPECT_EQ(rig.Value(1), 0.0);
}

} // namespace
