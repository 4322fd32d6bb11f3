// The LED: the look rule, its face following the value on the user-interface thread (one
// queued update however many values arrive), its colours and count-driven rows, its section.
#include "KindsEnv.h"
#include "TestSupport.h"
#include "uDependencies.h"
#include "uEEPickerRows.h"
#include "uQVLooks.h"

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

using testsupport::WaitFor;

namespace {

TEST(LookChoice, ValuesPickLooksRoundingUpWithATolerance)
{
    struct Case
    {
        double v;
        int count;
        int look;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {-5, 3, 0},         {0, 3, 0},    {0.0000005, 3, 0},    {0.5, 3, 1},
        {1, 3, 1},          {1.5, 3, 2},  {2.7, 3, 3},          {3, 3, 3},
        {42, 3, 3},         {1.2, 10, 2}, {0.0000011, 1, 1},    {1e300, 10, 10},
        {inf, 4, 4},        {-inf, 4, 0}, {std::nan(""), 5, 0}, {2.0000005, 10, 2},
        {2.0000015, 10, 3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChooseLook(c.v, c.count), c.look) << c.v << " of " << c.count;
    EXPECT_EQ(ClampLookCount(0), 1);
    EXPECT_EQ(ClampLookCount(-7), 1);
    EXPECT_EQ(ClampLookCount(2000000000), 10);
}

TEST(LookChoice, CaptionOfNameAndFormula)
{
    const QString n = QStringLiteral("Tank"), s = QStringLiteral("#5");
    EXPECT_EQ(NameSourceCaption(n, s, true, true), QStringLiteral("Tank=#5"));
    EXPECT_EQ(NameSourceCaption(n, s, true, false), QStringLiteral("Tank"));
    EXPECT_EQ(NameSourceCaption(n, s, false, true), QStringLiteral("=#5"));
    EXPECT_EQ(NameSourceCaption(n, s, false, false), QString());
    EXPECT_EQ(NameSourceCaption(QString(), s, true, true), QStringLiteral("=#5"));
    EXPECT_EQ(NameSourceCaption(n, QString(), true, true), QStringLiteral("Tank"));
}

class LedTest : public ::testing::Test
{
protected:
    TKindsEnv K;

    TQVled *NewLed(const QString &source, int colours)
    {
        auto *led = TQVled::CreateNew();
        led->SetSource(source);
        led->SetColorQty(colours);
        CompileAll();
        return led;
    }
};

TEST_F(LedTest, NewLedShowsItsNightColour)
{
    auto *led = TQVled::CreateNew();
    EXPECT_EQ(led->size(), QSize(50, 50));
    EXPECT_EQ(led->FaceColor(), 0x00001122u);
    EXPECT_EQ(led->FrameWidth(), 6);
    EXPECT_EQ(led->FrameColor(), 0x00C0C0C0u);
    EXPECT_EQ(led->ColorQty(), 1);
    EXPECT_FALSE(led->TimerRefresh);
    EXPECT_EQ(led->Font().Color, 0x00808080u);
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(led->LedColor(i), TQVled::DefaultColors[i]) << i;
}

TEST_F(LedTest, FaceFollowsTheValueOnTheUserInterfaceThread)
{
    auto *led = NewLed(QStringLiteral("#5"), 3);
    K.Receive(QStringLiteral("#5F2;"));
    // Nothing is drawn inside Decode: the face changes once the event loop runs.
    EXPECT_EQ(led->FaceColor(), led->LedColor(0));
    QCoreApplication::processEvents();
    EXPECT_EQ(led->FaceColor(), led->LedColor(2));
    K.Receive(QStringLiteral("#5F0,4;"));
    QCoreApplication::processEvents();
    EXPECT_EQ(led->FaceColor(), led->LedColor(1));
    K.Receive(QStringLiteral("#5F99;"));
    QCoreApplication::processEvents();
    EXPECT_EQ(led->FaceColor(), led->LedColor(3));

    // A new lit colour shows at once; "Werte löschen" gives the night colour.
    led->SetLedColor(3, 0x00123456);
    EXPECT_EQ(led->FaceColor(), 0x00123456u);
    led->ResetValue();
    EXPECT_EQ(led->FaceColor(), led->LedColor(0));
}

// The face shows the colour the value picks among the colours now in use at once, not only
// when the next value arrives.
TEST_F(LedTest, CountChangeShowsTheColourOfTheNewCount)
{
    struct Case
    {
        int from, to;
        const char *frame;
        int look; // after the change
    };
    const Case cases[] = {
        {3, 1, "#5F3;", 1},
        {3, 2, "#5F3;", 2},
        {2, 5, "#5F4;", 4},
        {4, 10, "#5F0;", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << " with " << c.frame);
        auto *led = NewLed(QStringLiteral("#5"), c.from);
        K.Receive(QString::fromLatin1(c.frame));
        QCoreApplication::processEvents();
        led->SetColorQty(c.to);
        EXPECT_EQ(led->FaceColor(), led->LedColor(c.look));
        delete led;
    }
}

// A burst while the user-interface thread is busy leaves exactly one update waiting.
TEST_F(LedTest, BurstWhileBusyQueuesOneUpdate)
{
    auto *led = NewLed(QStringLiteral("#5"), 10);
    constexpr int Values = 1000000;
    std::thread decoder([this] {
        for (int i = 0; i < Values; ++i) {
            std::lock_guard lock(K.Env.Term.DecodeLock);
            K.Env.Term.Decode(i % 2 ? QByteArrayView("#5F4;") : QByteArrayView("#5F7;"), nullptr);
        }
    });
    decoder.join();
    EXPECT_EQ(led->FaceUpdatesQueued(), 1u);
    QCoreApplication::processEvents();
    EXPECT_EQ(led->FaceColor(), led->LedColor(4)); // the last value, 999999 being odd
}

// Values at full speed on the LED's channel while the window works: the window keeps
// handling its events, and however fast values come, at most one face update waits. (How many
// values one update stands for is measured by BM_LedFlood.)
TEST_F(LedTest, FloodLeavesTheWindowResponsive)
{
    auto *led = NewLed(QStringLiteral("#5"), 10);
    std::atomic<bool> stop{false};
    std::atomic<long> sent{0};
    std::thread decoder([&] {
        while (!stop.load()) {
            std::lock_guard lock(K.Env.Term.DecodeLock);
            K.Env.Term.Decode(sent.load() % 2 ? QByteArrayView("#5F4;") : QByteArrayView("#5F7;"),
                              nullptr);
            sent.fetch_add(1);
        }
    });
    // The window's own work: a timer that must keep firing while the values pour in. On each
    // tick no more than one update may be waiting.
    int ticks = 0;
    uint64_t mostWaiting = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        // Served changes only on this thread, so it cannot move between the two reads.
        const uint64_t servedNow = led->FaceUpdatesServed();
        mostWaiting = std::max(mostWaiting, led->FaceUpdatesQueued() - servedNow);
    });
    timer.start(1);
    constexpr long Values = 1000000;
    const bool kept =
        WaitFor([&] { return ticks >= 50 && sent.load() >= Values; }, std::chrono::minutes(3));
    stop.store(true);
    decoder.join();
    timer.stop();
    ASSERT_TRUE(kept) << ticks << " ticks, " << sent.load() << " values";
    EXPECT_LE(mostWaiting, 1u);
    QCoreApplication::processEvents();
    EXPECT_EQ(led->FaceUpdatesServed(), led->FaceUpdatesQueued())
        << "an update was lost or doubled";
    EXPECT_GT(led->FaceUpdatesQueued(), 0u);
    EXPECT_EQ(led->FaceColor(), led->LedColor(sent.load() % 2 ? 7 : 4));
}

