// The lost count on a port's box: shown whole at the right of the settings line, which gives
// way, and explained by the tooltip; the terminal's refresh moves the ports' counts to it.
#include "uInterfaceSheet.h"
#include "WiredTerminal.h"
#include "uPortBox.h"
#include "uTerminal.h"
#include "uUDPPort.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Works on one UDP port and its box. The sheet must exist before the port is created, since the
// port gets its box from the sheet on construction; teardown deletes the port first, then the
// sheet.
class PortBoxLoss : public ::testing::Test
{
protected:
    PortBoxLoss()
    {
        Sheet = std::make_unique<TInterfaceSheet>();
        Sheet->resize(1000, 600);
        Sheet->show();
        Port = new TUDPPort;
        Box = Sheet->Boxes().at(0);
    }
    ~PortBoxLoss() override
    {
        TQVPort::DeleteAll();
        Sheet.reset();
    }
    std::unique_ptr<TInterfaceSheet> Sheet;
    TUDPPort *Port = nullptr;
    TPortBoxPanel *Box = nullptr;
};

TEST_F(PortBoxLoss, NothingShownWhileNothingWasLost)
{
    EXPECT_FALSE(Box->LostLabel->isVisibleTo(Box));
    EXPECT_TRUE(Box->toolTip().isEmpty());
    EXPECT_EQ(Box->SettingsLabel->text(), "192.168.2.8 /15005 | 192.168.2.7 /15005 |");
}

TEST_F(PortBoxLoss, CountIsShownWholeAndTheSettingsGiveWay)
{
    Box->resize(260, Box->height()); // too narrow for both
    Box->ShowLost(1234567);
    EXPECT_TRUE(Box->LostLabel->isVisibleTo(Box));
    EXPECT_EQ(Box->LostLabel->text(), "Verloren: 1234567");
    const QFontMetrics fm(Box->LostLabel->font());
    // The count must not be cut, because a shortened number would read as a smaller one; the
    // settings line is what loses text.
    EXPECT_GE(Box->LostLabel->width(), fm.horizontalAdvance(Box->LostLabel->text()));
    EXPECT_LE(Box->LostLabel->geometry().right(), Box->width());
    EXPECT_LT(Box->SettingsLabel->geometry().right(), Box->LostLabel->geometry().left());
    EXPECT_NE(Box->SettingsLabel->text(), "192.168.2.8 /15005 | 192.168.2.7 /15005 |");
    EXPECT_TRUE(Box->toolTip().startsWith("1234567 Datagramme gingen seit dem Verbinden verloren"))
        << Box->toolTip().toStdString();

    // A wide box shows the settings whole again; no loss hides the count.
    Box->resize(900, Box->height());
    EXPECT_EQ(Box->SettingsLabel->text(), "192.168.2.8 /15005 | 192.168.2.7 /15005 |");
    Box->ShowLost(0);
    EXPECT_FALSE(Box->LostLabel->isVisibleTo(Box));
    EXPECT_TRUE(Box->toolTip().isEmpty());
}

// Frames the port refused to send stand next to what was lost; the tooltip says why.
TEST_F(PortBoxLoss, RefusedFramesStandNextToTheLossWithTheirReason)
{
    Box->resize(900, Box->height());
    const QString why = SendRefusalText(TSendRefusal::DeviceStalled);
    // Loss and refusals are kept apart and joined in one label, so either call leaves the other
    // count standing: 5 refused and then 3 lost read "Verloren: 3  Nicht gesendet: 5".
    Box->ShowRefused(5, why);
    EXPECT_TRUE(Box->LostLabel->isVisibleTo(Box));
    EXPECT_EQ(Box->LostLabel->text(), "Nicht gesendet: 5");
    EXPECT_EQ(Box->toolTip(), "5 Befehle nicht gesendet. " + why);
    Box->ShowLost(3);
    EXPECT_EQ(Box->LostLabel->text(), "Verloren: 3  Nicht gesendet: 5");
    EXPECT_TRUE(Box->toolTip().endsWith(why));
    // Both counts go back to 0, since one of them alone is enough to keep the label visible.
    Box->ShowRefused(0, QString());
    Box->ShowLost(0);
    EXPECT_FALSE(Box->LostLabel->isVisibleTo(Box));
    EXPECT_TRUE(Box->toolTip().isEmpty());
}

