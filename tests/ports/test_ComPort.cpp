/*
 * Runs TComPort against a pseudo terminal, whose master side plays the device, and checks what
 * arrives in the terminal's values, texts and console and which bytes come out of the device. Port
 * settings are assigned first, Connect opens the device, StartReceive begins reading, and
 * Disconnect releases the thread. Receiving happens beside the test, so results are awaited with
 * WaitFor, usually on the last frame written, because frames are decoded in stream order. Two
 * tests go through the terminal's own connecting with spies for captions, hints and port boxes.
 * The rest check error texts, the choice of action after a read error and the device list without
 * any device traffic.
 */
#include "PortTestSupport.h"
#include "TestSupport.h"
#include "uComPort.h"
#include "uQVConvert.h"

#include <QSerialPort>
#include <QTimer>
#include <gtest/gtest.h>

#include <thread>

using namespace porttest;
using testsupport::WaitFor;

using testsupport::U8;

namespace {

class ComPortTest : public ::testing::Test
{
protected:
    // A serial port on the pty's slave, connected and receiving.
    TComPort *OpenPort()
    {
        auto *port = new TComPort;
        port->Port = Pty.SlavePath();
        port->Connect();
        // Receiving starts only on an open port. After a failed Connect the port is still
        // returned, so callers check Connected first.
        if (port->Connected)
            port->StartReceive();
        return port;
    }
    TTerminalRig Rig;
    TPty Pty;
};

TEST(ComPortDefaults, NewPortHasItsDefaults)
{
    TComPort port;
    EXPECT_EQ(port.Port, QStringLiteral("COM5"));
    EXPECT_EQ(port.Baudrate, 115200);
    EXPECT_EQ(port.Databit, 8);
    EXPECT_EQ(port.Parity, QChar(u'N'));
    // This is a code and not a number of stop bits: the tests below open with 0 and 2 and are
    // refused with 3.
    EXPECT_EQ(port.Stopbit, 0);
    EXPECT_FALSE(port.FilterActive.load());
    EXPECT_FALSE(port.Connected);
}

TEST_F(ComPortTest, MissingDeviceFailsAndDisconnectReleases)
{
    auto *port = new TComPort;
    port->Port = QStringLiteral("/dev/quelvi-no-such-device");
    port->Connect();
    EXPECT_FALSE(port->Connected);
    EXPECT_NE(port->Thread, nullptr); // kept until Disconnect releases it
    port->Disconnect();
    EXPECT_EQ(port->Thread, nullptr);
    port->Disconnect(); // twice is harmless
}

TEST_F(ComPortTest, UnsupportedSettingsFail)
{
    // Each row spoils a single setting and leaves the others valid, on a device that does exist,
    // so the failure can only come from that setting.
    struct
    {
        QChar Parity;
        int Databit, Stopbit;
    } cases[] = {{u'X', 8, 0}, {u'N', 9, 0}, {u'N', 8, 3}};
    for (const auto &c : cases) {
        TComPort port;
        port.Port = Pty.SlavePath();
        port.Parity = c.Parity;
        port.Databit = c.Databit;
        port.Stopbit = c.Stopbit;
        port.Connect();
        EXPECT_FALSE(port.Connected) << c.Parity.toLatin1() << c.Databit << c.Stopbit;
    }
}

TEST_F(ComPortTest, OpensPtyWithEachDataAndStopCode)
{
    // A pty keeps no parity and 8 data bits, so only the rate and stop code vary.
    struct
    {
        int Baud, Databit, Stopbit;
    } cases[] = {{115200, 8, 0}, {9600, 8, 2}, {57600, 8, 2}};
    for (const auto &c : cases) {
        TComPort port;
        port.Port = Pty.SlavePath();
        port.Baudrate = c.Baud;
        port.Databit = c.Databit;
        port.Stopbit = c.Stopbit;
        port.Connect();
        EXPECT_TRUE(port.Connected) << c.Baud;
        // Closes the device before the next pass opens the same path with other settings.
        port.Disconnect();
        EXPECT_FALSE(port.Connected);
    }
}

TEST_F(ComPortTest, StreamFramesReachDecode)
{
    SetDecimalSeparator(u',');
    TComPort *port = OpenPort();
    ASSERT_TRUE(port->Connected);
    // Two frames in one write, a frame split over writes, CR/LF inside a frame.
    ASSERT_TRUE(Pty.Write("xx#1F5;yy#2F6;"));
    ASSERT_TRUE(Pty.Write("#3F1"));
    // Waiting here gives the port time to read "#3F1" on its own before the rest follows.
    ASSERT_TRUE(WaitFor([&] { return Rig.Value(2) == 6.0; }));
    ASSERT_TRUE(Pty.Write("2.5;#4F1\r\n0;#5STest;"));
    // Frame 5 is the last in the stream, so once its text is there the earlier frames have been
    // dealt with and their values can be checked without waiting.
    ASSERT_TRUE(WaitFor([&] { return Rig.Text(5) == QStringLiteral("Test"); }));
    EXPECT_EQ(Rig.Value(1), 5.0);
    // "#3F1" and "2.5;" join to "#3F12.5;". The point is read as the decimal sign although the
    // separator was set to a comma.
    EXPECT_EQ(Rig.Value(3), 12.5);
    EXPECT_EQ(Rig.Value(4), 0.0); // "#4F1  0;" is not a number
}

TEST_F(ComPortTest, TextsTravelAsUtf8BothWays)
{
    TComPort *port = OpenPort();
    ASSERT_TRUE(port->Connected);
    // A device printing from an ordinary source file sends UTF-8, split anywhere.
    ASSERT_TRUE(Pty.Write("#25SGr\xC3"));
    ASSERT_TRUE(Pty.Write("\xBC" + U8(u8"ße 21 °C;#0S€;")));
    ASSERT_TRUE(WaitFor([&] { return Rig.Console.Count() == 1; }));
    EXPECT_EQ(Rig.Text(25), QStringLiteral("Grüße 21 °C"));
    EXPECT_EQ(Rig.Console.Texts(), QStringList{QStringLiteral("€")});
    // What the user typed goes out as UTF-8.
    port->Send(QStringLiteral("#7Sü°€;"));
    // The seven characters become eleven bytes: two each for "ü" and "°", three for "€". Reading
    // by character count would stop too early.
    const QByteArray expected = "#7S\xC3\xBC\xC2\xB0\xE2\x82\xAC;";
    EXPECT_EQ(Pty.Read(expected.size()), expected);
}

TEST_F(ComPortTest, LongFrameRejectedAndNextHashStartsAgain)
{
    TComPort *port = OpenPort();
    ASSERT_TRUE(port->Connected);
    // The first frame is 301 bytes long and is thrown away whole. The next "#" must start a new
    // frame, or "#8F2;" would be lost with it.
    ASSERT_TRUE(Pty.Write("#7F" + QByteArray(297, '1') + ";#8F2;#0Send;"));
    ASSERT_TRUE(WaitFor([&] { return Rig.Console.Count() == 1; }));
    // The zero shows that the long frame was not decoded in a shortened form either.
    EXPECT_EQ(Rig.Value(7), 0.0);
    EXPECT_EQ(Rig.Value(8), 2.0);
}

TEST_F(ComPortTest, EchoReachesSinkOnlyWithTerminalEcho)
{
    TEchoSpy echo;
    SetEchoSink(&echo);
    TComPort *port = OpenPort();
    ASSERT_TRUE(port->Connected);
    ASSERT_TRUE(Pty.Write("#0Sa;"));
    // The first frame has to be through before the echo is switched on; otherwise it could still
    // be echoed and the result would depend on timing.
    ASSERT_TRUE(WaitFor([&] { return Rig.Console.Count() == 1; }));
    TQVPort::SetTerminalEcho(1);
    ASSERT_TRUE(Pty.Write("z#0Sb;"));
    ASSERT_TRUE(WaitFor([&] { return echo.Commands().size() == 1; }));
    // The echo holds the raw bytes as they came, even the "z" that belongs to no frame, and
    // nothing of the first frame.
    EXPECT_EQ(echo.All(), QByteArray("z#0Sb;['#0Sb;' x]"));
}

TEST_F(ComPortTest, SendIsByteExactWhileDeviceStreams)
{
    TComPort *port = OpenPort();
    ASSERT_TRUE(port->Connected);
    // The device streams frames while we send, so the receive thread polls all the time.
    constexpr int Frames = 500;
    // Device output and port output run in opposite directions through the same pty, so this
    // thread does not mix its bytes into what the test reads back.
    std::thread device([&] {
        for (int i = 0; i < Frames; ++i)
            Pty.Write("#0S" + QByteArray::number(i) + ";");
    });
    QByteArray expected;
    for (int i = 0; i < Frames; ++i) {
        const QString frame = QStringLiteral("#1F%1;").arg(i);
        port->Send(frame);
        expected += frame.toLatin1();
    }
    const QByteArray got = Pty.Read(expected.size());
    device.join();
    EXPECT_EQ(got, expected);
    // The other direction counts as well: sending must not have cost a single received frame.
    EXPECT_TRUE(WaitFor([&] { return Rig.Console.Count() == Frames; }));
    // An empty queue and no refusals mean that the match above covers everything handed to Send.
    EXPECT_EQ(port->Thread->PendingBytes(), 0);
    EXPECT_EQ(port->RefusedCount(), 0u);
}

TEST_F(ComPortTest, AStalledDeviceGetsWholeFramesOrNone)
{
    TComPort *port = OpenPort();
    ASSERT_TRUE(port->Connected);
    // The device reads nothing, so its buffer fills; sends go on until one is refused.
    auto frame = [](int i) {
        // The running number makes every frame different, so a missing or swapped one shows in the
        // comparison. Each frame has 210 bytes: three in front, six digits, 200 letters and the
        // semicolon.
        return QStringLiteral("#1S%1%2;").arg(i, 6, 10, QChar(u'0')).arg(QString(200, u'x'));
    };
    QByteArray expected;
    bool refused = false;
    int taken = 0;
    // The limit keeps the test from running on if nothing is ever refused; about one million bytes
    // would have been offered by then.
    for (int i = 0; i < 5000 && !refused; ++i) {
        // True means that the whole frame was taken, even if its bytes are still waiting. Only
        // such frames go into the expected stream.
        if (port->Send(frame(i))) {
            expected += frame(i).toLatin1();
            ++taken;
        } else {
            refused = true;
        }
    }
    ASSERT_TRUE(refused) << "the device never stalled";
    ASSERT_GT(taken, 0);
    // Once the device reads again, every taken frame arrives whole, and nothing of the refused
    // one: the stream is exactly the taken frames.
    const QByteArray got = Pty.Read(expected.size(), 10000);
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected) << "the stream holds a cut or foreign frame";
    // Any byte arriving here would be the start of the refused frame.
    EXPECT_TRUE(Pty.Read(1, 100).isEmpty()) << "nothing of the refused frame follows";
    EXPECT_EQ(port->Thread->PendingBytes(), 0);
    // And the port sends again.
    EXPECT_TRUE(port->Send(QStringLiteral("#2F1;")));
    EXPECT_EQ(Pty.Read(5), QByteArray("#2F1;"));
}

