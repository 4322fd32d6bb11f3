// The text display: "leer" until a text arrives, the last text of its channel drawn on the
// user-interface thread at the refresh, word wrapped; its rows and help text.
#include "InstrumentEnv.h"
#include "ListingCheck.h"
#include "TestSupport.h"
#include "uDependencies.h"
#include "uEERows.h"
#include "uQVRemoteLabel.h"
#include "uQVWrapLabel.h"

#include <QFontMetrics>
#include <gtest/gtest.h>
#include <thread>

using testsupport::U8;

namespace {

// Rows from the first to the last that hold anything but the background.
int InkSpan(const QImage &img)
{
    const QRgb bg = img.pixel(0, 0);
    int first = -1, last = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != bg) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

class RemoteLabelTest : public ::testing::Test
{
protected:
    TInstrumentEnv Env;
    TQVRemoteLabel *Label = nullptr;

    void SetUp() override
    {
        Label = TQVRemoteLabel::CreateNew();
        Label->SetSource(QStringLiteral("#5"));
        CompileAll();
    }
    bool Receive(QByteArrayView frame)
    {
        std::lock_guard lock(Env.Term.DecodeLock);
        return Env.Term.Decode(frame, nullptr);
    }
};

TEST_F(RemoteLabelTest, Defaults)
{
    EXPECT_EQ(Label->size(), QSize(200, 50));
    EXPECT_EQ(Label->GetBckGndColor(), 0x00FFFFFFu);
    EXPECT_EQ(Label->InputKind, 2);
    EXPECT_TRUE(Label->TimerRefresh);
    EXPECT_EQ(Label->ValueLabel->text(), QStringLiteral("leer"));
    EXPECT_EQ(Label->Text, QStringLiteral("leer"));
    EXPECT_EQ(Label->Font().Size, 12);
    EXPECT_EQ(Label->ValueLabel->alignment(), Qt::AlignCenter);
    EXPECT_TRUE(Label->ValueLabel->wordWrap());
    EXPECT_EQ(Label->ValueLabel->geometry(), QRect(6, 6, 188, 38));
    Label->SetFrameWidth(10);
    EXPECT_EQ(Label->ValueLabel->geometry(), QRect(10, 10, 180, 30));
}

TEST_F(RemoteLabelTest, TextArrivingOnTheDecodingThreadIsDrawnOnlyByTheRefresh)
{
    ASSERT_TRUE(Label->CompiledOk);
    // A receive thread decodes; the label is not touched there.
    std::thread receiver([this] { EXPECT_TRUE(Receive("#5SEins;")); });
    receiver.join();
    EXPECT_EQ(Label->ValueLabel->text(), QStringLiteral("leer"));
    EXPECT_TRUE(Label->ValuePending.load());
    Env.Term.OnTimer();
    EXPECT_EQ(Label->ValueLabel->text(), QStringLiteral("Eins"));
    // The pending flag stays: every tick redraws the last text.
    EXPECT_TRUE(Label->ValuePending.load());

    // A number for the channel leaves the display as it is.
    Receive("#5F12;");
    Env.Term.OnTimer();
    EXPECT_EQ(Label->ValueLabel->text(), QStringLiteral("Eins"));
    // An empty text is a text.
    Receive("#5S;");
    Env.Term.OnTimer();
    EXPECT_EQ(Label->ValueLabel->text(), QString());

    Receive("#5SZwei;");
    Env.Term.OnTimer();
    Label->ResetValue(); // "Werte löschen"
    EXPECT_EQ(Label->ValueLabel->text(), QStringLiteral("leer"));
}

TEST_F(RemoteLabelTest, Utf8TextsShowAsWritten)
{
    Receive(U8(u8"#5SGrüße 21,5 °C;"));
    Env.Term.OnTimer();
    EXPECT_EQ(Label->ValueLabel->text(), QStringLiteral("Grüße 21,5 °C"));
}

TEST_F(RemoteLabelTest, LongTextWrapsInsideTheLabelAndKeepsItsFontSize)
{
    Label->SetHeight(120);
    const QString longText =
        QStringLiteral("Pumpe 3 meldet Übertemperatur im Vorlauf, bitte prüfen");
    Receive(QByteArray("#5S") + longText.toUtf8() + ";");
    Env.Term.OnTimer();
    EXPECT_EQ(Label->ValueLabel->text(), longText);
    EXPECT_EQ(Label->Font().Size, 12);
    // More than one line is drawn: the ink spans more than two line heights.
    const int lineHeight = QFontMetrics(Label->ValueLabel->font()).height();
    EXPECT_GT(InkSpan(Label->ValueLabel->grab().toImage()), 2 * lineHeight);

    // A word wider than the label is broken inside the word instead of running out of it.
    Label->SetWidth(80);
    Receive("#5SAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA;");
    Env.Term.OnTimer();
    EXPECT_GT(InkSpan(Label->ValueLabel->grab().toImage()), 2 * lineHeight);
}

TEST_F(RemoteLabelTest, FontSetterReachesTheLabel)
{
    TFontValue f;
    f.Size = 20;
    f.Italic = true;
    f.Color = 0x000000FF;
    Label->SetFont(f);
    EXPECT_EQ(Label->ValueLabel->font().pointSize(), 20);
    EXPECT_TRUE(Label->Font().Italic);
    EXPECT_EQ(Label->Font().Color, 0x000000FFu);
    EXPECT_EQ(Label->ValueLabel->palette().color(QPalette::WindowText), QColor(255, 0, 0));
}

TEST_F(RemoteLabelTest, RowsAndHelpText)
{
    QWidget area;
    TPropertyEditor::Init(&area);
    TQVRemoteLabel::EEInit();
    TEEListing *l = Label->GetListing();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(
        RowCaptions(*l),
        QStringList({"Fernanzeige", "", "Name", "Signaleingang", "", "Position", "Abmaße", "",
                     "Schriftart", "Hintergrundfarbe", "Rahmenfarbe", "Rahmenbreite", "", "", ""}));
    EXPECT_NE(dynamic_cast<TEEEZeichenfeld *>(l->Rows[2]), nullptr);
    auto *input = dynamic_cast<TEEEEingang *>(l->Rows[3]);
    ASSERT_NE(input, nullptr);
    auto *help = dynamic_cast<TEEEBeschreibung *>(l->Rows[13]);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->height(), 100);
    EXPECT_EQ(help->Memo->toPlainText(),
              QStringLiteral("Zeigt Zeichenfolge (\"S\") an, die über den in Signaleingang "
                             "definierten Kanal eingeht.\nBsp: Mit Eingang \"#5\" erscheint die "
                             "Anzeige \"Eins\" beim Befehl \"#5SEins;\""));
    TPropertyEditor::Show(l, Label);
    EXPECT_EQ(input->Edit->text(), QStringLiteral("#5"));
}

} // namespace
