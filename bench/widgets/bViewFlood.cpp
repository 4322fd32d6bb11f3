// What the terminal and console views cost while a device floods the first port: a device sends
// 50,000 frames a second for one second over loopback UDP, one frame per datagram, paced a
// millisecond at a time; the port's receive thread frames, decodes and echoes them, and this
// thread plays the user-interface thread: it runs the event loop with the connected loop's
// 10 ms flush, the views' own queued flushes and the paints of the shown widgets.
//
// core_pct is the CPU time of the whole program (the device's sending thread left out) per
// second of input, in percent of one core; ui_pct the part of it on the user-interface thread.
// The view being off gives the receive path alone.
#include "BenchSmoke.h"
#include "uConsoleSheet.h"
#include "uDependencies.h"
#include "uFormulaBase.h"
#include "uTermSheet.h"
#include "uTerminal.h"
#include "uUDPPort.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTimer>
#include <arpa/inet.h>
#include <array>
#include <atomic>
#include <chrono>
#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int FramesPerSecond = 50000;
constexpr int TickMs = 1;
constexpr int FramesPerTick = FramesPerSecond / 1000 * TickMs;

double CpuSeconds(clockid_t clock)
{
    timespec ts{};
    ::clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

class TCountingUser : public TFormulaBase
{
public:
    void SetValue(double) override { Count.fetch_add(1, std::memory_order_relaxed); }
    std::atomic<long> Count{0};
};

// A terminal with one instrument on channel 1 (so its frames get their "x"), a UDP port on
// loopback and a plain socket as the device, connected to the port.
struct TFloodRig
{
    TFloodRig()
    {
        SetTerminal(&Term);
        User.InputKind = 1;
        User.Source = QStringLiteral("#1");
        Elements.Sheets = {{&User}};
        SetElementSource(&Elements);
        CompileAll();

        Fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in own{};
        own.sin_family = AF_INET;
        own.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(Fd, reinterpret_cast<sockaddr *>(&own), sizeof own);
        socklen_t len = sizeof own;
        ::getsockname(Fd, reinterpret_cast<sockaddr *>(&own), &len);

        Port = new TUDPPort;
        Port->Ip = QStringLiteral("127.0.0.1");
        Port->Port = QStringLiteral("0");
        Port->ClientIp = QStringLiteral("127.0.0.1");
        Port->ClientPort = QString::number(ntohs(own.sin_port));
        Port->Connect();
        if (!Port->Connected)
            return;
        sockaddr_in to = own;
        to.sin_port = htons(Port->BoundPort());
        ::connect(Fd, reinterpret_cast<sockaddr *>(&to), sizeof to);
        Port->StartReceive();
    }
    ~TFloodRig()
    {
        ::close(Fd);
        TQVPort::DeleteAll();
        SetElementSource(nullptr);
        SetTerminal(nullptr);
    }

    // Sends the datagrams paced over one second; returns the sending thread's CPU seconds.
    double SendPaced(const std::vector<QByteArray> &datagrams)
    {
        const double cpuBefore = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        std::array<mmsghdr, FramesPerTick> msgs{};
        std::array<iovec, FramesPerTick> iov{};
        const auto start = Clock::now();
        for (size_t first = 0, tick = 0; first < datagrams.size(); first += FramesPerTick, ++tick) {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(tick * TickMs));
            const size_t n = std::min(size_t(FramesPerTick), datagrams.size() - first);
            for (size_t k = 0; k < n; ++k) {
                const QByteArray &d = datagrams[first + k];
                iov[k] = {const_cast<char *>(d.constData()), size_t(d.size())};
                msgs[k].msg_hdr = {};
                msgs[k].msg_hdr.msg_iov = &iov[k];
                msgs[k].msg_hdr.msg_iovlen = 1;
            }
            for (size_t done = 0; done < n;) {
                const int sent = ::sendmmsg(Fd, msgs.data() + done, unsigned(n - done), 0);
                if (sent <= 0)
                    break; // loopback drops nothing on send; a failure shows as frames missing
                done += size_t(sent);
            }
        }
        return CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuBefore;
    }

    TTerminal Term;
    TCountingUser User;
    TElementLists Elements;
    TUDPPort *Port = nullptr; // owned by the port list
    int Fd = -1;
};