TEST_F(ComPortTest, SendOnClosedPortDoesNothing)
{
    TComPort port;
    port.Port = Pty.SlavePath();
    // The return value tells the caller that the frame was not taken; the read then shows that
    // nothing went out on the line.
    EXPECT_FALSE(port.Send(QStringLiteral("#1F5;")));
    EXPECT_TRUE(Pty.Read(1, 50).isEmpty());
}

TEST_F(ComPortTest, VanishedDeviceDisconnectsTerminal)
{
    auto log = std::make_shared<std::vector<uint32_t>>();
    TBoxSpy *box = nullptr;
    TQVPort::SetPortBoxFactory([&](TQVPort *) {
        auto made = std::make_unique<TBoxSpy>(log);
        // The box belongs to whoever receives the unique_ptr. This bare pointer only looks on and
        // is good no longer than that owner keeps the box.
        box = made.get();
        return made;
    });
    TObserverSpy spy;
    Rig.Term.SetObserver(&spy);
    auto *port = new TComPort;
    port->Port = Pty.SlavePath();
    bool vanished = false;
    bool timedOut = false;
    // The timer fires from this thread's event loop, not from another thread, so plain bools are
    // enough for vanished and timedOut.
    QTimer::singleShot(50, [&] {
        // The terminal is in its connected loop now: data flows, then the device goes away.
        Pty.Write("#0Shi;");
        WaitFor([&] { return Rig.Console.Count() == 1; }, std::chrono::seconds(5));
        Pty.CloseMaster();
        vanished = true;
    });
    Rig.Term.Connect();
    // Both conditions are needed: before the timer has fired, a terminal that is not connected yet
    // would pass for one that lost its device.
    timedOut = !WaitFor([&] { return vanished && !Rig.Term.Connected; }, std::chrono::seconds(20));
    // Ends the connection by hand, so that a failed run does not leave the terminal connected
    // while the checks below report.
    if (timedOut)
        Rig.Term.Disconnect();
    EXPECT_TRUE(vanished);
    EXPECT_FALSE(timedOut);
    EXPECT_FALSE(Rig.Term.Connected);
    EXPECT_FALSE(port->Connected);
    EXPECT_EQ(port->Thread, nullptr);
    EXPECT_EQ(Rig.Console.Count(), 1);
    // Guards the call of last() further down, which is not allowed on an empty list.
    ASSERT_FALSE(spy.Captions.isEmpty());
    EXPECT_TRUE(spy.Captions.contains(QStringLiteral("Verbunden")));
    EXPECT_EQ(spy.Captions.last(), QStringLiteral("Getrennt"));
    // "Getrennt" says why until the next connect; the port's box is red and says it too.
    ASSERT_FALSE(spy.Hints.isEmpty());
    EXPECT_TRUE(spy.Hints.last().startsWith(QStringLiteral("Verbindung verloren\n") +
                                            Pty.SlavePath() + QStringLiteral(": ")))
        << spy.Hints.last().toStdString();
    EXPECT_TRUE(port->ErrorText().startsWith(QStringLiteral("Verbindung verloren: ")));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->Visible);
    // Red sits in the lowest byte of the colour, so 0x0000FF is red and not blue.
    EXPECT_EQ(box->Colour, 0x0000FFu);
    // spy is local to this test while Rig lives on until the fixture is destroyed, so the observer
    // has to be taken back here. The factory goes too, as its lambda refers to locals.
    Rig.Term.SetObserver(nullptr);
    TQVPort::SetPortBoxFactory(nullptr);
}

