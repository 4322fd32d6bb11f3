/*
 * Backs the port tests with operating-system objects instead of mocks. Bytes written to the
 * pseudo-terminal's master come out at its slave path, where a port under test reads them. What
 * the terminal then decodes for the console lands in the spy, under a lock or in atomics, since
 * the decoding runs on another thread. The rig joins terminal and spy for one test and undoes the
 * global registrations when it ends.
 */
#include "PortTestSupport.h"

#include "uUDPPort.h"

#include <QDeadlineTimer>
#include <QFile>
#include <cerrno>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace porttest {

TPty::TPty()
{
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
        return;
    // Raw mode passes bytes through unchanged: otherwise the line discipline would echo them,
    // translate line ends and hold input back until a newline.
    termios tio{};
    ::tcgetattr(m_slave, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(m_slave, TCSANOW, &tio);
    m_slavePath = QString::fromLocal8Bit(name);
}

TPty::~TPty()
{
    CloseMaster();
    if (m_slave >= 0)
        ::close(m_slave);
}

void TPty::CloseMaster()
{
    if (m_master >= 0) {
        ::close(m_master);
        // Makes a second call harmless, such as the destructor's after a test has closed the
        // master itself.
        m_master = -1;
    }
}

bool TPty::Write(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

QByteArray TPty::Read(qsizetype n, int timeoutMs)
{
    QByteArray out;
    QDeadlineTimer deadline(timeoutMs);
    char buf[4096];
    while (out.size() < n && !deadline.hasExpired()) {
        pollfd p{m_master, POLLIN, 0};
        // Waits at least 1 ms, so a remainder rounded down to 0 does not make the loop spin.
        if (::poll(&p, 1, int(std::max<qint64>(1, deadline.remainingTime()))) <= 0)
            continue;
        const ssize_t r = ::read(m_master, buf, sizeof buf);
        if (r > 0)
            out.append(buf, r);
        else if (r < 0 && errno != EINTR && errno != EAGAIN)
            break;
    }
    // May be shorter than n after a timeout or error, or longer, since a read takes whatever is
    // there.
    return out;
}

void TConsoleSpy::ConsoleWrite(const QString &text)
{
    if (m_sequence) {
        bool ok = false;
        const long long v = text.toLongLong(&ok);
        if (!ok || v != m_next)
            m_outOfOrder.fetch_add(1);
        // Resumes from the value received, so one gap counts once: 0, 1, 3, 4 gives a single miss,
        // at 3.
        m_next = (ok ? v : m_next) + 1;
    } else {
        std::lock_guard<std::mutex> lock(m_lock);
        m_texts << text;
    }
    // Counted last, so a test that sees Count() reach n finds the n-th text already stored.
    m_count.fetch_add(1);
}

QStringList TConsoleSpy::Texts() const
{
    // A list of its own: a shared copy would be detached on this thread while the decoding
    // thread appends to the original.
    std::lock_guard<std::mutex> lock(m_lock);
    QStringList copy;
    copy.reserve(m_texts.size());
    for (const QString &t : m_texts)
        copy.append(t);
    return copy;
}

TTerminalRig::TTerminalRig()
{
    Term.SetConsole(&Console);
    SetTerminal(&Term);
}

TTerminalRig::~TTerminalRig()
{
    Term.Disconnect();
    TQVPort::DeleteAll();
    TQVPort::SetPortBoxFactory({});
    SetEchoSink(nullptr);
    // Term is still alive here; members are destroyed only after this body.
    SetTerminal(nullptr);
}

double TTerminalRig::Value(int channel)
{
    std::lock_guard<std::mutex> lock(Term.DecodeLock);
    return Term.Kanal[size_t(channel)].Value;
}

QString TTerminalRig::Text(int channel)
{
    std::lock_guard<std::mutex> lock(Term.DecodeLock);
    return Term.Kanal[size_t(channel)].Text;
}

std::unique_ptr<TUdpSocket> MakePeer(const QString &ip)
{
    auto s = std::make_unique<TUdpSocket>();
    if (!s->Bind(ip, QStringLiteral("0")))
        return nullptr;
    return s;
}

qint64 UdpReceiveQueue(quint16 port)
{
    // Lines read "sl local_address rem_address st tx_queue:rx_queue ...", addresses and
    // sizes in hexadecimal, 127.0.0.1 as 0100007F.
    QFile table(QStringLiteral("/proc/net/udp"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray local = "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 4 && fields[1] == local) {
            bool ok = false;
            // The part after the colon is the receive queue: 00000000:00000300 gives 768.
            const qint64 queued = fields[4].mid(fields[4].indexOf(':') + 1).toLongLong(&ok, 16);
            return ok ? queued : -1;
        }
    }
    return -1;
}

TUDPPort *NewUdpPortFor(const TUdpSocket &peer)
{
    auto *port = new TUDPPort;
    port->Ip = QStringLiteral("127.0.0.1");
    port->Port = QStringLiteral("0");
    port->ClientIp = QStringLiteral("127.0.0.1");
    // The peer must already be bound, as its port number is copied here.
    port->ClientPort = QString::number(peer.LocalPort());
    return port;
}

} // namespace porttest
