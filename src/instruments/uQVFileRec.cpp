#include "uQVFileRec.h"

#include "uDebugTrace.h"
#include "uQVLooks.h"
#include "uQVNotice.h"
#include "uQVNumericDisp.h"
#include "uQVPictureFile.h"

#include <QPixmap>
#include <chrono>

namespace {
constexpr uint32_t Silver = 0x00C0C0C0;
constexpr int LineHeight = 20;

int64_t SteadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

TQVFileRec::TQVFileRec(QWidget *owner)
    : TQVKind(owner, true, true), Clock(&SteadyMs), WallClock(&QDateTime::currentDateTime)
{
    InputKind = 1;
    resize(120, 40);
    CaptionLabel = new QLabel(this);
    CaptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    CaptionLabel->move(28, 0);
    FileNameLabel = new QLabel(this);
    FileNameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FileNameLabel->move(3, LineHeight);
    Icon = new QLabel(this);
    Icon->setGeometry(0, 0, 20, 24);
    Icon->setPixmap(QPixmap::fromImage(BuiltInPicture(QStringLiteral("filerec"))));
    Icon->setScaledContents(true);
    SetFrameWidth(4);
    SetBckGndColor(Silver);
    SetFrameColor(Silver);
    Relayout();
    CreateEditComp();
    SetDenom(QStringLiteral("Rekorder"));
    SetRecordFileName(QStringLiteral("record.dat"));
    UpdateCaption();
    Value = 0;
    ValueIsNumber = true;
    TimerRefresh = true;
    RunNotify = true;
    HideInRun = true;
}

TQVFileRec::~TQVFileRec()
{
    TNoticeBoard::Withdraw(this);
}

QString TQVFileRec::RecordPath() const
{
    return ProjectPath(m_fileName.isEmpty() ? QStringLiteral("record.dat") : m_fileName);
}

void TQVFileRec::SetValue(double v)
{
    TQVElement::SetValue(v);
    m_buffer.Add(Clock(), v);
}

void TQVFileRec::StreamStart()
{
    ClearFault();
    m_unrecorded = 0;
    const QString path = RecordPath();
    const bool create = !m_started;
    QString error;
    if (!m_writer.Open(path, create, error)) {
        QV_TRACE(QStringLiteral("File open error"));
        ReportFault(QStringLiteral("Die Datei „%1“ kann nicht geöffnet werden: %2.\nDie Werte "
                                   "dieser Verbindung werden nicht aufgezeichnet.")
                        .arg(path, error));
        return;
    }
    const int64_t now = Clock();
    if (create) {
        m_started = true;
        m_lineCount = 0;
        m_pausedElapsed = 0;
        m_startTick = now;
        if (m_layout.Csv)
            m_writer.AddLine("sep=;");
    } else {
        m_startTick = now - m_pausedElapsed; // the time stamps go on where they stopped
    }
    m_writer.AddLine(TRecordWriter::HeaderLine(WallClock(), QLocale()));
    m_session = true;
    if (!m_writer.Flush(error)) {
        WriteFailed(error);
        return;
    }
    QV_TRACE(QStringLiteral("File opened"));
    setToolTip(QStringLiteral("Aufzeichnung in „%1“").arg(path));
}

void TQVFileRec::UpdateDisplay()
{
    const std::vector<TStampedValue> &batch = m_buffer.Take();
    if (batch.empty())
        return;
    if (!m_writer.IsOpen()) {
        // No file (disconnected, or it failed once this connection): not reported again.
        if (!m_fault.isEmpty()) {
            m_unrecorded += int64_t(batch.size());
            ShowFaultState();
        }
        return;
    }
    m_writer.AddValues(batch, m_startTick, m_layout, m_lineCount);
    QString error;
    if (!m_writer.Flush(error)) {
        m_unrecorded += int64_t(batch.size());
        WriteFailed(error);
    }
}

void TQVFileRec::StreamStop()
{
    UpdateDisplay();
    if (m_session)
        m_pausedElapsed = Clock() - m_startTick;
    m_session = false;
    if (!m_writer.IsOpen())
        return;
    QString error;
    if (m_writer.Close(error)) {
        QV_TRACE(QStringLiteral("File closed"));
    } else {
        QV_TRACE(QStringLiteral("File close error"));
        ReportFault(QStringLiteral("Die Datei „%1“ konnte nicht vollständig geschrieben werden: "
                                   "%2.")
                        .arg(RecordPath(), error));
    }
}

void TQVFileRec::WriteFailed(const QString &error)
{
    const QString path = m_writer.Path();
    QString ignored;
    m_writer.Close(ignored);
    ReportFault(QStringLiteral("In die Datei „%1“ kann nicht geschrieben werden: %2.\nDie "
                               "weiteren Werte dieser Verbindung werden nicht aufgezeichnet.")
                    .arg(path, error));
}

void TQVFileRec::ReportFault(const QString &text)
{
    m_fault = text;
    ShowFaultState();
    // Hidden in run mode as it is, the recorder shows itself so that its state can be seen.
    if (!EditMode()) {
        setVisible(true);
        raise();
    }
}

void TQVFileRec::ShowFaultState()
{
    QString tip = m_fault;
    if (m_unrecorded > 0)
        tip += QStringLiteral("\n%1 Werte nicht aufgezeichnet.").arg(m_unrecorded);
    setToolTip(tip);
    SetFramePenColor(FaultColor);
    // The count stays on the recorder: the status area hears of the fault once.
    TNoticeBoard::Post(this, QStringLiteral("Dateirekorder „%1“: %2").arg(Denom(), m_fault));
}

void TQVFileRec::ClearFault()
{
    if (m_fault.isEmpty())
        return;
    m_fault.clear();
    setToolTip(QString());
    SetFramePenColor(FrameColor());
    TNoticeBoard::Withdraw(this);
}

void TQVFileRec::UpdateCaption()
{
    CaptionLabel->setText(NameSourceCaption(Denom(), Source, ShowName(), ShowSource()));
}

void TQVFileRec::Relayout()
{
    const int w = std::max(0, width() - 3);
    CaptionLabel->resize(w, LineHeight);
    FileNameLabel->resize(w, LineHeight);
}

void TQVFileRec::SetRecordFileName(const QString &name)
{
    m_fileName = name;
    FileNameLabel->setText(name);
    // A long name shows its end, where the file's own name is.
    const bool wide = TextWidthOf(name, FileNameLabel->font()) > width() - 3;
    FileNameLabel->setAlignment((wide ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    if (!m_writer.IsOpen())
        ClearFault(); // the fault named the old file
    SyncEditComp();
}

void TQVFileRec::Describe(TKindSettings<TQVFileRec> &s)
{
    using C = TQVFileRec;
    s.CaptionStart(QStringLiteral("Dateirekorder"), "showDenom");
    s.Line();
    s.Geometry();
    s.Line();
    s.FileName(QStringLiteral("Dateiname"), "file", &C::RecordFileName, &C::SetRecordFileName);
    s.Line();
    s.Bool(QStringLiteral("Nummerierung"), QStringLiteral("Aufzeichnen"), "ordinal", &C::Numbering,
           &C::SetNumbering);
    s.Bool(QStringLiteral("Zeitstempel"), QStringLiteral("Aufzeichnen"), "timestamp",
           &C::WithTimestamp, &C::SetWithTimestamp);
    s.Line();
    s.Bool(QStringLiteral("Dateiformat"), QStringLiteral("csv-kompatibel"), "csvfile",
           &C::CsvFormat, &C::SetCsvFormat);
    s.Line();
    s.Description(
        220, QStringLiteral("Schreibt eingehende numerische Werte in Datei. Optional können die "
                            "Werte durchnummeriert werden und/oder mit einem Zeitstempel (in "
                            "Sekunden) versehen werden. Nach dem Öffnen des Projekts und nach "
                            "\"Werte zurücksetzen\" wird die Datei überschrieben. Ansonsten "
                            "werden bei mehrmaligem Verbinden die Werte jeweils angehängt.\rDie "
                            "Option \"csv-kompatibel\" ermöglicht eine Spaltentrennung beim "
                            "Öffnen der Datei mit Tabellenkalkulationen."));
    s.Line();
    s.FileOrder({"denom", "source", "showDenom", "showSource", "position", "size", "file",
                 "ordinal", "timestamp", "csvfile"});
}
