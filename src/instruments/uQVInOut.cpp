/*
 * Computes incoming values and passes them on to the output channel as command frames. SetValue
 * and SetText run on the decoding thread and go through Relay; NoteRelay filters the outcome and
 * posts a refusal by a queued signal to ShowRelayProblem on the user-interface thread. From there
 * the message reaches the frame colour, the tooltip and the notice board, and it stays until the
 * next StreamStart. The guard and the last noted refusal belong to DecodeLock, the message text to
 * the user-interface thread.
 */
#include "uQVInOut.h"

#include "uQVConvert.h"
#include "uQVNotice.h"
#include "uQVPictureFile.h"
#include "uTerminal.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPixmap>
#include <QToolTip>
#include <cmath>
#include <mutex>

namespace {
constexpr uint32_t Silver = 0x00C0C0C0;
constexpr int LineHeight = 20;
} // namespace

TQVInOut::TQVInOut(QWidget *owner) : TQVKind(owner)
{
    InputKind = 4;
    OutLine = CreateSubElement(this, 3);
    resize(120, 60);
    NameLabel = new QLabel(this);
    NameLabel->setTextFormat(Qt::PlainText);
    NameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    InLabel = new QLabel(this);
    InLabel->setTextFormat(Qt::PlainText);
    InLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    OutLabel = new QLabel(this);
    OutLabel->setTextFormat(Qt::PlainText);
    OutLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ForwardImage = new QLabel(this);
    ForwardImage->setPixmap(QPixmap::fromImage(BuiltInPicture(QStringLiteral("forward"))));
    ForwardImage->setScaledContents(true);
    NameLabel->move(3, 0);
    InLabel->move(28, 20);
    OutLabel->move(28, 40);
    ForwardImage->setGeometry(6, 27, 20, 28);
    // A signal rather than a queued functor: Qt builds the queued call itself, so nothing the
    // decoding thread allocates is read here.
    connect(
        this, &TQVInOut::RelayProblemDue, this,
        [this](int refusal) { ShowRelayProblem(TRelayRefusal(refusal)); }, Qt::QueuedConnection);
    SetFrameWidth(4);
    SetBckGndColor(Silver);
    SetFrameColor(Silver);
    Relayout();
    CreateEditComp();
    SetDenom(QStringLiteral("E/A-Kanal"));
    SyncEditComp();
    RunNotify = true;
    TimerRefresh = false;
    HideInRun = true;
}

// Takes the notice back, since the board was given this instrument's pointer as the key of its
// entry.
TQVInOut::~TQVInOut()
{
    TNoticeBoard::Withdraw(this);
}

// Builds one frame from channel, type letter and payload: channel 3, type F and payload 1.5 give
// "#3F1.5;". Without a connection, or while either formula is not compiled, it returns before
// NoteRelay, so that case is not reported as a problem.
void TQVInOut::Relay(QChar type, const QString &payload)
{
    TTerminal *term = Terminal();
    if (!term || !term->Connected || !CompiledOk || !OutLine->CompiledOk)
        return;
    // Without an activity marker: this runs on the decoding thread. The frame leaves once
    // DecodeLock is free again.
    const int channel = OutLine->OutChannel;
    NoteRelay(
        term->Relay(m_guard, channel, u'#' + QString::number(channel) + type + payload + u';'));
}

void TQVInOut::SetValue(double v)
{
    TQVElement::SetValue(v);
    // The conditions of Relay are repeated here, so that a non-finite result is reported only
    // where a finite one would have been relayed.
    if (!std::isfinite(v)) {
        TTerminal *term = Terminal();
        if (term && term->Connected && CompiledOk && OutLine->CompiledOk)
            NoteRelay(TRelayRefusal::NonFinite);
        return;
    }
    QString text;
    // A number that cannot be turned into text is dropped without a notice.
    if (FloatToTextCheck(v, text))
        Relay(u'F', text);
}