TEST_F(LedTest, ColourRowsFollowTheCount)
{
    auto *led = TQVled::CreateNew();
    TPropertyEditor::Show(TQVled::Listing(), led);
    std::vector<TEEEFarbe *> lit;
    for (TEEEintrag *row : TQVled::Listing()->Rows)
        if (row->Caption().startsWith(QStringLiteral("Leuchtfarbe")))
            lit.push_back(static_cast<TEEEFarbe *>(row));
    ASSERT_EQ(lit.size(), 10u);
    auto shown = [&] {
        int n = 0;
        for (TEEEFarbe *r : lit)
            n += r->isHidden() ? 0 : 1;
        return n;
    };
    EXPECT_EQ(shown(), 1);
    led->SetColorQty(3);
    EXPECT_EQ(shown(), 3);
    // Stacked without gaps: the row after the last lit colour follows it directly.
    EXPECT_EQ(lit[2]->y() + lit[2]->height(),
              TQVled::Listing()
                  ->Rows[std::size_t(std::find(TQVled::Listing()->Rows.begin(),
                                               TQVled::Listing()->Rows.end(), lit[9]) -
                                     TQVled::Listing()->Rows.begin() + 1)]
                  ->y());
    EXPECT_EQ(lit[1]->Caption(), QStringLiteral("Leuchtfarbe (=2)"));
    // The colour rows read and write their own index.
    lit[1]->ShowValue(led);
    EXPECT_EQ(lit[1]->Edit->text(), QStringLiteral("$000000FF"));
    lit[1]->Edit->setText(QStringLiteral("$00ABCDEF"));
    emit lit[1]->Edit->editingFinished();
    EXPECT_EQ(led->LedColor(2), 0x00ABCDEFu);
    led->SetColorQty(0);
    EXPECT_EQ(led->ColorQty(), 1);
    EXPECT_EQ(shown(), 1);
    led->SetColorQty(2000000000);
    EXPECT_EQ(led->ColorQty(), 10);
    EXPECT_EQ(shown(), 10);
}

