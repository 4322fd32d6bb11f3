// The outgoing side: how long a send takes to reach the device, on an idle port and on a port
// receiving at full speed, and how fast an in/out relay passes values from one UDP device back
// out to it. Peers are a loopback UDP socket and the master side of a pseudo-terminal.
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
#include <ctime>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    const size_t k = std::min(v.size() - 1, size_t(p * double(v.size())));
    std::nth_element(v.begin(), v.begin() + qsizetype(k), v.end());
    return v[k];
}

double ProcessCpuSeconds()
{
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Sends frames into a port at a steady rate from its own thread, as a device would that
// reports without pause. perMs frames go out every millisecond.
class TBlaster
{
public:
    TBlaster(std::function<void(const QByteArray &)> write, int perMs, int framesPerWrite)
        : m_write(std::move(write))
    {
        QByteArray chunk;
        for (int i = 0; i < framesPerWrite; ++i)
            chunk += "#900F" + QByteArray::number(i) + ";";
        m_thread = std::thread([this, chunk, perMs, framesPerWrite] {
            auto next = Clock::now();
            while (!m_stop.load()) {
                for (int sent = 0; sent < perMs; sent += framesPerWrite)
                    m_write(chunk);
                next += std::chrono::milliseconds(1);
                std::this_thread::sleep_until(next);
            }
        });
    }
    ~TBlaster()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::function<void(const QByteArray &)> m_write;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

struct TSendRig
{
    TSendRig()
    {
        SetTerminal(&Term);
        SetElementSource(&Elements);
        CompileAll();
        Term.Connected = true;
    }
    ~TSendRig()
    {
        Term.Connected = false;
        TQVPort::DeleteAll();
        SetElementSource(nullptr);
        SetTerminal(nullptr);
    }
    TBenchTerminal Term;
    TElementLists Elements;
};

constexpr int LatencySamples = 2000;
constexpr int LoadPerMs = 100; // 100,000 frames a second

// Arg 0: UDP idle, 1: UDP under load, 2: pty idle, 3: pty under load.
void BM_SendLatency(benchmark::State &state)
{
    const bool udp = state.range(0) < 2;
    const bool loaded = state.range(0) % 2 == 1;
    TSendRig rig;
    std::unique_ptr<TBlaster> blaster;
    std::function<bool()> awaitFrame; // true once the peer holds one whole frame

    TUdpSocket device;
    TBenchPty pty;
    if (udp) {
        device.Bind(QStringLiteral("127.0.0.1"), QStringLiteral("0"));
        TUDPPort *port = OpenUdpPort(device);
        if (!port->Connected) {
            state.SkipWithError("UDP port did not bind");
            return;
        }
        port->StartReceive();
        device.SetRemote(QStringLiteral("127.0.0.1"), QString::number(port->BoundPort()));
        awaitFrame = [&device] {
            char buf[512];
            qsizetype n = 0;
            QHostAddress from;
            return device.Receive(buf, sizeof buf, n, from, 1000) == TUdpSocket::TResult::Datagram;
        };
        if (loaded)
            blaster = std::make_unique<TBlaster>(
                [&device](const QByteArray &d) { device.Send(d); }, LoadPerMs, 10);
    } else {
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
        awaitFrame = [master = pty.Master] {
            // Reads until the frame's ";" has arrived.
            char buf[512];
            for (;;) {
                pollfd p{master, POLLIN, 0};
                if (::poll(&p, 1, 1000) <= 0)
                    return false;
                const ssize_t n = ::read(master, buf, sizeof buf);
                if (n <= 0)
                    return false;
                if (std::find(buf, buf + n, ';') != buf + n)
                    return true;
            }
        };
        if (loaded)
            blaster = std::make_unique<TBlaster>(
                [&pty](const QByteArray &d) { pty.Write(d); }, LoadPerMs, 10);
    }
    // Let the receive thread settle into its idle poll (or into the stream).
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    std::vector<double> us;
    us.reserve(LatencySamples);
    long failed = 0;
    const QString frame = QStringLiteral("#60F12.5;");
    for (auto _ : state) {
        us.clear();
        for (int i = 0; i < LatencySamples; ++i) {
            const auto t0 = Clock::now();
            if (!TQVPort::SendToPorts(60, frame) || !awaitFrame()) {
                ++failed;
                continue;
            }
            us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
            // Sends land at random points of the receive thread's poll.
            std::this_thread::sleep_for(std::chrono::microseconds(50 + i % 200));
        }
    }
    blaster.reset();
    state.counters["p50_us"] = Percentile(us, 0.50);
    state.counters["p99_us"] = Percentile(us, 0.99);
    state.counters["max_us"] = us.empty() ? 0 : *std::max_element(us.begin(), us.end());
    state.counters["failed"] = double(failed);
    TQVPort::DeleteAll();
}
BENCHMARK(BM_SendLatency)
    ->DenseRange(0, 3)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// An in/out channel "#105" to "#107", as TQVInOut relays: each value is sent on at once.
class TRelayElement : public TFormulaBase
{
public:
    TRelayElement() { InputKind = 4; }
    void SetValue(double v) override
    {
        TFormulaBase::SetValue(v);
        Terminal()->Relay(Guard, 107, "#107F" + QString::number(v) + ";");
    }
    TRelayGuard Guard;
};

// A device on one UDP port sends "#105", the relay passes it on to a second, quiet UDP port
// (the first port's filter keeps "#107" from going back). Args: frames a second the device
// sends (0: as fast as the relay keeps up), and whether the relay is there at all (without it
// the same frames are only decoded: the difference in CPU is what relaying costs). Counters:
// relayed frames a second, frames lost, CPU per relayed frame and the process's share of one
// core (the device's and the reader's threads included).
void BM_RelayUdp(benchmark::State &state)
{
    TSendRig rig;
    TRelayElement relay;
    relay.Source = QStringLiteral("#105");
    const bool relaying = state.range(1) != 0;
    if (relaying)
        rig.Elements.Sheets = {{&relay}};
    CompileAll();

    TUdpSocket device, target;
    device.Bind(QStringLiteral("127.0.0.1"), QStringLiteral("0"));
    target.Bind(QStringLiteral("127.0.0.1"), QStringLiteral("0"));
    TUDPPort *in = OpenUdpPort(device);
    in->FilterActive = true;
    in->FilterLow = 100;
    in->FilterHigh = 105;
    TUDPPort *out = OpenUdpPort(target);
    if (!in->Connected || !out->Connected) {
        state.SkipWithError("UDP port did not bind");
        return;
    }
    in->StartReceive();
    out->StartReceive();
    device.SetRemote(QStringLiteral("127.0.0.1"), QString::number(in->BoundPort()));

    std::atomic<long> back{0};
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        TUdpBatch batch;
        while (!stop.load()) {
            uint32_t dropped = 0;
            if (target.ReceiveBatch(batch, 10, dropped) == TUdpSocket::TResult::Datagram)
                back.fetch_add(batch.Count());
        }
    });

    const long rate = state.range(0);
    long sent = 0;
    double cpu = 0;
    double seconds = 0;
    for (auto _ : state) {
        const double cpu0 = ProcessCpuSeconds();
        const auto t0 = Clock::now();
        if (rate == 0) {
            // As fast as the relay keeps up: the device packs PerDatagram frames into each
            // datagram and stays at most Window frames ahead of what came back, so no buffer
            // overflows. Every relayed frame leaves as a datagram of its own.
            constexpr long PerDatagram = 10;
            constexpr long Window = 2000;
            constexpr long Total = 400000;
            const auto deadline = t0 + std::chrono::seconds(10);
            for (long i = 0; i < Total && Clock::now() < deadline; i += PerDatagram) {
                while (sent - back.load() >= Window && Clock::now() < deadline)
                    std::this_thread::yield();
                QByteArray datagram;
                for (long k = i; k < i + PerDatagram; ++k)
                    datagram += "#105F" + QByteArray::number(k) + ";";
                device.Send(datagram);
                sent += PerDatagram;
            }
        } else {
            // A steady device: rate frames a second for 3 seconds, one every 1/rate s.
            const auto step = std::chrono::nanoseconds(1000000000L / rate);
            auto next = t0;
            for (long i = 0; i < rate * 3; ++i) {
                std::this_thread::sleep_until(next);
                device.Send("#105F" + QByteArray::number(i) + ";");
                ++sent;
                next += step;
            }
        }
        const auto deadline = Clock::now() + std::chrono::seconds(relaying ? 2 : 0);
        while (back.load() < sent && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        cpu += ProcessCpuSeconds() - cpu0;
    }
    stop = true;
    reader.join();
    state.counters["relayed_per_s"] = double(back.load()) / seconds;
    if (relaying)
        state.counters["lost"] = double(sent - back.load());
    state.counters["cpu_us_per_frame"] = back.load() ? cpu * 1e6 / double(back.load()) : 0;
    state.counters["cpu_share"] = cpu / seconds; // of one core, the device's sending included
    TQVPort::DeleteAll();
    rig.Elements.Sheets.clear();
    CompileAll();
}
BENCHMARK(BM_RelayUdp)
    ->Args({0, 1})
    ->Args({1000, 1})
    ->Args({1000, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
