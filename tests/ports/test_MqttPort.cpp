// The MQTT port against a real broker started for each test on 127.0.0.1.
#include "ChildProcess.h"
#include "MqttBroker.h"
#include "MqttPeer.h"
#include "PortTestSupport.h"
#include "TestSupport.h"
#include "uMqttPasswords.h"
#include "uMqttPort.h"
#include "uUDPPort.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace porttest;
using testsupport::WaitFor;

namespace {

// Gives each test its own terminal rig and, after StartBroker, its own broker. The port under test
// talks to the terminal, while a TMqttPeer plays the device or a bystander on the other side of
// the broker.
class MqttPortTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so no test has to ask for the
        // broker again.
        if (!TMqttBroker::Installed())
            GTEST_SKIP() << "mosquitto is not installed (tools/install-deps.sh installs it)";
        // A password in the environment wins over a typed one, so one left in the caller's shell
        // would change the login tests.
        qunsetenv(MqttPasswordVariable);
    }
    // The setting is static and would otherwise carry over into the next test.
    void TearDown() override { TQVPort::SetAutoReconnect(false); }
    bool StartBroker(TMqttBroker::TOptions options = {})
    {
        // A failed start is recorded here with the broker's own error text; callers wrap the
        // result in ASSERT_TRUE to end the test as well.
        Broker = std::make_unique<TMqttBroker>(std::move(options));
        const bool ok = Broker->Start();
        EXPECT_TRUE(ok) << Broker->Error().toStdString();
        return ok;
    }
    // A broker that lets in only user "anna" with password "geheim".
    bool StartBrokerForAnna()
    {
        TMqttBroker::TOptions options;
        options.User = QStringLiteral("anna");
        options.Password = QStringLiteral("geheim");
        return StartBroker(options);
    }
    // The default topics are named from the device's side: the port listens on geraet/aus and
    // sends to geraet/ein, so a peer does the reverse. Call this after StartBroker, because
    // without a broker the port is given just some free TCP port.
    TMqttPort *NewPort(const char *subscribe = "geraet/aus", const char *publish = "geraet/ein",
                       TMqttPayloadForm form = TMqttPayloadForm::Frames)
    {
        // Creating the port is enough for Rig.Term.ConnectNow to open it; no test hands it over or
        // deletes it itself.
        auto *port = new TMqttPort;
        port->SetHost(QStringLiteral("127.0.0.1"));
        port->SetBrokerPort(Broker ? Broker->Port() : FreeTcpPort());
        port->SetSubscribe(QString::fromUtf8(subscribe));
        port->SetPublish(QString::fromUtf8(publish));
        port->SetForm(form);
        return port;
    }
    // Needs a started broker. A failed connect is only an EXPECT here, since ASSERT macros cannot
    // be used in a function that returns a value.
    std::unique_ptr<TMqttPeer> NewPeer(const char *id, bool keepSession = false)
    {
        auto peer = std::make_unique<TMqttPeer>(id, keepSession);
        EXPECT_TRUE(peer->Connect(Broker->Port()));
        return peer;
    }
    // What the peer received on topic, in order.
    static QList<QByteArray> PayloadsOn(const TMqttPeer &peer, const QByteArray &topic)
    {
        QList<QByteArray> out;
        for (const auto &r : peer.Received())
            if (r.Topic == topic)
                out << r.Payload;
        return out;
    }

    // Declared before the broker and so destroyed after it.
    TTerminalRig Rig;
    std::unique_ptr<TMqttBroker> Broker;
};

