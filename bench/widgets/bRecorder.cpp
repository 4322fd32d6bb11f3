// The file recorder end to end: values decoded into a recorder and written to its file at the
// refresh, none lost; and an in/out channel relaying frames from one loopback UDP port to
// another.
#include "uDependencies.h"
#include "uFileLoader.h"
#include "uPorts.h"
#include "uQVConvert.h"
#include "uQVFileRec.h"
#include "uQVInOut.h"
#include "uSheetList.h"
#include "uTerminal.h"
#include "uUDPPort.h"
#include "uUdpSocket.h"

#include <QTemporaryDir>
#include <QWidget>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A terminal, a sheet for the instruments and a project folder for the record file.
struct TWorld
{
    TWorld()
    {
        SetDecimalSeparator(u',');
        SetTerminal(&Term);
        SetSheetList(&Sheets);
        SetFileLoad(&Loader);
        Loader.SetProjectFile(Dir.filePath(QStringLiteral("bench.zorp")));
        Host = std::make_unique<QWidget>();
        Sheet = new TSheet(Host.get());
        Sheets.AddSheet(Sheet);
        Sheets.SetCurrentSheet(Sheet);
    }
    ~TWorld()
    {
        TQVPort::DisconnectAll();
        TQVPort::DeleteAll();
        Host.reset();
        SetFileLoad(nullptr);
        SetSheetList(nullptr);
        SetTerminal(nullptr);
    }
    TTerminal Term;
    TSheetList Sheets;
    TFileLoad Loader;
    QTemporaryDir Dir;
    std::unique_ptr<QWidget> Host;
    TSheet *Sheet = nullptr;
};

void BM_RecorderThroughput(benchmark::State &state)
{
    TWorld world;
    auto *rec = new TQVFileRec(world.Sheet);
    rec->SetSource(QStringLiteral("#5"));
    rec->SetWithTimestamp(true);
    CompileAll();
    rec->StreamStart();
    constexpr int Batch = 100000; // values between two refresh ticks
    std::vector<QByteArray> frames;
    for (int i = 0; i < Batch; ++i)
        frames.push_back("#5F" + QByteArray::number(i) + ",25;");
    int64_t given = 0;
    for (auto _ : state) {
        for (const QByteArray &f : frames) {
            std::lock_guard lock(world.Term.DecodeLock);
            world.Term.Decode(QByteArrayView(f), nullptr);
        }
        world.Term.OnTimer();
        given += Batch;
    }
    rec->StreamStop();
    rec->WaitForWriter(600000);
    state.SetItemsProcessed(given);
    state.counters["lost"] = double(given - rec->LineCount());
}
BENCHMARK(BM_RecorderThroughput)->Unit(benchmark::kMillisecond);

void BM_RelayUdp(benchmark::State &state)
{
    TWorld world;
    auto device = std::make_unique<TUdpSocket>();
    auto sink = std::make_unique<TUdpSocket>();
    if (!device->Bind(QStringLiteral("127.0.0.1"), QStringLiteral("0")) ||
        !sink->Bind(QStringLiteral("127.0.0.1"), QStringLiteral("0"))) {
        state.SkipWithError("no loopback UDP");
        return;
    }
    auto makePort = [](TUdpSocket &peer) {
        auto *p = new TUDPPort;
        p->Ip = QStringLiteral("127.0.0.1");
        p->Port = QStringLiteral("0");
        p->ClientIp = QStringLiteral("127.0.0.1");
        p->ClientPort = QString::number(peer.LocalPort());
        return p;
    };
    TUDPPort *in = makePort(*device);
    in->SetFilterActive(true); // channel 70 goes out through the other port only
    in->SetFilterLow(100);
    in->SetFilterHigh(200);
    makePort(*sink);
    auto *relay = new TQVInOut(world.Sheet);
    relay->SetSource(QStringLiteral("#5"));
    relay->SetOutSource(QStringLiteral("#70"));
    CompileAll();
    TQVPort::ConnectAll();
    world.Term.Connected = TQVPort::AllConnected;
    TQVPort::StartAll();
    device->SetRemote(QStringLiteral("127.0.0.1"), QString::number(in->BoundPort()));

    std::atomic<int64_t> received{0};
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        char buf[2048];
        qsizetype n = 0;
        QHostAddress from;
        while (!stop.load())
            if (sink->Receive(buf, sizeof buf, n, from, 10) == TUdpSocket::TResult::Datagram)
                received.fetch_add(1);
    });
    constexpr int Frames = 20000;
    constexpr int Window = 256; // in flight at most: the sockets' buffers cannot overflow
    int64_t sent = 0;
    for (auto _ : state) {
        for (int i = 0; i < Frames; ++i) {
            const auto waitFrom = std::chrono::steady_clock::now();
            while (sent - received.load() >= Window) {
                // A frame that never comes would stall the window: count it lost after 1 s.
                if (std::chrono::steady_clock::now() - waitFrom > std::chrono::seconds(1))
                    break;
                std::this_thread::yield();
            }
            device->Send("#5F" + QByteArray::number(i) + ";");
            ++sent;
        }
        const auto drainFrom = std::chrono::steady_clock::now();
        while (received.load() < sent &&
               std::chrono::steady_clock::now() - drainFrom < std::chrono::seconds(2))
            std::this_thread::yield();
    }
    stop.store(true);
    reader.join();
    world.Term.Connected = false;
    state.SetItemsProcessed(received.load());
    state.counters["lost"] = double(sent - received.load());
}
BENCHMARK(BM_RelayUdp)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
