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
#include <mutex>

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
    bool Send(QByteArrayView datagram);

    enum class TResult { Datagram, Timeout, Error };
    // Waits at most timeoutMs for one datagram; a longer datagram than capacity is cut.
    TResult Receive(char *buffer, qsizetype capacity, qsizetype &length, QHostAddress &sender,
                    int timeoutMs);
    // True when sender is the remote address (the port does not matter).
    bool FromRemote(const QHostAddress &sender) const;

    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    quint16 LocalPort() const;
    int LastError() const { return m_lastError.load(); }
    QString ErrorText() const;

private:
    bool Fail(int code);

    int m_fd = -1; // set by Bind and Close only, both before and after the receive thread runs
    std::atomic<int> m_lastError{0};
    mutable std::mutex RemoteLock; // guards the remote address
    QHostAddress m_remote;
    quint16 m_remotePort = 0;
};
