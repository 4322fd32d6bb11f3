/*
 * Wraps a non-blocking IPv4 or IPv6 datagram socket whose addresses arrive as text. Bind opens the
 * descriptor and fixes its family, SetRemote stores the destination, and the sends fetch it
 * through RemoteAddress in the form that family needs. The receive side fills a batch of reused
 * slots, marks which datagrams came from the remote host and works out how many the system
 * dropped. Failures in binding, sending and receiving leave an errno code in m_lastError. The
 * descriptor has no lock, so Bind and Close must not run beside sends or receives.
 */
#include "uUdpSocket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Takes 0 to 65535, with or without spaces around it; "65536", "-1" and an empty text fail and
// leave port untouched. Whether 0 is acceptable is the caller's decision: Bind allows it,
// SetRemote does not.
bool ParsePort(const QString &text, quint16 &port)
{
    bool ok = false;
    const uint v = text.trimmed().toUInt(&ok);
    if (!ok || v > 65535)
        return false;
    port = quint16(v);
    return true;
}

// Qt gives ports and IPv4 addresses in host byte order, so they are swapped to network order; an
// IPv6 address is already a byte sequence in network order and is copied as it is. The result is
// the length for the family used, not the size of the storage.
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

// Returns false so that a bool method can note the code and leave in one statement.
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
    // The old socket is given up first, so a failed Bind leaves the object closed rather than on
    // its former port.
    Close();
    QHostAddress address;
    quint16 p = 0;
    // Only literal addresses pass, as setAddress does not resolve host names. No system call has
    // failed at this point, so the code is set by hand.
    if (!address.setAddress(ip.trimmed()) || !ParsePort(port, p))
        return Fail(EINVAL);
    const int family = address.protocol() == QAbstractSocket::IPv6Protocol ? AF_INET6 : AF_INET;
    // Non-blocking, so that a full send buffer gives EAGAIN instead of holding the caller; waiting
    // for input is left to poll.
    const int fd = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return Fail(errno);
    // The system caps the buffer at its limit without an error: read back what it granted.
    // Linux reports twice the size granted (the rest is its bookkeeping); halved, the figure
    // compares with the request.
    const int size = ReceiveBufferWanted;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    int granted = 0;
    socklen_t grantedLen = sizeof granted;
    // For example, a request for 4194304 bytes that is capped at 212992 reads back as 425984 and
    // is stored as 212992.
    if (::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &granted, &grantedLen) == 0)
        m_rcvbufGranted.store(granted / 2);
    // Each datagram then carries the count of datagrams the system dropped for this socket.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on);
    // The system counts drops per socket, so a new descriptor starts from 0 and a total kept from
    // the old one would spoil the first difference.
    m_dropsSeen = 0;
    sockaddr_storage sa;
    const socklen_t len = ToSockaddr(address, p, sa);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&sa), len) != 0) {
        // Saved before close, which may change errno.
        const int e = errno;
        ::close(fd);
        return Fail(e);
    }
    // Set only after bind succeeded, so the other methods never see an unbound descriptor; until
    // here each failure has to close fd itself.
    m_fd = fd;
    m_v6 = family == AF_INET6;
    m_lastError.store(0);
    return true;
}

bool TUdpSocket::SetRemote(const QString &ip, const QString &port)
{
    QHostAddress address;
    quint16 p = 0;
    // Port 0 is refused because m_remotePort == 0 means that no remote address is set.
    if (!address.setAddress(ip.trimmed()) || !ParsePort(port, p) || p == 0)
        return Fail(EINVAL);
    // Address and port change together under the lock, so no reader pairs a new address with an
    // old port. Invalid text has returned before this and leaves the earlier remote in place.
    std::lock_guard<std::mutex> lock(RemoteLock);
    m_remote = address;
    m_remotePort = p;
    m_lastError.store(0);
    return true;
}

bool TUdpSocket::RemoteAddress(sockaddr_storage &sa, socklen_t &len)
{
    {
        std::lock_guard<std::mutex> lock(RemoteLock);
        if (m_remotePort == 0)
            return Fail(EDESTADDRREQ);
        len = ToSockaddr(m_remote, m_remotePort, sa);
    }
    // A v4 remote on a v6 socket goes as a mapped address.
    if (sa.ss_family == AF_INET && m_v6) {
        const auto *s4 = reinterpret_cast<const sockaddr_in *>(&sa);
        const QHostAddress v4(ntohl(s4->sin_addr.s_addr));
        const quint16 port = ntohs(s4->sin_port);
        sockaddr_storage mapped;
        // The mapped form is ten zero bytes, two bytes of 0xff and then the four IPv4 bytes. The
        // length changes with it, since the structure is now a sockaddr_in6.
        len = ToSockaddr(QHostAddress(v4.toIPv6Address()), port, mapped);
        sa = mapped;
    }
    return true;
}

