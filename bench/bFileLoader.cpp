// Reading and writing a large project: 2000 sections of 20 keys each.
#include "uFLBind.h"
#include "uFLEntries.h"

#include <QBuffer>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {
// The target of one section. Its 20 keys are 8 integers, 4 reals, 4 texts, 2 colours, the font and
// the position, which puts X and Y under one key.
struct TItem
{
    int32_t Ints[8]{};
    double Reals[4]{};
    QString Texts[4];
    uint32_t Colours[2]{};
    TFLFont Font;
    int32_t X = 10, Y = 20;
};

constexpr int Sections = 2000;

// The factory and the project writer capture this, so a model must stay at the address where it
// was built.
struct TModel
{
    TFileLoad loader;
    std::vector<std::unique_ptr<TItem>> items;
    TFLSet *set;

    TModel()
    {
        // Appends an empty item and returns a handle to it. Items are held by pointer, so the
        // handle stays valid when the vector grows.
        set = loader.AddSet(QStringLiteral("QVBENCH"), [this] {
            items.push_back(std::make_unique<TItem>());
            return TFLItem::Of(items.back().get());
        });
        TFLBinder<TItem> b(set);
        // The index is captured by value: each getter and setter pair keeps its own i after the
        // loop has ended.
        for (int i = 0; i < 8; ++i)
            b.Integer(QStringLiteral("int%1").arg(i), [i](TItem *t) { return t->Ints[i]; },
                      [i](TItem *t, int32_t v) { t->Ints[i] = v; });
        for (int i = 0; i < 4; ++i)
            b.Real(QStringLiteral("real%1").arg(i), [i](TItem *t) { return t->Reals[i]; },
                   [i](TItem *t, double v) { t->Reals[i] = v; });
        for (int i = 0; i < 4; ++i)
            b.String(QStringLiteral("text%1").arg(i), [i](TItem *t) { return t->Texts[i]; },
                     [i](TItem *t, const QString &v) { t->Texts[i] = v; });
        for (int i = 0; i < 2; ++i)
            b.Color(QStringLiteral("color%1").arg(i), [i](TItem *t) { return t->Colours[i]; },
                    [i](TItem *t, uint32_t v) { t->Colours[i] = v; });
        b.Font("font", [](TItem *t) { return t->Font; }, [](TItem *t, const TFLFont &f) { t->Font = f; });
        b.IntXY("position", [](TItem *t) { return t->X; }, [](TItem *t, int32_t v) { t->X = v; },
                [](TItem *t) { return t->Y; }, [](TItem *t, int32_t v) { t->Y = v; });
        for (int s = 0; s < Sections; ++s) {
            auto item = std::make_unique<TItem>();
            for (int i = 0; i < 8; ++i)
                item->Ints[i] = s * 8 + i;
            for (int i = 0; i < 4; ++i) {
                // Multiples of 0.125 are exact in binary; section 3 gets 0.375, 1.375, 2.375 and
                // 3.375.
                item->Reals[i] = s * 0.125 + i;
                item->Texts[i] = QStringLiteral("Instrument %1 / %2").arg(s).arg(i);
            }
            item->Font = TFLFont{QStringLiteral("Arial"), 12, 0x00FF8000, true, false, false, true};
            items.push_back(std::move(item));
        }
        // Reads items by index up to Sections, so the vector must still hold all 2000 when a save
        // runs.
        loader.SetProjectWriter([this](TFileLoad &fl) {
            for (int s = 0; s < Sections; ++s)
                fl.SaveSet(set, TFLItem::Of(items[size_t(s)].get()));
        });
    }

    // The buffer writes straight into data. Each call starts with an empty array, so growing it is
    // part of the save's measured time.
    QByteArray Write()
    {
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        loader.SaveTo(buffer);
        return data;
    }
};

void BM_ProjectSave(benchmark::State &state)
{
    TModel model;
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray data = model.Write();
        bytes += data.size();
        benchmark::DoNotOptimize(data.constData());
    }
    state.SetBytesProcessed(bytes);
    // kIsRate divides the total by the elapsed time: 100 saves in 2 seconds would show 100,000
    // sections a second.
    state.counters["sections/s"] = benchmark::Counter(double(Sections) * state.iterations(),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProjectSave)->Unit(benchmark::kMillisecond);

void BM_ProjectLoad(benchmark::State &state)
{
    TModel model;
    // The text must be produced before the items are cleared, because the project writer indexes
    // into them.
    QByteArray data = model.Write();
    model.items.clear();
    for (auto _ : state) {
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        model.loader.LoadFrom(buffer);
        // Freeing the loaded items is kept out of the timing. The clear itself is needed, since
        // the factory only appends and the items would otherwise pile up from pass to pass.
        state.PauseTiming();
        model.items.clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(qint64(data.size()) * state.iterations());
    state.counters["sections/s"] = benchmark::Counter(double(Sections) * state.iterations(),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ProjectLoad)->Unit(benchmark::kMillisecond);
} // namespace
