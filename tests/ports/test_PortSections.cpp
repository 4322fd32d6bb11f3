/*
 * Checks that port settings survive the trip to project text and back, and that malformed text
 * leaves the defaults alone. Ports list themselves when constructed; Save writes the listed ports
 * through the fixture's Loader, and Load turns sections of text into new ports. The port list and
 * the current loader outlive a single test, so the fixture sets the loader before a test and
 * clears both afterwards. Tests that read back what they saved call TQVPort::DeleteAll first, so
 * that the ports they then find come from the text.
 */
#include "uComPort.h"
#include "uFileLoader.h"
#include "uMqttPasswords.h"
#include "uMqttPort.h"
#include "uPortSections.h"
#include "uUDPPort.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {

// Ports are to be made only once this constructor has run: a new port already carries the FileSet
// that Loader holds for its kind.
class PortSections : public ::testing::Test
{
protected:
    PortSections()
    {
        DeclarePortSections(Loader);
        SetFileLoad(&Loader);
        Loader.SetProjectWriter([](TFileLoad &fl) { SavePortSections(fl); });
    }
    ~PortSections() override
    {
        // Ports go first, since their FileSet refers to Loader. The current loader is then cleared
        // because Loader dies with the fixture.
        TQVPort::DeleteAll();
        SetFileLoad(nullptr);
    }

    QByteArray Save()
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(Loader.SaveTo(buffer));
        return buffer.data();
    }
    void Load(const QByteArray &text)
    {
        QBuffer buffer;
        buffer.setData(text);
        buffer.open(QIODevice::ReadOnly);
        // A failure here leaves only Load; the calling test runs on and has to check the ports
        // itself.
        ASSERT_TRUE(Loader.LoadFrom(buffer));
    }
    // The three casts give null for a port of another kind, so tests check the result before using
    // it.
    TComPort *Com(size_t i) { return dynamic_cast<TComPort *>(TQVPort::PortList().at(i)); }
    TUDPPort *Udp(size_t i) { return dynamic_cast<TUDPPort *>(TQVPort::PortList().at(i)); }
    TMqttPort *Mqtt(size_t i) { return dynamic_cast<TMqttPort *>(TQVPort::PortList().at(i)); }

    TFileLoad Loader;
};

// The literal fixes the format byte by byte: CRLF line ends, text in quotes, numbers and booleans
// bare, both filter bounds on one line. Another key, order or default breaks it.
TEST_F(PortSections, DefaultPortsWriteEveryKeyInOrder)
{
    new TComPort;
    new TUDPPort;
    EXPECT_EQ(Save(), QByteArray("QVCOMPORT\r\n"
                                 "port \"COM5\"\r\n"
                                 "baudrate 115200\r\n"
                                 "databit 8\r\n"
                                 "parity \"N\"\r\n"
                                 "stopbit 0\r\n"
                                 "filterActive false\r\n"
                                 "filterBounds x=50 y=999\r\n"
                                 "QVUDPPORT\r\n"
                                 "ip \"192.168.2.8\"\r\n"
                                 "port \"15005\"\r\n"
                                 "clientIp \"192.168.2.7\"\r\n"
                                 "clientPort \"15005\"\r\n"
                                 "filterActive false\r\n"
                                 "filterBounds x=50 y=999\r\n"));
}

