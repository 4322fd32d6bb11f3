#pragma once
// The writer thread of one file recorder. The user-interface thread only asks (start a
// connection's file, stop, clear, write what waits) and reads the state; the file is opened,
// written and closed here, so a slow or hung file system never stops the window. Values reach
// it from the decoding thread through a bounded buffer; the requests travel in the same
// stream, so each value lands in the connection it arrived in.
//
// Values that cannot be written (a full disk) are kept, up to the buffer's bound, and written
// when the file takes them again; a file deleted or renamed while recording is noticed before
// the next write and made anew. What is lost is counted and reported.
#include "uRecordBuffer.h"
#include "uRecordFile.h"
#include "uRecordLines.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

struct TRecordStart
{
    QString Path;
    QString Owner;   // the recorder's name, for another recorder that wants the same file
    TRecordLayout Layout;
    int64_t Now = 0; // on the recorder's clock
    int Connection = 0;
    // The dated header line; also called on the writer thread for a file made anew.
    std::function<QByteArray()> Header;
};

// What the writer has done with the current connection.
struct TRecordState
{
    int Connection = 0;
    bool Open = false;    // the file takes this connection's values
    bool Started = false; // the file was created since the recorder was made or cleared
    int64_t LineCount = 0;
    QString Fault;        // what went wrong this connection; empty when nothing did
    bool Failing = false; // the fault still stops values from reaching the file
    int64_t Unrecorded = 0; // values of this connection that will not reach the file
    int64_t Waiting = 0;    // values kept for a write that failed
};

class TRecordThread
{
public:
    // notify runs on the writer thread whenever the state changed.
    explicit TRecordThread(std::function<void()> notify,
                           std::size_t bound = TRecordBuffer::DefaultBound);
    // Closes the file and ends the thread.
    ~TRecordThread();
    TRecordThread(const TRecordThread &) = delete;
    TRecordThread &operator=(const TRecordThread &) = delete;

    // Decoding thread.
    void Add(int64_t ms, double v) { m_buffer.Add(ms, v); }

    // User-interface thread; none of them waits for the file.
    void Start(TRecordStart start);
    void Stop(int64_t now);
    void SetLayout(const TRecordLayout &layout);
    void ClearStarted(); // "Werte löschen": the next start creates the file anew
    // A line that marks where values stopped coming, after the values already given.
    void Gap(QByteArray line);
    void Kick();         // write what waits
    TRecordState State() const;

    // Tests and benchmarks: waits until everything asked so far is done; false on timeout.
    bool WaitIdle(std::chrono::milliseconds timeout);
    // Memory held for values and lines (tests: it is given back after a burst).
    std::size_t ReservedBytes() const;

    // A write that failed is tried again this often (and at every refresh).
    static constexpr std::chrono::milliseconds RetryPeriod{1000};
    // Values formatted and written at a time.
    static constexpr std::size_t ChunkValues = 4096;

private:
    struct TRequest
    {
        enum TKind { Start, Stop, Layout, ClearStarted, Gap } Kind;
        TRecordStart Data;
    };

    // Queues a request and its mark among the values.
    void Ask(TRequest::TKind kind, TRecordStart data);
    void Run();
    void Pass();
    void Apply(TRequest &request);
    void OpenConnection(TRecordStart &start);
    void CloseConnection(int64_t now);
    // Writes waiting header and value lines; false when the file took less than all.
    bool WriteWaiting();
    bool Recover();
    void Fail(const QString &fault, bool failing);
    void Lose(int64_t values);
    // Empty when this writer may have the file just opened, else why not.
    QString ClaimFile();
    void Release();
    void Publish();

    const std::function<void()> m_notify;
    TRecordBuffer m_buffer;

    mutable std::mutex RequestLock; // guards the requests, the counters and m_state
    std::condition_variable m_wake, m_idle;
    std::deque<TRequest> m_requests;
    uint64_t m_asked = 0; // requests and kicks given
    uint64_t m_done = 0;  // of those, handled
    bool m_quit = false;
    TRecordState m_state;
    std::size_t m_reserved = 0;

    // Writer thread only.
    TRecordFile m_file;
    TRecordStart m_conn; // the connection being recorded
    bool m_active = false; // between start and stop
    bool m_started = false;
    int64_t m_lineCount = 0;
    int64_t m_startTick = 0;
    int64_t m_pausedElapsed = 0;
    QByteArray m_headDue; // lines due before the next value lines
    std::vector<TStampedValue> m_taken;
    std::vector<TStampedValue> m_waiting; // taken values not yet in the file
    std::size_t m_waitingFrom = 0;        // the first of them still waiting
    QByteArray m_text;
    TRecordState m_local;
    bool m_retry = false;

    std::thread m_thread;
};
