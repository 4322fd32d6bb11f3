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
#include <QEventLoop>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
constexpr int PollMs = 10;
constexpr int SettleMs = 100;       // the device gets this long after configuring
constexpr int WriteStallMs = 1000;  // a device that takes no byte for this long refuses the send
constexpr qint64 ReadChunk = 4096;
constexpr auto OverrunCheck = std::chrono::milliseconds(250);

std::mutex g_handlerLock; // guards the handler
TComPort::TLastErrorHandler &Handler()
{
    static TComPort::TLastErrorHandler handler;
    return handler;
}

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
    return serial.setBaudRate(s.Baudrate) &&
           serial.setDataBits(static_cast<QSerialPort::DataBits>(s.Databit)) &&
           serial.setParity(parity) && serial.setStopBits(stop) &&
           serial.setFlowControl(QSerialPort::NoFlowControl);
}

// Writes as much of data as the non-blocking descriptor takes, waiting at most waitMs each time
// it takes nothing. Returns the number of bytes written, -1 when the device fails.
qsizetype WriteSome(int fd, QByteArrayView data, int waitMs)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, size_t(data.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return -1;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, waitMs) <= 0 || (p.revents & (POLLERR | POLLNVAL)))
            break;
    }
    return done;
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
    count = uint64_t(unsigned(ic.overrun)) + uint64_t(unsigned(ic.buf_overrun));
    return true;
}

// A vanished device (an unplugged adapter, a closed pty master) reads as EIO, which the device
// layer reports as a plain read error; the descriptor's hang-up tells the two apart.
bool DeviceHungUp(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
}
} // namespace
bool IsSerialTimeoutCode(int code) { return code == QSerialPort::TimeoutError; }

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
    m_thread = std::thread([this, s = std::move(settings)] { Run(s); });
}

TComThread::~TComThread() { Stop(); }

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

void TComThread::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        m_stop.store(true);
    }
    m_stateChanged.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool TComThread::FlushPending(int fd, int waitMs)
{
    if (m_pending.isEmpty())
        return true;
    const qsizetype n = WriteSome(fd, m_pending, waitMs);
    if (n < 0)
        m_pending.clear(); // the device failed; its loss is noticed by the receive side
    else
        m_pending.remove(0, n);
    m_pendingSize.store(m_pending.size());
    return m_pending.isEmpty();
}

qsizetype TComThread::PendingBytes() const { return m_pendingSize.load(); }

bool TComThread::Send(QByteArrayView text)
{
    if (m_stop.load() || text.isEmpty())
        return false;
    TSendClaim claim(Claim);
    const int fd = m_fd.load();
    if (fd < 0)
        return false;
    // An earlier frame's rest goes first; while it cannot, this frame stays out entirely.
    if (!FlushPending(fd, WriteStallMs)) {
        QV_TRACE(QStringLiteral("ComPort: Senden fehlgeschlagen"));
        return false;
    }
    const qsizetype n = WriteSome(fd, text, WriteStallMs);
    if (n <= 0) {
        QV_TRACE(QStringLiteral("ComPort: Senden fehlgeschlagen"));
        return false;
    }
    if (n < text.size()) {
        m_pending = text.sliced(n).toByteArray();
        m_pendingSize.store(m_pending.size());
    }
    return true;
}

