/*
 * Drives a real TInterfaceSheet with synthetic key, focus and mouse events and checks that its
 * boxes, its settings pages and the ports in TQVPort::PortList() stay in step. The fixture sets up
 * a terminal and a sheet; the sheet's buttons add ports, selecting a box loads its page, and edits
 * committed there are read back from the port and from the box's labels. The port list, the
 * current terminal and the MQTT password variable are shared by the whole process, so teardown and
 * some tests reset them. Connection tests run asynchronously and are waited for before their
 * colours are read.
 */
#include "TestSupport.h"
#include "uComPort.h"
#include "WiredTerminal.h"
#include "uInterfaceSheet.h"
#include "uMqttPage.h"
#include "uMqttPasswords.h"
#include "uMqttPort.h"
#include "uPortIcons.h"
#include "uTerminal.h"
#include "uUDPPort.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Indicator colours keep red in the low byte: 0x008000 is QColor(0, 0x80, 0), and 0x0000FF is pure
// red, not blue.
constexpr uint32_t Green = 0x008000;
constexpr uint32_t Red = 0x0000FF;

// Delivers press and release straight to the widget with sendEvent, so the widget need not hold
// the focus and has handled both when the call returns. Typed characters need their text as well
// as their key code, because QLineEdit inserts the text of the event.
void SendKey(QWidget *w, Qt::Key key, const QString &text = {},
             Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(w, &release);
}

// Only the event is delivered; the application's focus widget does not change, so the handlers run
// even where the window never becomes active.
void Focus(QWidget *w, QEvent::Type type)
{
    QFocusEvent e(type, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(w, &e);
}

// Sends a press without a release, which is enough for the selection to change. The point is in
// the coordinates of w, and w gets the event even if a child covers that point.
void Click(QWidget *w, QPoint at = {2, 2})
{
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}

// Gives each test a shown sheet and no serial devices, whatever the machine has. Ports belong to
// TQVPort's static list and not to the sheet, so the pointers that AddCom and AddUdp return are
// valid only until DeleteAll or the removal of that port.
class InterfaceSheet : public ::testing::Test
{
protected:
    InterfaceSheet()
    {
        SetTerminal(&Term);
        Sheet = std::make_unique<TInterfaceSheet>();
        Sheet->resize(1000, 600);
        Sheet->show();
        // With no device present a new serial port falls back to COM5, the value several tests
        // expect.
        Sheet->SetDeviceListSource([] { return std::vector<TSerialDevice>(); });
    }
    ~InterfaceSheet() override
    {
        // The ports go while the sheet with their boxes still exists, then the sheet, and last the
        // terminal pointer, before Term itself is destroyed with the members.
        TQVPort::DeleteAll();
        Sheet.reset();
        SetTerminal(nullptr);
    }
    // "Verbindungstest", run to its end.
    void RunTest()
    {
        // The click only starts the test and returns with the state at Testing, so the results may
        // be read only after the state is back at Disconnected.
        Sheet->ButtonTestClick();
        EXPECT_TRUE(testsupport::WaitFor(
            [&] { return Term.Connection.State() == TConnectionState::Disconnected; }));
    }
    TWiredTerminal Term; // drives the connection test
    TPortBoxPanel *Box(int i) { return Sheet->Boxes().at(i); }
    TComPort *AddCom()
    {
        Sheet->BitBtnComClick();
        return dynamic_cast<TComPort *>(TQVPort::PortList().back());
    }
    TUDPPort *AddUdp()
    {
        Sheet->BitBtnUDPClick();
        return dynamic_cast<TUDPPort *>(TQVPort::PortList().back());
    }
    std::unique_ptr<TInterfaceSheet> Sheet;
};

TEST_F(InterfaceSheet, ButtonsAddBoxesInOrderAndEntfernenRestacks)
{
    TComPort *c1 = AddCom();
    TUDPPort *u = AddUdp();
    TComPort *c2 = AddCom();
    ASSERT_TRUE(c1 && u && c2);
    ASSERT_EQ(Sheet->Boxes().size(), 3);
    const int kinds[] = {1, 2, 1};
    const TQVPort *ports[] = {c1, u, c2};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Box(i)->Kind, kinds[i]);
        EXPECT_EQ(Box(i)->Port, ports[i]);
        EXPECT_EQ(ports[i]->PortBox.get(), static_cast<TPortBox *>(Box(i)));
        // 55 pixels of box and one of gap: the tops are at 0, 56 and 112.
        EXPECT_EQ(Box(i)->geometry(), QRect(0, i * 56, Sheet->ListPanel->width(), 55));
        EXPECT_EQ(Box(i)->Background(), PortBoxColour);
    }
    EXPECT_EQ(Box(0)->TitleLabel->text(), "Serielle Schnittstelle");
    EXPECT_EQ(Box(1)->TitleLabel->text(), "IP/UDP Socket");
    EXPECT_EQ(Box(0)->SettingsLabel->text(), "COM5 | 115200 |");
    EXPECT_EQ(Box(1)->SettingsLabel->text(), "192.168.2.8 /15005 | 192.168.2.7 /15005 |");
    EXPECT_EQ(Box(0)->FilterLabel->text(), "50 - 999");

    Sheet->BitBtnEntfClick(); // nothing selected: nothing happens
    EXPECT_EQ(TQVPort::PortList().size(), 3u);

    Sheet->SelectBox(Box(1));
    EXPECT_FALSE(Sheet->Notebook1->isHidden());
    Sheet->BitBtnEntfClick();
    EXPECT_EQ(TQVPort::PortList(), (std::vector<TQVPort *>{c1, c2}));
    ASSERT_EQ(Sheet->Boxes().size(), 2);
    EXPECT_EQ(Box(0)->Port, c1);
    EXPECT_EQ(Box(1)->Port, c2);
    // The third box closes the gap and moves up from 112 to 56.
    EXPECT_EQ(Box(1)->geometry().top(), 56);
    EXPECT_EQ(Sheet->Selected(), nullptr);
    EXPECT_TRUE(Sheet->Notebook1->isHidden());

    // The Delete key on the selected box does the same.
    Sheet->SelectBox(Box(0));
    SendKey(Box(0), Qt::Key_Delete);
    // The key event is delivered to the very box that must go, so its removal is waited for and
    // not expected on return.
    ASSERT_TRUE(testsupport::WaitFor([&] { return Sheet->Boxes().size() == 1; }));
    EXPECT_EQ(TQVPort::PortList(), std::vector<TQVPort *>{c2});
    EXPECT_EQ(Box(0)->geometry().top(), 0);
    // On a box that is not selected it does nothing.
    SendKey(Box(0), Qt::Key_Delete);
    // Gives a deferred removal the chance to run, so that a wrong one would show in the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(TQVPort::PortList().size(), 1u);
}