// Lifts a loop stop and forgets the last refusal, so each connection reports its problems afresh.
// The lock is needed because the decoding thread uses both members; its scope ends before the
// widget and the notice board are touched.
void TQVInOut::StreamStart()
{
    if (TTerminal *term = Terminal()) {
        std::lock_guard<std::mutex> lock(term->DecodeLock);
        m_guard.Reset();
        m_noted = TRelayRefusal::None;
    }
    ShowRelayProblem(TRelayRefusal::None);
}

void TQVInOut::NoteRelay(TRelayRefusal refusal)
{
    // Only a change is posted, and after the first refusal only a loop: a relay refused on
    // every frame costs one comparison per frame.
    if (refusal == TRelayRefusal::None || refusal == TRelayRefusal::NotConnected ||
        refusal == m_noted)
        return;
    // Example: TooLong, Backlog, Loop in one connection post TooLong and then Loop. Backlog is
    // swallowed, and after a loop nothing more is posted until StreamStart resets m_noted.
    if (m_noted != TRelayRefusal::None && refusal != TRelayRefusal::Loop)
        return;
    m_noted = refusal;
    emit RelayProblemDue(int(refusal));
}

QString TQVInOut::RefusalText(TRelayRefusal refusal)
{
    switch (refusal) {
    case TRelayRefusal::Loop:
        return QString::fromUtf8(
            "Weiterleitung angehalten: Die weitergeleiteten Werte kommen über eine Schnittstelle "
            "zurück und liefen endlos im Kreis (Gerät mit Echo, Schnittstelle an sich selbst "
            "adressiert oder E/A-Kanäle, die sich gegenseitig speisen). Sie läuft beim nächsten "
            "Verbinden wieder.");
    case TRelayRefusal::NonFinite:
        return QString::fromUtf8("Nicht weitergeleitet: Das Ergebnis des Eingangs ist keine "
                                 "endliche Zahl.");
    case TRelayRefusal::TooLong:
        return QString::fromUtf8("Nicht weitergeleitet: Der Befehl wäre länger als %1 Byte.")
            .arg(MaxFrameLength);
    case TRelayRefusal::Backlog:
        return QString::fromUtf8("Nicht weitergeleitet: Die Schnittstellen nehmen die Werte nicht "
                                 "so schnell an, wie sie kommen.");
    // These two have no message; ShowRelayProblem takes the empty string as the order to withdraw
    // the notice.
    case TRelayRefusal::None:
    case TRelayRefusal::NotConnected:
        break;
    }
    return QString();
}

// Stores the text before anything else, because ShowCompileState and the tooltip read m_problem.
// An empty text only withdraws the notice and leaves the frame colour as it is.
void TQVInOut::ShowRelayProblem(TRelayRefusal refusal)
{
    m_problem = RefusalText(refusal);
    if (m_problem.isEmpty()) {
        TNoticeBoard::Withdraw(this);
        return;
    }
    SetFramePenColor(CompileErrorColor);
    TNoticeBoard::Post(this, QString::fromUtf8("E/A-Kanal „%1“: ").arg(Denom()) + m_problem);
}

bool TQVInOut::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && !m_problem.isEmpty()) {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), m_problem, this);
        return true;
    }
    return TQVElement::event(event);
}

// Unlike a number, the text is not converted; it becomes the payload of an S frame as it came.
void TQVInOut::SetText(const QString &s)
{
    TQVElement::SetText(s);
    Relay(u'S', s);
}

void TQVInOut::UpdateCaption()
{
    NameLabel->setText(m_showDenom ? Denom() : QStringLiteral(" "));
    InLabel->setText(Source);
    OutLabel->setText(OutLine->Source);
}

void TQVInOut::Relayout()
{
    // Below a width of 3 the subtraction would turn negative, so the labels get width 0 instead.
    const int w = std::max(0, width() - 3);
    for (QLabel *label : {NameLabel, InLabel, OutLabel})
        label->resize(w, LineHeight);
}

