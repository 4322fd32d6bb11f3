// devsim: simulates a device that sends number and text frames on chosen channels at a chosen
// rate, over UDP, a pseudo-terminal or an MQTT broker, and prints every frame it receives.
#include "uDevSim.h"
#include "uDevSimMqtt.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>
#include <QUdpSocket>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

bool SplitHostPort(const QString &text, QHostAddress &host, quint16 &port)
{
    const int colon = text.lastIndexOf(u':');
    bool ok = false;
    port = quint16(text.mid(colon + 1).toUInt(&ok));
    return colon > 0 && ok && host.setAddress(text.left(colon));
}

// Flushed line by line, so a program reading devsim through a pipe sees each line at once.
void Print(const QString &line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

} // namespace

// Checks the options, opens one transport behind a common send function and receiver, then lets a
// timer send from the event loop. Wrong usage returns 2; a transport that cannot be opened or a
// failed send returns 1.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("devsim"));

    QCommandLineParser cl;
    cl.setApplicationDescription(QStringLiteral(
        "Simulated device for Quelvi. Sends frames like #1F10; and #25STest; and prints every "
        "frame it receives as \"RX <frame>\".\n"
        "Channel chanSpecs: N:sine[:amplitude[:period_s]]  N:ramp[:top[:period_s]]  "
        "N:random[:low:high]  N:text:Eins,Zwei,Drei  N:count\n"
        "Examples:\n  devsim --udp --bind 127.0.0.1:15006 --peer 127.0.0.1:15005 -c 1:sine -c 2:ramp\n"
        "  devsim --pty -c 1:random:0:5 -c 25:text:Ein,Aus --rate 50\n"
        "  devsim --mqtt 127.0.0.1:1883 --topic quelvi/geraet -c 1:sine"));
    cl.addHelpOption();
    cl.addOptions({
        {QStringLiteral("udp"), QStringLiteral("Talk over UDP.")},
        {QStringLiteral("pty"), QStringLiteral("Open a pseudo-terminal and print its device path (\"PTY <path>\").")},
        {QStringLiteral("mqtt"), QStringLiteral("Talk through the MQTT broker at host:port."), QStringLiteral("host:port")},
        {QStringLiteral("topic"), QStringLiteral("MQTT: the topic each frame is published to (default quelvi/geraet)."), QStringLiteral("topic"), QStringLiteral("quelvi/geraet")},
        {QStringLiteral("listen"), QStringLiteral("MQTT: the topic whose messages carry frames for the device (default quelvi/pc)."), QStringLiteral("topic"), QStringLiteral("quelvi/pc")},
        {QStringLiteral("bind"), QStringLiteral("UDP: own address (default 127.0.0.1:15006)."), QStringLiteral("ip:port"), QStringLiteral("127.0.0.1:15006")},
        {QStringLiteral("peer"), QStringLiteral("UDP: where frames go (default 127.0.0.1:15005)."), QStringLiteral("ip:port"), QStringLiteral("127.0.0.1:15005")},
        {{QStringLiteral("c"), QStringLiteral("channel")}, QStringLiteral("A channel to send (repeatable)."), QStringLiteral("chanSpec")},
        {{QStringLiteral("r"), QStringLiteral("rate")}, QStringLiteral("Frames per second in total (default 10)."), QStringLiteral("hz"), QStringLiteral("10")},
        {{QStringLiteral("n"), QStringLiteral("count")}, QStringLiteral("Send this many frames, then exit (0: endless)."), QStringLiteral("n"), QStringLiteral("0")},
        {QStringLiteral("decimal"), QStringLiteral("Decimal separator of numbers sent (default \",\")."), QStringLiteral("char"), QStringLiteral(",")},
        {{QStringLiteral("q"), QStringLiteral("quiet")}, QStringLiteral("Do not print received frames.")},
        {QStringLiteral("wait"), QStringLiteral("Start sending only once a frame has been received.")},
    });
    cl.process(app);

    // Each option set counts as 1, so both none and two at once are turned away.
    const int modes = int(cl.isSet(QStringLiteral("udp"))) + int(cl.isSet(QStringLiteral("pty"))) +
                      int(cl.isSet(QStringLiteral("mqtt")));
    if (modes != 1) {
        std::fputs("devsim: choose exactly one of --udp, --pty and --mqtt (see --help)\n", stderr);
        return 2;
    }
    QList<TSimChannel> channels;
    // Order matters: frames are sent in the order the channels were given. Without any channel
    // devsim only receives.
    for (const QString &chanSpec : cl.values(QStringLiteral("channel"))) {
        TSimChannel ch;
        QString error;
        if (!ParseChannelSpec(chanSpec, ch, error)) {
            std::fprintf(stderr, "devsim: %s\n", qPrintable(error));
            return 2;
        }
        channels << ch;
    }
    bool ok = false;
    const double rate = cl.value(QStringLiteral("rate")).toDouble(&ok);
    if (!ok || rate <= 0) {
        std::fputs("devsim: --rate must be above 0\n", stderr);
        return 2;
    }
    const qint64 count = cl.value(QStringLiteral("count")).toLongLong(&ok);
    if (!ok || count < 0) {
        std::fputs("devsim: --count must be 0 or more\n", stderr);
        return 2;
    }
    const QString decimalText = cl.value(QStringLiteral("decimal"));
    // Only the first character counts; an empty value falls back to the comma.
    const QChar decimal = decimalText.isEmpty() ? QChar(u',') : decimalText[0];
    const bool quiet = cl.isSet(QStringLiteral("quiet"));
    bool started = !cl.isSet(QStringLiteral("wait"));
    QElapsedTimer clock;

    // Shared by all transports. With --wait the first complete frame opens the gate, even when
    // --quiet keeps it from being printed. The clock starts at that moment, so the time spent
    // waiting leaves no backlog of due frames.
    TSimReceiver receiver([quiet, &started, &clock](const QByteArray &frame) {
        if (!started) {
            started = true;
            clock.start(); // frames are due from now on
        }
        if (!quiet)
            Print(QStringLiteral("RX ") + QString::fromUtf8(frame));
    });

    // The chosen branch below fills send. What the handlers capture by reference is declared out
    // here, since they run from app.exec() long after the branch has ended.
    std::function<bool(const QByteArray &)> send;
    QUdpSocket udp;
    QHostAddress peer;
    quint16 peerPort = 0;
    int master = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    TSimMqtt mqtt;

    if (cl.isSet(QStringLiteral("mqtt"))) {
        const QString where = cl.value(QStringLiteral("mqtt"));
        // Unlike the UDP addresses, the host may be a name here, so it goes to Open as text and
        // only the port is checked.
        const int colon = where.lastIndexOf(u':');
        const int brokerPort = where.mid(colon + 1).toInt(&ok);
        const QByteArray topic = cl.value(QStringLiteral("topic")).toUtf8();
        const QByteArray listen = cl.value(QStringLiteral("listen")).toUtf8();
        if (colon <= 0 || !ok || brokerPort < 1 || brokerPort > 65535 || topic.isEmpty()) {
            std::fputs("devsim: --mqtt takes host:port, and --topic a topic\n", stderr);
            return 2;
        }
        QString error;
        if (!mqtt.Open(where.left(colon), brokerPort, listen, error)) {
            std::fprintf(stderr, "devsim: MQTT broker %s: %s\n", qPrintable(where), qPrintable(error));
            return 1;
        }
        Print(QStringLiteral("MQTT %1 -> %2, <- %3")
                  .arg(where, QString::fromUtf8(topic), QString::fromUtf8(listen)));
        // Each message is read as a datagram is: no frame spans two.
        QObject::connect(&mqtt, &TSimMqtt::Received, &app, [&](const QByteArray &payload) {
            receiver.Feed(payload);
            receiver.Reset();
        });
        // topic is local to this branch and therefore copied into the function; mqtt lives as long
        // as main.
        send = [&mqtt, topic](const QByteArray &frame) { return mqtt.Publish(topic, frame); };
    } else if (cl.isSet(QStringLiteral("udp"))) {
        QHostAddress bindHost;
        quint16 bindPort = 0;
        if (!SplitHostPort(cl.value(QStringLiteral("bind")), bindHost, bindPort) ||
            !SplitHostPort(cl.value(QStringLiteral("peer")), peer, peerPort)) {
            std::fputs("devsim: addresses are ip:port\n", stderr);
            return 2;
        }
        if (!udp.bind(bindHost, bindPort)) {
            std::fprintf(stderr, "devsim: bind failed: %s\n", qPrintable(udp.errorString()));
            return 1;
        }
        Print(QStringLiteral("UDP %1:%2 -> %3:%4")
                  .arg(bindHost.toString()).arg(udp.localPort()).arg(peer.toString()).arg(peerPort));
        QObject::connect(&udp, &QUdpSocket::readyRead, [&] {
            // One signal may stand for several datagrams, so all that are waiting are read.
            while (udp.hasPendingDatagrams()) {
                QByteArray d(int(udp.pendingDatagramSize()), '\0');
                udp.readDatagram(d.data(), d.size());
                receiver.Feed(d);
                // Drops an unfinished frame, so its start cannot join the next datagram.
                receiver.Reset();
            }
        });
        // A datagram goes out whole, so any result other than the frame's size counts as failure.
        send = [&](const QByteArray &frame) {
            return udp.writeDatagram(frame, peer, peerPort) == frame.size();
        };
    } else {
        int slave = -1;
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
            std::perror("devsim: openpty");
            return 1;
        }
        // Raw mode stops the terminal layer from echoing frames back and from translating or
        // holding back bytes until a line ends.
        termios tio{};
        ::tcgetattr(slave, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(slave, TCSANOW, &tio);
        // The slave stays open here too, so the device exists until devsim ends.
        Print(QStringLiteral("PTY ") + QString::fromLocal8Bit(name));
        notifier = std::make_unique<QSocketNotifier>(master, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [&] {
            char buf[4096];
            // Bytes beyond the buffer make the notifier fire again. There is no Reset here: a
            // terminal is a byte stream, and a frame may be spread over several reads.
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0)
                receiver.Feed(QByteArray(buf, n));
        });
        send = [&](const QByteArray &frame) {
            qsizetype done = 0;
            // A terminal may take only part of a frame. If 4 of 6 bytes are accepted, done becomes
            // 4 and the next write offers the remaining 2. An interrupted write is simply
            // repeated.
            while (done < frame.size()) {
                const ssize_t n = ::write(master, frame.constData() + done, size_t(frame.size() - done));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    return false;
                done += n;
            }
            return true;
        };
    }

    // Frames are due at rate per second; each tick sends what is due, so high rates work with
    // a coarse timer.
    std::mt19937 rng(12345);
    // With --wait the receiver starts the clock instead.
    if (started)
        clock.start();
    qint64 sent = 0;
    int next = 0;
    QTimer tick;
    // Ticks about twice per frame: rate 10 gives 50 ms. The interval never falls below 1 ms, so at
    // higher rates one tick sends several frames.
    tick.setInterval(rate >= 1000 ? 1 : std::max(1, int(1000 / rate / 2)));
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (channels.isEmpty() || !started)
            return;
        const double t = clock.nsecsElapsed() / 1e9;
        // The 1 makes the first frame due at time 0. At rate 10 and t = 0.25 this is 2 + 1 = 3,
        // for the frames of 0, 0.1 and 0.2 seconds.
        const qint64 due = qint64(t * rate) + 1;
        // Working from the total due rather than counting ticks means a late tick catches up and
        // the mean rate holds. Frames sent in one tick share the same t.
        while (sent < due && (count == 0 || sent < count)) {
            TSimChannel &ch = channels[next];
            // Channels take turns, so they share the rate: three channels at 30 frames per second
            // get 10 each.
            next = (next + 1) % channels.size();
            if (!send(MakeFrame(ch, t, decimal, rng))) {
                std::fputs("devsim: send failed\n", stderr);
                QCoreApplication::exit(1);
                return;
            }
            ++sent;
        }
        // A count of 0 never gets here and runs on. Otherwise the timer stops first, so the end is
        // reported once while the event loop drains.
        if (count > 0 && sent >= count) {
            tick.stop();
            Print(QStringLiteral("SENT %1").arg(sent));
            // Let what was sent drain before the pty goes away.
            QTimer::singleShot(200, [] { QCoreApplication::quit(); });
        }
    });
    tick.start();
    const int rc = app.exec();
    // Still -1 unless the pseudo-terminal was opened.
    if (master >= 0)
        ::close(master);
    return rc;
}
