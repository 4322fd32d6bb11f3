// End-to-end reception: frames from a device over loopback UDP or a pseudo-terminal, through a
// port's receive thread, the framing and Decode, to what Decode delivers. Frames carry their
// send time, so the receiving side measures each frame's latency.
//
// Delivery is observed at a dependent element with the formula "#5": its SetValue runs under
// DecodeLock with the value computed from the frame.
#include "BenchPorts.h"
#include "BenchTerminal.h"
#include "uComPort.h"
#include "uDependencies.h"
#include "uFormulaBase.h"
#include "uTerminal.h"
#include "uUDPPort.h"
#include "uUdpSocket.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

qint64 NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// Nanosecond stamps stay below 2^53 for months of uptime, so they pass a double exactly.
QByteArray TimedFrame() { return "#5F" + QByteArray::number(NowNs()) + ";"; }

// Records the latency of every value the recalculation hands over.
class TLatencySink : public TFormulaBase
{
public:
    void SetValue(double v) override
    {
        const qint64 sent = qint64(v);
        if (Record.load(std::memory_order_relaxed))
            Latencies.push_back(NowNs() - sent); // under DecodeLock
        Count.fetch_add(1, std::memory_order_release);
    }
    std::atomic<long> Count{0};
    std::atomic<bool> Record{false};
    std::vector<qint64> Latencies;
};

struct TRig
{
    TRig()
    {
        SetTerminal(&Term);
        Sink.Source = QStringLiteral("#5");
        Elements.Sheets = {{&Sink}};
        SetElementSource(&Elements);
        CompileAll();
    }
    ~TRig()
    {
        TQVPort::DeleteAll();
        SetElementSource(nullptr);
        SetTerminal(nullptr);
    }
    void WaitCount(long n)
    {
        while (Sink.Count.load(std::memory_order_acquire) < n)
            std::this_thread::yield();
    }
    // Median latency of single frames sent one at a time (nothing queued before them).
    double PingMedianUs(const std::function<void(const QByteArray &)> &send, int pings)
    {
        {
            std::lock_guard<std::mutex> lock(Term.DecodeLock);
            Sink.Latencies.clear();
            Sink.Record = true;
        }
        for (int i = 0; i < pings; ++i) {
            const long before = Sink.Count.load();
            send(TimedFrame());
            WaitCount(before + 1);
        }
        std::lock_guard<std::mutex> lock(Term.DecodeLock);
        Sink.Record = false;
        auto &l = Sink.Latencies;
        if (l.empty())
            return 0;
        std::nth_element(l.begin(), l.begin() + l.size() / 2, l.end());
        return l[l.size() / 2] / 1000.0;
    }
    TBenchTerminal Term;
    TLatencySink Sink;
    TElementLists Elements;
};

constexpr int Batch = 10000;
constexpr int Pings = 500;

void BM_UdpEndToEnd(benchmark::State &state)
{
    TRig rig;
    TUdpSocket device;
    device.Bind(QStringLiteral("127.0.0.1"), QStringLiteral("0"));
    TUDPPort *port = OpenUdpPort(device);
    if (!port->Connected) {
        state.SkipWithError("UDP port did not bind");
        return;
    }
    port->StartReceive();
    device.SetRemote(QStringLiteral("127.0.0.1"), QString::number(port->BoundPort()));

    // One frame per datagram; the device stays at most a window ahead of Decode, so the
    // socket buffer never overflows and no frame is lost.
    const long window = state.range(0);
    long total = 0;
    for (auto _ : state) {
        const long target = total + Batch;
        for (long i = total; i < target; ++i) {
            while (i - rig.Sink.Count.load(std::memory_order_acquire) >= window)
                std::this_thread::yield();
            device.Send(TimedFrame());
        }
        rig.WaitCount(target);
        total = target;
    }
    state.counters["frames_per_s"] = benchmark::Counter(double(total), benchmark::Counter::kIsRate);
    state.counters["lost"] = double(total - rig.Sink.Count.load());
    state.counters["median_latency_us"] =
        rig.PingMedianUs([&](const QByteArray &f) { device.Send(f); }, Pings);
}
BENCHMARK(BM_UdpEndToEnd)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SerialEndToEnd(benchmark::State &state)
{
    TRig rig;
    TBenchPty pty;
    if (!pty.IsOpen()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    TComPort *port = pty.OpenPort();
    if (!port->Connected) {
        state.SkipWithError("serial port did not open the pty");
        return;
    }
    port->StartReceive();
    auto write = [&](const QByteArray &bytes) { pty.Write(bytes); };

    // Full speed: the pty blocks the writer while it is full, so the device runs exactly as
    // fast as the port reads and nothing is lost. Frames go out in writes of state.range(0).
    const int perWrite = int(state.range(0));
    long total = 0;
    for (auto _ : state) {
        QByteArray chunk;
        for (int i = 0; i < Batch; ++i) {
            chunk += TimedFrame();
            if ((i + 1) % perWrite == 0) {
                write(chunk);
                chunk.clear();
            }
        }
        write(chunk);
        total += Batch;
        rig.WaitCount(total);
    }
    state.counters["frames_per_s"] = benchmark::Counter(double(total), benchmark::Counter::kIsRate);
    state.counters["lost"] = double(total - rig.Sink.Count.load());
    state.counters["median_latency_us"] = rig.PingMedianUs(write, Pings);
    TQVPort::DeleteAll();
}
BENCHMARK(BM_SerialEndToEnd)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
