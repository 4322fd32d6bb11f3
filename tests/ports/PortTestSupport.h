#pragma once
// Real peers for the port tests: a pseudo-terminal pair standing in for a serial device, a
// loopback UDP peer, a console sink that records what Decode delivers on channel 0, spies for
// the terminal observer, the port boxes and the terminal view's echo.
#include "uFrameCutter.h"
#include "WiredTerminal.h"
#include "uPorts.h"
#include "uTerminal.h"
#include "uUdpSocket.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class TUDPPort;

namespace porttest {

// A pseudo-terminal pair; the slave path is the "device name" a serial port opens.
class TPty
{
public:
    TPty();
    ~TPty();
    QString SlavePath() const { return m_slavePath; }
    int Master() const { return m_master; }
    // Blocking write of all bytes to the device side.
    bool Write(const QByteArray &bytes);
    // Reads from the device side until n bytes arrived or timeoutMs passed.
    QByteArray Read(qsizetype n, int timeoutMs = 5000);
    // The device vanishes.
    void CloseMaster();

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
};

// Records every channel-0 payload in order; counts a running sequence when asked to.
class TConsoleSpy : public TConsoleSink
{
public:
    bool ConsoleActive() const override { return true; }
    void ConsoleWrite(const QString &text) override;

    // Checking mode: each payload must be the decimal number that follows the previous one.
    void ExpectSequence() { m_sequence = true; }
    int Count() const { return m_count.load(); }
    int OutOfOrder() const { return m_outOfOrder.load(); }
    QStringList Texts() const;

private:
    bool m_sequence = false;
    long long m_next = 0;
    std::atomic<int> m_count{0};
    std::atomic<int> m_outOfOrder{0};
    mutable std::mutex m_lock; // guards m_texts
    QStringList m_texts;
};

class TObserverSpy : public TTerminalObserver
{
public:
    void ShowConnectStatus(uint32_t colour, const QString &caption) override
    {
        Captions << caption;
        Colours.push_back(colour);
    }
    void ShowInterfacePage() override { ++InterfacePageShown; }
    void ShowStatusHint(const QString &text) override { Hints << text; }
    QStringList Captions;
    QStringList Hints;
    std::vector<uint32_t> Colours;
    int InterfacePageShown = 0;
};

class TBoxSpy : public TPortBox
{
public:
    explicit TBoxSpy(std::shared_ptr<std::vector<uint32_t>> log) : m_log(std::move(log)) {}
    void ShowIndicator(uint32_t colour) override
    {
        Visible = true;
        Colour = colour;
        m_log->push_back(colour);
    }
    void HideIndicator() override { Visible = false; }
    void ShowLost(uint64_t lost) override { Lost = lost; }
    void ShowRefused(uint64_t refused, const QString &reason) override
    {
        Refused = refused;
        Reason = reason;
    }
    bool Visible = false;
    uint32_t Colour = 0;
    uint64_t Lost = 0;
    uint64_t Refused = 0;
    QString Reason;

private:
    std::shared_ptr<std::vector<uint32_t>> m_log;
};

class TEchoSpy : public TEchoSink
{
public:
    void AddChars(QByteArrayView chars) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_chars.append(chars);
        m_all.append(chars);
    }
    void AddCommand(const QString &text, bool forwarded) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_commands << (text + (forwarded ? QStringLiteral(" x") : QString()));
        m_all.append('[' + text.toLatin1() + (forwarded ? " x" : "") + ']');
    }
    QByteArray Chars() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return Unshared(m_chars);
    }
    QStringList Commands() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        QStringList copy;
        copy.reserve(m_commands.size());
        for (const QString &c : m_commands)
            copy.append(c);
        return copy;
    }
    // Characters and commands interleaved as they arrived, commands in brackets.
    QByteArray All() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return Unshared(m_all);
    }

private:
    // Copies handed out own their bytes: a shared copy released on the test's thread while the
    // decoding thread appends to the original is a race on the shared block.
    static QByteArray Unshared(const QByteArray &b) { return QByteArray(b.constData(), b.size()); }

    mutable std::mutex m_lock;
    QByteArray m_chars;
    QByteArray m_all;
    QStringList m_commands;
};

// A terminal with a console spy installed as the program's single terminal, and no ports left
// behind when it goes.
class TTerminalRig
{
public:
    TTerminalRig();
    ~TTerminalRig();
    TWiredTerminal Term;
    TConsoleSpy Console;
    // Value of a channel, read under DecodeLock.
    double Value(int channel);
    QString Text(int channel);
};

// A UDP peer on 127.0.0.x with an OS-chosen port.
std::unique_ptr<TUdpSocket> MakePeer(const QString &ip = QStringLiteral("127.0.0.1"));
// A UDP port on 127.0.0.1 with an OS-chosen port that sends to peer, not yet connected; the
// port list owns it.
TUDPPort *NewUdpPortFor(const TUdpSocket &peer);

// Bytes the system holds for the UDP socket bound to 127.0.0.1:port, not yet read by it (what
// the system counts against the receive buffer); -1 when there is no such socket.
qint64 UdpReceiveQueue(quint16 port);

} // namespace porttest