TEST_F(LedTest, SectionWritesTheColoursInUse)
{
    EXPECT_EQ(SectionKeys(TQVled::Section()),
              QString("denom source showDenom showSource position size colorQty ledOff ledColor1 "
                      "ledColor2 ledColor3 ledColor4 ledColor5 ledColor6 ledColor7 ledColor8 "
                      "ledColor9 ledColor10 font frameColor framewidth")
                  .split(u' '));
    auto *led = TQVled::CreateNew();
    QStringList lines = K.WriteLines(led);
    ASSERT_EQ(lines.size(), 13);
    // The platform's default face in its default size, in grey.
    EXPECT_TRUE(lines[10].startsWith(QStringLiteral("font name=\"default\" size=")));
    EXPECT_TRUE(lines[10].endsWith(QStringLiteral(" color=$00808080")));
    lines.removeAt(10);
    EXPECT_EQ(lines, QStringList({"QVLED", "denom \"\"", "source \"\"", "showDenom false",
                                  "showSource false", "position x=0 y=0", "size x=50 y=50",
                                  "colorQty 1", "ledOff $00001122", "ledColor1 $0007F113",
                                  "frameColor $00C0C0C0", "framewidth 6"}));
    led->SetColorQty(3);
    led->SetLedColor(3, 0x00010203);
    led->SetDenom(QStringLiteral("Pumpe"));
    led->SetShowName(true);
    led->SetSource(QStringLiteral("#7"));
    led->SetLeft(30);
    const QString text = K.Write(led);
    EXPECT_TRUE(text.contains(QStringLiteral("ledColor3 $00010203\r\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("ledColor4")));

    K.Read(text);
    ASSERT_EQ(K.All<TQVled>().size(), 2u);
    auto *back = K.All<TQVled>()[1];
    EXPECT_EQ(back->ColorQty(), 3);
    EXPECT_EQ(back->LedColor(3), 0x00010203u);
    EXPECT_EQ(back->Denom(), QStringLiteral("Pumpe"));
    EXPECT_EQ(back->CaptionLabel->text(), QStringLiteral("Pumpe"));
    EXPECT_EQ(back->Left(), 30);
    EXPECT_EQ(K.Write(back), text);

    auto *copy = static_cast<TQVled *>(led->Duplicate());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Left(), 0);
    EXPECT_EQ(copy->LedColor(3), 0x00010203u);
    EXPECT_EQ(copy->FaceColor(), copy->LedColor(0));

    // Counts from a file are brought into range.
    K.Read(QStringLiteral("QVLED\r\ncolorQty 2000000000\r\n"));
    EXPECT_EQ(K.All<TQVled>().back()->ColorQty(), 10);
}

} // namespace
