#include "uUdpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int ReceiveBufferBytes = 4 << 20; // rides out bursts while Decode is busy

bool ParsePort(const QString &text, quint16 &port)
{
    bool ok = false;
    const uint v = text.trimmed().toUInt(&ok);
    if (!ok || v > 65535)
        return false;
    port = quint16(v);
    return true;
}

socklen_t ToSockaddr(const QHostAddress &a, quint16 port, sockaddr_storage &out)
{
    std::memset(&out, 0, sizeof out);
    if (a.protocol() == QAbstractSocket::IPv6Protocol) {
        auto *s6 = reinterpret_cast<sockaddr_in6 *>(&out);
        s6->sin6_family = AF_INET6;
        s6->sin6_port = htons(port);
        const Q_IPV6ADDR raw = a.toIPv6Address();
        std::memcpy(&s6->sin6_addr, raw.c, 16);
        return sizeof(sockaddr_in6);
    }
    auto *s4 = reinterpret_cast<sockaddr_in *>(&out);
    s4->sin_family = AF_INET;
    s4->sin_port = htons(port);
    s4->sin_addr.s_addr = htonl(a.toIPv4Address());
    return sizeof(sockaddr_in);
}
} // namespace

TUdpSocket::~TUdpSocket() { Close(); }

bool TUdpSocket::Fail(int code)
{
    m_lastError.store(code);
    return false;
}

QString TUdpSocket::ErrorText() const
{
    const int code = m_lastError.load();
    return code == 0 ? QString() : QString::fromLocal8Bit(std::strerror(code));
}

bool TUdpSocket::Bind(const QString &ip, const QString &port)
{
    Close();
    QHostAddress address;
    quint16 p = 0;
    if (!address.setAddress(ip.trimmed()) || !ParsePort(port, p))
        return Fail(EINVAL);
    const int family = address.protocol() == QAbstractSocket::IPv6Protocol ? AF_INET6 : AF_INET;
    const int fd = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return Fail(errno);
    const int size = ReceiveBufferBytes;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    sockaddr_storage sa;
    const socklen_t len = ToSockaddr(address, p, sa);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&sa), len) != 0) {
        const int e = errno;
        ::close(fd);
        return Fail(e);
    }
    m_fd = fd;
    m_lastError.store(0);
    return true;
}

bool TUdpSocket::SetRemote(const QString &ip, const QString &port)
{
    QHostAddress address;
    quint16 p = 0;
    if (!address.setAddress(ip.trimmed()) || !ParsePort(port, p) || p == 0)
        return Fail(EINVAL);
    std::lock_guard<std::mutex> lock(RemoteLock);
    m_remote = address;
    m_remotePort = p;
    m_lastError.store(0);
    return true;
}

bool TUdpSocket::Send(QByteArrayView datagram)
{
    if (m_fd < 0)
        return Fail(EBADF);
    sockaddr_storage sa;
    socklen_t len;
    {
        std::lock_guard<std::mutex> lock(RemoteLock);
        if (m_remotePort == 0)
            return Fail(EDESTADDRREQ);
        len = ToSockaddr(m_remote, m_remotePort, sa);
    }
    // A v4 remote on a v6 socket goes as a mapped address.
    sockaddr_storage mapped;
    if (sa.ss_family == AF_INET) {
        sockaddr_in6 probe{};
        socklen_t probeLen = sizeof probe;
        if (::getsockname(m_fd, reinterpret_cast<sockaddr *>(&probe), &probeLen) == 0 &&
            probe.sin6_family == AF_INET6) {
            const auto *s4 = reinterpret_cast<const sockaddr_in *>(&sa);
            QHostAddress v4(ntohl(s4->sin_addr.s_addr));
            QHostAddress v6(v4.toIPv6Address());
            len = ToSockaddr(v6, ntohs(s4->sin_port), mapped);
            sa = mapped;
        }
    }
    for (;;) {
        const ssize_t n = ::sendto(m_fd, datagram.data(), size_t(datagram.size()), 0,
                                   reinterpret_cast<sockaddr *>(&sa), len);
        if (n >= 0)
            break;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd p{m_fd, POLLOUT, 0};
            if (::poll(&p, 1, 100) > 0)
                continue;
        }
        return Fail(errno);
    }
    m_lastError.store(0);
    return true;
}

TUdpSocket::TResult TUdpSocket::Receive(char *buffer, qsizetype capacity, qsizetype &length,
                                        QHostAddress &sender, int timeoutMs)
{
    length = 0;
    if (m_fd < 0) {
        Fail(EBADF);
        return TResult::Error;
    }
    pollfd p{m_fd, POLLIN, 0};
    const int r = ::poll(&p, 1, timeoutMs);
    if (r == 0)
        return TResult::Timeout;
    if (r < 0) {
        Fail(errno);
        return TResult::Error;
    }
    sockaddr_storage from;
    socklen_t fromLen = sizeof from;
    const ssize_t n = ::recvfrom(m_fd, buffer, size_t(capacity), 0,
                                 reinterpret_cast<sockaddr *>(&from), &fromLen);
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return TResult::Timeout;
        Fail(errno);
        return TResult::Error;
    }
    length = n;
    sender = QHostAddress(reinterpret_cast<const sockaddr *>(&from));
    return TResult::Datagram;
}

bool TUdpSocket::FromRemote(const QHostAddress &sender) const
{
    std::lock_guard<std::mutex> lock(RemoteLock);
    return m_remotePort != 0 && sender.isEqual(m_remote, QHostAddress::ConvertV4MappedToIPv4);
}

void TUdpSocket::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

quint16 TUdpSocket::LocalPort() const
{
    if (m_fd < 0)
        return 0;
    sockaddr_storage sa;
    socklen_t len = sizeof sa;
    if (::getsockname(m_fd, reinterpret_cast<sockaddr *>(&sa), &len) != 0)
        return 0;
    if (sa.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6 *>(&sa)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in *>(&sa)->sin_port);
}