void TQVInOut::ShowCompileState()
{
    if (IsSubElement)
        return;
    // A relay problem outranks the compile state; otherwise compiling again would paint over the
    // red frame while the message still stands.
    if (!m_problem.isEmpty()) {
        SetFramePenColor(CompileErrorColor);
        return;
    }
    // A missing output is accepted, because the input is computed all the same: compiled input
    // with empty output shows OK. The reverse, empty input with a compiled output, shows an error,
    // and only two empty formulas show the empty colour.
    const bool inEmpty = SourceEmpty && !CompiledOk;
    const bool outEmpty = OutLine->SourceEmpty && !OutLine->CompiledOk;
    if (inEmpty && outEmpty)
        SetFramePenColor(SourceEmptyColor);
    else if (CompiledOk && (OutLine->CompiledOk || outEmpty))
        SetFramePenColor(CompiledOkColor);
    else
        SetFramePenColor(CompileErrorColor);
}

// Hiding the name line moves everything below it up by one line height of 20: the input label goes
// from 20 to 0, the output label from 40 to 20, and the total height from 60 to 40.
void TQVInOut::SetShowDenom(bool b)
{
    if (b == m_showDenom)
        return;
    m_showDenom = b;
    NameLabel->setVisible(b);
    InLabel->move(28, b ? 20 : 0);
    OutLabel->move(28, b ? 40 : 20);
    ForwardImage->move(6, b ? 27 : 7);
    ResizeSelf(width(), b ? 60 : 40);
    // The size row is shared by all instruments of the kind, so it may be refreshed only while the
    // property editor shows this one.
    if (s_sizeRow && TPropertyEditor::CurrentObject() == this)
        s_sizeRow->ShowValue(this);
    UpdateCaption();
    SyncEditComp();
}

// Cuts the text to the permitted length before storing it; the labels and the edit component are
// then brought up to date, as they do not read the formula by themselves.
void TQVInOut::SetOutSource(const QString &s)
{
    OutLine->Source = CutText(s, MaxSourceLength);
    SourceChanged();
    SyncEditComp();
}

void TQVInOut::Describe(TKindSettings<TQVInOut> &s)
{
    using C = TQVInOut;
    s.Title(QStringLiteral("Eingabe/Ausgabe"));
    s.Line();
    s.TextShow(QStringLiteral("Name"), "denom", &C::Denom, &C::SetDenom, "showDenom", &C::ShowDenom,
               &C::SetShowDenom);
    s.Input("inSource", &C::GetSource, &C::SetSource);
    s.Output("outSource", &C::OutSource, &C::SetOutSource);
    s.Line();
    s.Geometry();
    s.Keep([](TEEEintrag *row) {
        // The cast gives null for a row of another type, and the QPointer turns null when the row
        // is deleted; hence the checks before each use.
        s_sizeRow = qobject_cast<TEEEIntPaar *>(row);
        if (s_sizeRow)
            s_sizeRow->Edit2->setReadOnly(true); // the height follows the name line
    });
    s.Line();
    s.Bool(QStringLiteral("Beim Ausführen"), QStringLiteral("ausblenden"), "hideInRun",
           &C::GetHideInRun, &C::SetHideInRun);
    s.Line();
    s.Description(160,
                  QStringLiteral("Eingehende Werte werden berechnet und sofort an den Ausgang "
                                 "geleitet. Auf diese Weise können von der Gegenstelle ausgelöste "
                                 "Berechungen durchgeführt werden oder auch Werte von einer "
                                 "Schnittstelle an die nächste weitergeleitet werden.\rWenn kein "
                                 "Ausgang angegeben ist, wird der Eingang dennoch berechnet."));
    s.Line();
    // The order of the keys in the file is set apart from the order of the rows: showDenom shares
    // the first row with the name but is filed after both formulas.
    s.FileOrder({"denom", "inSource", "outSource", "showDenom", "position", "size", "hideInRun"});
}