TEST_F(ComPortTest, PortThatCannotOpenLeavesTerminalGetrenntAndBoxRed)
{
    auto log = std::make_shared<std::vector<uint32_t>>();
    std::vector<TBoxSpy *> boxes;
    TQVPort::SetPortBoxFactory([&](TQVPort *) {
        auto box = std::make_unique<TBoxSpy>(log);
        boxes.push_back(box.get());
        return box;
    });
    TObserverSpy spy;
    Rig.Term.SetObserver(&spy);
    // The working port is created first, so it is open by the time the other one fails. One
    // failure must close it again, as a terminal is never left half connected.
    auto *good = new TComPort;
    good->Port = Pty.SlavePath();
    auto *bad = new TComPort; // "COM5" does not exist here
    EXPECT_FALSE(Rig.Term.ConnectNow());
    EXPECT_FALSE(good->Connected);
    EXPECT_FALSE(bad->Connected);
    EXPECT_EQ(good->Thread, nullptr);
    EXPECT_EQ(bad->Thread, nullptr);
    ASSERT_EQ(boxes.size(), 2u);
    // The box of the working port stays green although the port was closed again: the colours show
    // which port was to blame.
    EXPECT_EQ(boxes[0]->Colour, 0x008000u);
    EXPECT_EQ(boxes[1]->Colour, 0x0000FFu);
    EXPECT_EQ(spy.Captions.last(), QStringLiteral("Getrennt"));
    EXPECT_EQ(spy.InterfacePageShown, 1);
    // The failed port says why; the status lists it.
    EXPECT_EQ(good->ErrorText(), QString());
    EXPECT_EQ(bad->ErrorText(), SerialErrorText(QSerialPort::DeviceNotFoundError, "COM5"));
    ASSERT_FALSE(spy.Hints.isEmpty());
    EXPECT_EQ(spy.Hints.last(),
              QStringLiteral("Verbindung fehlgeschlagen:\nCOM5: ") + bad->ErrorText());
    Rig.Term.SetObserver(nullptr);
}

