#pragma once
// The terminal: the channel store of 1000 channels, the decoder of received frames, the send
// path to the port list, and the connected state with its 400 ms display refresh.
#include "uLists.h"

#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QTimer>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

class TFormulaBase;
class TQVPort;
class QEventLoop;

constexpr int KanalCount = 1000;
constexpr int MaxFrameLength = 255;

struct TKanal
{
    double Value = 0.0;
    QString Text;
    bool InUse = false;
    TPtrList<TFormulaBase> Dependents;
    TPtrList<TFormulaBase> Writers;
};

// What the terminal drives in the user interface. Installed by the main window; every call
// arrives on the user-interface thread. Colours are $00BBGGRR.
class TTerminalObserver
{
public:
    virtual ~TTerminalObserver() = default;
    virtual void ShowConnectStatus(uint32_t colour, const QString &caption) {}
    virtual void ShowAlive(bool visible, uint32_t colour) {}
    virtual void HideCompileStates() {}
    virtual void UpdateViewStatus() {}  // terminal and console views refresh their status frames
    virtual void FlushTerminalView() {} // the connected loop's periodic flush
    virtual void ShowInterfacePage() {} // after a failed connect
    // Why the status reads "Getrennt" (a failed connect, a lost device), shown on hover until
    // the next connect; empty for a plain disconnect.
    virtual void ShowStatusHint(const QString &text) {}
};

// Receives channel-0 payloads. ConsoleActive and ConsoleWrite are called on the decoding
// thread with DecodeLock held: the implementation must not touch widgets directly.
class TConsoleSink
{
public:
    virtual ~TConsoleSink() = default;
    virtual bool ConsoleActive() const = 0;
    virtual void ConsoleWrite(const QString &text) = 0;
};

class TTerminal : public QObject
{
    Q_OBJECT
public:
    explicit TTerminal(QObject *parent = nullptr);
    ~TTerminal() override;

    std::array<TKanal, KanalCount> Kanal;
    bool Connected = false;
    // True from the start of Connect until the ports are open (or failed): a second Connect
    // arriving through the events it lets run is ignored.
    bool Connecting = false;
    QTimer Timer;
    // Serialises Decode across receive threads and the manual receive, and guards the
    // dependency lists while CompileAll rebuilds them.
    std::mutex DecodeLock;
    bool AliveToggle = false;

    void SetObserver(TTerminalObserver *observer) { m_observer = observer; }
    void SetConsole(TConsoleSink *console) { m_console = console; }
    TConsoleSink *Console() const { return m_console; }

    // Returns only after the terminal is disconnected again.
    void Connect();
    void Disconnect();
    // The caller holds DecodeLock. port is null for a frame typed by the user. receivedNs is
    // when the frame was received (ReceiveClockNs); 0 stands for now.
    bool Decode(QByteArrayView frame, const TQVPort *port, int64_t receivedNs = 0);
    bool Decode(const QString &frame, const TQVPort *port, int64_t receivedNs = 0);
    // When the frame that Decode works on was received; read by what Decode hands values to.
    // DecodeLock held.
    int64_t FrameTime() const { return m_frameTime; }
    bool Send(int channel, const QString &text);
    void OnTimer();

    void ClearDependents();
    void ClearWriters();
    void AddDependent(int channel, TFormulaBase *element);
    void AddWriter(int channel, TFormulaBase *element);

private:
    void StreamStartAll();
    void StreamStopAll();
    void ShowDisconnected();

    TTerminalObserver *m_observer = nullptr;
    TConsoleSink *m_console = nullptr;
    QEventLoop *m_loop = nullptr; // the connected loop while Connect runs
    int64_t m_frameTime = 0;      // guarded by DecodeLock
};

// The single terminal of the program.
TTerminal *Terminal();
void SetTerminal(TTerminal *terminal);