// The UDP port is made first, the reverse of the test above, so the order read back must come from
// the file and not from a fixed order of kinds.
TEST_F(PortSections, TwoPortsReadBackToTheSameSettings)
{
    auto *udp = new TUDPPort;
    udp->SetIp("127.0.0.1");
    udp->SetPort("0");
    udp->SetClientIp("10.1.2.3");
    udp->SetClientPort("4000");
    udp->SetFilterActive(true);
    udp->SetFilterLow(100);
    udp->SetFilterHigh(200);
    auto *com = new TComPort;
    com->SetPort("/dev/ttyUSB1");
    com->SetBaudrate(9600);
    com->SetDatabit(7);
    com->SetParity(u'M');
    com->SetStopbit(2);
    // Only the lower bound changes: the line must read x=60 y=999 and bring back the untouched
    // upper bound too.
    com->SetFilterLow(60);
    EXPECT_EQ(udp->FileSet, Loader.FindSet(u"QVUDPPORT"));
    EXPECT_EQ(com->FileSet, Loader.FindSet(u"QVCOMPORT"));

    const QByteArray text = Save();
    TQVPort::DeleteAll();
    Load(text);

    ASSERT_EQ(TQVPort::PortList().size(), 2u);
    TUDPPort *u = Udp(0);
    TComPort *c = Com(1);
    ASSERT_TRUE(u && c) << "ports come back in file order";
    EXPECT_EQ(u->Ip, "127.0.0.1");
    EXPECT_EQ(u->Port, "0");
    EXPECT_EQ(u->ClientIp, "10.1.2.3");
    EXPECT_EQ(u->ClientPort, "4000");
    EXPECT_TRUE(u->FilterActive);
    EXPECT_EQ(u->FilterLow, 100);
    EXPECT_EQ(u->FilterHigh, 200);
    EXPECT_EQ(c->Port, "/dev/ttyUSB1");
    EXPECT_EQ(c->Baudrate, 9600);
    EXPECT_EQ(c->Databit, 7);
    EXPECT_EQ(c->Parity, u'M');
    EXPECT_EQ(c->Stopbit, 2);
    EXPECT_FALSE(c->FilterActive);
    EXPECT_EQ(c->FilterLow, 60);
    EXPECT_EQ(c->FilterHigh, 999);
    // Read ports are saved with their kind's section again.
    EXPECT_EQ(Save(), text);
}

TEST_F(PortSections, SerialLinesSetTheLine)
{
    // The second section ends its lines with a bare LF, so both line ends must be readable.
    Load("QVCOMPORT\r\nport \"COM3\"\r\nbaudrate 9600\r\ndatabit 7\r\nparity \"E\"\r\nstopbit 2\r\n"
         "QVCOMPORT\nparity \"Odd\"\n");
    ASSERT_EQ(TQVPort::PortList().size(), 2u);
    TComPort *c = Com(0);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Port, "COM3");
    EXPECT_EQ(c->Baudrate, 9600);
    EXPECT_EQ(c->Databit, 7);
    EXPECT_EQ(c->Parity, u'E');
    EXPECT_EQ(c->Stopbit, 2);
    ASSERT_TRUE(Com(1));
    EXPECT_EQ(Com(1)->Parity, u'O') << "the first character of the value counts";
    EXPECT_EQ(Com(1)->Port, "COM5") << "a section without the key keeps the default";
}

TEST_F(PortSections, EmptySectionsStillCreateAPortEach)
{
    // The section name alone makes a port. The kinds alternate, so the two UDP sections must not
    // be merged into one.
    Load("QVUDPPORT\r\nQVCOMPORT\r\nQVUDPPORT\r\n");
    ASSERT_EQ(TQVPort::PortList().size(), 3u);
    EXPECT_TRUE(Udp(0) && Com(1) && Udp(2));
    EXPECT_EQ(Udp(2)->Ip, "192.168.2.8");
    EXPECT_EQ(Udp(2)->ClientPort, "15005");
}

