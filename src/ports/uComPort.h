#pragma once
// The serial port kind. Its input/output thread owns the device: it opens and configures the
// device when the port connects, then waits until the terminal starts it. From then on it polls
// the device and its send queue together: it reads and cuts frames whenever bytes arrive, and
// writes queued frames whenever the device takes bytes.
#include "uPorts.h"
#include "uSendQueue.h"

#include <QByteArrayView>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TComPort;

// Device codes: 0 success; the device layer's own codes otherwise.
constexpr int SerialNoError = 0;
// What a vanished device reports on this platform (the device's file is gone or yields EIO).
bool IsSerialLostCode(int code);
bool IsSerialTimeoutCode(int code);

// What the receive thread does after a poll that left the device layer's error code.
enum class TReadErrorAction {
    Continue, // no error, or the poll timed out
    Lost,     // the device is gone: the terminal notices and disconnects
    Report,   // "LastError:" once, then the port counts as lost, so the terminal disconnects
};
// hungUp: the descriptor reports a hang-up (a vanished device reads as a plain read error).
TReadErrorAction ReadErrorAction(int code, bool hungUp);

// What a serial error code means for the user, in German, naming the device. A refused open
// (no rights, or another program holds the device) says how to get the rights.
QString SerialErrorText(int code, const QString &port);

// A serial device present on this machine.
struct TSerialDevice
{
    QString Location;       // what the port opens: "/dev/ttyUSB0"
    QString Description;    // "CP2102 USB to UART Bridge Controller", empty when unknown
    QString Manufacturer;   // "Silicon Labs", empty when unknown
    bool Usb = false;       // an adapter or board on USB (it has a vendor id)
    bool Accessible = true; // this user may read and write it
    // Who the device is, where the adapter tells (USB): the same board keeps them when it
    // comes back under another name.
    QString SerialNumber = {};
    uint16_t VendorId = 0; // 0: unknown
    uint16_t ProductId = 0;

    bool operator==(const TSerialDevice &) const = default;
};
// Devices on USB first (what a user plugs in), then the others, each group by name.
void SortDevices(std::vector<TSerialDevice> &devices);
// "/dev/ttyUSB0 – CP2102 USB to UART Bridge Controller, Silicon Labs", and what stops the user
// from opening it.
QString DeviceLine(const TSerialDevice &device);

struct TSerialSettings
{
    QString Port;
    char Parity = 'N';
    int32_t Baudrate = 115200;
    int32_t Databit = 8;
    int32_t Stopbit = 0; // 0 one stop bit, 1 one and a half, 2 two
};

class TComThread
{
public:
    // What a closing port still gives a device before the frames waiting for it are dropped.
    static constexpr std::chrono::milliseconds CloseBound{200};

    // Starts the thread, which creates the device object and opens and configures the device;
    // it then waits for Start or Stop.
    TComThread(TComPort *port, TSerialSettings settings);
    ~TComThread(); // stops and joins
    TComThread(const TComThread &) = delete;
    TComThread &operator=(const TComThread &) = delete;

    // Blocks until the open has been tried; 0 when the device is open and configured.
    int OpenError();
    void Start();
    // Asks the thread to stop and waits until it has ended and closed the device.
    void Stop();
    bool StopRequested() const { return m_stop.load(); }
    bool Lost() const { return m_lost.load(); }
    // The device layer's code that ended the reading (after Lost).
    int LostCode() const { return m_lostCode.load(); }

    // Any thread, never waits: the frame goes to the device at once or waits, whole, in the send
    // queue until the device takes bytes (see TSendQueue). It is refused, and counted on the
    // port, when the queue is full or the device stalled. A frame that has started to leave is
    // always finished before the next one.
    bool Send(QByteArrayView text);
    // Bytes of accepted frames not yet written.
    qsizetype PendingBytes() const { return m_queue.Backlog(); }

private:
    void Run(TSerialSettings settings);
    // Writes what waits; counts what a stalled or failed device made the queue drop.
    void FlushQueue();

    TComPort *m_port;
    std::mutex m_stateLock; // guards m_openDone, m_openError, m_started
    std::condition_variable m_stateChanged;
    bool m_openDone = false;
    int m_openError = SerialNoError;
    bool m_started = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_lost{false};
    std::atomic<int> m_lostCode{SerialNoError};
    TSendQueue m_queue;
    std::thread m_thread;
};

class TComPort : public TQVPort
{
public:
    // A port on "COM5", as a project file's section starts it.
    TComPort();
    ~TComPort() override;
    // A port for the user: on the first of the present devices, or "COM5" without one.
    static TComPort *CreateNew(const std::vector<TSerialDevice> &present);

    TPortKind Kind() const override { return TPortKind::Serial; }
    void Connect() override;
    void Disconnect() override;
    void StartReceive() override;
    void StopReceive() override;
    bool IsLost() const override;
    QString LostReason() const override;
    QString Title() const override { return Port; }
    bool Send(const QString &text) override;
    void SendWire(std::span<const QByteArray> frames) override;

    TSerialSettings Settings() const;

    // Line settings; they take effect at the next Connect. The setters refuse what the device
    // layer could never open with (an unknown parity letter, 0 baud, 9 data bits), so the
    // previous value stays.
    QString GetPort() const { return Port; }
    void SetPort(const QString &port);
    int32_t GetBaudrate() const { return Baudrate; }
    void SetBaudrate(int32_t baudrate);
    int32_t GetDatabit() const { return Databit; }
    void SetDatabit(int32_t databit);
    QChar GetParity() const { return Parity; }
    void SetParity(QChar parity);
    int32_t GetStopbit() const { return Stopbit; }
    void SetStopbit(int32_t stopbit);

    std::unique_ptr<TComThread> Thread;
    QString Port = QStringLiteral("COM5");
    QChar Parity = u'N'; // N none, E even, O odd, M mark, S space
    int32_t Baudrate = 115200;
    int32_t Databit = 8;
    int32_t Stopbit = 0; // 0 one, 2 two stop bits

    // Names of the serial devices present, as the page lists them, separated by ",".
    static QString DeviceList();
    static QString DeviceList(const std::vector<TSerialDevice> &devices);
    // The serial devices present, sorted by SortDevices.
    static std::vector<TSerialDevice> Devices();
    // Devices as found (the system's list, or a test's): each marked by whether this user may
    // open it, then sorted by SortDevices.
    static std::vector<TSerialDevice> Devices(std::vector<TSerialDevice> found);

    // Shows "LastError:" with a read error code other than the timeout. Runs on the receive
    // thread, which waits until it returns; it must return soon once stopping() is true, since
    // Disconnect joins that thread from the user-interface thread. Default: trace only.
    using TLastErrorHandler = std::function<void(int code, const std::function<bool()> &stopping)>;
    static void SetLastErrorHandler(TLastErrorHandler handler);
    static void ReportLastError(int code, const std::function<bool()> &stopping);
};
