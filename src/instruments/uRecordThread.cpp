/*
 * Moves samples from a bounded buffer into a record file on a thread of its own. Ask queues a
 * request, puts a mark among the values and wakes Run, whose Pass cuts the taken stream at the
 * marks: what lies before a mark is handled first, then the request is applied. Values wait in
 * m_waiting until the file has taken their lines. RequestLock covers the requests, the counters
 * and the published state, and is not held while the file is worked on. A process-wide table keeps
 * two recorders from writing one file.
 */
#include "uRecordThread.h"

#include "uDebugTrace.h"

#include <map>
#include <optional>

namespace {
// The files recorders write, by identity, so that two names of one file are caught too.
struct TClaims
{
    std::mutex ClaimLock;
    std::map<std::pair<dev_t, ino_t>, std::pair<const void *, QString>> Owners;
};

TClaims &Claims()
{
    static TClaims claims;
    return claims;
}

// The owner's name when another writer has the file, else claims it for owner.
std::optional<QString> Claim(const TRecordFile &file, const void *owner, const QString &name)
{
    TClaims &c = Claims();
    std::lock_guard lock(c.ClaimLock);
    // try_emplace leaves an existing entry as it is, so the first owner keeps the file. The same
    // owner claiming again passes and only has its name brought up to date.
    const auto [it, fresh] = c.Owners.try_emplace({file.Device(), file.Inode()}, owner, name);
    if (!fresh && it->second.first != owner)
        return it->second.second;
    it->second.second = name;
    return std::nullopt;
}

void Unclaim(const TRecordFile &file, const void *owner)
{
    TClaims &c = Claims();
    std::lock_guard lock(c.ClaimLock);
    // Only the caller's own entry goes: Release also runs after a refused claim and must then
    // leave the other writer's entry standing.
    const auto it = c.Owners.find({file.Device(), file.Inode()});
    if (it != c.Owners.end() && it->second.first == owner)
        c.Owners.erase(it);
}

QString OpenFault(const QString &path, const QString &why)
{
    return QStringLiteral("Die Datei „%1“ kann nicht geöffnet werden: %2.\nDie Werte dieser "
                          "Verbindung werden nicht aufgezeichnet.")
        .arg(path, why);
}
} // namespace

TRecordThread::TRecordThread(std::function<void()> notify, std::size_t bound)
    : m_notify(std::move(notify)), m_buffer(bound)
{
    m_thread = std::thread([this] { Run(); });
}

