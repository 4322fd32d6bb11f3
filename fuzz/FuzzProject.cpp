// Project-file text through the reader that "Öffnen" uses, without widgets: the two port
// sections (real ports through their setters) and one section with every entry kind. What was
// read is written and read back twice; from the second writing on the text must not change,
// or a save would alter the project every time.
#include "FuzzCheck.h"
#include "uFLBind.h"
#include "uFileLoader.h"
#include "uPortSections.h"
#include "uPorts.h"
#include "uQVConvert.h"

#include <QBuffer>
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace {

// One setting of every entry kind, plain fields; indexed captions and colours.
struct TAllKinds
{
    int32_t Count = 2;
    double Real = 0.25;
    bool Flag = false;
    uint32_t Colour = 0x00C0C0C0;
    int32_t X = 7, Y = 9;
    QString Text = QStringLiteral("Anzeige");
    TFLFont Font{QStringLiteral("Sans"), 10, 0, false, false, false, false};
    int32_t Mode = 0;
    std::array<QString, 10> Captions;
    std::array<uint32_t, 10> Colours{};
};

struct TWorld
{
    TWorld()
    {
        SetDecimalSeparator(u',');
        SetFileLoad(&Loader);
        DeclarePortSections(Loader);
        TFLSet *set = Loader.AddSet(QStringLiteral("QVALLKINDS"), [this] {
            Made.push_back(std::make_unique<TAllKinds>());
            return TFLItem::Of(Made.back().get());
        });
        TFLBinder<TAllKinds> b(set);
        b.Real("real", [](TAllKinds *k) { return k->Real; }, [](TAllKinds *k, double v) { k->Real = v; });
        b.Bool("flag", [](TAllKinds *k) { return k->Flag; }, [](TAllKinds *k, bool v) { k->Flag = v; });
        b.Color("colour", [](TAllKinds *k) { return k->Colour; },
                [](TAllKinds *k, uint32_t v) { k->Colour = v; });
        b.IntXY("position", [](TAllKinds *k) { return k->X; }, [](TAllKinds *k, int32_t v) { k->X = v; },
                [](TAllKinds *k) { return k->Y; }, [](TAllKinds *k, int32_t v) { k->Y = v; });
        b.String("text", [](TAllKinds *k) { return k->Text; },
                 [](TAllKinds *k, const QString &v) { k->Text = v; });
        b.Font("font", [](TAllKinds *k) { return k->Font; },
               [](TAllKinds *k, const TFLFont &v) { k->Font = v; });
        b.Enum("mode", {"in", "out", "inOut"}, [](TAllKinds *k) { return k->Mode; },
               [](TAllKinds *k, int32_t v) { k->Mode = v; });
        // The count switches the indexed entries, as the kinds with indexed settings do.
        b.Integer(
            "count",
            [set](TAllKinds *k) {
                for (int i = 0; i < 10; ++i)
                    set->Find(QStringLiteral("caption%1").arg(i))->SaveEnabled = i < k->Count;
                return k->Count;
            },
            [](TAllKinds *k, int32_t v) { k->Count = std::clamp(v, 0, 10); });
        for (int i = 0; i < 10; ++i) {
            b.StringAt(QStringLiteral("caption%1").arg(i), i,
                       [](TAllKinds *k, int p) { return k->Captions[size_t(p)]; },
                       [](TAllKinds *k, int p, const QString &v) { k->Captions[size_t(p)] = v; });
            b.ColorAt(QStringLiteral("colour%1").arg(i), i,
                      [](TAllKinds *k, int p) { return k->Colours[size_t(p)]; },
                      [](TAllKinds *k, int p, uint32_t v) { k->Colours[size_t(p)] = v; });
        }
        Loader.SetProjectWriter([this, set](TFileLoad &loader) {
            SavePortSections(loader);
            for (const auto &k : Made)
                loader.SaveSet(set, TFLItem::Of(k.get()));
        });
    }

    void Clear()
    {
        TQVPort::DeleteAll();
        Made.clear();
    }

    QByteArray ReadAndWrite(const QByteArray &text)
    {
        Clear();
        QByteArray in = text;
        QBuffer source(&in);
        source.open(QIODevice::ReadOnly);
        fuzz::Check(Loader.LoadFrom(source), "a readable text is read");
        fuzz::Check(!Loader.Loading(), "reading ends");
        QByteArray out;
        QBuffer target(&out);
        target.open(QIODevice::WriteOnly);
        fuzz::Check(Loader.SaveTo(target), "a project is written");
        return out;
    }

    TFileLoad Loader;
    std::vector<std::unique_ptr<TAllKinds>> Made;
};

TWorld &World()
{
    static TWorld *world = new TWorld;
    return *world;
}

} // namespace

int fuzz::Project(const uint8_t *data, size_t size)
{
    TWorld &w = World();
    SetFileLoad(&w.Loader); // the suites run other harnesses in the same process
    const QByteArray first =
        w.ReadAndWrite(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QByteArray second = w.ReadAndWrite(first);
    const QByteArray third = w.ReadAndWrite(second);
    Check(second == third, "a written project reads back to the same text");
    w.Clear();
    return 0;
}
