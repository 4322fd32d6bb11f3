// Text limits of the instruments cut on character boundaries: a character outside the basic
// plane (two UTF-16 units) at the cut is left out whole, never split into a half that the file
// would carry as U+FFFD.
#include "KindsEnv.h"
#include "uQVAnalogDisp.h"
#include "uQVBargraph.h"
#include "uQVMultiTimeChart.h"

#include <functional>

namespace {

struct LimitCase
{
    const char *what;
    int limit; // in UTF-16 units
    std::function<QString(const QString &)> setAndGet;
};

TEST(TextLimits, ACharacterAtTheCutIsLeftOutWhole)
{
    TKindsEnv k;
    auto *analog = TQVAnalogDisp::CreateNew();
    auto *bar = TQVBargraph::CreateNew();
    auto *multi = TQVMultiTimeChart::CreateNew();
    auto *relay = TQVInOut::CreateNew();
    const LimitCase cases[] = {
        {"name", MaxDenomLength,
         [&](const QString &s) { analog->SetDenom(s); return analog->Denom(); }},
        {"formula", MaxSourceLength,
         [&](const QString &s) { bar->SetSource(s); return bar->Source; }},
        {"analog unit", MaxUnitLength,
         [&](const QString &s) { analog->SetUnitText(s); return analog->UnitText(); }},
        {"bar graph unit", MaxUnitLength,
         [&](const QString &s) { bar->SetUnitText(s); return bar->UnitText(); }},
        {"chart input", MaxSourceLength,
         [&](const QString &s) { multi->SetInputSource(3, s); return multi->InputSource(3); }},
        {"relay output", MaxSourceLength,
         [&](const QString &s) { relay->SetOutSource(s); return relay->OutSource(); }},
    };
    const QString smile = QStringLiteral("\U0001F600");
    for (const LimitCase &c : cases) {
        SCOPED_TRACE(c.what);
        const QString before(c.limit - 1, u'a');
        // The pair would straddle the limit: it goes whole.
        EXPECT_EQ(c.setAndGet(before + smile + u'b'), before);
        // The pair ends right at the limit: it stays.
        const QString fits(c.limit - 2, u'a');
        EXPECT_EQ(c.setAndGet(fits + smile + u'b'), fits + smile);
        // Plain text is cut at the limit as before.
        EXPECT_EQ(c.setAndGet(QString(c.limit + 5, u'x')), QString(c.limit, u'x'));
    }
    // What is kept reads back from the file as it was.
    analog->SetDenom(QString(MaxDenomLength - 1, u'a') + smile);
    EXPECT_FALSE(k.Write(analog).contains(QChar(0xFFFD)));
}

} // namespace
