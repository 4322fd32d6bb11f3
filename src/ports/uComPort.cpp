/*
 * Runs a serial port: a thread of its own opens, configures, reads and closes the device, while
 * TComPort holds the settings and starts and stops that thread. Connect creates the thread and
 * waits for the result of opening; bytes are read only after StartReceive. Incoming bytes go
 * through the frame cutter to the decoder, outgoing frames through a queue that the same thread
 * flushes. A read failure sets flags that IsLost and LostReason look at, and the thread object
 * stays until Disconnect. The remaining functions list the devices present and word the messages.
 */
#include "uComPort.h"

#include "uDebugTrace.h"
#include "uFileLoader.h"
#include "uFrameCutter.h"
#include "uReceiveClock.h"
#include "uPortSections.h"
#include "uTerminal.h"
#include "uWireText.h"

#include <QEventLoop>
#include <QFile>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {
constexpr int PollMs = 10;
constexpr int SettleMs = 100;       // the device gets this long after configuring
constexpr qint64 ReadChunk = 4096;
constexpr auto OverrunCheck = std::chrono::milliseconds(250);

std::mutex g_handlerLock; // guards the handler
TComPort::TLastErrorHandler &Handler()
{
    static TComPort::TLastErrorHandler handler;
    return handler;
}

// On false, serial may hold an error or, for a value outside the ranges tested here, none; Run
// gives the second case a code of its own.
bool Configure(QSerialPort &serial, const TSerialSettings &s)
{
    QSerialPort::Parity parity;
    switch (s.Parity) {
    case 'N': parity = QSerialPort::NoParity; break;
    case 'E': parity = QSerialPort::EvenParity; break;
    case 'O': parity = QSerialPort::OddParity; break;
    case 'M': parity = QSerialPort::MarkParity; break;
    case 'S': parity = QSerialPort::SpaceParity; break;
    default: return false;
    }
    QSerialPort::StopBits stop;
    switch (s.Stopbit) {
    case 0: stop = QSerialPort::OneStop; break;
    case 1: stop = QSerialPort::OneAndHalfStop; break;
    case 2: stop = QSerialPort::TwoStop; break;
    default: return false;
    }
    if (s.Databit < 5 || s.Databit > 8 || s.Baudrate <= 0)
        return false;
    if (!(serial.setBaudRate(s.Baudrate) &&
          serial.setDataBits(static_cast<QSerialPort::DataBits>(s.Databit)) &&
          serial.setParity(parity) && serial.setStopBits(stop) &&
          serial.setFlowControl(QSerialPort::NoFlowControl)))
        return false;
    // The device keeps the mark/space flag of whoever used it last, which turns even and odd
    // parity into space and mark; setting the parity leaves it alone, so it is cleared here.
    if (parity == QSerialPort::MarkParity || parity == QSerialPort::SpaceParity)
        return true;
    termios tio{};
    const int fd = int(serial.handle());
    if (::tcgetattr(fd, &tio) != 0)
        return false;
    if (!(tio.c_cflag & CMSPAR))
        return true;
    tio.c_cflag &= ~tcflag_t(CMSPAR);
    return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

} // namespace

bool IsSerialLostCode(int code)
{
    return code == QSerialPort::ResourceError || code == QSerialPort::DeviceNotFoundError;
}

namespace {
// Overruns the serial driver counted (the UART's and its own buffer's): bytes lost because the
// program did not read in time. False where the device keeps no such count (a pseudo-terminal).
bool ReadOverruns(int fd, uint64_t &count)
{
    serial_icounter_struct ic{};
    if (::ioctl(fd, TIOCGICOUNT, &ic) != 0)
        return false;
    // The driver's counts are int; going through unsigned keeps one that has wrapped from being
    // widened as a negative number: -1 becomes 4294967295.
    count = uint64_t(unsigned(ic.overrun)) + uint64_t(unsigned(ic.buf_overrun));
    return true;
}

} // namespace
bool IsSerialTimeoutCode(int code) { return code == QSerialPort::TimeoutError; }

// A plain read error counts as a loss only together with a hang-up; alone it is reported.
TReadErrorAction ReadErrorAction(int code, bool hungUp)
{
    if (code == QSerialPort::NoError || IsSerialTimeoutCode(code))
        return TReadErrorAction::Continue;
    if (IsSerialLostCode(code) || (code == QSerialPort::ReadError && hungUp))
        return TReadErrorAction::Lost;
    // An error that persists would otherwise open a new box right after each one is closed.
    return TReadErrorAction::Report;
}

// ---- TComThread ----