TEST_F(MqttPortTest, FramesArriveAndLeaveAsMessages)
{
    ASSERT_TRUE(StartBroker());
    TEchoSpy echo;
    SetEchoSink(&echo);
    auto *port = NewPort();
    auto device = NewPeer("geraet");
    // Subscribed before the port sends anything, because a broker passes an ordinary message only
    // to those subscribed when it arrives.
    ASSERT_TRUE(device->Subscribe("geraet/ein"));
    // Ports are numbered from 1 here, so this picks the only port.
    TQVPort::SetTerminalEcho(1);
    ASSERT_TRUE(Rig.Term.ConnectNow()) << port->ErrorText().toStdString();

    // Several frames in one message, and a frame that does not end before the message does.
    ASSERT_TRUE(device->Publish("geraet/aus", "xx#1F5;#25STest;#2F7"));
    // Channel 25 carries the last complete frame, so once its text is there "#1F5;" has been
    // handled too. The leading "xx" is skipped, and "#2F7" has no semicolon, which leaves channel
    // 2 at 0 and the count at 2.
    ASSERT_TRUE(WaitFor([&] { return Rig.Text(25) == QStringLiteral("Test"); }));
    EXPECT_EQ(Rig.Value(1), 5.0);
    EXPECT_EQ(Rig.Value(2), 0.0);
    EXPECT_EQ(port->FramesReceived(), 2u);
    EXPECT_TRUE(WaitFor([&] { return echo.Chars().endsWith("\\"); }));
    EXPECT_EQ(echo.Commands(), QStringList({QStringLiteral("'#1F5;'"), QStringLiteral("'#25STest;'")}));

    // A send is one message with the frame as its payload; a relay batch shares one message.
    EXPECT_TRUE(Rig.Term.Send(60, QStringLiteral("#60F2,5;")));
    const QByteArray relayed[] = {"#61F1;", "#62SAn;"};
    port->SendWire(relayed);
    // Three frames make two messages: one for the Send and one for the batch of two.
    ASSERT_TRUE(WaitFor([&] { return PayloadsOn(*device, "geraet/ein").size() == 2; }));
    EXPECT_EQ(PayloadsOn(*device, "geraet/ein"),
              QList<QByteArray>({"#60F2,5;", "#61F1;#62SAn;"}));
    EXPECT_EQ(port->RefusedCount(), 0u);
}

TEST_F(MqttPortTest, OpenMeansSubscribedAndWhatArrivesBeforeReceivingIsKept)
{
    ASSERT_TRUE(StartBroker());
    auto *port = NewPort();
    auto device = NewPeer("geraet");
    auto witness = NewPeer("zeuge");
    // The witness has the same subscription, so its count tells when the broker has passed on all
    // N messages.
    ASSERT_TRUE(witness->Subscribe("geraet/aus"));
    // The opening steps are called by hand instead of through the terminal, to stop between open
    // and receiving. FinishOpening comes only after Opening has turned false, and StartReceive
    // only after that.
    port->Connect();
    ASSERT_TRUE(WaitFor([&] { return !port->Opening(); }));
    port->FinishOpening();
    ASSERT_TRUE(port->Connected) << port->ErrorText().toStdString();

    // Open means the broker has the subscription: all of these are routed to the port, which
    // holds them until it is told to receive, as a socket holds datagrams.
    constexpr int N = 50;
    for (int i = 0; i < N; ++i)
        device->Publish("geraet/aus", "#0S" + QByteArray::number(i) + ";");
    ASSERT_TRUE(WaitFor([&] { return witness->ReceivedCount() == N; }));
    // All messages have been routed by now, so an empty console means that they are being held,
    // not that the check came too early.
    EXPECT_EQ(Rig.Console.Count(), 0);
    port->StartReceive();
    ASSERT_TRUE(WaitFor([&] { return Rig.Console.Count() == N; }));
    // With the count at 50, "0" first and "49" last show that the held messages come out in the
    // order they were sent.
    EXPECT_EQ(Rig.Console.Texts().first(), QStringLiteral("0"));
    EXPECT_EQ(Rig.Console.Texts().last(), QString::number(N - 1));
    port->StopReceive();
    port->Disconnect();
}