TEST_F(ComPortTest, PartialFrameAtStopIsNotDecoded)
{
    TComPort *port = OpenPort();
    ASSERT_TRUE(port->Connected);
    ASSERT_TRUE(Pty.Write("#0Sx;#1F12"));
    // Once "x" is on the console, the port has read at least the first frame. The rest has no
    // semicolon and must not be taken as 12 when the port closes.
    ASSERT_TRUE(WaitFor([&] { return Rig.Console.Count() == 1; }));
    port->Disconnect();
    EXPECT_EQ(Rig.Value(1), 0.0);
}

TEST(ComPortReadErrors, AReportedErrorEndsTheConnection)
{
    // The same ReadError has two outcomes: with hungUp set the device is gone and the connection
    // ends quietly, without it the error is reported. NoError and TimeoutError let reading go on.
    struct Case
    {
        int code;
        bool hungUp;
        TReadErrorAction action;
    } cases[] = {
        {QSerialPort::NoError, false, TReadErrorAction::Continue},
        {QSerialPort::TimeoutError, false, TReadErrorAction::Continue},
        {QSerialPort::ResourceError, false, TReadErrorAction::Lost},
        {QSerialPort::DeviceNotFoundError, false, TReadErrorAction::Lost},
        {QSerialPort::ReadError, true, TReadErrorAction::Lost},
        // One "LastError:" box, then the port counts as lost: no box follows the next poll.
        {QSerialPort::ReadError, false, TReadErrorAction::Report},
        {QSerialPort::UnknownError, false, TReadErrorAction::Report},
        {QSerialPort::PermissionError, false, TReadErrorAction::Report},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReadErrorAction(c.code, c.hungUp), c.action) << c.code << " " << c.hungUp;
}