TComThread::TComThread(TComPort *port, TSerialSettings settings) : m_port(port)
{
    // Started in the body, when the lock, the condition and the queue already exist. The thread
    // gets its own copy of the settings, so later changes to the port do not reach it.
    m_thread = std::thread([this, s = std::move(settings)] { Run(s); });
}

TComThread::~TComThread() { Stop(); }

// Blocks until Run has tried to open the device, which on success includes the settling time.
int TComThread::OpenError()
{
    std::unique_lock<std::mutex> lock(m_stateLock);
    m_stateChanged.wait(lock, [this] { return m_openDone; });
    return m_openError;
}

void TComThread::Start()
{
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        m_started = true;
    }
    m_stateChanged.notify_all();
}

// May be called again, as a thread already joined is skipped. The thread itself must not call it,
// since it would join itself.
void TComThread::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        // Set under the lock although it is atomic: otherwise Run could find it false, miss the
        // notification and then go to sleep.
        m_stop.store(true);
    }
    m_stateChanged.notify_all();
    m_queue.Wake();
    if (m_thread.joinable())
        m_thread.join();
}

void TComThread::FlushQueue()
{
    const TSendQueue::TFlush f = m_queue.Flush();
    if (f.Stalled)
        m_port->CountRefused(TSendRefusal::DeviceStalled, f.Stalled);
    if (f.Failed)
        m_port->CountRefused(TSendRefusal::Failed, f.Failed);
    if (f.Stalled || f.Failed)
        QV_TRACE(QStringLiteral("ComPort: Senden fehlgeschlagen"));
}

// True means that the queue took the text, not that it has left: FlushQueue or the end of Run may
// still count it as refused. After a stop, and for empty text, the answer is false and nothing is
// counted.
bool TComThread::Send(QByteArrayView text)
{
    if (m_stop.load() || text.isEmpty())
        return false;
    const TSendRefusal refusal = m_queue.Push(text);
    if (refusal == TSendRefusal::None)
        return true;
    m_port->CountRefused(refusal);
    QV_TRACE(QStringLiteral("ComPort: Senden fehlgeschlagen"));
    return false;
}

namespace {
// What a read that failed means in the device layer's codes: a vanished device (an unplugged
// adapter, a closed pty master) reads as EIO or end of file, or shows a hang-up.
int ReadFailureCode(int err, bool hungUp)
{
    // An err of 0 is how Run passes on a read that returned end of file.
    if (hungUp || err == EIO || err == ENXIO || err == ENODEV || err == 0)
        return QSerialPort::ResourceError;
    return QSerialPort::ReadError;
}
} // namespace

