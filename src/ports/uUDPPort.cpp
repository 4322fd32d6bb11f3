/*
 * Runs a port over UDP: Connect binds a socket, sets the remote address and hands the socket to a
 * TUDPThread, which StartReceive sets going. The thread then takes datagrams in batches, keeps
 * those from the remote host and passes their frames on for decoding, while sends go straight to
 * the same socket on the calling thread. The address fields are shared between threads under
 * m_addressLock, and FollowAddress carries changes to the socket before a send. Disconnect has to
 * stop the thread before it counts what is left in the socket and closes it.
 */
#include "uUDPPort.h"

#include "uDebugTrace.h"
#include "uFileLoader.h"
#include "uFrameCutter.h"
#include "uReceiveClock.h"
#include "uPortSections.h"
#include "uWireText.h"

#include <cerrno>
#include <chrono>

namespace {
// Used twice: as the longest wait for a datagram, which bounds how late an idle loop sees a stop
// request, and as the pause after a receive error.
constexpr int PollMs = 10;
// Why binding ip:port failed, for the user.
QString BindErrorText(int code, const QString &ip, const QString &port, const QString &detail)
{
    switch (code) {
    case EINVAL:
        return QString::fromUtf8("Eigene Adresse „%1“ oder Port „%2“ ist ungültig.").arg(ip, port);
    case EADDRINUSE:
        // The text names %2 before %1, but arg fills by number, so ip still goes to %1 and port to
        // %2.
        return QString::fromUtf8("Die Adresse wird bereits verwendet: Port %2 auf %1 ist belegt "
                                 "(durch ein anderes Programm oder eine zweite Schnittstelle).")
            .arg(ip, port);
    case EADDRNOTAVAIL:
        return QString::fromUtf8("Die Adresse %1 gehört zu keiner Netzwerkschnittstelle dieses "
                                 "Rechners.")
            .arg(ip);
    case EACCES:
        return QString::fromUtf8("Zugriff verweigert: Port %1 ist dem Administrator vorbehalten "
                                 "(Ports unter 1024).")
            .arg(port);
    default:
        return QString::fromUtf8("Bind an %1:%2 fehlgeschlagen: %3").arg(ip, port, detail);
    }
}
} // namespace

// Any other code, ENOMEM for instance, lets the receive loop pause and try again instead of giving
// the port up.
bool IsUdpLostCode(int code)
{
    return code == ENETDOWN || code == ENODEV || code == EADDRNOTAVAIL || code == EBADF ||
           code == ENOTSOCK;
}

// ---- TUDPThread ----

TUDPThread::TUDPThread(TUDPPort *port, std::unique_ptr<TUdpSocket> socket)
    : m_port(port), m_socket(std::move(socket))
{
}

// Destroying a std::thread that is still joinable ends the program, and Run uses m_socket, so the
// join must come before the members go.
TUDPThread::~TUDPThread() { Stop(); }

void TUDPThread::Start()
{
    // A second Start while the thread runs does nothing. After Stop there is no restart either,
    // because m_stop is not reset; a new connection needs a new TUDPThread.
    if (!m_thread.joinable() && !m_stop.load())
        m_thread = std::thread([this] { Run(); });
}

void TUDPThread::Stop()
{
    // The flag goes first, or the join would wait for a loop that has no reason to end. Must not
    // be called on the receive thread, which cannot join itself.
    m_stop.store(true);
    if (m_thread.joinable())
        m_thread.join();
}

bool TUDPThread::Send(QByteArrayView text)
{
    if (m_stop.load())
        return false;
    const bool sent = m_socket->Send(text);
    QV_TRACE(QStringLiteral("TUDPThread.Send"));
    return sent;
}

qsizetype TUDPThread::SendEach(std::span<const QByteArray> frames)
{
    // The 0 after Stop makes SendWire count all the frames as refused.
    return m_stop.load() ? 0 : m_socket->SendEach(frames);
}