TEST_F(MqttPortTest, ChannelTopicsSetChannelsAndCarrySends)
{
    ASSERT_TRUE(StartBroker());
    auto *port = NewPort("sensor", "quelvi", TMqttPayloadForm::ChannelTopics);
    auto device = NewPeer("sensor");
    ASSERT_TRUE(device->Subscribe("quelvi/#"));
    ASSERT_TRUE(Rig.Term.ConnectNow()) << port->ErrorText().toStdString();
    // Counting starts after the connect, so the later difference covers only this test's own
    // messages.
    const uint64_t marks = port->FramesReceived();

    device->Publish("sensor/7", "21.5");
    device->Publish("sensor/8", "an");
    device->Publish("sensor/x", "1");        // no channel
    device->Publish("sensor/9/sub", "1");    // below a channel: not subscribed
    // Sent last on purpose: when its value arrives the earlier messages have had their turn, so
    // the checks for what must not arrive need no waiting time. The level "010" means channel 10,
    // and " 3,25 " is read as 3.25.
    device->Publish("sensor/010", " 3,25 ");
    ASSERT_TRUE(WaitFor([&] { return Rig.Value(10) == 3.25; }));
    EXPECT_EQ(Rig.Value(7), 21.5);
    EXPECT_EQ(Rig.Text(8), QStringLiteral("an"));
    EXPECT_EQ(Rig.Value(9), 0.0);
    // The three are channels 7, 8 and 10; sensor/x names no channel and sensor/9/sub lies one
    // level too deep.
    EXPECT_EQ(port->FramesReceived() - marks, 3u);

    EXPECT_TRUE(Rig.Term.Send(55, QStringLiteral("#55F1,5;")));
    EXPECT_TRUE(Rig.Term.Send(56, QStringLiteral("#56SHallo Welt;")));
    // Without a frame there is no channel to build a topic from, so the send is refused and
    // counted, and the device still gets just two messages.
    EXPECT_FALSE(Rig.Term.Send(57, QStringLiteral("kein Befehl")));
    ASSERT_TRUE(WaitFor([&] { return device->ReceivedCount() == 2; }));
    EXPECT_EQ(PayloadsOn(*device, "quelvi/55"), QList<QByteArray>({"1.5"}));
    EXPECT_EQ(PayloadsOn(*device, "quelvi/56"), QList<QByteArray>({"Hallo Welt"}));
    EXPECT_EQ(port->RefusedCount(), 1u);
    EXPECT_EQ(port->LastRefusal(), TSendRefusal::NoChannel);
}

TEST_F(MqttPortTest, WildcardsSelectTheTopics)
{
    ASSERT_TRUE(StartBroker());
    const struct
    {
        const char *Subscribe;
        const char *Topic;
        bool Arrives;
    } cases[] = {
        {"haus/+/quelvi", "haus/keller/quelvi", true},
        {"haus/+/quelvi", "haus/keller/flur/quelvi", false},
        {"haus/#", "haus/keller/flur/quelvi", true},
        {"haus/#", "garten/quelvi", false},
        {"+/quelvi", "haus/quelvi", true},
        {"haus/keller", "haus/Keller", false},
    };
    auto device = NewPeer("haus");
    for (const auto &c : cases) {
        // Drops the port of the case before, so that its subscription cannot let this case's
        // message through. Pointers to that port are invalid from here on.
        TQVPort::DeleteAll();
        auto *port = NewPort(c.Subscribe);
        ASSERT_TRUE(Rig.Term.ConnectNow()) << c.Subscribe;
        // The subscription's own topic (wildcards filled in) arrives in any case.
        QByteArray own = QByteArray(c.Subscribe).replace("+", "x").replace("#", "y");
        // The second message ends the wait in either case. For "haus/+/quelvi" it goes to
        // haus/x/quelvi, so a count of 1 shows that the case's own message was not delivered, and
        // 2 that both were.
        const uint64_t marks = port->FramesReceived();
        device->Publish(c.Topic, "#101F1;");
        device->Publish(own, "#102F1;"); // after the case's message
        ASSERT_TRUE(WaitFor([&] { return port->FramesReceived() - marks >= (c.Arrives ? 2u : 1u); }));
        EXPECT_EQ(port->FramesReceived() - marks, c.Arrives ? 2u : 1u) << c.Subscribe << " " << c.Topic;
        Rig.Term.Disconnect();
    }
}