void TComThread::Run(TSerialSettings settings)
{
    // Gives this thread an event dispatcher, so that the device object can register its
    // notifiers; the loop itself never runs (the thread polls the descriptor itself). A plain
    // std::thread rather than a QThread keeps the join visible to ThreadSanitizer.
    QEventLoop dispatcher;
    QSerialPort serial;
    serial.setPortName(settings.Port);
    bool ok = serial.open(QIODevice::ReadWrite) && Configure(serial, settings);
    if (ok) {
        std::this_thread::sleep_for(std::chrono::milliseconds(SettleMs));
        // An error that came up while the device settled still makes the opening fail.
        ok = serial.error() == QSerialPort::NoError;
    }
    int code = serial.error();
    if (!ok && code == QSerialPort::NoError)
        code = QSerialPort::UnsupportedOperationError; // settings the device refused
    const int fd = ok ? int(serial.handle()) : -1;
    // Done before m_openDone is set, so that a send right after Connect already finds the device.
    m_queue.SetDevice(fd);
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        m_openDone = true;
        m_openError = ok ? SerialNoError : code;
    }
    m_stateChanged.notify_all();

    {
        std::unique_lock<std::mutex> lock(m_stateLock);
        // Nothing is read before Start. After a failed opening the thread waits here for Stop.
        m_stateChanged.wait(lock, [this] { return m_started || m_stop.load(); });
    }

    if (ok && !m_stop.load()) {
        QV_TRACE(QStringLiteral("Thread started"));
        // Every frame completed by one read counts as received when that read returned.
        int64_t received = 0;
        // The time is captured by reference: it is set after each read, before FeedStream calls
        // this for the frames that read completed.
        TFrameCutter cutter([this, &received](QByteArrayView f) {
            m_port->CountFrames(1);
            return DecodeLocked(f, m_port, received);
        });
        const auto stopping = [this] { return m_stop.load(); };
        char buf[ReadChunk];
        uint64_t overruns = 0;
        // Taken as the starting value, so overruns from before reading began are not charged to
        // this connection.
        bool countsOverruns = ReadOverruns(fd, overruns);
        auto nextCheck = std::chrono::steady_clock::now() + OverrunCheck;
        while (!m_stop.load()) {
            if (countsOverruns && std::chrono::steady_clock::now() >= nextCheck) {
                uint64_t now = 0;
                countsOverruns = ReadOverruns(fd, now);
                // Only the growth is counted: from 5 to 8 adds 3, and a next check that still
                // finds 8 adds nothing.
                if (countsOverruns && now > overruns)
                    m_port->CountLost(now - overruns);
                overruns = std::max(overruns, now);
                nextCheck = std::chrono::steady_clock::now() + OverrunCheck;
            }
            // Room on the device is watched while frames wait, and while a stall lasts.
            const bool watchOut = m_queue.Waiting() || m_queue.Stalled();
            // POLLOUT is asked for only when needed: a device with room would make poll return at
            // once each time and keep the thread spinning.
            pollfd fds[2] = {{fd, short(POLLIN | (watchOut ? POLLOUT : 0)), 0},
                             {m_queue.WakeFd(), POLLIN, 0}};
            const int r = ::poll(fds, 2, PollMs);
            if (r < 0 && errno != EINTR)
                break;
            if ((fds[1].revents & POLLIN) || m_queue.Waiting())
                FlushQueue();
            if ((fds[0].revents & POLLOUT) && m_queue.Stalled())
                m_queue.DeviceWritable();

            int err = QSerialPort::NoError;
            const bool hungUp = fds[0].revents & (POLLHUP | POLLERR | POLLNVAL);
            // Reading comes first even after a hang-up: bytes that arrived before it are still
            // decoded, and the loss shows once no more can be read.
            if (fds[0].revents & POLLIN) {
                const ssize_t n = ::read(fd, buf, ReadChunk);
                if (n > 0) {
                    // Taken right after the read, so the time does not include decoding.
                    received = ReceiveClockNs();
                    TEchoSink *echo = m_port->TerminalEcho.load() ? EchoSink() : nullptr;
                    cutter.FeedStream(QByteArrayView(buf, n), echo);
                } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                    // A read that was interrupted or found nothing does not come here; it is
                    // simply tried again on the next pass.
                    err = ReadFailureCode(n == 0 ? 0 : errno, hungUp);
                }
            } else if (hungUp) {
                err = QSerialPort::ResourceError;
            }
            if (err == QSerialPort::NoError)
                continue;
            const TReadErrorAction action = ReadErrorAction(err, hungUp);
            if (action == TReadErrorAction::Continue)
                continue;
            // Lost and Report both end reading; Report first hands the code to the handler, with
            // stopping so that it can notice a Stop.
            if (action == TReadErrorAction::Report)
                TComPort::ReportLastError(err, stopping);
            // The terminal notices the loss and disconnects, which stops this thread.
            m_lostCode.store(err);
            // Set after m_lostCode, so that whoever sees the loss also finds its code.
            m_lost.store(true);
            break;
        }
        // A frame cut off by the stop is dropped rather than decoded with a truncated value.
        cutter.Reset();
        QV_TRACE(QStringLiteral("Thread ended"));
    }

    // What waits gets a short last chance; then no send reaches the device any more.
    if (ok) {
        // The time limit keeps Stop, which waits for this thread, from hanging on a slow device.
        const auto until = std::chrono::steady_clock::now() + CloseBound;
        while (m_queue.Waiting() && !m_queue.Stalled() && !m_lost.load() &&
               std::chrono::steady_clock::now() < until) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 10) < 0 && errno != EINTR)
                break;
            FlushQueue();
        }
        // Detached before serial closes the descriptor, so the queue cannot write to a number that
        // may by then belong to another file.
        m_queue.SetDevice(-1);
        if (const uint64_t dropped = m_queue.DropAll()) {
            m_port->CountRefused(TSendRefusal::Closed, dropped);
            QV_TRACE(QStringLiteral("ComPort: Senden fehlgeschlagen"));
        }
    }
    // Also reached with a device that opened but refused its settings.
    if (serial.isOpen())
        serial.close();
}

// ---- TComPort ----

TComPort::TComPort()
{
    FileSet = FileLoad() ? FileLoad()->FindSet(QString::fromLatin1(ComPortSection)) : nullptr;
    CreatePortBox();
    EnterList();
}

TComPort::~TComPort()
{
    LeaveList();
    // After a failed Connect there is a Thread though Connected is false; it must end too, since
    // it uses this object.
    if (Connected || Thread)
        Disconnect();
}

