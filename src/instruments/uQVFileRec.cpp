/*
 * Records incoming values to a file through a TRecordThread, which is made at the first
 * StreamStart and kept for later connections. SetValue hands over each value with its time, and
 * UpdateDisplay, ValueGap and StreamStop pass on their events; file faults are not handled here
 * but come back as a TRecordState. The way back is a queued signal to ShowWriterState, which
 * updates tooltip, frame and notice board. A connection number set in StreamStart lets it discard
 * reports from an earlier connection.
 */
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
    // A steady clock does not jump when the system time is changed. Its zero point is arbitrary,
    // so just differences between two readings mean anything.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

TQVFileRec::TQVFileRec(QWidget *owner)
    : TQVKind(owner, true, true), Clock(&SteadyMs), WallClock(&QDateTime::currentDateTime)
{
    InputKind = 1;
    // Plain resize, not SetWidth or ResizeSelf: those call Relayout at once, which uses the labels
    // created below.
    resize(120, 40);
    CaptionLabel = new QLabel(this);
    CaptionLabel->setTextFormat(Qt::PlainText);
    CaptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    CaptionLabel->move(28, 0);
    FileNameLabel = new QLabel(this);
    FileNameLabel->setTextFormat(Qt::PlainText);
    FileNameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FileNameLabel->move(3, LineHeight);
    Icon = new QLabel(this);
    Icon->setGeometry(0, 0, 20, 24);
    Icon->setPixmap(QPixmap::fromImage(BuiltInPicture(QStringLiteral("filerec"))));
    Icon->setScaledContents(true);
    // A signal rather than a queued functor: Qt builds the queued call itself, so nothing the
    // writer's thread allocates is read here.
    connect(this, &TQVFileRec::WriterStateDue, this, &TQVFileRec::ShowWriterState,
            Qt::QueuedConnection);
    // From here on the setters reach Relayout and UpdateCaption, so both labels must exist by now.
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
    // The writer closes the file and ends before anything it reports to goes.
    m_writer.store(nullptr, std::memory_order_release);
    m_ownWriter.reset();
    // Takes back what ShowWriterState posted under this recorder's address.
    TNoticeBoard::Withdraw(this);
}

QString TQVFileRec::RecordPath() const
{
    // The fallback applies to the path alone; the stored name stays empty.
    return ProjectPath(m_fileName.isEmpty() ? QStringLiteral("record.dat") : m_fileName);
}

TRecordThread &TQVFileRec::MakeWriter()
{
    if (!m_ownWriter) {
        m_ownWriter = std::make_unique<TRecordThread>([this] {
            // One queued call stands for every change until it runs.
            if (!m_showQueued.exchange(true))
                emit WriterStateDue();
        });
        // Published after construction is complete. The release pairs with the acquire in
        // SetValue, which may run on another thread and so sees a finished writer or null.
        m_writer.store(m_ownWriter.get(), std::memory_order_release);
    }
    return *m_ownWriter;
}

void TQVFileRec::SetValue(double v)
{
    TQVElement::SetValue(v);
    // Before the first StreamStart there is no writer, and the value is kept just as the element's
    // current value.
    if (TRecordThread *w = m_writer.load(std::memory_order_acquire))
        w->Add(Clock(), v);
}

void TQVFileRec::StreamStart()
{
    // Must precede the setToolTip at the end, since clearing a fault also empties the tooltip.
    ClearFault();
    TRecordStart start;
    start.Path = RecordPath();
    start.Owner = Denom();
    start.Layout = m_layout;
    start.Now = Clock();
    start.Connection = ++m_connection;
    // Holds its own copy of WallClock, so the header can be built without touching the recorder;
    // the time is the moment of that call, not of this line.
    start.Header = [wall = WallClock] { return RecordHeaderLine(wall(), QLocale()); };
    TRecordState state;
    state.Connection = m_connection;
    // Started and LineCount outlive the connection, while the fault and the count of unrecorded
    // values begin anew.
    state.Started = m_state.Started;
    state.LineCount = m_state.LineCount;
    m_state = state;
    MakeWriter().Start(std::move(start));
    setToolTip(QStringLiteral("Aufzeichnung in „%1“").arg(RecordPath()));
}

void TQVFileRec::UpdateDisplay()
{
    if (TRecordThread *w = Writer())
        w->Kick();
}

void TQVFileRec::StreamStop()
{
    if (TRecordThread *w = Writer())
        w->Stop(Clock());
}

void TQVFileRec::ValueGap()
{
    // The gap line is formatted here, with the time of the gap, and passed on as finished text.
    if (TRecordThread *w = Writer())
        w->Gap(RecordGapLine(WallClock(), QLocale()));
}

void TQVFileRec::ResetValue()
{
    if (TRecordThread *w = Writer())
        w->ClearStarted();
    // Cleared here as well as in the writer, because StreamStart carries this copy over into the
    // next state.
    m_state.Started = false;
}

void TQVFileRec::SetLayout(bool TRecordLayout::*flag, bool on)
{
    // flag selects one member of the layout, but the writer receives the whole. Without a writer
    // the change waits in m_layout for the next StreamStart.
    m_layout.*flag = on;
    if (TRecordThread *w = Writer())
        w->SetLayout(m_layout);
}

bool TQVFileRec::WaitForWriter(int timeoutMs)
{
    TRecordThread *w = Writer();
    if (!w)
        return true;
    const bool done = w->WaitIdle(std::chrono::milliseconds(timeoutMs));
    // Called directly because a queued report cannot run while this thread waits. It happens after
    // a timeout too, when the result is false.
    ShowWriterState();
    return done;
}

void TQVFileRec::ShowWriterState()
{
    // Reset before the state is read: a change arriving afterwards queues another call. In the
    // opposite order, a change between reading and resetting would go unshown.
    m_showQueued.store(false);
    const TRecordThread *w = Writer();
    if (!w)
        return;
    const TRecordState s = w->State();
    if (s.Connection != m_connection)
        return; // told of a connection before this one
    // Must be worked out before m_state is overwritten. It is true only on the step from no fault
    // to a fault, so a recorder hidden again by the user does not pop up with each further report.
    const bool fresh = m_state.Fault.isEmpty() && !s.Fault.isEmpty();
    m_state = s;
    if (s.Fault.isEmpty() && s.Unrecorded == 0)
        return;
    QString tip = s.Fault;
    if (s.Unrecorded > 0)
        tip += QStringLiteral("\n%1 Werte nicht aufgezeichnet.").arg(s.Unrecorded);
    setToolTip(tip);
    SetFramePenColor(s.Failing || s.Unrecorded > 0 ? FaultColor : FrameColor());
    // The count stays on the recorder: the status area hears of the fault once.
    TNoticeBoard::Post(this, QStringLiteral("Dateirekorder „%1“: %2").arg(Denom(), s.Fault));
    // Hidden in run mode as it is, the recorder shows itself so that its state can be seen.
    if (fresh && !EditMode()) {
        setVisible(true);
        raise();
    }
}

void TQVFileRec::ClearFault()
{
    // Leaving early keeps the tooltip with the recording path when there was nothing to clear.
    if (m_state.Fault.isEmpty() && m_state.Unrecorded == 0)
        return;
    m_state.Fault.clear();
    m_state.Unrecorded = 0;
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
    // During a recording the fault still concerns the file being written, so it stays.
    if (!Recording())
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
    // Repeats the keys given in the calls above, such as "file" and "csvfile"; a key renamed there
    // has to be renamed here too.
    s.FileOrder({"denom", "source", "showDenom", "showSource", "position", "size", "file",
                 "ordinal", "timestamp", "csvfile"});
}