// Runs one second of input through the rig while this thread runs the event loop; flush is
// what the connected loop calls every 10 ms. Reports core_pct and what arrived.
template <class Flush>
void RunFlood(benchmark::State &state, TFloodRig &rig, const std::vector<QByteArray> &datagrams,
              Flush flush)
{
    double cpu = 0, uiCpu = 0, input = 0;
    uint64_t sent = 0;
    const uint64_t framesBefore = rig.Port->FramesReceived();
    for (auto _ : state) {
        const uint64_t target = rig.Port->FramesReceived() + datagrams.size();
        std::atomic<bool> sending{true};
        double senderCpu = 0;
        QEventLoop loop;
        QTimer tick;
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] { flush(); });
        // Done once the device finished and nothing more arrives (what is missing was lost).
        QTimer settle;
        settle.setInterval(50);
        uint64_t lastSeen = 0;
        QObject::connect(&settle, &QTimer::timeout, &loop, [&] {
            const uint64_t now = rig.Port->FramesReceived();
            if (!sending.load() && (now >= target || now == lastSeen))
                loop.quit();
            lastSeen = now;
        });
        const double cpuBefore = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double uiBefore = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        QElapsedTimer wall;
        wall.start();
        std::thread device([&] {
            senderCpu = rig.SendPaced(datagrams);
            sending.store(false);
        });
        tick.start();
        settle.start();
        loop.exec();
        device.join();
        flush();
        QCoreApplication::sendPostedEvents();
        cpu += CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuBefore - senderCpu;
        uiCpu += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - uiBefore;
        input += double(datagrams.size()) / FramesPerSecond;
        sent += datagrams.size();
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
    }
    const double received = double(rig.Port->FramesReceived() - framesBefore);
    state.counters["core_pct"] = 100.0 * cpu / input;
    state.counters["ui_pct"] = 100.0 * uiCpu / input;
    state.counters["frames_received"] = received / double(state.iterations());
    state.counters["lost"] = (double(sent) - received) / double(state.iterations());
}

struct TPaintCount : QObject
{
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++Count;
        return false;
    }
    int Count = 0;
};

// Shows the view and lets it paint once: the first paint (fonts, style, layout) is no cost of the
// input, which each iteration counts.
void ShowPainted(QWidget &view, QWidget *viewport)
{
    TPaintCount painted;
    viewport->installEventFilter(&painted);
    view.resize(1000, 700);
    view.show();
    QElapsedTimer waited;
    waited.start();
    while (painted.Count == 0 && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    viewport->removeEventFilter(&painted);
}

// devsim's kind of stream: one number frame per datagram, on the instrument's channel.
std::vector<QByteArray> NumberDatagrams()
{
    std::vector<QByteArray> out;
    out.reserve(FramesPerSecond);
    for (int i = 0; i < FramesPerSecond; ++i)
        out.push_back("#1F" + QByteArray::number(i % 1000) + ',' + QByteArray::number(i % 97) +
                      ';');
    return out;
}

// Console texts on channel 0 of the given length, each ending its line.
std::vector<QByteArray> ConsoleDatagrams(int length)
{
    std::vector<QByteArray> out;
    out.reserve(FramesPerSecond);
    for (int i = 0; i < FramesPerSecond; ++i) {
        QByteArray text = "Messung " + QByteArray::number(i);
        while (text.size() < length)
            text += " abcdefghij";
        out.push_back("#0S" + text.left(length) + "\\n;");
    }
    return out;
}

// range(0): the terminal view off (the receive path alone) or on.
void BM_TermViewFlood(benchmark::State &state)
{
    TFloodRig rig;
    if (!rig.Port->Connected) {
        state.SkipWithError("UDP port did not bind");
        return;
    }
    TTerminalSheet sheet;
    ShowPainted(sheet, sheet.Memo1->viewport());
    sheet.SetActive(state.range(0) != 0); // only the first port (this one) echoes
    TPaintCount memoPaints, listPaints;
    sheet.Memo1->viewport()->installEventFilter(&memoPaints);
    sheet.CommandList->viewport()->installEventFilter(&listPaints);
    const auto datagrams = NumberDatagrams();
    RunFlood(state, rig, datagrams, [&] {
        if (sheet.Term().Active.load())
            sheet.Flush();
    });
    state.counters["rows_shown"] = sheet.CommandList->rowCount();
    state.counters["flushes"] = sheet.FlushCount() / double(state.iterations());
    state.counters["memo_paints"] = memoPaints.Count / double(state.iterations());
    state.counters["list_paints"] = listPaints.Count / double(state.iterations());
}
BENCHMARK(BM_TermViewFlood)
    ->ArgName("active")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(BenchIterations(3))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// range(0): characters of text per line (each frame is one line; 240 fills a frame).
void BM_ConsoleViewFlood(benchmark::State &state)
{
    TFloodRig rig;
    if (!rig.Port->Connected) {
        state.SkipWithError("UDP port did not bind");
        return;
    }
    TConsoleSheet console;
    ShowPainted(console, console.Memo1->viewport());
    console.SetActive(true);
    rig.Term.SetConsole(&console);
    const auto datagrams = ConsoleDatagrams(int(state.range(0)));
    RunFlood(state, rig, datagrams, [] {});
    rig.Term.SetConsole(nullptr);
}
BENCHMARK(BM_ConsoleViewFlood)
    ->ArgName("chars")
    ->Arg(12)
    ->Arg(240)
    ->Iterations(BenchIterations(3))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