void TUDPThread::Run()
{
    QV_TRACE(QStringLiteral("Thread started"));
    // Every wake-up takes all waiting datagrams and decodes their frames under one lock, so
    // the receive side keeps up with a device that sends as fast as it can.
    TUdpBatch batch;
    TDatagramFrames frames;
    // The datagrams of one wake-up count as received when the wait returned.
    int64_t received = 0;
    // The lambda is made once before the loop, so it holds received by reference to see the time
    // of the current wake-up.
    const auto decodeAll = [this, &received](std::span<const QByteArrayView> f,
                                             std::span<bool> forwarded) {
        DecodeAllLocked(f, m_port, forwarded, received);
    };
    while (!m_stop.load()) {
        uint32_t dropped = 0;
        const auto r = m_socket->ReceiveBatch(batch, PollMs, dropped);
        received = ReceiveClockNs();
        // ReceiveBatch reports only the losses since its previous call, so adding them up counts
        // none twice.
        if (dropped)
            m_port->CountLost(dropped);
        if (r == TUdpSocket::TResult::Error) {
            // The loop only raises the flag and ends; closing is left to the port, since the
            // thread cannot join itself. Without automatic reconnection even these codes are
            // retried.
            if (TQVPort::AutoReconnect() && IsUdpLostCode(m_socket->LastError())) {
                m_lost.store(true);
                break;
            }
            // Errors are ignored; the pause keeps a persistent one from spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(PollMs));
            continue;
        }
        if (r != TUdpSocket::TResult::Datagram)
            continue;
        for (int i = 0; i < batch.Count(); ++i) {
            // Datagrams from other hosts are neither counted nor decoded. The comparison leaves
            // the sender's port out.
            if (!batch.FromRemote(i))
                continue;
            // The next line uses the received length again, so cleaning has to keep the number of
            // bytes.
            CleanInPlace(batch.Data(i), batch.Length(i));
            frames.Add(QByteArrayView(batch.Data(i), batch.Length(i)));
        }
        if (frames.IsEmpty())
            continue;
        m_port->CountFrames(frames.Frames().size());
        // The views added above point into the batch's slots, which the next ReceiveBatch
        // overwrites, so their frames are finished within this pass.
        frames.Finish(decodeAll, m_port->TerminalEcho.load() ? EchoSink() : nullptr);
    }
    QV_TRACE(QStringLiteral("Thread ended"));
}

// ---- TUDPPort ----

TUDPPort::TUDPPort()
{
    FileSet = FileLoad() ? FileLoad()->FindSet(QString::fromLatin1(UDPPortSection)) : nullptr;
    CreatePortBox();
    EnterList();
}

void TUDPPort::Assign(QString &field, const QString &value)
{
    if (field == value)
        return;
    {
        // The lock covers only the write and is released before SettingsChanged, which could
        // otherwise deadlock if it led to code that takes this mutex.
        std::lock_guard<std::mutex> lock(m_addressLock);
        field = value;
    }
    SettingsChanged();
}

void TUDPPort::SetIp(const QString &ip) { Assign(Ip, ip); }
void TUDPPort::SetPort(const QString &port) { Assign(Port, port); }
void TUDPPort::SetClientIp(const QString &ip) { Assign(ClientIp, ip); }
void TUDPPort::SetClientPort(const QString &port) { Assign(ClientPort, port); }

TUDPPort::~TUDPPort()
{
    LeaveList();
    // A failed Connect leaves a Thread behind with Connected false, hence both tests. The call
    // belongs here because a base destructor no longer reaches this class's override.
    if (Connected || Thread)
        Disconnect();
}

void TUDPPort::StopReceive()
{
    // The socket stays open, but the stopped thread object refuses sends too, until Disconnect and
    // a new Connect replace it.
    if (Thread)
        Thread->Stop();
}

void TUDPPort::Connect()
{
    if (Connected) {
        QV_TRACE(QStringLiteral("UDP: Verbindung ist bereits vorhanden"));
        return;
    }
    m_addressGone = false;
    auto socket = std::make_unique<TUdpSocket>();
    QString failure;
    QString why;
    if (!socket->Bind(Ip, Port)) {
        failure = QStringLiteral("UDP:Bind fehlgeschlagen;");
        why = BindErrorText(socket->LastError(), Ip, Port, socket->ErrorText());
    } else {
        QV_TRACE(QStringLiteral("UDP:Bind erfolgreich"));
        if (socket->SetRemote(ClientIp, ClientPort)) {
            QV_TRACE(QStringLiteral("UDP:Connect erfolgreich"));
        } else {
            failure = QStringLiteral("UDP:Connect fehlgeschlagen;");
            why = QString::fromUtf8("Adresse „%1“ oder Port „%2“ der Gegenstelle ist ungültig.")
                      .arg(ClientIp, ClientPort);
        }
    }
    Connected = failure.isEmpty();
    {
        std::lock_guard<std::mutex> lock(m_addressLock);
        // Noted as already applied, so the first send does not parse the same addresses again.
        m_remoteIp = ClientIp;
        m_remotePort = ClientPort;
    }
    SetErrorText(why);
    if (!Connected)
        QV_TRACE(failure, socket->ErrorText());
    m_rcvbufGranted = Connected ? socket->ReceiveBufferGranted() : 0;
    if (Connected && m_rcvbufGranted < TUdpSocket::ReceiveBufferWanted)
        QV_TRACE(QStringLiteral("UDP: Empfangspuffer begrenzt auf"),
                 QString::number(m_rcvbufGranted), QStringLiteral("Bytes"));
    ResetCounts();
    // The socket is null after the move, so everything read from it comes earlier. The thread
    // object is made after a failure too, but StartReceive, Send and SendWire test Connected and
    // leave it alone.
    Thread = std::make_unique<TUDPThread>(this, std::move(socket));
    TQVPort::Connect();
}

