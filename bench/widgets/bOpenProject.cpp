// Opening a large project in edit mode through the real open command of the main window.
#include "BenchSmoke.h"
#include "uFileHandling.h"
#include "uInit.h"
#include "uMain.h"
#include "uSheetList.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// A project with 2,000 numeric displays on one sheet (fewer in the smoke run), written as the
// program writes it.
const int Displays = BenchLoad(2000, 100);

QByteArray Project2000()
{
    QByteArray text = "QVGENERAL\r\nshowCompileState true\r\nconsoleActive false\r\n"
                      "QVSHEET\r\nname \"Blatt 1\"\r\n";
    for (int i = 0; i < Displays; ++i) {
        text += "QVNUMERICDISP\r\n";
        text += "denom \"Anzeige " + QByteArray::number(i) + "\"\r\n";
        text += "source \"#" + QByteArray::number(1 + i % 999) + "*2\"\r\n";
        text += "unit \" V\"\r\n";
        text += "position x=" + QByteArray::number((i % 40) * 40) + " y=" +
                QByteArray::number((i / 40) * 20) + "\r\n";
        text += "size x=120 y=40\r\nshowName true\r\nshowSource false\r\nshowUnit true\r\n"
                "decimal 2\r\nfixedDecimal true\r\n"
                "font name=\"default\" size=16 color=$20000000\r\n"
                "bckGndColor $00FFFFFF\r\nframeColor $00C0C0C0\r\nframewidth 6\r\n";
    }
    return text;
}

void BM_OpenProject2000(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gross.zorp"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(Project2000());
    }
    auto form = std::make_unique<TMainForm>();
    Init(*form);
    form->resize(1600, 1000);
    form->show();
    form->Files->Dialogs.Message = [](const QString &) {};
    for (auto _ : state) {
        form->Files->OpenFile(path); // starts in edit mode, where every instrument has a snapshot
        benchmark::DoNotOptimize(CurrentSheet()->Elements().size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * Displays);
    form.reset();
}
BENCHMARK(BM_OpenProject2000)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

} // namespace