// Ends the thread, which closes the device, but keeps Thread and Connected, so that LostReason can
// still be asked; Disconnect clears both.
void TComPort::StopReceive()
{
    if (Thread)
        Thread->Stop();
}

// Returned by value, so the thread does not read members that the setters change. A parity
// character outside Latin-1 becomes 0, which Configure refuses.
TSerialSettings TComPort::Settings() const
{
    TSerialSettings s;
    s.Port = Port;
    s.Parity = Parity.toLatin1();
    s.Baudrate = Baudrate;
    s.Databit = Databit;
    s.Stopbit = Stopbit;
    return s;
}

void TComPort::SetPort(const QString &port)
{
    if (port == Port)
        return;
    Port = port;
    SettingsChanged();
}

// A value out of range is ignored without a message, as in the setters below; SettingsChanged runs
// only for a real change.
void TComPort::SetBaudrate(int32_t baudrate)
{
    if (baudrate <= 0 || baudrate == Baudrate)
        return;
    Baudrate = baudrate;
    SettingsChanged();
}

void TComPort::SetDatabit(int32_t databit)
{
    if (databit < 5 || databit > 8 || databit == Databit)
        return;
    Databit = databit;
    SettingsChanged();
}

void TComPort::SetParity(QChar parity)
{
    if (!QStringLiteral("NEOMS").contains(parity) || parity == Parity)
        return;
    Parity = parity;
    SettingsChanged();
}

void TComPort::SetStopbit(int32_t stopbit)
{
    // Configure maps 0, 1 and 2 to 1, 1.5 and 2 stop bits.
    if (stopbit < 0 || stopbit > 2 || stopbit == Stopbit)
        return;
    Stopbit = stopbit;
    SettingsChanged();
}

void TComPort::Connect()
{
    if (Connected) {
        QV_TRACE(QStringLiteral("ComPort: Verbindung ist bereits vorhanden"));
        return;
    }
    // Reset before the thread exists, since the thread adds to the counts.
    ResetCounts();
    Thread = std::make_unique<TComThread>(this, Settings());
    const int err = Thread->OpenError();
    Connected = err == SerialNoError;
    SetErrorText(Connected ? QString() : SerialErrorText(err, Port));
    if (Connected)
        QV_TRACE(QStringLiteral("ComPort: Verbindung erfolgreich"));
    else
        QV_TRACE(QStringLiteral("ComPort: Verbindung konnte nicht hergestellt werden"),
                 QString::number(err));
    // Called after a failed attempt as well, with Connected and the error text already set.
    TQVPort::Connect();
}

void TComPort::Disconnect()
{
    if (!Thread)
        return;
    Thread->Stop(); // the thread closes the device before it ends
    Connected = false;
    Thread.reset();
}

void TComPort::StartReceive()
{
    if (Thread && Connected)
        Thread->Start();
}

bool TComPort::IsLost() const
{
    // A loss shows only while the terminal is connected too; after Disconnect this is false.
    return Connected && Thread && Thread->Lost() && Terminal() && Terminal()->Connected;
}

QString TComPort::LostReason() const
{
    return Thread ? SerialErrorText(Thread->LostCode(), Port) : QString();
}

TComPort *TComPort::CreateNew(const std::vector<TSerialDevice> &present)
{
    auto *port = new TComPort; // the port list owns it
    // In a list from Devices, which sorts it, the first entry is a USB device if there is one. An
    // empty list leaves the port name at its default.
    if (!present.empty())
        port->SetPort(present.front().Location);
    return port;
}

bool TComPort::Send(const QString &text)
{
    return Connected && Thread && Thread->Send(TextToWire(text));
}

void TComPort::SendWire(std::span<const QByteArray> frames)
{
    if (!Connected || !Thread)
        return;
    // Each frame is queued on its own: a refused one is counted by the thread and the next is
    // still tried.
    for (const QByteArray &f : frames)
        Thread->Send(f);
}

QString TComPort::DeviceList() { return DeviceList(Devices()); }

QString TComPort::DeviceList(const std::vector<TSerialDevice> &devices)
{
    QStringList names;
    for (const TSerialDevice &d : devices)
        names << d.Location;
    return names.join(u',');
}

std::vector<TSerialDevice> TComPort::Devices()
{
    std::vector<TSerialDevice> found;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        TSerialDevice d;
        d.Location = info.systemLocation();
        d.Description = info.description();
        d.Manufacturer = info.manufacturer();
        d.Usb = info.hasVendorIdentifier();
        d.SerialNumber = info.serialNumber();
        d.VendorId = info.hasVendorIdentifier() ? info.vendorIdentifier() : 0;
        d.ProductId = info.hasProductIdentifier() ? info.productIdentifier() : 0;
        found.push_back(d);
    }
    return Devices(std::move(found));
}