void TUDPPort::Disconnect()
{
    if (!Thread)
        return;
    // The order matters: CountUnread reads the same socket and its unguarded drop counter, so the
    // receive thread must have ended, and Close would discard what is still waiting.
    Thread->Stop();
    if (Connected)
        CountUnread();
    Thread->Socket().Close();
    Connected = false;
    Thread.reset();
}

void TUDPPort::CountUnread()
{
    TUdpBatch batch;
    uint64_t frames = 0;
    uint32_t dropped = 0;
    // Bounded: a device that keeps sending cannot hold the close up.
    for (int round = 0; round < 64; ++round) {
        // At up to 64 datagrams a round, 64 rounds take at most 4096. The wait of 0 ms ends the
        // loop as soon as the queue is empty.
        uint32_t d = 0;
        if (Thread->Socket().ReceiveBatch(batch, 0, d) != TUdpSocket::TResult::Datagram) {
            dropped += d;
            break;
        }
        dropped += d;
        for (int i = 0; i < batch.Count(); ++i)
            if (batch.FromRemote(i))
                frames += uint64_t(::CountFrames(QByteArrayView(batch.Data(i), batch.Length(i))));
    }
    // The content of a dropped datagram is unknown, so each counts as one frame.
    if (frames + dropped > 0)
        CountLost(frames + dropped);
}

void TUDPPort::StartReceive()
{
    if (Thread && Connected)
        Thread->Start();
}

bool TUDPPort::Send(const QString &text)
{
    QV_TRACE(QStringLiteral("TUDPPort.Send"));
    if (!Connected || !Thread)
        return false;
    FollowAddress();
    if (Thread->Send(TextToWire(text)))
        return true;
    CountSocketRefusal(1);
    return false;
}

void TUDPPort::SendWire(std::span<const QByteArray> frames)
{
    if (!Connected || !Thread)
        return;
    FollowAddress();
    const qsizetype sent = Thread->SendEach(frames);
    // Frames leave in order: if 7 of 10 were sent, the last 3 are counted as refused.
    if (sent < qsizetype(frames.size()))
        CountSocketRefusal(uint64_t(qsizetype(frames.size()) - sent));
}

void TUDPPort::FollowAddress()
{
    // Every send goes to the addresses as they are now; they are parsed again only when they
    // changed.
    std::lock_guard<std::mutex> lock(m_addressLock);
    // m_addressLock is held while SetRemote takes the socket's RemoteLock. Taking the two in the
    // opposite order elsewhere could deadlock.
    if (m_remoteIp == ClientIp && m_remotePort == ClientPort)
        return;
    m_remoteIp = ClientIp;
    m_remotePort = ClientPort;
    if (!Thread->Socket().SetRemote(ClientIp, ClientPort))
        QV_TRACE(QStringLiteral("UDP.Connect:Fehler beim Senden; "), Thread->Socket().ErrorText());
}

void TUDPPort::CountSocketRefusal(uint64_t frames)
{
    // Has to follow the refused send directly, because the next call on the socket may overwrite
    // the code.
    const int e = Thread->Socket().LastError();
    CountRefused(e == EAGAIN || e == EWOULDBLOCK || e == ENOBUFS ? TSendRefusal::SocketFull
                                                                 : TSendRefusal::Failed,
                 frames);
}

bool TUDPPort::IsLost() const
{
    // A port whose Connect failed was never up, so it does not count as lost.
    return Connected && Thread && TQVPort::AutoReconnect() && (m_addressGone || Thread->Lost());
}

QString TUDPPort::LostReason() const
{
    // Asked first because the socket itself may have seen no error yet, and its text would then be
    // empty.
    if (m_addressGone)
        return QString::fromUtf8("Die Adresse %1 gehört zu keiner Netzwerkschnittstelle dieses "
                                 "Rechners mehr.")
            .arg(Ip);
    if (Thread)
        return QString::fromUtf8("Der Socket meldet: %1").arg(Thread->Socket().ErrorText());
    return TQVPort::LostReason();
}

quint16 TUDPPort::BoundPort() const
{
    return Thread ? Thread->Socket().LocalPort() : 0;
}
