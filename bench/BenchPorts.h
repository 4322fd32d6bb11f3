#pragma once
// The devices the port benchmarks talk to: a loopback UDP port aimed at a peer socket, and a
// serial port on the slave side of a raw pseudo-terminal whose master plays the device.
#include "uComPort.h"
#include "uUDPPort.h"
#include "uUdpSocket.h"

#include <pty.h>
#include <termios.h>
#include <unistd.h>

// A UDP port on 127.0.0.1 with a port the system chooses, sending to peer; connected, not yet
// receiving. The port list owns it.
inline TUDPPort *OpenUdpPort(const TUdpSocket &peer)
{
    auto *port = new TUDPPort;
    port->Ip = QStringLiteral("127.0.0.1");
    port->Port = QStringLiteral("0");
    port->ClientIp = QStringLiteral("127.0.0.1");
    port->ClientPort = QString::number(peer.LocalPort());
    port->Connect();
    return port;
}

// A raw pseudo-terminal pair; Master is the device's side.
class TBenchPty
{
public:
    TBenchPty()
    {
        char name[256] = {};
        if (::openpty(&Master, &m_slave, name, nullptr, nullptr) != 0)
            return;
        termios tio{};
        ::tcgetattr(m_slave, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(m_slave, TCSANOW, &tio);
        Name = QString::fromLocal8Bit(name);
    }
    ~TBenchPty()
    {
        if (Master >= 0) {
            ::close(Master);
            ::close(m_slave);
        }
    }
    TBenchPty(const TBenchPty &) = delete;
    TBenchPty &operator=(const TBenchPty &) = delete;
    bool IsOpen() const { return !Name.isEmpty(); }
    // A serial port on the slave side, connected, not yet receiving; the port list owns it.
    TComPort *OpenPort() const
    {
        auto *port = new TComPort;
        port->Port = Name;
        port->Connect();
        return port;
    }
    // Blocking write of all bytes from the device's side.
    void Write(const QByteArray &bytes) const
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(Master, bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0)
                return;
            done += n;
        }
    }

    int Master = -1;
    QString Name;

private:
    int m_slave = -1;
};