TEST_F(PortBoxLoss, TooltipNamesASmallerReceiveBuffer)
{
    // The fields are set directly, without the setters, and Connect then opens a real socket on a
    // port the system chooses.
    Port->Ip = QStringLiteral("127.0.0.1");
    Port->Port = QStringLiteral("0");
    Port->ClientIp = QStringLiteral("127.0.0.1");
    Port->ClientPort = QStringLiteral("9");
    Port->Connect();
    ASSERT_TRUE(Port->Connected);
    Box->ShowLost(3);
    // The system may grant less than was asked for, so both outcomes are accepted: the tooltip
    // must name the size exactly when it is smaller. A grant of 212992 bytes, for example, would
    // read 208 KiB.
    const bool limited = Port->ReceiveBufferGranted() < TUdpSocket::ReceiveBufferWanted;
    EXPECT_EQ(Box->toolTip().contains(QStringLiteral("Empfangspuffer: %1 KiB statt 4096 KiB")
                                          .arg(Port->ReceiveBufferGranted() / 1024)),
              limited);
}

TEST_F(PortBoxLoss, TooltipTellsWhyTheBoxIsRedAndWhatWasLost)
{
    TUdpSocket holder;
    // Keeps the local port occupied, so Connect fails and leaves a reason to show.
    ASSERT_TRUE(holder.Bind("127.0.0.1", "0"));
    Port->Ip = QStringLiteral("127.0.0.1");
    Port->Port = QString::number(holder.LocalPort());
    Port->Connect();
    ASSERT_FALSE(Port->Connected);
    ASSERT_FALSE(Port->ErrorText().isEmpty());
    Box->ShowIndicator(0x0000FF);
    Box->ShowLost(4);
    EXPECT_TRUE(Box->toolTip().startsWith(Port->ErrorText() + QStringLiteral("\n\n4 ")))
        << Box->toolTip().toStdString();
    // The two parts end separately: without loss the reason stays, and it goes with the indicator.
    Box->ShowLost(0);
    EXPECT_EQ(Box->toolTip(), Port->ErrorText());
    Box->HideIndicator();
    EXPECT_TRUE(Box->toolTip().isEmpty());
    Port->Disconnect();
}

TEST_F(PortBoxLoss, APortWaitingForItsDeviceIsYellowAndSaysWhy)
{
    // No connection is made here; the reason is set by hand, and ShowWaiting alone has to bring
    // colour, settings line and tooltip together.
    Port->SetErrorText(QStringLiteral("Verbindung verloren: Die Adresse 192.168.2.8 gehört zu "
                                      "keiner Netzwerkschnittstelle dieses Rechners mehr."));
    Port->ShowWaiting(true);
    EXPECT_TRUE(Box->IndicatorShown());
    // Red in the low byte and green in the second make yellow; read in RGB order the same number
    // would be cyan.
    EXPECT_EQ(Box->IndicatorColour(), 0x00FFFFu);
    EXPECT_TRUE(Box->WaitingShown());
    EXPECT_EQ(Box->SettingsLabel->text(), QString::fromUtf8(PortWaitingText));
    EXPECT_EQ(Box->toolTip(), Port->ErrorText());

    // "Trennen": red, with the same reason, and the settings line is back.
    Port->ShowWaiting(false);
    EXPECT_EQ(Box->IndicatorColour(), 0x0000FFu);
    EXPECT_EQ(Box->SettingsLabel->text(), "192.168.2.8 /15005 | 192.168.2.7 /15005 |");
    EXPECT_EQ(Box->toolTip(), Port->ErrorText());

    // Back: no indicator, no waiting line.
    Port->ShowWaiting(true);
    Port->ShowBack();
    EXPECT_FALSE(Box->IndicatorShown());
    EXPECT_FALSE(Box->WaitingShown());
    EXPECT_EQ(Box->SettingsLabel->text(), "192.168.2.8 /15005 | 192.168.2.7 /15005 |");
    EXPECT_TRUE(Box->toolTip().isEmpty());
}

TEST_F(PortBoxLoss, TerminalRefreshMovesTheCountToTheBox)
{
    TWiredTerminal term;
    // CountLost only adds to the port's count; the box changes when OnTimer runs. The box shows
    // the sum and not the last step: 5 and then 2 give 7.
    Port->CountLost(5);
    term.OnTimer();
    EXPECT_EQ(Box->LostShown(), 5u);
    EXPECT_EQ(Box->LostLabel->text(), "Verloren: 5");
    Port->CountLost(2);
    term.OnTimer();
    EXPECT_EQ(Box->LostLabel->text(), "Verloren: 7");
}

} // namespace
