// A device that does not wait: a sender pushes frames into loopback UDP as fast as the socket
// takes them, with no window, and the port receives what it can. Reports the frames a second
// that reached Decode's dependent and the frames lost on the way.
#include "BenchTerminal.h"
#include "uDependencies.h"
#include "uFormulaBase.h"
#include "uTerminal.h"
#include "uUDPPort.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <arpa/inet.h>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class TCountSink : public TFormulaBase
{
public:
    void SetValue(double) override { Count.fetch_add(1, std::memory_order_relaxed); }
    std::atomic<long> Count{0};
};

// A datagram socket on 127.0.0.1 with an OS-chosen port; ConnectTo fixes where it sends.
int BlastSocket(quint16 &ownPort)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in own{};
    own.sin_family = AF_INET;
    own.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&own), sizeof own);
    socklen_t len = sizeof own;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&own), &len);
    ownPort = ntohs(own.sin_port);
    return fd;
}

// A connected socket is the fastest way to send on loopback.
void ConnectTo(int fd, quint16 port)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to);
}

constexpr long BlastFrames = 1000000;

// A terminal with one dependent of channel 5 that counts its values, and a UDP port on loopback
// whose remote is a plain socket (the device) connected to it.
struct TBlastRig
{
    TBlastRig()
    {
        SetTerminal(&Term);
        Sink.Source = QStringLiteral("#5");
        Elements.Sheets = {{&Sink}};
        SetElementSource(&Elements);
        CompileAll();
        quint16 senderPort = 0;
        Fd = BlastSocket(senderPort);
        Port = new TUDPPort;
        Port->Ip = QStringLiteral("127.0.0.1");
        Port->Port = QStringLiteral("0");
        Port->ClientIp = QStringLiteral("127.0.0.1");
        Port->ClientPort = QString::number(senderPort);
        Port->Connect();
        if (Port->Connected) {
            ConnectTo(Fd, Port->BoundPort());
            Port->StartReceive();
        }
    }
    ~TBlastRig()
    {
        ::close(Fd);
        TQVPort::DeleteAll();
        SetElementSource(nullptr);
        SetTerminal(nullptr);
    }
    // Datagrams of perDatagram frames "#5F<n>;", frames in all.
    static std::vector<QByteArray> Datagrams(long frames, int perDatagram)
    {
        std::vector<QByteArray> out;
        for (long i = 0; i < frames; i += perDatagram) {
            QByteArray d;
            for (long k = i; k < std::min(frames, i + perDatagram); ++k)
                d += "#5F" + QByteArray::number(k) + ';';
            out.push_back(d);
        }
        return out;
    }
    // sendmmsg in batches, the fastest way a sender has to push datagrams into the socket.
    void SendAll(const std::vector<QByteArray> &datagrams)
    {
        constexpr size_t Batch = 64;
        std::array<mmsghdr, Batch> msgs{};
        std::array<iovec, Batch> iov{};
        for (size_t i = 0; i < datagrams.size();) {
            const size_t n = std::min(Batch, datagrams.size() - i);
            for (size_t k = 0; k < n; ++k) {
                const QByteArray &d = datagrams[i + k];
                iov[k] = {const_cast<char *>(d.constData()), size_t(d.size())};
                msgs[k].msg_hdr = {};
                msgs[k].msg_hdr.msg_iov = &iov[k];
                msgs[k].msg_hdr.msg_iovlen = 1;
            }
            const int sent = ::sendmmsg(Fd, msgs.data(), unsigned(n), 0);
            if (sent > 0)
                i += size_t(sent);
            else if (errno == ENOBUFS || errno == EAGAIN)
                std::this_thread::yield();
            else
                break;
        }
    }
    // Waits until target values arrived or the count stood still for 200 ms (the rest is
    // lost); returns the count and when it last changed.
    long Settle(long target, Clock::time_point &lastChange)
    {
        long last = -1;
        lastChange = Clock::now();
        for (;;) {
            const long now = Sink.Count.load();
            if (now != last) {
                last = now;
                lastChange = Clock::now();
            } else if (Clock::now() - lastChange > std::chrono::milliseconds(200)) {
                return last;
            }
            if (now >= target)
                return now;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    TBenchTerminal Term;
    TCountSink Sink;
    TElementLists Elements;
    TUDPPort *Port = nullptr; // owned by the port list
    int Fd = -1;
};

// The device sends BlastFrames as fast as the socket takes them, no window. range(0): frames
// per datagram.
void BM_UdpBlast(benchmark::State &state)
{
    TBlastRig rig;
    if (!rig.Port->Connected) {
        state.SkipWithError("UDP port did not bind");
        return;
    }
    const auto datagrams = TBlastRig::Datagrams(BlastFrames, int(state.range(0)));
    long sent = 0, received = 0;
    double offeredSeconds = 0, takenSeconds = 0;
    for (auto _ : state) {
        const long before = rig.Sink.Count.load();
        const auto start = Clock::now();
        rig.SendAll(datagrams);
        const auto sentAt = Clock::now();
        sent += BlastFrames;
        Clock::time_point lastChange;
        received += rig.Settle(before + BlastFrames, lastChange) - before;
        offeredSeconds += std::chrono::duration<double>(sentAt - start).count();
        const double taken = std::chrono::duration<double>(lastChange - start).count();
        takenSeconds += taken;
        state.SetIterationTime(taken);
    }
    state.counters["offered_frames_per_s"] = double(sent) / offeredSeconds;
    state.counters["frames_per_s"] = double(received) / takenSeconds;
    state.counters["lost"] = double(sent - received);
    state.counters["lost_pct"] = 100.0 * double(sent - received) / double(sent);
    state.counters["lost_counted"] = double(rig.Port->LostCount());
}
BENCHMARK(BM_UdpBlast)->Arg(1)->Arg(50)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// How fast the port takes frames when the device is not the limit: while Decode is held up,
// the device fills the socket's buffer; then Decode is released and the backlog drained.
// range(0): frames per datagram.
void BM_UdpDrain(benchmark::State &state)
{
    TBlastRig rig;
    if (!rig.Port->Connected) {
        state.SkipWithError("UDP port did not bind");
        return;
    }
    const int perDatagram = int(state.range(0));
    // A backlog the granted buffer holds: about a kilobyte of kernel bookkeeping per datagram.
    const long datagramCount =
        std::max(100L, long(rig.Port->ReceiveBufferGranted()) / (1024 + 16L * perDatagram) / 2);
    const long frames = datagramCount * perDatagram;
    const auto datagrams = TBlastRig::Datagrams(frames, perDatagram);
    long sent = 0, received = 0;
    double seconds = 0;
    for (auto _ : state) {
        const long before = rig.Sink.Count.load();
        Clock::time_point start;
        {
            std::lock_guard<std::mutex> hold(rig.Term.DecodeLock);
            rig.SendAll(datagrams);
            start = Clock::now();
        }
        sent += frames;
        Clock::time_point lastChange;
        received += rig.Settle(before + frames, lastChange) - before;
        const double taken = std::chrono::duration<double>(lastChange - start).count();
        seconds += taken;
        state.SetIterationTime(taken);
    }
    state.counters["backlog_frames"] = double(frames);
    state.counters["frames_per_s"] = double(received) / seconds;
    state.counters["lost"] = double(sent - received);
}
BENCHMARK(BM_UdpDrain)->Arg(1)->Arg(50)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
