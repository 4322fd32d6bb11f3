// The four kinds against a device on a real port (loopback UDP): the exact bytes the device
// receives for every send, and texts from the device shown as written.
#include "ControlEvents.h"
#include "InstrumentEnv.h"
#include "TestSupport.h"
#include "uDependencies.h"
#include "uQVButton.h"
#include "uQVRemoteLabel.h"
#include "uQVStringSend.h"
#include "uQVSwitch.h"
#include "uQVWrapLabel.h"
#include "uSwitch.h"
#include "uUDPPort.h"
#include "uUdpSocket.h"

#include <gtest/gtest.h>

using testsupport::U8;

namespace {

class PortsTest : public ::testing::Test
{
protected:
    TInstrumentEnv Env;
    TUdpSocket Device; // the device's end, on 127.0.0.1 with an OS-chosen port
    TUDPPort *Port = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(Device.Bind(QStringLiteral("127.0.0.1"), QStringLiteral("0")));
        Port = new TUDPPort;
        Port->SetIp(QStringLiteral("127.0.0.1"));
        Port->SetPort(QStringLiteral("0"));
        Port->SetClientIp(QStringLiteral("127.0.0.1"));
        Port->SetClientPort(QString::number(Device.LocalPort()));
        ASSERT_TRUE(Env.Term.ConnectNow());
        ASSERT_TRUE(Port->Connected);
        ASSERT_TRUE(
            Device.SetRemote(QStringLiteral("127.0.0.1"), QString::number(Port->BoundPort())));
    }
    void TearDown() override
    {
        Env.Term.Disconnect(); // also stops the receive thread
        TQVPort::DeleteAll();
    }

    // The next datagram the device receives, or an empty array after a while.
    QByteArray DeviceReceives()
    {
        char buf[1024];
        qsizetype n = 0;
        QHostAddress from;
        if (Device.Receive(buf, sizeof buf, n, from, 5000) != TUdpSocket::TResult::Datagram)
            return {};
        return QByteArray(buf, n);
    }
    static void Click(QWidget *w) { ctlevents::Click(w, w->rect().center()); }
};

TEST_F(PortsTest, TextDisplayShowsWhatTheDeviceSends)
{
    auto *label = TQVRemoteLabel::CreateNew();
    label->SetSource(QStringLiteral("#25"));
    CompileAll();
    ASSERT_TRUE(Device.Send(U8(u8"#25SGrüße, 21,5 °C;")));
    ASSERT_TRUE(testsupport::WaitFor([&] { return label->ValuePending.load(); }));
    EXPECT_EQ(label->ValueLabel->text(), QStringLiteral("leer")); // not drawn on arrival
    Env.Term.OnTimer();
    EXPECT_EQ(label->ValueLabel->text(), QStringLiteral("Grüße, 21,5 °C"));
}

TEST_F(PortsTest, TextSenderSendsUtf8AndRefusesWhatWouldBreakTheFrame)
{
    auto *out = TQVStringSend::CreateNew();
    out->SetSource(QStringLiteral("#25"));
    CompileAll();
    ASSERT_TRUE(out->CompiledOk);
    out->InputEdit->setText(QStringLiteral("Test12"));
    Click(out->SendButton);
    EXPECT_EQ(DeviceReceives(), QByteArray("#25STest12;"));
    out->InputEdit->setText(QStringLiteral("Grüße °C"));
    out->Send();
    // Exactly these bytes: UTF-8, not Latin-1.
    EXPECT_EQ(DeviceReceives(), QByteArray("#25SGr\xC3\xBC\xC3\x9F") + "e \xC2\xB0" + "C;");
    // Would set channel 1 on the device: refused, nothing goes out, the text stays.
    out->InputEdit->setText(QStringLiteral("a;#1F999;"));
    EXPECT_EQ(out->Send(), TActivity::Refused);
    EXPECT_EQ(out->InputEdit->text(), QStringLiteral("a;#1F999;"));
    out->InputEdit->setText(QStringLiteral("#1F999"));
    out->Send();
    // The next thing the device sees is this frame: the refused text never went out.
    EXPECT_EQ(DeviceReceives(), QByteArray("#25S#1F999;"));
}

TEST_F(PortsTest, PushButtonSendsOnClickAndOnPressAndEveryEndOfIt)
{
    Env.Host->show();
    auto *button = TQVButton::CreateNew();
    button->SetSource(QStringLiteral("#5"));
    CompileAll();
    Click(button->ButtonControl);
    EXPECT_EQ(DeviceReceives(), QByteArray("#5F1;"));

    button->SetDoubleNotify(true);
    QPushButton *b = button->ButtonControl;
    ctlevents::Press(b, b->rect().center());
    EXPECT_EQ(DeviceReceives(), QByteArray("#5F1;"));
    ctlevents::Release(b, QPoint(-30, 200)); // released outside the button
    EXPECT_EQ(DeviceReceives(), QByteArray("#5F0;"));

    ctlevents::Press(b, b->rect().center());
    EXPECT_EQ(DeviceReceives(), QByteArray("#5F1;"));
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(Env.Host.get(), &deactivate);
    EXPECT_EQ(DeviceReceives(), QByteArray("#5F0;"));
    ctlevents::Release(b, b->rect().center());

    // The connection closes (edit mode entered, the window closed): the 0 goes out first.
    ctlevents::Press(b, b->rect().center());
    EXPECT_EQ(DeviceReceives(), QByteArray("#5F1;"));
    Env.Term.Disconnect();
    EXPECT_EQ(DeviceReceives(), QByteArray("#5F0;"));
    EXPECT_FALSE(Port->Connected);
}

TEST_F(PortsTest, SwitchBarSendsEachModeExactly)
{
    auto *bar = TQVSwitch::CreateNew();
    bar->SetSource(QStringLiteral("#9"));
    bar->SetSwitchCount(4);
    CompileAll();
    auto click = [&](int i) { Click(bar->Switches[size_t(i)]); };

    click(2); // radio bar
    EXPECT_EQ(DeviceReceives(), QByteArray("#9F2;"));
    bar->SetSwitchMode(TQVSwitch::ModeSwitchBar);
    click(1);
    EXPECT_EQ(DeviceReceives(), QByteArray("#9F11;"));
    click(2);
    EXPECT_EQ(DeviceReceives(), QByteArray("#9F20;"));
    click(2);
    EXPECT_EQ(DeviceReceives(), QByteArray("#9F21;"));
    bar->SetSwitchMode(TQVSwitch::ModeDip); // pressed now: 1 and 2
    click(0);
    EXPECT_EQ(DeviceReceives(), QByteArray("#9F7;"));
    click(1);
    EXPECT_EQ(DeviceReceives(), QByteArray("#9F5;"));

    // Stacked, with captions: the same commands.
    bar->SetIsVert(1);
    bar->SetCaption(3, QStringLiteral("Heizung"));
    click(3);
    EXPECT_EQ(DeviceReceives(), QByteArray("#9F13;"));
}

} // namespace
