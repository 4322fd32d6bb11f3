// The property listings of the two charts: rows in order, the input rows of the multiple time
// chart, and values typed into rows going through the setters with their bounds.
#include "GuiInput.h"
#include "InstrumentEnv.h"
#include "uEENumberRows.h"
#include "uEERows.h"
#include "uQVMultiTimeChart.h"
#include "uQVTimeChart.h"

#include <QCheckBox>
#include <gtest/gtest.h>

namespace {
using testsupport::Retype;

// The fixture sets up the property listings of both charts in one editor area. The tests read rows
// by their position, so a row inserted into a listing shifts the numbers used below as well as the
// expected captions.
class ChartRowsTest : public ::testing::Test
{
protected:
    TInstrumentEnv Env;
    std::unique_ptr<QWidget> Area = std::make_unique<QWidget>();
    void SetUp() override
    {
        // The editor gets its area before the listings are initialised. The area is held by the
        // fixture and so outlives each test body that works with the rows.
        TPropertyEditor::Init(Area.get());
        TQVTimeChart::EEInit();
        TQVMultiTimeChart::EEInit();
    }
    static QStringList Captions(const TEEListing *l)
    {
        QStringList c;
        for (const TEEEintrag *r : l->Rows)
            c << r->Caption();
        return c;
    }
    // Fetches a row as the type the test expects. A row of another type gives null, which the
    // callers can assert on, and a position past the end throws from at() instead of reading
    // beyond the list.
    template <class R> static R *Row(const TEEListing *l, int i)
    {
        return dynamic_cast<R *>(l->Rows.at(std::size_t(i)));
    }
};

TEST_F(ChartRowsTest, TimeChartRowsInOrder)
{
    const TEEListing *l = TQVTimeChart::Listing();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(Captions(l),
              QStringList({"Zeitdiagramm", "", "Name", "Eingang", "Einheit", "", "Position",
                           "Abmaße", "", "Abtastperiode/Sek", "Abtastung", "Max. Punkte", "",
                           "Zeitskala X", "Werteskala Y",
                           "", "Skalenteilung", "", "Hintergrundfarbe", "Kurvenhintergrund",
                           "Farbe Messkurve", "Rahmenfarbe", "Rahmenbreite", "", "", ""}));
    auto *help = Row<TEEEBeschreibung>(l, 24);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->height(), 180);
    // Only the beginning and the end of the long text are compared, so its middle part can be
    // reworded without touching this test.
    EXPECT_TRUE(help->Memo->toPlainText().startsWith(
        QStringLiteral("Zeichnet Zahlenwerte (\"F\") auf, die sich aus der in Eingang")));
    EXPECT_TRUE(help->Memo->toPlainText().endsWith(
        QStringLiteral("\nBsp: Eingang \"#5\" führt mit Befehl \"#5F12,3;\" zur Aufzeichnung "
                       "von \"12,3\"")));
}

TEST_F(ChartRowsTest, MultipleTimeChartRowsInOrderWithFourInputRows)
{
    const TEEListing *l = TQVMultiTimeChart::Listing();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(Captions(l),
              QStringList({"Mehrfach-Zeitdiagramm", "", "Name", "Eingang Kanal 1",
                           "Eingang Kanal 2", "Eingang Kanal 3", "Eingang Kanal 4", "Einheit", "",
                           "Position", "Abmaße", "", "Abtastperiode/Sek", "Abtastung",
                           "Max. Punkte", "", "Zeitskala X",
                           "Werteskala Y", "", "Skalenteilung", "", "Hintergrundfarbe",
                           "Kurvenhintergrund", "Farbe Messkurve 1", "Farbe Messkurve 2",
                           "Farbe Messkurve 3", "Farbe Messkurve 4", "Legende", "Rahmenfarbe",
                           "Rahmenbreite", "", "", ""}));
    // Inputs 1 to 4 occupy rows 3 to 6. Each has its own check box for switching the channel on or
    // off, besides the field for the formula.
    for (int i = 3; i <= 6; ++i) {
        auto *input = Row<TEEEEingangUAuswahl>(l, i);
        ASSERT_NE(input, nullptr) << i;
        EXPECT_EQ(input->Check->text(), QStringLiteral("Aktiv"));
        EXPECT_EQ(input->palette().color(QPalette::Window), QColor(0xDC, 0xED, 0xFE));
    }
    EXPECT_EQ(Row<TEEEBeschreibung>(l, 31)->height(), 160);
}

TEST_F(ChartRowsTest, TypedValuesGoThroughTheSetters)
{
    auto *chart = TQVTimeChart::CreateNew();
    // A listing is reached through the class and not through one chart, so it has to be pointed at
    // this chart before anything is typed. The same is done for the second chart below.
    TPropertyEditor::Show(chart->GetListing(), chart);
    const TEEListing *l = TQVTimeChart::Listing();
    // The number is typed with a decimal comma. It is below the shortest permitted period, so the
    // setter raises it to 0.01.
    Retype(Row<TEEERealFeld>(l, 9)->Edit, QStringLiteral("0,001"));
    EXPECT_EQ(chart->SamplePeriod(), 0.01);
    // Only the start is typed, yet the end comes out at 45, 20 above it, so the axis never has its
    // start beyond its end.
    Retype(Row<TEEERealPaar>(l, 13)->Edit1, QStringLiteral("25"));
    EXPECT_EQ(chart->Chart->AxisX(), (TRange{25, 45}));
    Retype(Row<TEEEIntPaar>(l, 16)->Edit2, QStringLiteral("0"));
    EXPECT_EQ(chart->TickCountY(), 1);
    Row<TEEEAuswahlFeld>(l, 10)->Check->click();
    EXPECT_TRUE(chart->EveryValue());
    // 5 is raised to the lower limit, while two million is accepted as it stands and reaches the
    // capacity of the chart's data.
    Retype(Row<TEEEIntFeld>(l, 11)->Edit, QStringLiteral("5"));
    EXPECT_EQ(chart->MaxPoints(), MinChartPoints);
    Retype(Row<TEEEIntFeld>(l, 11)->Edit, QStringLiteral("2000000"));
    EXPECT_EQ(chart->Chart->Data().Capacity(), 2'000'000);

    auto *multi = TQVMultiTimeChart::CreateNew();
    TPropertyEditor::Show(multi->GetListing(), multi);
    const TEEListing *ml = TQVMultiTimeChart::Listing();
    // The third input is in row 5, since the inputs begin at row 3. InputSource and InputActive
    // count the inputs from 1, but the curves are an array counted from 0, so input 3 belongs to
    // Curves[2].
    auto *third = Row<TEEEEingangUAuswahl>(ml, 5);
    EXPECT_EQ(third->Edit->text(), QStringLiteral("#5+4"));
    Retype(third->Edit, QStringLiteral("#7*2"));
    EXPECT_EQ(multi->InputSource(3), QStringLiteral("#7*2"));
    // The box starts ticked, so one click switches the input off, and its curve must vanish from
    // the chart with it. The legend's box below works the same way.
    third->Check->click();
    EXPECT_FALSE(multi->InputActive(3));
    EXPECT_FALSE(multi->Chart->Style().Curves[2].Visible);
    Row<TEEEAuswahlFeld>(ml, 27)->Check->click();
    EXPECT_FALSE(multi->ShowLegend());
}

} // namespace