TEST_F(MqttPortTest, TwoPortsOnOneDeviceBothGetEveryFrame)
{
    ASSERT_TRUE(StartBroker());
    auto *first = NewPort();
    auto *second = NewPort();
    // A broker closes the older connection when a second client logs in under the same id, so
    // equal ids would make the two ports throw each other out.
    ASSERT_NE(first->EffectiveClientId(), second->EffectiveClientId());
    auto device = NewPeer("geraet");
    ASSERT_TRUE(Rig.Term.ConnectNow());
    // Both subscriptions are in place once a mark reaches both ports; marks go to channel 1, so
    // the console counts only the frames that follow them.
    ASSERT_TRUE(WaitFor([&] {
        // Published anew at each check, because a mark that comes before a subscription is lost to
        // that port.
        device->Publish("geraet/aus", "#1F1;");
        return first->FramesReceived() > 0 && second->FramesReceived() > 0;
    }));
    constexpr int N = 300;
    for (int i = 0; i < N; ++i)
        device->Publish("geraet/aus", "#0S" + QByteArray::number(i) + ";");
    // Neither port takes a message twice, so 2N texts are every frame on each of them.
    ASSERT_TRUE(WaitFor([&] { return Rig.Console.Count() == 2 * N; }));
}

TEST_F(MqttPortTest, QosOneLosesNothingTheBrokerAcceptedAcrossARestart)
{
    TMqttBroker::TOptions options;
    // The broker has to store its sessions and queued messages, or the restart would forget them.
    options.Persistence = true;
    ASSERT_TRUE(StartBroker(options));
    auto *port = NewPort();
    // A message is delivered at the lower of the publisher's and the subscriber's level, so the
    // port needs 1 as well as the device. It is set before the connect, which makes the
    // subscription.
    port->SetQos(1);
    auto device = NewPeer("geraet-qos1", true);
    ASSERT_TRUE(Rig.Term.ConnectNow()) << port->ErrorText().toStdString();
    // The subscription is in place once a first message comes through.
    int marks = 0;
    ASSERT_TRUE(WaitFor([&] {
        device->Publish("geraet/aus", "#0S-1;", 1);
        // Each try is one more publish, and the wait for Published below has to include them:
        // after 3 tries it waits for 403.
        ++marks;
        return Rig.Console.Count() > 0;
    }));

    constexpr int N = 400;
    for (int i = 0; i < N / 2; ++i)
        device->Publish("geraet/aus", "#0S" + QByteArray::number(i) + ";", 1);
    // Messages 0 to 199 are published before the restart and 200 to 399 right after it, without
    // waiting for either client to be back.
    ASSERT_TRUE(Broker->Restart()) << Broker->Error().toStdString();
    for (int i = N / 2; i < N; ++i)
        device->Publish("geraet/aus", "#0S" + QByteArray::number(i) + ";", 1);
    // Every message the broker acknowledged reaches the port (at least once).
    ASSERT_TRUE(WaitFor([&] { return device->Published() >= marks + N; },
                        std::chrono::seconds(30)));
    // At least once allows duplicates, so different texts are counted, not arrivals.
    const auto seen = [&] {
        QSet<QString> set;
        for (const QString &t : Rig.Console.Texts())
            set.insert(t);
        return set;
    };
    // The 400 numbers and the marker "-1" make 401 different texts.
    ASSERT_TRUE(WaitFor([&] { return seen().size() >= N + 1; }, std::chrono::seconds(30)));
    const QSet<QString> got = seen();
    for (int i = 0; i < N; ++i)
        EXPECT_TRUE(got.contains(QString::number(i))) << i;
    // The restart must pass as an interruption, not as a lost connection.
    EXPECT_TRUE(Rig.Term.Connected);
    EXPECT_FALSE(port->IsLost());
}

