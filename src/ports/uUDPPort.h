#pragma once
// The UDP port kind: a socket bound to the own address, every frame sent as one datagram to the
// remote device, and a receive thread that frames each datagram from the remote address.
#include "uPorts.h"
#include "uUdpSocket.h"

#include <QByteArrayView>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class TUDPPort;

class TUDPThread
{
public:
    // Created suspended: the thread runs from Start on.
    TUDPThread(TUDPPort *port, std::unique_ptr<TUdpSocket> socket);
    ~TUDPThread(); // stops and joins
    TUDPThread(const TUDPThread &) = delete;
    TUDPThread &operator=(const TUDPThread &) = delete;

    void Start();
    // Asks the thread to stop and waits until it has ended.
    void Stop();
    bool StopRequested() const { return m_stop.load(); }
    // The socket failed in a way that outlasts a retry (its address or interface is gone);
    // only noticed while lost ports are reconnected.
    bool Lost() const { return m_lost.load(); }

    // Any thread: one datagram, written at once (the system call is safe from several threads
    // and never waits). False when the socket refused it; the port counts why.
    bool Send(QByteArrayView text);
    // Any thread: each frame a datagram of its own; how many left, from the first on.
    qsizetype SendEach(std::span<const QByteArray> frames);

    TUdpSocket &Socket() { return *m_socket; }

private:
    void Run();

    TUDPPort *m_port;
    std::unique_ptr<TUdpSocket> m_socket;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_lost{false};
    std::thread m_thread;
};

// A receive error that means the bound address or its interface went away.
bool IsUdpLostCode(int code);

class TUDPPort : public TQVPort
{
public:
    TUDPPort();
    ~TUDPPort() override;

    TPortKind Kind() const override { return TPortKind::Udp; }
    void Connect() override;
    void Disconnect() override;
    void StartReceive() override;
    void StopReceive() override;
    bool Send(const QString &text) override;
    void SendWire(std::span<const QByteArray> frames) override;
    QString Title() const override { return Ip + u':' + Port; }
    // A UDP port is lost only while lost ports are reconnected: its socket failed for good,
    // or its own address left the machine (AddressGone). Otherwise errors are ignored.
    bool IsLost() const override;
    QString LostReason() const override;
    // User-interface thread: the address the socket is bound to is no longer the machine's.
    void AddressGone() { m_addressGone = true; }

    // The bound port, useful when Port is "0" and the system chose one; 0 when not connected.
    quint16 BoundPort() const;
    // The receive buffer the system granted at the last Connect (it may be far below
    // TUdpSocket::ReceiveBufferWanted); 0 when that Connect failed.
    int ReceiveBufferGranted() const { return m_rcvbufGranted; }

    // Addresses go to the socket layer as text, unchecked; they take effect at the next
    // Connect, except that every send reads ClientIp and ClientPort anew.
    QString GetIp() const { return Ip; }
    void SetIp(const QString &ip);
    QString GetPort() const { return Port; }
    void SetPort(const QString &port);
    QString GetClientIp() const { return ClientIp; }
    void SetClientIp(const QString &ip);
    QString GetClientPort() const { return ClientPort; }
    void SetClientPort(const QString &port);

    std::unique_ptr<TUDPThread> Thread;
    QString Ip = QStringLiteral("192.168.2.8");
    QString Port = QStringLiteral("15005");
    QString ClientIp = QStringLiteral("192.168.2.7");
    QString ClientPort = QStringLiteral("15005");

private:
    void Assign(QString &field, const QString &value);
    // Sets the socket's remote address anew when the address fields changed since.
    void FollowAddress();
    // Counts a refusal by the socket's last error.
    void CountSocketRefusal(uint64_t frames);
    // Counts the complete frames still waiting in the socket when it closes as lost.
    void CountUnread();

    // Guards the address fields while a setter writes them on the user-interface thread: an
    // in/out channel sends from a receive thread and reads ClientIp and ClientPort there. The
    // socket's remote address follows them at the next send (m_remoteIp, m_remotePort: what it
    // was last set to).
    mutable std::mutex m_addressLock;
    QString m_remoteIp;
    QString m_remotePort;

    int m_rcvbufGranted = 0;
    bool m_addressGone = false; // user-interface thread; cleared by Connect
};