bool TUdpSocket::Send(QByteArrayView datagram)
{
    if (m_fd < 0)
        return Fail(EBADF);
    sockaddr_storage sa;
    socklen_t len;
    if (!RemoteAddress(sa, len))
        return false;
    for (;;) {
        const ssize_t n = ::sendto(m_fd, datagram.data(), size_t(datagram.size()), 0,
                                   reinterpret_cast<sockaddr *>(&sa), len);
        // A datagram leaves whole or not at all, so n needs no comparison with the size; 0 is the
        // normal result for an empty one.
        if (n >= 0)
            break;
        // An interrupted call has sent nothing, so repeating it does not duplicate the datagram.
        if (errno == EINTR)
            continue;
        return Fail(errno);
    }
    m_lastError.store(0);
    return true;
}

qsizetype TUdpSocket::SendEach(std::span<const QByteArray> datagrams)
{
    if (m_fd < 0) {
        Fail(EBADF);
        return 0;
    }
    sockaddr_storage sa;
    socklen_t len;
    if (!RemoteAddress(sa, len))
        return 0;
    constexpr size_t Chunk = 64;
    mmsghdr msgs[Chunk];
    iovec iov[Chunk];
    qsizetype done = 0;
    while (size_t(done) < datagrams.size()) {
        const size_t n = std::min(Chunk, datagrams.size() - size_t(done));
        for (size_t i = 0; i < n; ++i) {
            const QByteArray &d = datagrams[size_t(done) + i];
            // The entry points at the caller's bytes without copying them, so the frames must stay
            // unchanged until the call returns. The cast is needed because iovec has no const
            // pointer; sending only reads.
            iov[i] = {const_cast<char *>(d.constData()), size_t(d.size())};
            msgs[i] = {};
            msgs[i].msg_hdr.msg_name = &sa;
            msgs[i].msg_hdr.msg_namelen = len;
            msgs[i].msg_hdr.msg_iov = &iov[i];
            msgs[i].msg_hdr.msg_iovlen = 1;
        }
        const int sent = ::sendmmsg(m_fd, msgs, unsigned(n), 0);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0) {
            Fail(errno);
            return done;
        }
        // Fewer than n is not yet a failure. If the first call takes 40 of 150 datagrams, the next
        // one covers entries 40 to 103, and an error shows once a call cannot send even its first
        // entry.
        done += sent;
    }
    m_lastError.store(0);
    return done;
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
        // poll can announce a datagram that the system then discards, for example over a bad
        // checksum, so finding nothing here counts as a timeout.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return TResult::Timeout;
        Fail(errno);
        return TResult::Error;
    }
    length = n;
    sender = QHostAddress(reinterpret_cast<const sockaddr *>(&from));
    return TResult::Datagram;
}

namespace {
// A host address in the form the remote check compares: a v4-mapped v6 address as v4.
struct THostKey
{
    bool V4 = true;
    quint32 A4 = 0;
    Q_IPV6ADDR A6{};
    bool operator==(const THostKey &o) const
    {
        // V4 selects the field that counts; the other one is not compared.
        return V4 == o.V4 && (V4 ? A4 == o.A4 : std::memcmp(A6.c, o.A6.c, 16) == 0);
    }
};

// An IPv4 sender reaches an IPv6 socket in mapped form. Without the reduction to V4 it would never
// equal a remote that was entered as an IPv4 address.
THostKey KeyOfV6(const quint8 *bytes)
{
    static constexpr quint8 Mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    THostKey k;
    if (std::memcmp(bytes, Mapped, 12) == 0) {
        // Bytes 10, 0, 0, 5 give 0x0A000005, the same host-order value that toIPv4Address and
        // ntohl yield in the KeyOf functions.
        k.A4 = quint32(bytes[12]) << 24 | quint32(bytes[13]) << 16 | quint32(bytes[14]) << 8 |
               quint32(bytes[15]);
        return k;
    }
    k.V4 = false;
    std::memcpy(k.A6.c, bytes, 16);
    return k;
}

THostKey KeyOf(const QHostAddress &a)
{
    if (a.protocol() == QAbstractSocket::IPv4Protocol) {
        THostKey k;
        k.A4 = a.toIPv4Address();
        return k;
    }
    const Q_IPV6ADDR raw = a.toIPv6Address();
    return KeyOfV6(raw.c);
}

THostKey KeyOf(const sockaddr_storage &sa)
{
    if (sa.ss_family == AF_INET6)
        return KeyOfV6(reinterpret_cast<const sockaddr_in6 *>(&sa)->sin6_addr.s6_addr);
    THostKey k;
    k.A4 = ntohl(reinterpret_cast<const sockaddr_in *>(&sa)->sin_addr.s_addr);
    return k;
}

constexpr size_t ControlBytes = 64; // room for the drop counter's control message
} // namespace

// Entry i of each array belongs to slot i. Control is aligned because the system's message headers
// are read in place there.
struct TUdpBatch::TSlots
{
    mmsghdr Msgs[Capacity];
    iovec Iov[Capacity];
    sockaddr_storage From[Capacity];
    alignas(cmsghdr) char Control[Capacity][ControlBytes];
};