TEST_F(InterfaceSheet, BoxLayout)
{
    AddCom();
    TPortBoxPanel *b = Box(0);
    EXPECT_EQ(b->height(), PortBoxHeight);
    EXPECT_EQ(b->Picture->geometry(), QRect(5, 20, 44, 12));
    EXPECT_EQ(b->Picture->pixmap().size(), QSize(44, 12));
    EXPECT_EQ(b->TitleLabel->pos(), QPoint(55, 5));
    EXPECT_EQ(b->SettingsLabel->pos(), QPoint(55, 30));
    EXPECT_EQ(b->FilterLabel->x(), 200);
    EXPECT_EQ(b->FilterLabel->width(), 140);
    EXPECT_TRUE(b->FilterLabel->alignment() & Qt::AlignRight);
    EXPECT_FALSE(b->IndicatorShown());
    b->ShowIndicator(Green);
    EXPECT_EQ(b->Indicator->geometry(), QRect(b->width() - 6, 0, 6, 55));
    EXPECT_EQ(b->Indicator->palette().color(QPalette::Window), QColor(0, 0x80, 0));
    EXPECT_FALSE(PortIcon("44x12_UDP").isNull());
    EXPECT_EQ(PortIcon("44x12_UDP").size(), QSize(44, 12));
    EXPECT_TRUE(PortIcon("44x12_XYZ").isNull());
}

TEST_F(InterfaceSheet, SelectionShowsThePageOfTheKindAndTheBackgroundHidesIt)
{
    AddCom();
    TUDPPort *u = AddUdp();
    // Set before the box is selected, so the page must fetch these values from the port when it
    // opens.
    u->SetIp("10.0.0.1");
    u->SetPort("7001");
    u->SetClientIp("10.0.0.2");
    u->SetClientPort("7002");

    Click(Box(1));
    EXPECT_EQ(Sheet->Selected(), Box(1));
    EXPECT_EQ(Box(1)->Background(), PortBoxSelectedColour);
    EXPECT_EQ(Box(1)->palette().color(QPalette::Window), QColor(0xC4, 0xDE, 0xE1));
    EXPECT_EQ(Sheet->Notebook1->currentWidget(), Sheet->PageUDPPort);
    EXPECT_FALSE(Sheet->Notebook1->isHidden());
    EXPECT_EQ(Sheet->ComboBoxUDPLocalIP->currentText(), "10.0.0.1");
    EXPECT_EQ(Sheet->EditUDPLocalPort->text(), "7001");
    EXPECT_EQ(Sheet->ComboBoxUDPClientIP->currentText(), "10.0.0.2");
    EXPECT_EQ(Sheet->EditUDPClientPort->text(), "7002");

    Click(Box(0));
    EXPECT_EQ(Box(1)->Background(), PortBoxColour);
    EXPECT_EQ(Box(0)->Background(), PortBoxSelectedColour);
    EXPECT_EQ(Sheet->Notebook1->currentWidget(), Sheet->PageComPort);
    EXPECT_EQ(Sheet->ComboBoxPort->currentText(), "COM5");
    EXPECT_EQ(Sheet->ComboBoxBaudrate->currentText(), "115200");

    Click(Sheet->ListPanel, QPoint(10, 500)); // free area below the boxes
    EXPECT_EQ(Sheet->Selected(), nullptr);
    EXPECT_EQ(Box(0)->Background(), PortBoxColour);
    EXPECT_TRUE(Sheet->Notebook1->isHidden());
}