TEST_F(MqttPortTest, PasswordComesFromTheFieldOrTheEnvironment)
{
    ASSERT_TRUE(StartBrokerForAnna());
    auto *port = NewPort();
    port->SetUser(QStringLiteral("anna"));

    struct
    {
        const char *Typed;
        const char *Environment; // nullptr: not set
        bool Connects;
    } cases[] = {
        {"", nullptr, false},
        {"falsch", nullptr, false},
        {"geheim", nullptr, true},
        {"geheim", "falsch", false}, // the environment wins
        {"", "geheim", true},
    };
    for (const auto &c : cases) {
        // Both sources are set anew in every row, so no row depends on the one before. The
        // password is stored by account, which is why the user is set on the port first.
        RememberMqttPassword(port->Account(), QString::fromUtf8(c.Typed));
        if (c.Environment)
            qputenv(MqttPasswordVariable, c.Environment);
        else
            qunsetenv(MqttPasswordVariable);
        EXPECT_EQ(Rig.Term.ConnectNow(), c.Connects) << c.Typed;
        if (!c.Connects) {
            EXPECT_TRUE(port->ErrorText().contains(QStringLiteral("Anmeldung abgelehnt")))
                << port->ErrorText().toStdString();
            // The row with "geheim" typed and "falsch" in the environment matters here: the login
            // fails while the port's account has the real password remembered, and the message
            // must not show it.
            EXPECT_FALSE(port->ErrorText().contains(QStringLiteral("geheim")));
        }
        Rig.Term.Disconnect();
    }
    // The environment and the remembered passwords outlive the port, so both are cleared for later
    // tests.
    qunsetenv(MqttPasswordVariable);
    RememberMqttPassword(port->Account(), QString());
}

TEST_F(MqttPortTest, AMissingPasswordIsAskedForOnceAtConnect)
{
    ASSERT_TRUE(StartBrokerForAnna());
    auto *port = NewPort();
    port->SetUser(QStringLiteral("anna"));
    RememberMqttPassword(port->Account(), QString());
    QStringList asked;
    // The prompt captures this by reference, so the test changes the user's answer between
    // connects by assigning to it.
    std::optional<QString> answer; // nothing: cancelled
    SetMqttPasswordPrompt([&](const QString &account) {
        asked << account;
        return answer;
    });

    // Cancelled: no login is tried, and the port says why.
    EXPECT_FALSE(Rig.Term.ConnectNow());
    EXPECT_EQ(asked, QStringList{port->Account()});
    EXPECT_TRUE(port->ErrorText().contains(QStringLiteral("Kein Passwort eingegeben")))
        << port->ErrorText().toStdString();

    // Answered: it logs in, and the answer is kept for the next connect, which asks nothing.
    answer = QStringLiteral("geheim");
    EXPECT_TRUE(Rig.Term.ConnectNow()) << port->ErrorText().toStdString();
    // The cancelled try and this one asked once each. The count then has to stay at 2, because the
    // answer is remembered.
    EXPECT_EQ(asked.size(), 2);
    Rig.Term.Disconnect();
    EXPECT_TRUE(Rig.Term.ConnectNow()) << port->ErrorText().toStdString();
    EXPECT_EQ(asked.size(), 2);
    Rig.Term.Disconnect();

    // The environment's password is never second-guessed.
    RememberMqttPassword(port->Account(), QString());
    // With the remembered password cleared, only the environment can supply one, and the prompt
    // must still stay silent.
    qputenv(MqttPasswordVariable, "geheim");
    EXPECT_TRUE(Rig.Term.ConnectNow()) << port->ErrorText().toStdString();
    EXPECT_EQ(asked.size(), 2);
    Rig.Term.Disconnect();
    qunsetenv(MqttPasswordVariable);
    // The prompt refers to local variables of this test and must be gone before they are.
    SetMqttPasswordPrompt({});
}

TEST_F(MqttPortTest, ABrokerThatIsNotThereFailsAtOnceWithTheReason)
{
    // Shared with the factory, which keeps its own reference, so the log stays valid for boxes
    // made through it after this test's variable is gone.
    auto boxes = std::make_shared<std::vector<uint32_t>>();
    TQVPort::SetPortBoxFactory([boxes](TQVPort *) { return std::make_unique<TBoxSpy>(boxes); });
    TRefusingTcpPort nobody;
    ASSERT_NE(nobody.Port(), 0);
    auto *port = NewPort();
    // No broker runs yet, so NewPort chose a free port; this replaces it with the one that refuses
    // connections.
    port->SetBrokerPort(nobody.Port());
    EXPECT_FALSE(Rig.Term.ConnectNow());
    EXPECT_TRUE(port->ErrorText().contains(QStringLiteral("Broker nicht erreichbar")))
        << port->ErrorText().toStdString();
    ASSERT_FALSE(boxes->empty());
    // 0x0000FF marks a failed port and 0x008000 a good one.
    EXPECT_EQ(boxes->back(), 0x0000FFu);

    // The connection test shows the same result, and green once a broker is there.
    ASSERT_TRUE(StartBroker());
    port->SetBrokerPort(Broker->Port());
    Rig.Term.TestNow();
    ASSERT_FALSE(boxes->empty());
    EXPECT_EQ(boxes->back(), 0x008000u);
    // The test only shows the result; it leaves the terminal disconnected.
    EXPECT_FALSE(Rig.Term.Connected);
}