// 64 slots of 65536 bytes make 4194304 bytes, allocated once so that a wake-up needs no memory of
// its own.
TUdpBatch::TUdpBatch()
    : m_buffer(new char[size_t(Capacity) * size_t(SlotBytes)]), m_slots(std::make_unique<TSlots>())
{
    // With too little room the system would cut the control message off and the drop count would
    // be missing.
    static_assert(CMSG_SPACE(sizeof(uint32_t)) <= ControlBytes);
}

// Defined here because unique_ptr can delete TSlots only where the type is complete.
TUdpBatch::~TUdpBatch() = default;

qsizetype TUdpBatch::Length(int i) const { return qsizetype(m_slots->Msgs[i].msg_len); }

TUdpSocket::TResult TUdpSocket::ReceiveBatch(TUdpBatch &batch, int timeoutMs, uint32_t &dropped)
{
    // Cleared first, so that after Timeout or Error the batch does not show the datagrams of an
    // earlier call.
    batch.m_count = 0;
    dropped = 0;
    if (m_fd < 0) {
        Fail(EBADF);
        return TResult::Error;
    }
    TUdpBatch::TSlots &s = *batch.m_slots;
    // The headers are rebuilt for each call because recvmmsg overwrites the name length, control
    // length and flags; reused as they are, they would offer too little room.
    const auto take = [&] {
        for (int i = 0; i < TUdpBatch::Capacity; ++i) {
            s.Iov[i] = {batch.Data(i), size_t(TUdpBatch::SlotBytes)};
            msghdr &h = s.Msgs[i].msg_hdr;
            h = {};
            h.msg_name = &s.From[i];
            h.msg_namelen = sizeof(sockaddr_storage);
            h.msg_iov = &s.Iov[i];
            h.msg_iovlen = 1;
            h.msg_control = s.Control[i];
            h.msg_controllen = ControlBytes;
            s.Msgs[i].msg_len = 0;
        }
        return ::recvmmsg(m_fd, s.Msgs, TUdpBatch::Capacity, MSG_DONTWAIT, nullptr);
    };
    // Datagrams already waiting are taken without a poll; only an empty queue waits.
    int n = take();
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd p{m_fd, POLLIN, 0};
        const int r = ::poll(&p, 1, timeoutMs);
        if (r == 0 || (r < 0 && errno == EINTR))
            return TResult::Timeout;
        if (r < 0) {
            Fail(errno);
            return TResult::Error;
        }
        n = take();
    }
    if (n <= 0) {
        // errno has a meaning only when n is negative, so 0 is tested first. The second take can
        // also come back empty, which ends here as a timeout.
        if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return TResult::Timeout;
        Fail(errno);
        return TResult::Error;
    }
    THostKey remote;
    bool haveRemote;
    {
        // The remote is turned into a key once, so the lock is held briefly and the whole batch is
        // compared with the same address.
        std::lock_guard<std::mutex> lock(RemoteLock);
        haveRemote = m_remotePort != 0;
        if (haveRemote)
            remote = KeyOf(m_remote);
    }
    bool counted = false;
    // Starts from the last known total, and each counter found replaces it, so the last one in the
    // batch decides. Without any counter message m_dropsSeen stays as it is.
    uint32_t dropsNow = m_dropsSeen;
    for (int i = 0; i < n; ++i) {
        msghdr &h = s.Msgs[i].msg_hdr;
        batch.m_fromRemote[i] = haveRemote && KeyOf(s.From[i]) == remote;
        if (h.msg_flags & MSG_TRUNC)
            ++dropped; // cannot happen with slots above the largest payload; counted if it does
        for (cmsghdr *c = CMSG_FIRSTHDR(&h); c; c = CMSG_NXTHDR(&h, c)) {
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SO_RXQ_OVFL) {
                std::memcpy(&dropsNow, CMSG_DATA(c), sizeof dropsNow);
                counted = true;
            }
        }
    }
    if (counted) {
        // With m_dropsSeen at 4294967290 and dropsNow at 4, the unsigned difference is 10.
        dropped += dropsNow - m_dropsSeen; // the counter wraps; the difference stays right
        m_dropsSeen = dropsNow;
    }
    batch.m_count = n;
    m_lastError.store(0);
    return TResult::Datagram;
}

bool TUdpSocket::FromRemote(const QHostAddress &sender) const
{
    std::lock_guard<std::mutex> lock(RemoteLock);
    // The conversion lets a mapped IPv6 sender equal an IPv4 remote, the rule that THostKey
    // applies to batches.
    return m_remotePort != 0 && sender.isEqual(m_remote, QHostAddress::ConvertV4MappedToIPv4);
}

void TUdpSocket::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        // Keeps a second Close, or the destructor after it, from closing a descriptor number that
        // the system has since given to something else.
        m_fd = -1;
    }
}

quint16 TUdpSocket::LocalPort() const
{
    if (m_fd < 0)
        return 0;
    sockaddr_storage sa;
    socklen_t len = sizeof sa;
    // The system is asked because Bind with port 0 leaves the choice to it.
    if (::getsockname(m_fd, reinterpret_cast<sockaddr *>(&sa), &len) != 0)
        return 0;
    if (sa.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6 *>(&sa)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in *>(&sa)->sin_port);
}