TEST(ComPortDevices, ErrorsSayWhatHappenedAndHowToFixIt)
{
    // Only key parts of the long text are compared: device, group, command and the need to log in
    // again. The wording between them can change freely.
    const QString denied = SerialErrorText(QSerialPort::PermissionError, "/dev/ttyUSB0");
    EXPECT_TRUE(denied.startsWith(QString::fromUtf8("Zugriff verweigert auf „/dev/ttyUSB0“")));
    EXPECT_TRUE(denied.contains(QString::fromUtf8("„dialout“")));
    EXPECT_TRUE(denied.contains(QStringLiteral("sudo adduser $USER dialout")));
    EXPECT_TRUE(denied.contains(QStringLiteral("anmelden")));
    EXPECT_TRUE(SerialErrorText(QSerialPort::DeviceNotFoundError, "COM5")
                    .startsWith(QString::fromUtf8("„COM5“ nicht gefunden.")));
    EXPECT_TRUE(SerialErrorText(QSerialPort::ResourceError, "/dev/ttyACM0")
                    .contains(QStringLiteral("nicht mehr verfügbar")));
    // No error gives an empty text, which is also how ErrorText shows that a port has nothing to
    // report.
    EXPECT_EQ(SerialErrorText(QSerialPort::NoError, "COM5"), QString());
    // Every other code still names the device and the code.
    EXPECT_EQ(SerialErrorText(QSerialPort::TimeoutError, "x"),
              QString::fromUtf8("Fehler an „x“ (Code %1).").arg(int(QSerialPort::TimeoutError)));
}