// Each malformed line leaves the default in place.
TEST_F(PortSections, MalformedValuesAreIgnored)
{
    // The lines fail in different ways: missing or unclosed quotes, text for a number, a value out
    // of range, wrong letter case, a leading space. 99999999999 does not fit in 32 bits. In "x=-5
    // y=20" the second half would be usable alone, yet the line counts whole or not at all, so 50
    // and 999 both stay.
    const char *serialLines[] = {
        "port COM3",          "port \"COM3",        "baudrate abc",    "baudrate -9600",
        "baudrate 0",         "baudrate 99999999999", "databit 9",     "databit 4",
        "databit 8.0",        "parity \"\"",        "parity \"X\"",    "parity \"n\"",
        "parity N",           "stopbit 3",          "stopbit -1",      "filterActive TRUE",
        "filterActive 1",     "filterBounds x=-5 y=20", "filterBounds x=10 z=20",
        "filterBounds 10 20", " baudrate 9600",     "Baudrate 9600",
    };
    for (const char *line : serialLines) {
        TQVPort::DeleteAll();
        Load(QByteArray("QVCOMPORT\r\n") + line + "\r\n");
        ASSERT_EQ(TQVPort::PortList().size(), 1u) << line;
        TComPort *c = Com(0);
        ASSERT_TRUE(c) << line;
        // Constructing a port lists it, so fresh comes after the size check and leaves scope
        // before the next DeleteAll, which must not meet an object on the stack.
        TComPort fresh;
        EXPECT_EQ(c->Port, fresh.Port) << line;
        EXPECT_EQ(c->Baudrate, fresh.Baudrate) << line;
        EXPECT_EQ(c->Databit, fresh.Databit) << line;
        EXPECT_EQ(c->Parity, fresh.Parity) << line;
        EXPECT_EQ(c->Stopbit, fresh.Stopbit) << line;
        EXPECT_FALSE(c->FilterActive) << line;
        EXPECT_EQ(c->FilterLow, 50) << line;
        EXPECT_EQ(c->FilterHigh, 999) << line;
    }
    const char *udpLines[] = {"ip 127.0.0.1", "ip \"127.0.0.1", "clientPort 4000", "port"};
    for (const char *line : udpLines) {
        TQVPort::DeleteAll();
        Load(QByteArray("QVUDPPORT\r\n") + line + "\r\n");
        ASSERT_TRUE(Udp(0)) << line;
        EXPECT_EQ(Udp(0)->Ip, "192.168.2.8") << line;
        EXPECT_EQ(Udp(0)->Port, "15005") << line;
        EXPECT_EQ(Udp(0)->ClientPort, "15005") << line;
    }
}

TEST_F(PortSections, KeysOfOneKindDoNotLeakIntoTheOther)
{
    // Both kinds have a key named port, and each section sets its own. The baudrate in the UDP
    // section is dropped, not kept for the serial port that follows.
    Load("QVUDPPORT\r\nbaudrate 9600\r\nport \"7000\"\r\nQVCOMPORT\r\nclientIp \"1.2.3.4\"\r\n"
         "port \"COM9\"\r\n");
    ASSERT_TRUE(Udp(0) && Com(1));
    EXPECT_EQ(Udp(0)->Port, "7000");
    EXPECT_EQ(Com(1)->Port, "COM9");
    EXPECT_EQ(Com(1)->Baudrate, 115200);
}

