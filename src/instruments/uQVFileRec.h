#pragma once
// TQVFileRec: writes every number its formula produces to a text file, one line per value. The
// file is opened on connect and closed on disconnect; the first connection after the project
// was opened or the values were cleared creates it anew, later ones append below a dated
// header line, numbering and time going on. Values are stamped on the decoding thread and
// written by a thread of the recorder's own, woken at the display refresh. Only a file that is
// empty or was written by a recorder is replaced, and no two recorders write one file. A file
// that cannot be opened or written, and every value that is lost, is shown on the recorder
// (red frame, tooltip, visible while connected) and in the main window's status area, once per
// connection.
#include "uQVCaptioned.h"
#include "uQVKind.h"
#include "uRecordThread.h"

#include <QDateTime>
#include <QLabel>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>

class TQVFileRec : public TQVKind<TQVFileRec, TQVCaptioned>
{
    Q_OBJECT
public:
    static constexpr uint32_t FaultColor = 0x000000FF; // red, like a port that failed

    explicit TQVFileRec(QWidget *owner);
    ~TQVFileRec() override;

    static constexpr char SectionName[] = "QVFILEREC";
    static void Describe(TKindSettings<TQVFileRec> &s);

    QLabel *CaptionLabel;
    QLabel *FileNameLabel;
    QLabel *Icon;

    // Milliseconds of a steady clock, read on the decoding thread; and the wall clock of the
    // header lines. Replaceable before the recorder receives values (tests).
    std::function<int64_t()> Clock;
    std::function<QDateTime()> WallClock;

    // Decoding thread, DecodeLock held: stores, stamps and buffers the value.
    void SetValue(double v) override;
    // Wakes the writer for the waiting values and shows its state; stays pending, so it runs
    // at every refresh tick.
    void UpdateDisplay() override;
    // "Werte löschen": the next connection creates the file anew. An open file stays open.
    void ResetValue() override;
    void StreamStart() override;
    void StreamStop() override;
    // The values so far, then a line that marks the gap.
    void ValueGap() override;
    void UpdateCaption() override;
    void SourceChanged() override { UpdateCaption(); }
    void Relayout() override;

    QString RecordFileName() const { return m_fileName; }
    void SetRecordFileName(const QString &name);
    bool CsvFormat() const { return m_layout.Csv; }
    void SetCsvFormat(bool b) { SetLayout(&TRecordLayout::Csv, b); }
    bool Numbering() const { return m_layout.Numbering; }
    void SetNumbering(bool b) { SetLayout(&TRecordLayout::Numbering, b); }
    bool WithTimestamp() const { return m_layout.Timestamp; }
    void SetWithTimestamp(bool b) { SetLayout(&TRecordLayout::Timestamp, b); }

    // The file the recorder writes to: the name in the project's folder ("record.dat" when
    // the name is empty).
    QString RecordPath() const;
    // What the writer last told of this connection.
    bool Started() const { return m_state.Started; }
    bool Recording() const { return m_state.Open; }
    int64_t LineCount() const { return m_state.LineCount; }
    // What went wrong with the file this connection (empty when nothing did), and how many
    // values will not reach it.
    QString Fault() const { return m_state.Fault; }
    int64_t Unrecorded() const { return m_state.Unrecorded; }

    // Tests and benchmarks: waits until the writer has done what it was asked and shows its
    // state; false on timeout.
    bool WaitForWriter(int timeoutMs = 10000);
    // The writer, made at the first connection (null before).
    TRecordThread *Writer() const { return m_writer.load(std::memory_order_acquire); }

signals:
    // Emitted by the writer's thread; runs ShowWriterState on the user-interface thread.
    void WriterStateDue();

private:
    TRecordThread &MakeWriter();
    void SetLayout(bool TRecordLayout::*flag, bool on);
    void ShowWriterState();
    void ClearFault();

    QString m_fileName;
    TRecordLayout m_layout;
    std::unique_ptr<TRecordThread> m_ownWriter;
    std::atomic<TRecordThread *> m_writer{nullptr}; // read by the decoding thread
    std::atomic<bool> m_showQueued{false};
    int m_connection = 0;
    TRecordState m_state;
};