TEST_F(MqttPortTest, ABrokerGoneForGoodLosesTheConnectionWithTheReason)
{
    ASSERT_TRUE(StartBroker());
    TObserverSpy observer;
    Rig.Term.SetObserver(&observer);
    auto *port = NewPort();
    // A short grace lets the loss be declared soon after the broker stops. Reconnecting by itself
    // is off here, so the terminal disconnects instead of waiting.
    port->ReconnectGrace = std::chrono::milliseconds(300);
    ASSERT_TRUE(Rig.Term.ConnectNow());
    Broker->Stop();
    ASSERT_TRUE(WaitFor([&] { return !Rig.Term.Connected; }));
    EXPECT_TRUE(port->ErrorText().startsWith(QStringLiteral("Verbindung verloren: ")));
    ASSERT_FALSE(observer.Hints.isEmpty());
    EXPECT_TRUE(observer.Hints.back().contains(port->Title())) << observer.Hints.back().toStdString();
    // The observer is a local while the rig lives on in the fixture, so it is taken out before it
    // goes.
    Rig.Term.SetObserver(nullptr);
}

TEST_F(MqttPortTest, ALostBrokerIsWaitedForWhenReconnectingByItself)
{
    ASSERT_TRUE(StartBroker());
    TQVPort::SetAutoReconnect(true);
    auto *port = NewPort();
    port->ReconnectGrace = std::chrono::milliseconds(200);
    auto *udp = new TUDPPort; // a port of another kind runs on meanwhile
    udp->SetIp(QStringLiteral("127.0.0.1"));
    udp->SetPort(QStringLiteral("0"));
    ASSERT_TRUE(Rig.Term.ConnectNow()) << port->ErrorText().toStdString();
    Broker->Stop();
    // With reconnecting on, the loss makes only this port wait; the terminal and the UDP port stay
    // connected, and the reason can be read meanwhile.
    ASSERT_TRUE(WaitFor([&] { return Rig.Term.Connection.Reconnect().IsWaiting(port); }));
    EXPECT_TRUE(Rig.Term.Connected);
    EXPECT_TRUE(udp->Connected);
    EXPECT_TRUE(port->ErrorText().startsWith(QStringLiteral("Verbindung verloren: ")))
        << port->ErrorText().toStdString();

    // The port keeps its settings, so it finds the broker only if that comes back on the same TCP
    // port.
    ASSERT_TRUE(Broker->Start());
    ASSERT_TRUE(WaitFor([&] { return !Rig.Term.Connection.Reconnect().AnyWaiting(); },
                        std::chrono::seconds(15)));
    EXPECT_TRUE(port->Connected);
    // A successful reconnect also clears the reason of the loss.
    EXPECT_TRUE(port->ErrorText().isEmpty()) << port->ErrorText().toStdString();
    // The device joins only now, since stopping the broker would have cut an earlier connection.
    auto device = NewPeer("geraet");
    ASSERT_TRUE(WaitFor([&] {
        device->Publish("geraet/aus", "#4F9;");
        return Rig.Value(4) == 9.0;
    }));
}