// The same round trip for MQTT, with a check that a password the program knows stays out of the
// file. Unlike in the other kinds, port is a bare number here.
TEST_F(PortSections, MqttPortWritesItsKeysButNeverThePassword)
{
    auto *m = new TMqttPort;
    EXPECT_EQ(Save(), QByteArray("QVMQTTPORT\r\n"
                                 "host \"localhost\"\r\n"
                                 "tls false\r\n"
                                 "port 1883\r\n"
                                 "caFile \"\"\r\n"
                                 "clientId \"\"\r\n"
                                 "user \"\"\r\n"
                                 "subscribe \"quelvi/geraet\"\r\n"
                                 "publish \"quelvi/pc\"\r\n"
                                 "payload 0\r\n"
                                 "qos 0\r\n"
                                 "keepAlive 60\r\n"
                                 "filterActive false\r\n"
                                 "filterBounds x=50 y=999\r\n"));

    m->SetHost(QStringLiteral("broker.haus"));
    m->SetTls(true);
    m->SetBrokerPort(18883);
    m->SetCaFile(QStringLiteral("/etc/haus/ca.crt"));
    m->SetClientId(QStringLiteral("tafel-1"));
    m->SetUser(QStringLiteral("anna"));
    m->SetSubscribe(QStringLiteral("haus/+/quelvi"));
    m->SetPublish(QStringLiteral("haus/tafel"));
    m->SetForm(TMqttPayloadForm::ChannelTopics);
    m->SetQos(1);
    m->SetKeepAlive(30);
    m->SetFilterActive(true);
    m->SetFilterLow(100);
    // Two passwords are in place while the text is written, one remembered for the account and one
    // in the environment. Both contain "geheim", so one search finds either.
    RememberMqttPassword(m->Account(), QStringLiteral("streng-geheim"));
    qputenv(MqttPasswordVariable, "auch-geheim");
    new TUDPPort;

    const QByteArray text = Save();
    // Both are undone right after saving, before an ASSERT can end the test: the environment
    // belongs to the whole process, and m is gone after DeleteAll.
    qunsetenv(MqttPasswordVariable);
    RememberMqttPassword(m->Account(), QString());
    EXPECT_FALSE(text.contains("geheim")) << text.constData();
    // The key name is searched for as well, so a password line with an empty value would also
    // fail.
    EXPECT_FALSE(text.contains("password")) << text.constData();

    TQVPort::DeleteAll();
    Load(text);
    ASSERT_EQ(TQVPort::PortList().size(), 2u);
    TMqttPort *r = Mqtt(0);
    ASSERT_TRUE(r && Udp(1)) << "ports come back in file order";
    EXPECT_EQ(r->GetHost(), "broker.haus");
    EXPECT_TRUE(r->GetTls());
    EXPECT_EQ(r->GetBrokerPort(), 18883);
    EXPECT_EQ(r->GetCaFile(), "/etc/haus/ca.crt");
    EXPECT_EQ(r->GetClientId(), "tafel-1");
    EXPECT_EQ(r->GetUser(), "anna");
    EXPECT_EQ(r->GetSubscribe(), "haus/+/quelvi");
    EXPECT_EQ(r->GetPublish(), "haus/tafel");
    EXPECT_EQ(r->GetForm(), TMqttPayloadForm::ChannelTopics);
    EXPECT_EQ(r->GetQos(), 1);
    EXPECT_EQ(r->GetKeepAlive(), 30);
    EXPECT_TRUE(r->GetFilterActive());
    EXPECT_EQ(r->GetFilterLow(), 100);
    EXPECT_EQ(Save(), text);
}

TEST_F(PortSections, MqttValuesOutOfRangeKeepTheDefaults)
{
    // TLS on with the usual TLS port written, and values a hand-edited file might hold.
    Load("QVMQTTPORT\r\ntls true\r\nport 8883\r\nqos 2\r\npayload 7\r\nkeepAlive 1\r\n"
         "QVMQTTPORT\r\ntls true\r\n");
    ASSERT_EQ(TQVPort::PortList().size(), 2u);
    ASSERT_TRUE(Mqtt(0) && Mqtt(1));
    EXPECT_EQ(Mqtt(0)->GetBrokerPort(), 8883);
    EXPECT_EQ(Mqtt(0)->GetQos(), 0);
    EXPECT_EQ(Mqtt(0)->GetForm(), TMqttPayloadForm::Frames);
    // Not the default of 60: a keepAlive of 1 is raised to 5, while qos 2 and payload 7 above fall
    // back to their defaults.
    EXPECT_EQ(Mqtt(0)->GetKeepAlive(), 5);
    EXPECT_EQ(Mqtt(1)->GetBrokerPort(), 8883) << "TLS without a port uses the TLS port";
}

// Each section gives one key; saving fills in the others from the defaults, so the text written is
// longer than the text read, and no MQTT section may turn up in it.
TEST_F(PortSections, FilesWithoutAnMqttSectionOpenAsBefore)
{
    Load("QVCOMPORT\r\nport \"COM3\"\r\nQVUDPPORT\r\nip \"127.0.0.1\"\r\n");
    ASSERT_EQ(TQVPort::PortList().size(), 2u);
    EXPECT_TRUE(Com(0) && Udp(1));
    EXPECT_EQ(Save(), QByteArray("QVCOMPORT\r\nport \"COM3\"\r\nbaudrate 115200\r\ndatabit 8\r\n"
                                 "parity \"N\"\r\nstopbit 0\r\nfilterActive false\r\n"
                                 "filterBounds x=50 y=999\r\nQVUDPPORT\r\nip \"127.0.0.1\"\r\n"
                                 "port \"15005\"\r\nclientIp \"192.168.2.7\"\r\n"
                                 "clientPort \"15005\"\r\nfilterActive false\r\n"
                                 "filterBounds x=50 y=999\r\n"));
}

} // namespace
