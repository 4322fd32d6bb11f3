// The file recorder end to end: values decoded into a recorder and written to its file at the
// refresh, none lost.
#include "BenchTerminal.h"
#include "uDependencies.h"
#include "uFileLoader.h"
#include "uPorts.h"
#include "uQVConvert.h"
#include "uQVFileRec.h"
#include "uSheetList.h"
#include "uTerminal.h"

#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <memory>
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
    TBenchTerminal Term;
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
    state.SetItemsProcessed(given);
    state.counters["lost"] = double(given - rec->LineCount());
}
BENCHMARK(BM_RecorderThroughput)->Unit(benchmark::kMillisecond);

} // namespace