// Run sees m_quit, makes one more pass for what is already queued, closes the connection and
// returns. The join keeps the members alive until then.
TRecordThread::~TRecordThread()
{
    {
        std::lock_guard lock(RequestLock);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

// Requests and marks are paired by order alone: each call adds one of both, and Pass takes the
// front request for each mark it meets.
void TRecordThread::Ask(TRequest::TKind kind, TRecordStart data)
{
    {
        std::lock_guard lock(RequestLock);
        m_requests.push_back({kind, std::move(data)});
        ++m_asked;
    }
    // Queued before its mark, so the writer finds it when it meets the mark.
    m_buffer.Mark();
    m_wake.notify_all();
}

void TRecordThread::Start(TRecordStart start)
{
    Ask(TRequest::Start, std::move(start));
}

void TRecordThread::Stop(int64_t now)
{
    TRecordStart data;
    data.Now = now;
    Ask(TRequest::Stop, std::move(data));
}

void TRecordThread::Gap(QByteArray line)
{
    TRecordStart data;
    data.Header = [line = std::move(line)] { return line; };
    Ask(TRequest::Gap, std::move(data));
}

void TRecordThread::SetLayout(const TRecordLayout &layout)
{
    TRecordStart data;
    data.Layout = layout;
    Ask(TRequest::Layout, std::move(data));
}

void TRecordThread::ClearStarted()
{
    Ask(TRequest::ClearStarted, {});
}

// Puts no mark in the stream: the raised counter alone makes Run do a pass.
void TRecordThread::Kick()
{
    {
        std::lock_guard lock(RequestLock);
        ++m_asked;
    }
    m_wake.notify_all();
}

TRecordState TRecordThread::State() const
{
    std::lock_guard lock(RequestLock);
    return m_state;
}

std::size_t TRecordThread::ReservedBytes() const
{
    std::lock_guard lock(RequestLock);
    return m_reserved;
}

bool TRecordThread::WaitIdle(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(RequestLock);
    // Takes a ticket of its own, so a pass already under way does not count. With m_asked at 7 and
    // a pass running for 7, the target is 8, which m_done reaches only after a further pass.
    const uint64_t target = ++m_asked;
    m_wake.notify_all();
    return m_idle.wait_for(lock, timeout, [&] { return m_done >= target; });
}

void TRecordThread::Run()
{
    std::unique_lock lock(RequestLock);
    for (;;) {
        const auto asked = [&] { return m_quit || m_asked != m_done; };
        if (m_retry)
            m_wake.wait_for(lock, RetryPeriod, asked);
        else
            m_wake.wait(lock, asked);
        // Read before the pass: what is asked meanwhile leaves m_asked above m_done, and the loop
        // goes round again without sleeping.
        const uint64_t target = m_asked;
        const bool quit = m_quit;
        lock.unlock();
        Pass();
        if (quit)
            CloseConnection(m_startTick + m_pausedElapsed); // the elapsed time stays
        lock.lock();
        m_done = target;
        m_idle.notify_all();
        if (quit)
            return;
    }
}

// Cuts the taken values at the marks, with one extra turn for those after the last mark. For
// value, value, mark, value the turn at 2 handles 0 and 1 and sets from to 3; the turn at 4
// handles 3 and leaves the loop. Values that arrive while no connection is active are dropped
// without being counted.
void TRecordThread::Pass()
{
    int64_t lostLast = 0;
    m_buffer.Take(m_taken, lostLast);
    std::size_t from = 0;
    for (std::size_t i = 0; i <= m_taken.size(); ++i) {
        if (i < m_taken.size() && m_taken[i].Ms != TRecordBuffer::MarkMs)
            continue;
        // The values before the mark, and those lost among them, belong to the connection
        // the mark ends or changes.
        const int64_t lost = i < m_taken.size() ? int64_t(m_taken[i].Value) : lostLast;
        if (m_active) {
            const std::size_t held = m_waiting.size() - m_waitingFrom;
            // Values held over from failed writes count towards the bound, and the newest give
            // way: with a bound of 1000, 900 held and 300 new, 100 are kept and 200 counted as
            // lost.
            const std::size_t room = held < m_buffer.Bound() ? m_buffer.Bound() - held : 0;
            const std::size_t n = i - from;
            const std::size_t kept = std::min(n, room);
            m_waiting.insert(m_waiting.end(), m_taken.begin() + std::ptrdiff_t(from),
                             m_taken.begin() + std::ptrdiff_t(from + kept));
            Lose(int64_t(n - kept) + lost);
        }
        if (i == m_taken.size())
            break;
        WriteWaiting();
        TRequest request;
        {
            std::lock_guard lock(RequestLock);
            request = std::move(m_requests.front());
            m_requests.pop_front();
        }
        Apply(request);
        from = i + 1;
    }
    m_retry = m_active && !WriteWaiting();
    Publish();
}

void TRecordThread::Lose(int64_t values)
{
    if (values <= 0)
        return;
    // The count grows in any case, but a fault already told is kept, as it may name the reason why
    // the buffer filled up.
    m_local.Unrecorded += values;
    if (m_local.Fault.isEmpty())
        Fail(QStringLiteral("Die Werte kamen schneller, als sie in die Datei „%1“ geschrieben "
                            "werden konnten.")
                 .arg(m_conn.Path),
             false);
}

void TRecordThread::Apply(TRequest &request)
{
    switch (request.Kind) {
    case TRequest::Start:
        OpenConnection(request.Data);
        break;
    case TRequest::Stop:
        CloseConnection(request.Data.Now);
        break;
    case TRequest::Layout:
        m_conn.Layout = request.Data.Layout;
        break;
    case TRequest::ClearStarted:
        m_started = false;
        break;
    case TRequest::Gap:
        // Written with the next values; a connection without a file has nothing to mark.
        if (m_active && m_file.IsOpen())
            m_headDue += request.Data.Header() + "\r\n";
        break;
    }
}

void TRecordThread::OpenConnection(TRecordStart &start)
{
    // Must come before m_conn is replaced: the last write and the messages of the old connection
    // still use it.
    CloseConnection(start.Now);
    m_conn = std::move(start);
    m_active = true;
    m_local = TRecordState();
    m_local.Connection = m_conn.Connection;
    const bool create = !m_started;
    QString error;
    if (!m_file.Open(m_conn.Path, create, error, [this] { return ClaimFile(); })) {
        QV_TRACE(QStringLiteral("File open error"));
        // m_active stays true, so the values of this connection are counted as unrecorded.
        // m_started stays false after a failed creation, so the next start tries to create the
        // file again.
        Release();
        Fail(OpenFault(m_conn.Path, error), true);
        return;
    }
    QV_TRACE(QStringLiteral("File opened"));
    if (create) {
        m_started = true;
        m_lineCount = 0;
        m_pausedElapsed = 0;
        m_startTick = m_conn.Now;
        if (m_conn.Layout.Csv)
            m_headDue += "sep=;\r\n";
    } else {
        // With 5000 ms recorded before the stop and a new start at 60000, the start tick becomes
        // 55000, so a value at 60200 lies 5200 ms after it.
        m_startTick = m_conn.Now - m_pausedElapsed; // the time stamps go on where they stopped
    }
    m_headDue += m_conn.Header() + "\r\n";
}

void TRecordThread::CloseConnection(int64_t now)
{
    if (!m_active)
        return;
    if (m_file.IsOpen()) {
        WriteWaiting();
        m_pausedElapsed = now - m_startTick;
    }
    // What could not be written by now will not be.
    m_local.Unrecorded += int64_t(m_waiting.size() - m_waitingFrom);
    m_waiting.clear();
    m_waitingFrom = 0;
    m_headDue.clear();
    if (m_file.IsOpen()) {
        Release();
        QString error;
        if (m_file.Close(&error)) {
            QV_TRACE(QStringLiteral("File closed"));
        } else {
            QV_TRACE(QStringLiteral("File close error"));
            Fail(QStringLiteral("Die Datei „%1“ konnte nicht vollständig geschrieben werden: "
                                "%2.")
                     .arg(m_conn.Path, error),
                 true);
        }
    }
    m_active = false;
    m_retry = false;
}

QString TRecordThread::ClaimFile()
{
    if (const auto owner = Claim(m_file, this, m_conn.Owner))
        return QStringLiteral("der Dateirekorder „%1“ schreibt schon in diese Datei").arg(*owner);
    return {};
}

void TRecordThread::Release()
{
    Unclaim(m_file, this);
}

bool TRecordThread::Recover()
{
    // Deleted or renamed while recording: what follows goes to a new file of that name.
    Release();
    m_file.Close();
    QString error;
    if (!m_file.Open(m_conn.Path, false, error, [this] { return ClaimFile(); })) {
        Release();
        Fail(QStringLiteral("Die Datei „%1“ ist während der Aufzeichnung verschwunden und kann "
                            "nicht neu angelegt werden: %2.")
                 .arg(m_conn.Path, error),
             true);
        return false;
    }
    // Remains of older header or gap lines are dropped, as the new file begins with a full header.
    // m_lineCount and m_startTick are not touched, so numbers and time stamps run on from the old
    // file.
    m_headDue.clear();
    if (m_conn.Layout.Csv)
        m_headDue += "sep=;\r\n";
    m_headDue += m_conn.Header() + "\r\n";
    Fail(QStringLiteral("Die Datei „%1“ ist während der Aufzeichnung verschwunden (gelöscht oder "
                        "umbenannt).\nDie weiteren Werte stehen in einer neuen Datei dieses "
                        "Namens.")
             .arg(m_conn.Path),
         false);
    return true;
}

bool TRecordThread::WriteWaiting()
{
    if (!m_active)
        return true;
    if (!m_file.IsOpen()) {
        // No file this connection: the values are counted, not kept.
        m_local.Unrecorded += int64_t(m_waiting.size() - m_waitingFrom);
        m_waiting.clear();
        m_waitingFrom = 0;
        return true;
    }
    if (m_waitingFrom == m_waiting.size() && m_headDue.isEmpty())
        return true;
    if (!m_file.StillNamed() && !Recover())
        return false;
    QString error;
    bool ok = true;
    if (!m_headDue.isEmpty()) {
        const qsizetype n = m_file.WriteLines(m_headDue, error);
        m_headDue.remove(0, n);
        ok = m_headDue.isEmpty();
    }
    while (ok && m_waitingFrom < m_waiting.size()) {
        const std::size_t count = std::min(ChunkValues, m_waiting.size() - m_waitingFrom);
        m_text.clear();
        int64_t numbered = m_lineCount;
        AppendRecordLines(m_text,
                          std::span<const TStampedValue>(m_waiting.data() + m_waitingFrom, count),
                          m_startTick, m_conn.Layout, numbered);
        const qsizetype n = m_file.WriteLines(m_text, error);
        // Each value makes one line, so the line ends among the accepted bytes tell how many
        // values have left the queue.
        const std::size_t lines = std::size_t(QByteArrayView(m_text).first(n).count('\n'));
        m_lineCount += int64_t(lines);
        m_waitingFrom += lines;
        ok = lines == count;
    }
    if (m_waitingFrom == m_waiting.size()) {
        const std::size_t used = m_waiting.size();
        m_waiting.clear();
        m_waitingFrom = 0;
        ShrinkAfterBurst(m_waiting, used);
    }
    if (!ok) {
        Fail(QStringLiteral("In die Datei „%1“ kann nicht geschrieben werden: %2.\nDie Werte "
                            "werden aufbewahrt und geschrieben, sobald es wieder geht.")
                 .arg(m_conn.Path, error),
             true);
    } else if (m_local.Failing && m_file.IsOpen()) {
        m_local.Failing = false; // written again: the fault stays told, the frame calms down
        m_local.Fault += QStringLiteral("\nDie Aufzeichnung läuft wieder.");
    }
    return ok;
}

void TRecordThread::Fail(const QString &fault, bool failing)
{
    m_local.Fault = fault;
    m_local.Failing = failing;
}

void TRecordThread::Publish()
{
    m_local.Open = m_file.IsOpen();
    m_local.Started = m_started;
    m_local.LineCount = m_lineCount;
    m_local.Waiting = int64_t(m_waiting.size() - m_waitingFrom);
    bool changed = false;
    {
        std::lock_guard lock(RequestLock);
        const TRecordState &s = m_state;
        // LineCount and Waiting are not compared, so ordinary writing causes no notification;
        // State still returns their latest values.
        changed = s.Connection != m_local.Connection || s.Open != m_local.Open ||
                  s.Started != m_local.Started || s.Fault != m_local.Fault ||
                  s.Failing != m_local.Failing || s.Unrecorded != m_local.Unrecorded;
        m_state = m_local;
        m_reserved = (m_waiting.capacity() + m_taken.capacity()) * sizeof(TStampedValue) +
                     std::size_t(m_text.capacity());
    }
    // Called with RequestLock released: a callback that asks for State locks the same mutex and
    // would otherwise block this thread for good.
    if (changed && m_notify)
        m_notify();
}
