// Received bytes through the receive framing to Decode, with dependents compiled: number
// formulas over many channels, a text dependent, in/out elements and an output, the console,
// and a port whose channel filter is on. The first byte chooses the echo to the terminal view,
// whether the frames come through the port, whether the console is active and how large the
// pieces of the serial stream are; the rest is the stream, and cut at every byte 0xFF it is a
// run of datagrams as well.
#include "FuzzCheck.h"
#include "uDependencies.h"
#include "uFormulaBase.h"
#include "uFormulaListener.h"
#include "uFrameCutter.h"
#include "uPorts.h"
#include "uQVConvert.h"
#include "uTerminal.h"
#include "uUdpSocket.h"

#include <QByteArray>
#include <memory>
#include <vector>

namespace {

class TFuzzPort : public TQVPort
{
public:
    TFuzzPort() { EnterList(); }
    void Disconnect() override {}
    void StartReceive() override {}
    bool Send(const QString &) override { return true; }
};

class TConsoleCheck : public TConsoleSink
{
public:
    bool ConsoleActive() const override { return Active; }
    void ConsoleWrite(const QString &text) override
    {
        fuzz::Check(text.size() < MaxFrameLength, "a console payload is shorter than its frame");
    }
    bool Active = true;
};

class TEchoCheck : public TEchoSink
{
public:
    void AddChars(QByteArrayView chars) override
    {
        for (char c : chars)
            fuzz::Check(static_cast<unsigned char>(c) >= 32, "echoed characters are cleaned");
    }
    void AddCommand(const QString &text, bool) override
    {
        fuzz::Check(text.size() >= 3 && text.front() == u'\'' && text.back() == u'\'',
                    "an echoed command is a frame between apostrophes");
    }
};

void CheckFrame(QByteArrayView f)
{
    fuzz::Check(!f.isEmpty() && f.front() == '#', "a frame starts with #");
    fuzz::Check(f.size() <= MaxFrameLength, "a frame holds at most 255 characters");
    // A full frame loses a UTF-8 character its cut would split: up to three bytes short.
    fuzz::Check(f.back() == ';' || f.size() >= MaxFrameLength - 3,
                "a frame ends at ; or when full");
    for (char c : f)
        fuzz::Check(static_cast<unsigned char>(c) >= 32, "a frame holds no control character");
}

struct TWorld
{
    TWorld()
    {
        SetDecimalSeparator(u',');
        SetTerminal(&Term);
        Term.SetConsole(&Console);
        Term.SetListener(&Formulas);
        const struct
        {
            const char *Source;
            int Kind;
        } formulas[] = {
            {"#1+#2*#3", 1},           {"max(#1;#2;#999)", 1},    {"if(#5>0;#6/#7;-#8)", 1},
            {"#10^#11", 1},            {"nroot(#12;#13)", 1},     {"sqrt(#14)+ln(#15)-log(#16)", 1},
            {"#150", 1},               {"#60*2", 1},              {"arcsin(#3)+arccos(#4)", 1},
            {"min(#49;#50;#100;#200)", 1}, {"#25", 2},            {"#8", 4},
            {"#9*2", 4},               {"#12", 3},
        };
        Elements.Sheets.resize(2);
        for (const auto &f : formulas) {
            auto e = std::make_unique<TFormulaBase>();
            e->Source = QString::fromLatin1(f.Source);
            e->InputKind = f.Kind;
            Elements.Sheets[Owned.size() % 2].push_back(e.get());
            Owned.push_back(std::move(e));
        }
        SetElementSource(&Elements);
        CompileAll();
    }

    TTerminal Term;
    TFormulaListener Formulas;
    TConsoleCheck Console;
    TEchoCheck Echo;
    TElementLists Elements;
    std::vector<std::unique_ptr<TFormulaBase>> Owned;
};

TWorld &World()
{
    static TWorld *world = new TWorld; // lives as long as the process, like the program's own
    return *world;
}

} // namespace

int fuzz::Receive(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    TWorld &w = World();
    SetTerminal(&w.Term); // the suites run other harnesses in the same process
    SetElementSource(&w.Elements);
    for (TKanal &k : w.Term.Kanal) { // every input starts from fresh channels
        k.Value = 0;
        k.Text.clear();
    }
    const uint8_t control = data[0];
    TEchoSink *echo = (control & 1) ? &w.Echo : nullptr;
    // The port lives for one input only: the port list is the program's, not this harness's.
    TFuzzPort filtered;
    filtered.SetFilterActive(true);
    filtered.SetFilterLow(100);
    filtered.SetFilterHigh(200);
    const TQVPort *port = (control & 2) ? &filtered : nullptr;
    w.Console.Active = (control & 4) != 0;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    // The serial stream, in pieces of 1 to 32 bytes.
    TFrameCutter cutter([port](QByteArrayView f) {
        CheckFrame(f);
        return DecodeLocked(f, port);
    });
    const qsizetype piece = 1 + (control >> 3);
    for (qsizetype p = 0; p < bytes.size(); p += piece) {
        cutter.FeedStream(bytes.sliced(p, std::min(piece, bytes.size() - p)), echo);
        Check(cutter.PartialFrame().size() <= MaxFrameLength, "the frame buffer stays bounded");
    }
    cutter.Reset();

    // The same bytes as datagrams, as many per wake-up as a receive batch holds.
    QByteArray copy = bytes.toByteArray();
    TDatagramFrames frames;
    const auto decodeAll = [port](std::span<const QByteArrayView> f, std::span<bool> forwarded) {
        for (QByteArrayView frame : f)
            CheckFrame(frame);
        DecodeAllLocked(f, port, forwarded);
    };
    int inBatch = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= copy.size(); ++i) {
        if (i < copy.size() && copy[i] != char(0xFF))
            continue;
        CleanInPlace(copy.data() + start, i - start);
        frames.Add(QByteArrayView(copy.constData() + start, i - start));
        if (++inBatch == TUdpBatch::Capacity) {
            frames.Finish(decodeAll, echo);
            inBatch = 0;
        }
        start = i + 1;
    }
    frames.Finish(decodeAll, echo);
    return 0;
}