TEST(ComPortDevices, UsbDevicesComeFirstAndLinesCarryWhatIsKnown)
{
    // The two flags at the end are USB and access. They decide the place in the list and the note
    // "kein Zugriff".
    std::vector<TSerialDevice> devices = {
        {"/dev/ttyS0", "", "", false, true},
        {"/dev/ttyUSB1", "FT232R USB UART", "FTDI", true, true},
        {"/dev/rfcomm0", "", "", false, true},
        {"/dev/ttyACM0", "Arduino Uno", "Arduino (www.arduino.cc)", true, false},
    };
    // USB devices move to the front, and within each group the path decides: ttyACM0 before
    // ttyUSB1, then rfcomm0 before ttyS0.
    SortDevices(devices);
    QStringList lines;
    for (const TSerialDevice &d : devices)
        lines << DeviceLine(d);
    // Empty parts leave no dash or comma behind, so a device without description is just its path.
    EXPECT_EQ(lines, QStringList({
                         QString::fromUtf8("/dev/ttyACM0 – Arduino Uno, Arduino (www.arduino.cc) – "
                                           "kein Zugriff (Gruppe „dialout“)"),
                         QString::fromUtf8("/dev/ttyUSB1 – FT232R USB UART, FTDI"),
                         QStringLiteral("/dev/rfcomm0"),
                         QStringLiteral("/dev/ttyS0"),
                     }));
    // A maker already named in the description is not named twice.
    EXPECT_EQ(DeviceLine({"/dev/ttyUSB0", "Silicon Labs CP2102", "Silicon Labs", true, true}),
              QString::fromUtf8("/dev/ttyUSB0 – Silicon Labs CP2102"));
}

TEST(ComPortDevices, ANewPortForTheUserTakesTheFirstDevicePresent)
{
    // CreateNew returns a bare pointer that the caller owns. An empty list leaves the default name
    // in place.
    std::unique_ptr<TComPort> none(TComPort::CreateNew({}));
    EXPECT_EQ(none->GetPort(), QStringLiteral("COM5")) << "as a stored project starts it";
    std::unique_ptr<TComPort> first(TComPort::CreateNew(
        {{"/dev/ttyACM0", "Arduino Uno", "", true, true}, {"/dev/ttyS0", "", "", false, true}}));
    EXPECT_EQ(first->GetPort(), QStringLiteral("/dev/ttyACM0"));
}

// The result depends on the machine, so only its form is checked. Without serial devices the list
// is empty and passes as well.
TEST(ComPortDevices, DeviceListJoinsNamesWithCommas)
{
    const QString list = TComPort::DeviceList();
    EXPECT_FALSE(list.contains(u' '));
    EXPECT_FALSE(list.startsWith(u','));
    EXPECT_FALSE(list.endsWith(u','));
}

TEST_F(ComPortTest, OtherReadErrorsGoToTheHandler)
{
    // The handler is invoked on the receive thread and may block it until the user answers.
    std::atomic<int> calls{0};
    TComPort::SetLastErrorHandler([&](int code, const std::function<bool()> &) {
        EXPECT_NE(code, 0);
        calls.fetch_add(1);
    });
    // The call returns after the handler has run, so the counter can be read at once.
    TComPort::ReportLastError(7, [] { return false; });
    EXPECT_EQ(calls.load(), 1);
    // An empty handler replaces the old one, which refers to the local counter and must not be
    // called once this test has ended.
    TComPort::SetLastErrorHandler({});
    TComPort::ReportLastError(7, [] { return false; }); // trace only
    EXPECT_EQ(calls.load(), 1);
}

} // namespace