std::vector<TSerialDevice> TComPort::Devices(std::vector<TSerialDevice> found)
{
    for (TSerialDevice &d : found) {
        const QByteArray path = QFile::encodeName(d.Location);
        // Tests the permissions of the user running the program, not whether another program has
        // the device open.
        d.Accessible = ::access(path.constData(), R_OK | W_OK) == 0;
    }
    SortDevices(found);
    return found;
}

void SortDevices(std::vector<TSerialDevice> &devices)
{
    std::stable_sort(devices.begin(), devices.end(),
                     [](const TSerialDevice &a, const TSerialDevice &b) {
                         // USB devices come first, then names compare character by character:
                         // /dev/ttyUSB10 stands before /dev/ttyUSB2, and both before a built-in
                         // /dev/ttyS0.
                         if (a.Usb != b.Usb)
                             return a.Usb;
                         return QString::compare(a.Location, b.Location) < 0;
                     });
}

QString DeviceLine(const TSerialDevice &device)
{
    QString line = device.Location;
    if (!device.Description.isEmpty() && device.Description != device.Location) {
        line += QStringLiteral(" – ") + device.Description;
        // A manufacturer already named in the description is not repeated. Otherwise "USB Serial"
        // from "Muster" at /dev/ttyUSB0 gives "/dev/ttyUSB0 – USB Serial, Muster".
        if (!device.Manufacturer.isEmpty() && !device.Description.contains(device.Manufacturer))
            line += QStringLiteral(", ") + device.Manufacturer;
    } else if (!device.Manufacturer.isEmpty()) {
        line += QStringLiteral(" – ") + device.Manufacturer;
    }
    if (!device.Accessible)
        line += QString::fromUtf8(" – kein Zugriff (Gruppe „dialout“)");
    return line;
}

QString SerialErrorText(int code, const QString &port)
{
    const QString name = QString::fromUtf8("„") + port + QString::fromUtf8("“");
    switch (code) {
    case QSerialPort::NoError:
        return QString();
    case QSerialPort::DeviceNotFoundError:
        return QString::fromUtf8("%1 nicht gefunden. Ist das Gerät angeschlossen? Die vorhandenen "
                                 "Schnittstellen stehen unter „Verfügbare Schnittstellen“.")
            .arg(name);
    case QSerialPort::PermissionError:
        return QString::fromUtf8(
                   "Zugriff verweigert auf %1: Unter Linux dürfen nur Mitglieder der Gruppe "
                   "„dialout“ serielle Schnittstellen öffnen. Abhilfe: im Terminal „sudo adduser "
                   "$USER dialout“ ausführen, dann ab- und wieder anmelden. (Auch ein anderes "
                   "Programm, das die Schnittstelle gerade benutzt, sperrt sie.)")
            .arg(name);
    case QSerialPort::OpenError:
        return QString::fromUtf8("%1 ist bereits geöffnet.").arg(name);
    // Run also uses this code when settings were refused without the device object reporting an
    // error.
    case QSerialPort::UnsupportedOperationError:
        return QString::fromUtf8("%1 nimmt die Einstellungen nicht an (Baudrate, Datenbit, Parität "
                                 "oder Stoppbit).")
            .arg(name);
    case QSerialPort::ResourceError:
        return QString::fromUtf8("%1 ist nicht mehr verfügbar: Gerät entfernt?").arg(name);
    case QSerialPort::ReadError:
        return QString::fromUtf8("Lesefehler an %1.").arg(name);
    case QSerialPort::WriteError:
        return QString::fromUtf8("Schreibfehler an %1.").arg(name);
    default:
        return QString::fromUtf8("Fehler an %1 (Code %2).").arg(name).arg(code);
    }
}

void TComPort::SetLastErrorHandler(TLastErrorHandler handler)
{
    std::lock_guard<std::mutex> lock(g_handlerLock);
    Handler() = std::move(handler);
}

void TComPort::ReportLastError(int code, const std::function<bool()> &stopping)
{
    TLastErrorHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_handlerLock);
        // Copied so that the lock is free while the handler runs: it may take long, and
        // SetLastErrorHandler can be called meanwhile.
        handler = Handler();
    }
    if (handler)
        handler(code, stopping);
    else
        QV_TRACE(QStringLiteral("LastError:"), QString::number(code));
}