TEST_F(MqttPortTest, TlsWithTheBrokersAuthority)
{
    TMqttBroker::TOptions options;
    options.Tls = true;
    ASSERT_TRUE(StartBroker(options));
    // The broker speaks only TLS: one port sends, the other receives through it.
    auto *sender = NewPort("tafel/a", "tafel/b");
    auto *receiver = NewPort("tafel/b", "tafel/c");
    for (TMqttPort *port : {sender, receiver}) {
        // TLS checks the host against the names in the certificate, so the host must be one that
        // the broker's certificate covers.
        port->SetHost(QStringLiteral("localhost"));
        port->SetTls(true);
        // Set after SetTls, which can move the port number by itself.
        port->SetBrokerPort(Broker->Port());
    }

    // Without the test's authority the system's certificates do not trust the broker.
    EXPECT_FALSE(Rig.Term.ConnectNow());
    EXPECT_TRUE(sender->ErrorText().contains(QStringLiteral("TLS"))) << sender->ErrorText().toStdString();

    // The authority is set on the existing ports and takes effect at the next connect.
    sender->SetCaFile(Broker->CaFile());
    receiver->SetCaFile(Broker->CaFile());
    ASSERT_TRUE(Rig.Term.ConnectNow()) << sender->ErrorText().toStdString();
    EXPECT_TRUE(Rig.Term.Send(3, QStringLiteral("#3F7;")));
    // The sender listens on tafel/a, where nobody publishes, so the value can only have come
    // through the broker and the receiver.
    ASSERT_TRUE(WaitFor([&] { return Rig.Value(3) == 7.0; }));
    EXPECT_EQ(receiver->FramesReceived(), 1u);
}

TEST_F(MqttPortTest, DevsimTalksThroughTheBroker)
{
    ASSERT_TRUE(StartBroker());
    auto *port = NewPort("geraet/aus", "geraet/ein");
    ASSERT_TRUE(Rig.Term.ConnectNow()) << port->ErrorText().toStdString();
    testsupport::TChildProcess devsim;
    // The topics are crossed: devsim publishes where the port listens and listens where the port
    // publishes.
    ASSERT_TRUE(devsim.Start(QStringLiteral(QUELVI_DEVSIM),
                             {QStringLiteral("--mqtt"), QStringLiteral("127.0.0.1:%1").arg(Broker->Port()),
                              QStringLiteral("--topic"), QStringLiteral("geraet/aus"),
                              QStringLiteral("--listen"), QStringLiteral("geraet/ein"),
                              QStringLiteral("-c"), QStringLiteral("3:count"),
                              QStringLiteral("--rate"), QStringLiteral("100")}));
    // Reading the start line here also takes it out of the output, so the reads below see only
    // what devsim received.
    EXPECT_EQ(devsim.ReadLine(std::chrono::seconds(10)),
              "MQTT 127.0.0.1:" + QByteArray::number(Broker->Port()) + " -> geraet/aus, <- geraet/ein");
    // devsim counts 1, 2, 3, ... on channel 3.
    ASSERT_TRUE(WaitFor([&] { return Rig.Value(3) >= 3; }));

    // What Quelvi sends, devsim prints; its subscription may still be on the way.
    QByteArray line;
    ASSERT_TRUE(WaitFor([&] {
        // Sent again at each check until devsim prints something; a frame sent before its
        // subscription is in place never reaches it.
        Rig.Term.Send(20, QStringLiteral("#20F5;"));
        line = devsim.ReadLine(std::chrono::milliseconds(20));
        return !line.isEmpty();
    }));
    EXPECT_EQ(line, "RX #20F5;");
}

// Uses no fixture and no connection, so it runs without an installed broker.
TEST(MqttPortSettings, TlsMovesTheUsualPortAndClientIdsDiffer)
{
    TMqttPort a;
    TMqttPort b;
    EXPECT_EQ(a.GetBrokerPort(), 1883);
    a.SetTls(true);
    EXPECT_EQ(a.GetBrokerPort(), 8883);
    a.SetTls(false);
    EXPECT_EQ(a.GetBrokerPort(), 1883);
    a.SetBrokerPort(1999);
    a.SetTls(true);
    // Only the usual ports are swapped, 1883 with 8883 and back; a port chosen by hand, such as
    // 1999, stays.
    EXPECT_EQ(a.GetBrokerPort(), 1999);
    EXPECT_NE(a.EffectiveClientId(), b.EffectiveClientId());
    a.SetClientId(QStringLiteral("tafel-1"));
    EXPECT_EQ(a.EffectiveClientId(), QStringLiteral("tafel-1"));
    EXPECT_FALSE(a.Send(QStringLiteral("#1F1;"))); // not connected
}

} // namespace
