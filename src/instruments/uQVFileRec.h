#pragma once
// TQVFileRec: writes every number its formula produces to a text file, one line per value. The
// file is opened on connect and closed on disconnect; the first connection after the project
// was opened or the values were cleared creates it anew, later ones append below a dated
// header line, numbering and time going on. Values are stamped on the decoding thread and
// written at the display refresh; none is dropped. A file that cannot be opened or written is
// shown on the recorder (red frame, tooltip, visible while connected) and in the main window's
// status area, once per connection.
#include "uQVCaptioned.h"
#include "uQVKind.h"
#include "uRecordBuffer.h"
#include "uRecordWriter.h"

#include <QDateTime>
#include <QLabel>
#include <QPointer>
#include <functional>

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
    // Writes the waiting values; stays pending, so it runs at every refresh tick.
    void UpdateDisplay() override;
    // "Werte löschen": the next connection creates the file anew. An open file stays open.
    void ResetValue() override { m_started = false; }
    void StreamStart() override;
    void StreamStop() override;
    void UpdateCaption() override;
    void SourceChanged() override { UpdateCaption(); }
    void Relayout() override;

    QString RecordFileName() const { return m_fileName; }
    void SetRecordFileName(const QString &name);
    bool CsvFormat() const { return m_layout.Csv; }
    void SetCsvFormat(bool b) { m_layout.Csv = b; }
    bool Numbering() const { return m_layout.Numbering; }
    void SetNumbering(bool b) { m_layout.Numbering = b; }
    bool WithTimestamp() const { return m_layout.Timestamp; }
    void SetWithTimestamp(bool b) { m_layout.Timestamp = b; }

    // The file the recorder writes to: the name in the project's folder ("record.dat" when
    // the name is empty).
    QString RecordPath() const;
    bool Started() const { return m_started; }
    bool Recording() const { return m_writer.IsOpen(); }
    int64_t LineCount() const { return m_lineCount; }
    // Why the values of this connection are not recorded (empty when they are), and how many
    // were not.
    QString Fault() const { return m_fault; }
    int64_t Unrecorded() const { return m_unrecorded; }

private:
    void ReportFault(const QString &text);
    void ClearFault();
    void ShowFaultState();
    void WriteFailed(const QString &error);

    QString m_fileName;
    TRecordLayout m_layout;
    TRecordBuffer m_buffer;
    TRecordWriter m_writer;
    bool m_started = false;
    bool m_session = false; // StreamStart opened the file of this connection
    int64_t m_lineCount = 0;
    int64_t m_pausedElapsed = 0;
    int64_t m_startTick = 0;
    QString m_fault;
    int64_t m_unrecorded = 0;
};