TEST_F(InterfaceSheet, SerialControlsWriteThePortThroughItsSetters)
{
    TComPort *c = AddCom();
    Sheet->SelectBox(Box(0));
    Box(0)->ShowIndicator(Red);

    Sheet->ComboBoxPort->setEditText("COM21");
    SendKey(Sheet->ComboBoxPort->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(c->Port, "COM21");
    EXPECT_FALSE(Box(0)->IndicatorShown()) << "an edited port hides its old result";
    EXPECT_EQ(Box(0)->SettingsLabel->text(), "COM21 | 115200 |");

    // The order matters: 9600 is accepted first, and the rejected texts after it must each leave
    // that value standing. Letters, an inner space, a minus sign, an empty text, a number beyond
    // 32 bits and 0 are rejected; 230400 then shows that valid input still gets through.
    struct Baud { const char *text; int32_t expected; } bauds[] = {
        {"9600", 9600}, {"abc", 9600}, {"96 00", 9600}, {"-300", 9600}, {"", 9600},
        {"99999999999", 9600}, {"0", 9600}, {"230400", 230400}};
    for (const Baud &b : bauds) {
        Sheet->ComboBoxBaudrate->setEditText(b.text);
        SendKey(Sheet->ComboBoxBaudrate->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(c->Baudrate, b.expected) << b.text;
    }

    // The characters stand in the order of the drop-down's rows: row 1 gives 'E', row 2 gives 'O'.
    // Counting down ends at row 0, so 'N' is checked after 'E' was in the port and cannot pass as
    // a leftover.
    const char parities[] = "NEOMS";
    for (int i = 4; i >= 0; --i) {
        Sheet->ComboBoxParity->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user, so
        // the signal is sent by hand.
        emit Sheet->ComboBoxParity->activated(i);
        EXPECT_EQ(c->Parity, QLatin1Char(parities[i])) << i;
    }
    Sheet->ComboBoxDatenbit->setCurrentIndex(0);
    emit Sheet->ComboBoxDatenbit->activated(0);
    Sheet->ComboBoxStoppbit->setCurrentIndex(1);
    emit Sheet->ComboBoxStoppbit->activated(1);
    EXPECT_EQ(c->Databit, 7);
    EXPECT_EQ(c->Stopbit, 2);

    // Settings made in code reach the box and, on selection, the controls.
    c->SetBaudrate(1200);
    c->SetParity(u'E');
    EXPECT_EQ(Box(0)->SettingsLabel->text(), "COM21 | 1200 |");
    Sheet->BackgroundClick();
    Sheet->SelectBox(Box(0));
    EXPECT_EQ(Sheet->ComboBoxBaudrate->currentText(), "1200");
    EXPECT_EQ(Sheet->ComboBoxParity->currentText(), "Gerade");
    EXPECT_EQ(Sheet->ComboBoxDatenbit->currentText(), "7");
    EXPECT_EQ(Sheet->ComboBoxStoppbit->currentText(), "2");
}

TEST_F(InterfaceSheet, UdpControlsCopyTheTextsUnchecked)
{
    TUDPPort *u = AddUdp();
    Sheet->SelectBox(Box(0));
    Box(0)->ShowIndicator(Green);
    Sheet->ComboBoxUDPLocalIP->setEditText("not an address");
    Sheet->EditUDPLocalPort->setText("x1");
    Sheet->ComboBoxUDPClientIP->setEditText("127.0.0.1");
    Sheet->EditUDPClientPort->setText("4000");
    // One Return in the last field must bring all four texts into the port, including the local
    // port "x1", which is no number.
    SendKey(Sheet->EditUDPClientPort, Qt::Key_Return);
    EXPECT_EQ(u->Ip, "not an address");
    EXPECT_EQ(u->Port, "x1");
    EXPECT_EQ(u->ClientIp, "127.0.0.1");
    EXPECT_EQ(u->ClientPort, "4000");
    EXPECT_FALSE(Box(0)->IndicatorShown());
    EXPECT_EQ(Box(0)->SettingsLabel->text(), "not an address /x1 | 127.0.0.1 /4000 |");
}

TEST_F(InterfaceSheet, RangeEditsClampAndWriteTheFilter)
{
    // Each text is tried on both ends of the range. Values are held to 1 to 999: an empty text,
    // "0" and "abc" become 1, "1000" becomes 999, and 14 nines, too large for 32 bits, also end at
    // 999 and do not wrap. Leading zeros and a leading "#" are dropped, so "0007" gives 7 and
    // "#12" gives 12.
    struct Case { const char *typed; const char *shown; int32_t value; } cases[] = {
        {"", "1", 1},       {"0", "1", 1},         {"5000", "999", 999}, {"1000", "999", 999},
        {"999", "999", 999}, {"42", "42", 42},     {"0007", "7", 7},     {"abc", "1", 1},
        {"#12", "12", 12},  {"99999999999999", "999", 999},
    };
    for (bool udp : {false, true}) {
        // Starts each round with an empty list, so Box(0) is the port of the kind under test.
        TQVPort::DeleteAll();
        TQVPort *port = udp ? static_cast<TQVPort *>(AddUdp()) : AddCom();
        Sheet->SelectBox(Box(0));
        QLineEdit *a = udp ? Sheet->EditUDPA : Sheet->EditComA;
        QLineEdit *b = udp ? Sheet->EditUDPB : Sheet->EditComB;
        EXPECT_EQ(a->text(), "#50");
        EXPECT_EQ(b->text(), "#999");
        for (const Case &c : cases) {
            // Leaving the edit shows the "#"; Return leaves the digits alone.
            a->setText(c.typed);
            Focus(a, QEvent::FocusOut);
            EXPECT_EQ(a->text(), QStringLiteral("#") + c.shown) << c.typed;
            // The low end is not held below the high one: at "5000" FilterLow becomes 999 while
            // FilterHigh is still 1 from the case before.
            EXPECT_EQ(port->FilterLow, c.value) << c.typed;
            b->setText(c.typed);
            SendKey(b, Qt::Key_Return);
            EXPECT_EQ(b->text(), c.shown) << c.typed;
            EXPECT_EQ(port->FilterHigh, c.value) << c.typed;
        }
        Focus(a, QEvent::FocusIn);
        EXPECT_EQ(a->text(), "999") << "entering strips the # so only digits are edited";
    }
}

TEST_F(InterfaceSheet, RangeEditsTakeOnlyDigitsAndBackspace)
{
    AddCom();
    Sheet->SelectBox(Box(0));
    QLineEdit *e = Sheet->EditComA;
    e->clear();
    // 1, 2 and 3 get through and give "123", Backspace leaves "12", and 0 makes "120"; the other
    // seven keys add nothing.
    struct Key { Qt::Key key; const char *text; } keys[] = {
        {Qt::Key_1, "1"}, {Qt::Key_A, "a"}, {Qt::Key_Minus, "-"}, {Qt::Key_2, "2"},
        {Qt::Key_Period, "."}, {Qt::Key_Comma, ","}, {Qt::Key_Space, " "}, {Qt::Key_NumberSign, "#"},
        {Qt::Key_3, "3"}, {Qt::Key_Backspace, "\b"}, {Qt::Key_0, "0"}, {Qt::Key_Plus, "+"},
    };
    for (const Key &k : keys)
        SendKey(e, k.key, QString::fromLatin1(k.text));
    EXPECT_EQ(e->text(), "120");
    SendKey(e, Qt::Key_Return);
    EXPECT_EQ(TQVPort::PortList()[0]->FilterLow, 120);
}

TEST_F(InterfaceSheet, RangeEditsLeaveEditingKeysAlone)
{
    AddCom();
    Sheet->SelectBox(Box(0));
    QLineEdit *e = Sheet->EditComA;
    Sheet->CheckBoxComFilter->setChecked(true);
    e->setText("999");

    // Ctrl+A selects everything, so typed digits replace the old value.
    SendKey(e, Qt::Key_A, QStringLiteral("\x01"), Qt::ControlModifier);
    for (const char *d : {"1", "0", "0"})
        SendKey(e, Qt::Key(Qt::Key_0 + (d[0] - '0')), QString::fromLatin1(d));
    EXPECT_EQ(e->text(), "100");

    // Delete removes the character after the cursor.
    e->setCursorPosition(0);
    // Delete brings the text 0x7f, again no digit, and must pass as well.
    SendKey(e, Qt::Key_Delete, QStringLiteral("\x7f"));
    EXPECT_EQ(e->text(), "00");
    SendKey(e, Qt::Key_Home);
    SendKey(e, Qt::Key_5, QStringLiteral("5"));
    SendKey(e, Qt::Key_Return);
    EXPECT_EQ(TQVPort::PortList()[0]->FilterLow, 500);

    // Letters stay out, with or without Shift.
    QKeyEvent shifted(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A"));
    // Asks the key filter directly; true means the key is kept from the edit.
    EXPECT_TRUE(Sheet->EditKeyPress(e, &shifted));
}

TEST_F(InterfaceSheet, TypedSettingIsAppliedBeforeTheSelectionChanges)
{
    TComPort *c1 = AddCom();
    TComPort *c2 = AddCom();
    TUDPPort *u = AddUdp();
    // Each case takes the selection from the first box in another way while its typed text is
    // still uncommitted.
    struct Case
    {
        const char *what;
        std::function<void()> leave; // what takes the selection away
    } cases[] = {
        {"click on the empty list", [&] { Click(Sheet->ListPanel, {5, Sheet->ListPanel->height() - 5}); }},
        {"click on the form", [&] { Click(Sheet.get(), {Sheet->width() - 5, Sheet->height() - 5}); }},
        {"another box", [&] { Sheet->SelectBox(Box(1)); }},
    };
    int n = 0;
    for (const Case &c : cases) {
        // COM30, COM31 and COM32: a new name in each round, so a value left from the round before
        // cannot pass.
        const QString name = QStringLiteral("COM%1").arg(30 + n++);
        Sheet->SelectBox(Box(0));
        Sheet->ComboBoxPort->lineEdit()->setFocus();
        // No Return follows: leaving the selection has to commit the text.
        Sheet->ComboBoxPort->lineEdit()->setText(name);
        // The order inside the sheet matters here: were the selection moved first, the typed name
        // would go to the newly selected port or be lost.
        c.leave();
        EXPECT_EQ(c1->GetPort(), name) << c.what;
        EXPECT_EQ(c2->GetPort(), "COM5") << c.what << ": the other port keeps its own";
    }

    Sheet->SelectBox(Box(2));
    Sheet->EditUDPClientPort->setFocus();
    Sheet->EditUDPClientPort->setText("16000");
    Click(Sheet->ListPanel, {5, Sheet->ListPanel->height() - 5});
    EXPECT_EQ(u->GetClientPort(), "16000");
}

TEST_F(InterfaceSheet, EditableDropDownsKeepTheirItems)
{
    AddCom();
    AddCom();
    Sheet->SelectBox(Box(0));
    // An editable QComboBox by default appends the typed text to its items on Return, so the
    // counts are taken first and must not grow.
    const int ports = Sheet->ComboBoxPort->count();
    const int bauds = Sheet->ComboBoxBaudrate->count();
    const int ips = Sheet->ComboBoxUDPClientIP->count();
    Sheet->ComboBoxPort->lineEdit()->setText("COM42");
    SendKey(Sheet->ComboBoxPort->lineEdit(), Qt::Key_Return);
    Sheet->ComboBoxBaudrate->lineEdit()->setText("abc");
    SendKey(Sheet->ComboBoxBaudrate->lineEdit(), Qt::Key_Return);
    Sheet->ComboBoxBaudrate->lineEdit()->setText("250000");
    SendKey(Sheet->ComboBoxBaudrate->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(Sheet->ComboBoxPort->count(), ports);
    EXPECT_EQ(Sheet->ComboBoxBaudrate->count(), bauds);
    EXPECT_EQ(Sheet->ComboBoxBaudrate->findText("abc"), -1);
    auto *com = dynamic_cast<TComPort *>(Box(0)->Port);
    EXPECT_EQ(com->GetPort(), "COM42");
    EXPECT_EQ(com->GetBaudrate(), 250000);

    AddUdp();
    Sheet->SelectBox(Box(2));
    Sheet->ComboBoxUDPClientIP->lineEdit()->setText("10.1.2.3");
    SendKey(Sheet->ComboBoxUDPClientIP->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(Sheet->ComboBoxUDPClientIP->count(), ips);

    // The other serial port shows its own values, not a list grown by the first.
    Sheet->SelectBox(Box(1));
    EXPECT_EQ(Sheet->ComboBoxPort->currentText(), "COM5");
    EXPECT_EQ(Sheet->ComboBoxBaudrate->currentText(), "115200");
}

// "Entfernen" while the connection test walks the ports: the port goes at once, the test
// skips it and closes the rest.
TEST_F(InterfaceSheet, PortRemovedWhileTheConnectionTestRuns)
{
    TComPort *a = AddCom();
    AddCom();
    a->SetPort("/nonexistent");
    Sheet->SelectBox(Box(1));
    Sheet->ButtonTestClick();
    // Still Testing right after the click, so the removal below falls into the middle of the run.
    ASSERT_EQ(Term.Connection.State(), TConnectionState::Testing);
    Sheet->BitBtnEntfClick();
    EXPECT_EQ(TQVPort::PortList(), std::vector<TQVPort *>{a});
    EXPECT_EQ(Sheet->Boxes().size(), 1);
    ASSERT_TRUE(testsupport::WaitFor(
        [&] { return Term.Connection.State() == TConnectionState::Disconnected; }));
    EXPECT_FALSE(a->Connected);
    EXPECT_TRUE(Box(0)->IndicatorShown()) << "the remaining port shows its result";
}

TEST_F(InterfaceSheet, RemovingTheLastPortWhileConnectedDisconnects)
{
    struct Status : TTerminalObserver
    {
        QString caption;
        void ShowConnectStatus(uint32_t, const QString &c) override { caption = c; }
    } status;
    // Takes the place of the fixture's Term as the current terminal, and must be taken out again
    // before it leaves scope.
    TWiredTerminal term;
    SetTerminal(&term);
    term.SetObserver(&status);
    TUDPPort *u = AddUdp();
    u->SetIp("127.0.0.1");
    // Port 0 lets the system pick a free port, so the bind does not clash with another program.
    u->SetPort("0");
    u->SetClientIp("127.0.0.1");
    bool removed = false;
    QTimer poll; // removes the port once the connected loop runs
    // The removal has to come from the event loop while the terminal is connected, so the timer
    // starts before Connect. The flag lets it happen once, though the timer goes on ticking.
    QObject::connect(&poll, &QTimer::timeout, Sheet.get(), [&] {
        if (!term.Connected || removed)
            return;
        removed = true;
        Sheet->SelectBox(Box(0));
        Sheet->BitBtnEntfClick();
    });
    poll.start(1);
    term.Connect();
    // Connected is also false before the connection stands, so the wait needs the flag too.
    const bool ended = testsupport::WaitFor([&] { return removed && !term.Connected; });
    EXPECT_TRUE(ended) << "still connected without a port";
    // Ends the connection after a failed check, before term and the observer go out of scope.
    if (!ended)
        term.Disconnect();
    EXPECT_TRUE(removed);
    EXPECT_TRUE(TQVPort::PortList().empty());
    EXPECT_FALSE(term.Connected);
    EXPECT_EQ(status.caption, "Getrennt");
    // status and term are locals, while the fixture's destructor still deletes the ports and the
    // sheet afterwards, so neither may stay registered.
    term.SetObserver(nullptr);
    SetTerminal(nullptr);
}

TEST_F(InterfaceSheet, FilterCheckBoxOpensTheRowsAndTheBoxShowsTheRange)
{
    TComPort *c = AddCom();
    AddUdp();
    // EnterPage brings the boxes up to date; a box just added shows its range, "50 - 999", until
    // then.
    Sheet->EnterPage();
    EXPECT_EQ(Box(0)->FilterLabel->text(), "") << "filter off: no range";
    Sheet->SelectBox(Box(0));
    EXPECT_EQ(Sheet->PanelCOM->height(), FilterPanelClosedHeight);
    EXPECT_TRUE(Sheet->EditComA->isHidden());

    // setChecked emits toggled even when called from code, unlike activated of a QComboBox, so no
    // signal has to be sent by hand.
    Sheet->CheckBoxComFilter->setChecked(true);
    EXPECT_TRUE(c->FilterActive);
    EXPECT_EQ(Sheet->PanelCOM->height(), FilterPanelOpenHeight);
    EXPECT_EQ(Sheet->PanelDevices->height(), FilterPanelOpenHeight);
    EXPECT_FALSE(Sheet->EditComA->isHidden());
    Sheet->EditComA->setText("100");
    SendKey(Sheet->EditComA, Qt::Key_Return);
    Sheet->EditComB->setText("200");
    SendKey(Sheet->EditComB, Qt::Key_Return);
    EXPECT_EQ(Box(0)->FilterLabel->text(), "100 - 200");

    // Selecting the UDP box (filter off) does not touch the serial port's filter.
    Sheet->SelectBox(Box(1));
    EXPECT_FALSE(Sheet->CheckBoxUDPFilter->isChecked());
    EXPECT_EQ(Sheet->UDPPanel->height(), FilterPanelClosedHeight);
    EXPECT_TRUE(c->FilterActive);

    // Reselecting loads the port's own filter: the check box is set again and 100 comes back as
    // "#100", the form shown while the field is not being edited.
    Sheet->SelectBox(Box(0));
    EXPECT_TRUE(Sheet->CheckBoxComFilter->isChecked());
    EXPECT_EQ(Sheet->EditComA->text(), "#100");
    Sheet->CheckBoxComFilter->setChecked(false);
    EXPECT_FALSE(c->FilterActive);
    EXPECT_EQ(Box(0)->FilterLabel->text(), "");
    EXPECT_EQ(Sheet->PanelCOM->height(), FilterPanelClosedHeight);
    EXPECT_EQ(Sheet->PanelDevices->height(), FilterPanelClosedHeight);
}

TEST_F(InterfaceSheet, AvailableDevices)
{
    const TSerialDevice usb{"/dev/ttyUSB0", "CP2102 USB to UART", "Silicon Labs", true, true};
    const TSerialDevice builtIn{"/dev/ttyS0", "", "", false, false};
    // With no device the memo shows one message line while the drop-down stays empty; otherwise
    // both have one entry for each device.
    struct Case
    {
        std::vector<TSerialDevice> list;
        QStringList lines;
    } cases[] = {
        {{}, {QString::fromUtf8("Keine Schnittstellen verfügbar")}},
        {{builtIn}, {DeviceLine(builtIn)}},
        {{usb, builtIn}, {DeviceLine(usb), DeviceLine(builtIn)}},
    };
    for (const Case &c : cases) {
        Sheet->SetDeviceListSource([&] { return c.list; });
        Sheet->ButtonRefreshClick();
        EXPECT_EQ(Sheet->Memo1->toPlainText(), c.lines.join('\n'));
        // The drop-down offers the same devices by what the port opens.
        ASSERT_EQ(Sheet->ComboBoxPort->count(), int(c.list.size()));
        for (int i = 0; i < int(c.list.size()); ++i) {
            // The item text is the bare Location, since that text becomes the port's name; the
            // full line is left to the tooltip.
            EXPECT_EQ(Sheet->ComboBoxPort->itemText(i), c.list[std::size_t(i)].Location);
            EXPECT_EQ(Sheet->ComboBoxPort->itemData(i, Qt::ToolTipRole).toString(),
                      DeviceLine(c.list[std::size_t(i)]));
        }
    }
    std::vector<TSerialDevice> many;
    QStringList names;
    // 150 devices against a limit of 100: the memo and the drop-down both stop after /dev/tty99.
    // With no description the line is the Location alone, so the names can be compared directly.
    for (int i = 0; i < 150; ++i) {
        many.push_back({QStringLiteral("/dev/tty%1").arg(i), "", "", false, true});
        names << many.back().Location;
    }
    Sheet->SetDeviceListSource([&] { return many; });
    Sheet->EnterPage();
    EXPECT_EQ(Sheet->Memo1->toPlainText(), names.mid(0, 100).join('\n'));
    EXPECT_EQ(Sheet->ComboBoxPort->count(), 100);
    EXPECT_TRUE(Sheet->Memo1->isReadOnly());
}

TEST_F(InterfaceSheet, DevicesThatComeAndGoShowWhileThePageIsShown)
{
    std::vector<TSerialDevice> present;
    // Captured by reference: a device pushed into the vector later appears at the next look, as if
    // it had been plugged in.
    Sheet->SetDeviceListSource([&] { return present; });
    AddCom()->SetPort("/dev/pts/7"); // a typed pseudo-terminal stays what the port uses
    Sheet->EnterPage();
    Sheet->SelectBox(Box(0));
    EXPECT_TRUE(Sheet->DeviceWatch().isActive());
    present.push_back({"/dev/ttyACM0", "Arduino Uno", "", true, true});
    // Nothing here asks for a refresh, so only the watch can find the device; four of its
    // intervals leave room for a slow machine.
    const bool seen =
        testsupport::WaitFor([&] { return Sheet->ComboBoxPort->count() == 1; },
                             std::chrono::milliseconds(4 * TInterfaceSheet::DeviceWatchMs));
    EXPECT_TRUE(seen);
    EXPECT_EQ(Sheet->Memo1->toPlainText(), DeviceLine(present[0]));
    // Filling the list must not put the new device into the field, or the next commit would change
    // the port.
    EXPECT_EQ(Sheet->ComboBoxPort->currentText(), "/dev/pts/7");
    EXPECT_EQ(dynamic_cast<TComPort *>(TQVPort::PortList().back())->GetPort(), "/dev/pts/7");
    // Hidden, the page looks no more.
    Sheet->hide();
    EXPECT_FALSE(Sheet->DeviceWatch().isActive());
    Sheet->show();
    EXPECT_TRUE(Sheet->DeviceWatch().isActive());
}

TEST_F(InterfaceSheet, ANewSerialPortOpensTheFirstDevicePresent)
{
    EXPECT_EQ(AddCom()->GetPort(), "COM5") << "none present: the default of stored projects";
    Sheet->SetDeviceListSource([] {
        return std::vector<TSerialDevice>{{"/dev/ttyUSB0", "", "", true, true},
                                          {"/dev/ttyS0", "", "", false, true}};
    });
    EXPECT_EQ(AddCom()->GetPort(), "/dev/ttyUSB0");
}

TEST_F(InterfaceSheet, ARedBoxTellsWhy)
{
    TComPort *missing = AddCom();
    missing->SetPort("/nonexistent/tty");
    TUDPPort *first = AddUdp();
    first->SetIp("127.0.0.1");
    first->SetPort("0");
    first->SetClientIp("127.0.0.1");
    RunTest();
    EXPECT_EQ(Box(0)->IndicatorColour(), 0x0000FFu);
    EXPECT_EQ(Box(0)->toolTip(), missing->ErrorText());
    EXPECT_TRUE(Box(0)->toolTip().contains(QString::fromUtf8("„/nonexistent/tty“ nicht gefunden")));
    // Said on the box too, in place of its settings, cut to the room there is.
    EXPECT_TRUE(Box(0)->ReasonLabel->isVisibleTo(Box(0)));
    EXPECT_FALSE(Box(0)->SettingsLabel->isVisibleTo(Box(0)));
    const QString shown = Box(0)->ReasonLabel->text();
    // The label shows either the whole reason or its beginning with one sign at the end for the
    // cut, which chopped(1) takes off. simplified() first puts a reason of several lines on one
    // line.
    EXPECT_TRUE(missing->ErrorText().simplified().startsWith(shown.chopped(1)) ||
                shown == missing->ErrorText().simplified())
        << shown.toStdString();
    EXPECT_LE(Box(0)->ReasonLabel->geometry().right(), Box(0)->width());
    EXPECT_FALSE(Box(1)->ReasonLabel->isVisibleTo(Box(1)));
    EXPECT_EQ(Box(1)->IndicatorColour(), 0x008000u);
    EXPECT_EQ(Box(1)->toolTip(), QString()) << "a green box has nothing to explain";

    // Two sockets on one address: the second is refused, and says so.
    TUdpSocket holder;
    // The system picks a free port for holder, and the socket keeps it until the end of the test,
    // so the port's own bind to that number must fail.
    ASSERT_TRUE(holder.Bind("127.0.0.1", "0"));
    first->SetPort(QString::number(holder.LocalPort()));
    RunTest();
    EXPECT_TRUE(Box(1)->toolTip().contains(QStringLiteral("bereits verwendet")))
        << Box(1)->toolTip().toStdString();
    // Editing the port's settings hides the indicator and its explanation.
    Sheet->SelectBox(Box(1));
    Sheet->EditUDPLocalPort->setText("0");
    // setText from code does not emit editingFinished, so the commit is sent by hand.
    emit Sheet->EditUDPLocalPort->editingFinished();
    EXPECT_FALSE(Box(1)->IndicatorShown());
    EXPECT_EQ(Box(1)->toolTip(), QString());
    EXPECT_FALSE(Box(1)->ReasonLabel->isVisibleTo(Box(1)));
    EXPECT_TRUE(Box(1)->SettingsLabel->isVisibleTo(Box(1)));
}

TEST_F(InterfaceSheet, ConnectionTestShowsEachPortsResult)
{
    TComPort *c = AddCom();
    c->SetPort("/nonexistent");
    TUDPPort *u = AddUdp();
    u->SetIp("127.0.0.1");
    u->SetPort("0");
    u->SetClientIp("127.0.0.1");
    RunTest();
    EXPECT_TRUE(Box(0)->IndicatorShown());
    EXPECT_EQ(Box(0)->IndicatorColour(), Red);
    EXPECT_TRUE(Box(1)->IndicatorShown());
    EXPECT_EQ(Box(1)->IndicatorColour(), Green);
    EXPECT_FALSE(c->Connected);
    EXPECT_FALSE(u->Connected);
    EXPECT_FALSE(c->Thread || u->Thread) << "the test leaves every port closed";

    // A second test hides the old results first; the serial port now fails alone.
    u->SetIp("203.0.113.77"); // not an address of this machine
    RunTest();
    EXPECT_EQ(Box(1)->IndicatorColour(), Red);
}

TEST_F(InterfaceSheet, PortsOutliveThePage)
{
    TComPort *c = AddCom();
    // The page goes first here; the ports stay in the static list and lose only their box.
    Sheet.reset();
    EXPECT_EQ(c->PortBox, nullptr);
    c->SetBaudrate(300); // no box to tell
    // The constructor enters the port into the list, so DeleteAll in the teardown frees it and the
    // test must not.
    auto *later = new TUDPPort;
    EXPECT_EQ(later->PortBox, nullptr) << "no factory without the page";
    // A new page gives the existing ports their boxes.
    Sheet = std::make_unique<TInterfaceSheet>();
    ASSERT_EQ(Sheet->Boxes().size(), 2);
    EXPECT_EQ(Box(0)->Port, c);
    EXPECT_EQ(Box(1)->Port, later);
    EXPECT_EQ(Box(0)->SettingsLabel->text(), "COM5 | 300 |");
}

TEST_F(InterfaceSheet, MqttPageWritesThePortAndKeepsThePasswordOutOfIt)
{
    // A variable set in the surrounding shell would win over the typed password and close its
    // field, so it is cleared first.
    qunsetenv(MqttPasswordVariable);
    AddCom();
    Sheet->BitBtnMqttClick();
    auto *m = dynamic_cast<TMqttPort *>(TQVPort::PortList().back());
    ASSERT_TRUE(m);
    ASSERT_EQ(Sheet->Boxes().size(), 2);
    EXPECT_EQ(Box(1)->Kind, TPortBoxPanel::KindMqtt);
    EXPECT_EQ(Box(1)->TitleLabel->text(), "MQTT-Broker");
    EXPECT_EQ(Box(1)->SettingsLabel->text(), "localhost /1883 | quelvi/geraet |");

    Sheet->SelectBox(Box(1));
    TMqttPage *page = Sheet->PageMqtt;
    EXPECT_EQ(Sheet->Notebook1->currentWidget(), page);
    EXPECT_EQ(page->EditHost->text(), "localhost");
    EXPECT_EQ(page->EditPort->text(), "1883");
    EXPECT_TRUE(page->EditClientId->text().isEmpty());
    EXPECT_TRUE(page->EditClientId->placeholderText().startsWith(m->AutomaticClientId()));
    EXPECT_TRUE(page->PasswordNote->text().contains("nie in die Projektdatei"));
    EXPECT_TRUE(page->PasswordNote->text().contains("QUELVI_MQTT_PASSWORD"));

    Box(1)->ShowIndicator(Red);
    page->EditHost->setText("broker.haus");
    SendKey(page->EditHost, Qt::Key_Return);
    EXPECT_EQ(m->GetHost(), "broker.haus");
    EXPECT_FALSE(Box(1)->IndicatorShown()) << "an edited port hides its old result";
    EXPECT_EQ(Box(1)->SettingsLabel->text(), "broker.haus /1883 | quelvi/geraet |");

    page->CheckTls->setChecked(true);
    EXPECT_TRUE(m->GetTls());
    EXPECT_EQ(page->EditPort->text(), "8883") << "the usual TLS port follows the switch";
    page->ComboPayload->setCurrentIndex(1);
    emit page->ComboPayload->activated(1);
    page->ComboQos->setCurrentIndex(1);
    emit page->ComboQos->activated(1);
    EXPECT_EQ(m->GetForm(), TMqttPayloadForm::ChannelTopics);
    EXPECT_EQ(m->GetQos(), 1);
    page->EditSubscribe->setText("haus/+/quelvi");
    SendKey(page->EditSubscribe, Qt::Key_Return);
    EXPECT_EQ(m->GetSubscribe(), "haus/+/quelvi");

    // The typed password is kept for the account, never in the port.
    page->EditUser->setText("anna");
    SendKey(page->EditUser, Qt::Key_Return);
    page->EditPassword->setText("geheim");
    SendKey(page->EditPassword, Qt::Key_Return);
    EXPECT_EQ(page->EditPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(MqttPassword(m->Account()), "geheim");
    EXPECT_FALSE(Box(1)->SettingsLabel->text().contains("geheim"));

    // From the environment it wins, and the field is closed.
    qputenv(MqttPasswordVariable, "aus-der-umgebung");
    // Reselecting loads the page again, which is when it takes notice of the variable.
    Sheet->BackgroundClick();
    Sheet->SelectBox(Box(1));
    EXPECT_FALSE(page->EditPassword->isEnabled());
    EXPECT_TRUE(page->EditPassword->text().isEmpty());
    EXPECT_EQ(MqttPassword(m->Account()), "aus-der-umgebung");
    // The variable and the remembered password both outlast the sheet and would reach later tests.
    // The password is stored by account, so it is overwritten while the port can still name it.
    qunsetenv(MqttPasswordVariable);
    RememberMqttPassword(m->Account(), QString());
}

} // namespace
