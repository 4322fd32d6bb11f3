#pragma once
// A small saved kind for the project-file tests: one setting per entry kind, indexed captions
// and colours, and a record of which setters ran.
#include "uFLBind.h"

#include <QBuffer>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

struct TGauge
{
    int32_t Decimal = 3;
    double MinScale = -1;
    bool ShowName = false;
    uint32_t FrameColor = 0x00C0C0C0;
    int32_t Left = 7;
    int32_t Top = 9;
    QString Denom = QStringLiteral("default");
    TFLFont Font{QStringLiteral("Sans"), 16, 0x00112233, false, false, false, false};
    int32_t Mode = 1;
    int32_t CaptionCount = 2;
    std::array<QString, 10> Captions;
    std::array<uint32_t, 10> Colors{};
    QStringList Calls; // setters in the order they ran

    int32_t GetDecimal() const { return Decimal; }
    void SetDecimal(int32_t v) { Decimal = v; Calls << "decimal"; }
    void SetLeft(int32_t v) { Left = v; Calls << "left"; }
    void SetTop(int32_t v) { Top = v; Calls << "top"; }
    QString CaptionAt(int i) const { return i >= 0 && i < 10 ? Captions[size_t(i)] : QString(); }
    void SetCaptionAt(int i, const QString &s)
    {
        if (i < 0 || i >= 10)
            return;
        Captions[size_t(i)] = s;
        Calls << QStringLiteral("caption%1").arg(i);
    }
};

// Declares the "QVGAUGE" section on loader; every header read creates a new TGauge in made.
inline TFLSet *DeclareGauge(TFileLoad &loader, std::vector<std::unique_ptr<TGauge>> &made,
                            const QString &name = QStringLiteral("QVGAUGE"))
{
    TFLSet *set = loader.AddSet(name, [&made] {
        made.push_back(std::make_unique<TGauge>());
        return TFLItem::Of(made.back().get());
    });
    TFLBinder<TGauge> b(set);
    b.Integer("decimal", &TGauge::GetDecimal, &TGauge::SetDecimal);
    b.Real("minScale", [](TGauge *g) { return g->MinScale; },
           [](TGauge *g, double v) { g->MinScale = v; g->Calls << "minScale"; });
    b.Bool("showName", [](TGauge *g) { return g->ShowName; },
           [](TGauge *g, bool v) { g->ShowName = v; g->Calls << "showName"; });
    b.Color("frameColor", [](TGauge *g) { return g->FrameColor; },
            [](TGauge *g, uint32_t v) { g->FrameColor = v; g->Calls << "frameColor"; });
    b.IntXY("position", [](TGauge *g) { return g->Left; }, &TGauge::SetLeft,
            [](TGauge *g) { return g->Top; }, &TGauge::SetTop);
    b.String("denom", [](TGauge *g) { return g->Denom; },
             [](TGauge *g, const QString &v) { g->Denom = v; g->Calls << "denom"; });
    b.Font("font", [](TGauge *g) { return g->Font; },
           [](TGauge *g, const TFLFont &f) { g->Font = f; g->Calls << "font"; });
    b.Enum("mode", {"in", "out", "inOut"}, [](TGauge *g) { return g->Mode; },
           [](TGauge *g, int32_t v) { g->Mode = v; g->Calls << "mode"; });
    // The count is written before the indexed entries and switches their flags, so each
    // object writes exactly its used positions.
    b.Integer(
        "captionCount",
        [set](TGauge *g) {
            for (int i = 0; i < 10; ++i)
                set->Find(QStringLiteral("caption%1").arg(i))->SaveEnabled = i < g->CaptionCount;
            return g->CaptionCount;
        },
        [](TGauge *g, int32_t v) { g->CaptionCount = v; g->Calls << "captionCount"; });
    for (int i = 0; i < 10; ++i)
        b.StringAt(QStringLiteral("caption%1").arg(i), i, &TGauge::CaptionAt, &TGauge::SetCaptionAt);
    // Colour entries read the position from CurrentIndex themselves, as accessors shared with
    // property rows do.
    for (int i = 0; i < 3; ++i) {
        auto *e = b.Color(QStringLiteral("ledColor%1").arg(i),
                          [](TGauge *g) { return g->Colors[size_t(CurrentIndex())]; },
                          [](TGauge *g, uint32_t v) { g->Colors[size_t(CurrentIndex())] = v; });
        e->Index = i;
    }
    return set;
}

// Runs a whole read of text through loader.
inline bool LoadText(TFileLoad &loader, const QByteArray &text)
{
    QByteArray data = text;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return loader.LoadFrom(buffer);
}

// Writes with loader's project writer and returns the bytes.
inline QByteArray SaveText(TFileLoad &loader, bool *ok = nullptr)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    const bool written = loader.SaveTo(buffer);
    if (ok)
        *ok = written;
    return data;
}
