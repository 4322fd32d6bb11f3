#pragma once
// A thin UDP socket: bind to a local address given as text, a remote address that sends go to,
// datagrams sent and received whole. Receive runs on the receive thread while sends and
// SetRemote come from the user-interface thread; the remote address is guarded by RemoteLock
// and the error code is atomic, the descriptor itself is safe to share.
#include <QByteArrayView>
#include <QHostAddress>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <sys/socket.h>

struct mmsghdr;

// The datagrams taken in one wake-up of a receive thread, each in a slot of its own that is
// reused for the next wake-up.
class TUdpBatch
{
public:
    static constexpr int Capacity = 64;
    static constexpr qsizetype SlotBytes = 65536; // more than any UDP payload

    TUdpBatch();
    ~TUdpBatch();
    TUdpBatch(const TUdpBatch &) = delete;
    TUdpBatch &operator=(const TUdpBatch &) = delete;

    int Count() const { return m_count; }
    char *Data(int i) const { return m_buffer.get() + qsizetype(i) * SlotBytes; }
    qsizetype Length(int i) const;
    // True when datagram i came from the socket's remote address.
    bool FromRemote(int i) const { return m_fromRemote[size_t(i)]; }

private:
    friend class TUdpSocket;
    struct TSlots;
    std::unique_ptr<char[]> m_buffer; // not zeroed: only what arrives is touched
    std::unique_ptr<TSlots> m_slots;
    bool m_fromRemote[Capacity] = {};
    int m_count = 0;
};

class TUdpSocket
{
public:
    TUdpSocket() = default;
    ~TUdpSocket();
    TUdpSocket(const TUdpSocket &) = delete;
    TUdpSocket &operator=(const TUdpSocket &) = delete;

    // ip and port as text; port "0" lets the system choose (LocalPort tells which).
    bool Bind(const QString &ip, const QString &port);
    bool SetRemote(const QString &ip, const QString &port);
    // Never waits: a full send buffer refuses the datagram (LastError EAGAIN).
    bool Send(QByteArrayView datagram);
    // Each entry as a datagram of its own, several per system call. Returns how many left, from
    // the first on; the rest were refused (LastError says why).
    qsizetype SendEach(std::span<const QByteArray> datagrams);

    enum class TResult { Datagram, Timeout, Error };
    // Waits at most timeoutMs for one datagram; a longer datagram than capacity is cut.
    TResult Receive(char *buffer, qsizetype capacity, qsizetype &length, QHostAddress &sender,
                    int timeoutMs);
    // True when sender is the remote address (the port does not matter).
    bool FromRemote(const QHostAddress &sender) const;
    // Takes every datagram waiting, up to the batch's capacity, waiting at most timeoutMs for
    // the first. Datagram when at least one was taken. dropped receives how many datagrams the
    // system discarded for this socket since the previous call (a full receive buffer).
    TResult ReceiveBatch(TUdpBatch &batch, int timeoutMs, uint32_t &dropped);

    // The receive buffer Bind asks for, and what the system granted (it caps the request at
    // its limit, net.core.rmem_max on Linux). Both 0 before Bind.
    static constexpr int ReceiveBufferWanted = 4 << 20; // rides out bursts while Decode is busy
    int ReceiveBufferGranted() const { return m_rcvbufGranted.load(); }

    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    quint16 LocalPort() const;
    int LastError() const { return m_lastError.load(); }
    QString ErrorText() const;

private:
    bool Fail(int code);
    // The remote address as the socket's family needs it; false without one.
    bool RemoteAddress(sockaddr_storage &sa, socklen_t &len);

    int m_fd = -1; // set by Bind and Close only, both before and after the receive thread runs
    bool m_v6 = false; // the socket's family, set with m_fd
    std::atomic<int> m_lastError{0};
    std::atomic<int> m_rcvbufGranted{0};
    uint32_t m_dropsSeen = 0; // the system's drop counter at the last datagram; receive thread
    mutable std::mutex RemoteLock; // guards the remote address
    QHostAddress m_remote;
    quint16 m_remotePort = 0;
};