void TComThread::Run(TSerialSettings settings)
{
    // Gives this thread an event dispatcher, so that the device object can register its
    // notifiers; the loop itself never runs (the thread polls with waitForReadyRead). A plain
    // std::thread rather than a QThread keeps the join visible to ThreadSanitizer.
    QEventLoop dispatcher;
    QSerialPort serial;
    serial.setPortName(settings.Port);
    bool ok = serial.open(QIODevice::ReadWrite) && Configure(serial, settings);
    if (ok) {
        std::this_thread::sleep_for(std::chrono::milliseconds(SettleMs));
        ok = serial.error() == QSerialPort::NoError;
    }
    int code = serial.error();
    if (!ok && code == QSerialPort::NoError)
        code = QSerialPort::UnsupportedOperationError; // settings the device refused
    if (ok)
        m_fd.store(int(serial.handle()));
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        m_openDone = true;
        m_openError = ok ? SerialNoError : code;
    }
    m_stateChanged.notify_all();

    {
        std::unique_lock<std::mutex> lock(m_stateLock);
        m_stateChanged.wait(lock, [this] { return m_started || m_stop.load(); });
    }

    if (ok && !m_stop.load()) {
        QV_TRACE(QStringLiteral("Thread started"));
        // Every frame completed by one read counts as received when that read returned.
        int64_t received = 0;
        TFrameCutter cutter([this, &received](QByteArrayView f) {
            m_port->CountFrames(1);
            return DecodeLocked(f, m_port, received);
        });
        const auto stopping = [this] { return m_stop.load(); };
        char buf[ReadChunk];
        uint64_t overruns = 0;
        bool countsOverruns = ReadOverruns(int(serial.handle()), overruns);
        auto nextCheck = std::chrono::steady_clock::now() + OverrunCheck;
        while (!m_stop.load()) {
            if (countsOverruns && std::chrono::steady_clock::now() >= nextCheck) {
                uint64_t now = 0;
                countsOverruns = ReadOverruns(int(serial.handle()), now);
                if (countsOverruns && now > overruns)
                    m_port->CountLost(now - overruns);
                overruns = std::max(overruns, now);
                nextCheck = std::chrono::steady_clock::now() + OverrunCheck;
            }
            if (!Claim.BeginPoll())
                continue;
            const bool ready = serial.bytesAvailable() > 0 || serial.waitForReadyRead(PollMs);
            const qint64 n = ready ? serial.read(buf, ReadChunk) : 0;
            const int err = serial.error();
            Claim.EndPoll();

            if (n > 0) {
                received = ReceiveClockNs();
                TEchoSink *echo = m_port->TerminalEcho.load() ? EchoSink() : nullptr;
                cutter.FeedStream(QByteArrayView(buf, n), echo);
            }
            if (m_pendingSize.load() > 0) {
                TSendClaim claim(Claim);
                FlushPending(m_fd.load(), 0);
            }
            if (err == QSerialPort::NoError)
                continue;
            serial.clearError();
            const TReadErrorAction action = ReadErrorAction(
                err, err == QSerialPort::ReadError && DeviceHungUp(int(serial.handle())));
            if (action == TReadErrorAction::Continue)
                continue;
            if (action == TReadErrorAction::Report)
                TComPort::ReportLastError(err, stopping);
            // The terminal notices the loss and disconnects, which stops this thread.
            m_lostCode.store(err);
            m_lost.store(true);
            break;
        }
        // A frame cut off by the stop is dropped rather than decoded with a truncated value.
        cutter.Reset();
        QV_TRACE(QStringLiteral("Thread ended"));
    }

    {
        TSendClaim claim(Claim); // no send may be writing while the descriptor goes away
        // A frame's rest still gets its chance, so the device does not keep half a command.
        if (m_fd.load() >= 0 && !FlushPending(m_fd.load(), WriteStallMs))
            QV_TRACE(QStringLiteral("ComPort: Senden fehlgeschlagen"));
        m_fd.store(-1);
    }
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
    if (Connected || Thread)
        Disconnect();
}

void TComPort::StopReceive()
{
    if (Thread)
        Thread->Stop();
}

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
    return Connected && Thread && Thread->Lost() && Terminal() && Terminal()->Connected;
}

QString TComPort::LostReason() const
{
    return Thread ? SerialErrorText(Thread->LostCode(), Port) : QString();
}

TComPort *TComPort::CreateNew(const std::vector<TSerialDevice> &present)
{
    auto *port = new TComPort; // the port list owns it
    if (!present.empty())
        port->SetPort(present.front().Location);
    return port;
}

bool TComPort::Send(const QString &text)
{
    return Connected && Thread && Thread->Send(TextToWire(text));
}

QString TComPort::DeviceList()
{
    QStringList names;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        names << info.portName();
    return names.join(u',');
}

std::vector<TSerialDevice> TComPort::Devices()
{
    std::vector<TSerialDevice> devices;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        TSerialDevice d;
        d.Location = info.systemLocation();
        d.Description = info.description();
        d.Manufacturer = info.manufacturer();
        d.Usb = info.hasVendorIdentifier();
        const QByteArray path = QFile::encodeName(d.Location);
        d.Accessible = ::access(path.constData(), R_OK | W_OK) == 0;
        devices.push_back(d);
    }
    SortDevices(devices);
    return devices;
}

void SortDevices(std::vector<TSerialDevice> &devices)
{
    std::stable_sort(devices.begin(), devices.end(),
                     [](const TSerialDevice &a, const TSerialDevice &b) {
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
        handler = Handler();
    }
    if (handler)
        handler(code, stopping);
    else
        QV_TRACE(QStringLiteral("LastError:"), QString::number(code));
}
