/*
 * Keeps the state an instrument shares with its sheet: membership of the element list, geometry,
 * frame, compile-state colour, messages and sending. A typical setter stores its value, calls a
 * hook for the derived kind where one applies (SourceChanged, UpdateCaption, Relayout) and then
 * realigns the edit handle through SyncEditComp. The element list and the edit handles come from
 * two callbacks held in file-level variables, so they have to be installed before the instruments
 * that need them are made. Output runs from SendNumber to SendCommand, which also remembers the
 * reason that SendProblem later offers to the tooltip.
 */
#include "uQVControls.h"

#include "uDependencies.h"
#include "uFileLoader.h"
#include "uFormulaCheck.h"
#include "uQVColor.h"
#include "uQVConvert.h"
#include "uSendAnim.h"
#include "uSendRefusal.h"
#include "uTerminal.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>
#include <mutex>

namespace {
TEditCompFactory g_editCompFactory;
std::function<TElementList *()> g_currentList;
} // namespace

std::unique_lock<std::mutex> LockDecode()
{
    // Without a terminal the returned lock owns no mutex and releases nothing. DecodeLock is not
    // recursive, so a caller must not already hold it.
    return Terminal() ? std::unique_lock(Terminal()->DecodeLock) : std::unique_lock<std::mutex>();
}

void SetCurrentElementList(std::function<TElementList *()> current)
{
    g_currentList = std::move(current);
}

QWidget *CurrentSheetWidget()
{
    TElementList *list = g_currentList ? g_currentList() : nullptr;
    return list ? list->ListWidget() : nullptr;
}

TQVElement::TQVElement(QWidget *owner) : QWidget(owner)
{
    TypeTag = QStringLiteral("TQVElement");
    // The list comes from the callback, not from owner, and sub-elements join it too. AddElement
    // runs while only the base part exists, so virtual calls made from it reach TQVElement's
    // versions, not those of the derived kind.
    if (TElementList *list = g_currentList ? g_currentList() : nullptr) {
        m_sheet = list;
        list->AddElement(this);
    }
    setAutoFillBackground(false);
    setGeometry(0, 0, 0, 0);
    Value = 0;
    IsSubElement = false;
}

TQVElement::~TQVElement()
{
    // Backstop for destruction paths that did not forget the element beforehand: the channel
    // lists and the refresh list must never keep a pointer to a dead element.
    ForgetElements({this});
    // Null after DetachFromSheet, so a list that is itself going away is not called back.
    if (m_sheet)
        m_sheet->RemoveElement(this);
}

TQVElement *TQVElement::CreateSubElement(TQVElement *instrument, int inputKind)
{
    // The instrument becomes the Qt parent, which frees the sub-element and lets CompileFormulas
    // find it among the direct children.
    auto *sub = new TQVElement(instrument);
    sub->IsSubElement = true;
    sub->TimerRefresh = false;
    sub->InputKind = inputKind;
    sub->setGeometry(0, 0, 0, 0);
    sub->hide();
    return sub;
}

void TQVElement::SetEditCompFactory(TEditCompFactory factory)
{
    g_editCompFactory = std::move(factory);
}

void TQVElement::CreateEditComp()
{
    // Called by the kind's own constructor, not by the base. Without a factory EditComp stays
    // null, which is why its users test it.
    if (g_editCompFactory)
        EditComp = g_editCompFactory(this);
}

void TQVElement::SyncEditComp()
{
    if (!m_syncSuspended && EditComp)
        EditComp->Sync();
}

void TQVElement::SetSyncSuspended(bool b)
{
    // A plain flag, not a counter: nested suspensions end at the first false. That call also makes
    // up for the alignments skipped meanwhile with a single Sync.
    m_syncSuspended = b;
    if (!b)
        SyncEditComp();
}

void TQVElement::SetValueLocked(double v)
{
    auto lock = LockDecode();
    SetValue(v);
}

void TQVElement::SetTextLocked(const QString &s)
{
    auto lock = LockDecode();
    SetText(s);
}

uint32_t TQVElement::CompileStateColor(std::initializer_list<const TFormulaBase *> formulas)
{
    bool allEmpty = true, allUsable = true;
    for (const TFormulaBase *f : formulas) {
        // Silver needs every formula empty; one compiled formula next to an empty one gives light
        // green, and one that is neither compiled nor empty turns the whole group light red.
        allEmpty = allEmpty && f->SourceEmpty && !f->CompiledOk;
        allUsable = allUsable && (f->CompiledOk || f->SourceEmpty);
    }
    if (allEmpty)
        return SourceEmptyColor;
    return allUsable ? CompiledOkColor : CompileErrorColor;
}

namespace {
QString UseLabel(int inputKind)
{
    switch (inputKind) {
    case InputOutChannel:
        return QStringLiteral("Ausgang");
    case InputTextChannel:
        return QStringLiteral("Textkanal");
    default:
        return QStringLiteral("Eingang");
    }
}
} // namespace

std::vector<TNamedFormula> TQVElement::CompileFormulas() const
{
    std::vector<TNamedFormula> formulas{{UseLabel(InputKind), this}};
    for (const TQVElement *sub : findChildren<TQVElement *>(Qt::FindDirectChildrenOnly))
        if (sub->IsSubElement)
            formulas.push_back({UseLabel(sub->InputKind), sub});
    // "Eingang 1" ... "Eingang 4" where a label repeats.
    QStringList plain;
    for (const TNamedFormula &f : formulas)
        plain << f.Label;
    // Counts against the untouched copy in plain, because the labels in formulas change during the
    // loop. Eingang, Eingang, Ausgang becomes "Eingang 1", "Eingang 2", "Ausgang": the number is
    // how often the label occurs up to and including position i.
    for (qsizetype i = 0; i < plain.size(); ++i)
        if (plain.count(plain[i]) > 1)
            formulas[std::size_t(i)].Label +=
                u' ' + QString::number(plain.mid(0, i + 1).count(plain[i]));
    return formulas;
}

QString TQVElement::CompileMessage() const
{
    const std::vector<TNamedFormula> formulas = CompileFormulas();
    QStringList lines;
    for (const TNamedFormula &f : formulas) {
        if (!f.Formula)
            continue;
        // Checks the source text afresh instead of reading CompiledOk, so the message fits the
        // text as it stands now.
        const TFormulaResult r = CheckFormula(f.Formula->Source, f.Formula->InputKind);
        if (r.Message.isEmpty())
            continue;
        lines << (formulas.size() > 1 ? f.Label + QStringLiteral(": ") + r.Message : r.Message);
    }
    return lines.join(u'\n');
}

bool ShowCompileMessageTip(const TQVElement *element, QWidget *at, QEvent *event)
{
    // The event must be a tooltip event, since it is cast to QHelpEvent below. A formula error
    // takes precedence over a send problem.
    QString why = element->CompileMessage();
    if (why.isEmpty())
        why = element->SendProblem();
    if (why.isEmpty()) {
        QToolTip::hideText();
        event->ignore(); // the tooltip of what lies below, if any
        return false;
    }
    QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), why, at);
    return true;
}

QString TQVElement::SendProblem() const
{
    const TTerminal *term = Terminal();
    // The stored reason is not cleared when a replay ends; it stops matching the terminal's
    // current reason, and the message disappears by itself.
    return term && !m_sendProblem.isEmpty() && term->NotSentReason() == m_sendProblem
               ? m_sendProblem
               : QString();
}

bool TQVElement::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip)
        return ShowCompileMessageTip(this, this, event);
    return QWidget::event(event);
}

void TQVElement::ShowCompileState()
{
    if (!IsSubElement)
        SetFramePenColor(CompileStateColor({this}));
}

void TQVElement::HideCompileState()
{
    // Returns to the configured colour, which SetFramePenColor left untouched while a compile
    // state was shown.
    if (!IsSubElement)
        SetFramePenColor(m_frameColor);
}

void TQVElement::SetFramePenColor(uint32_t c)
{
    if (m_penColor == c)
        return;
    m_penColor = c;
    update();
}

TQVElement *TQVElement::DuplicateInto(TQVElement *copy)
{
    // CreateOnCurrentSheet yields null without a sheet; passing that on spares the kinds a check
    // of their own.
    if (!copy)
        return nullptr;
    if (QVFileLoadSet && FileLoad())
        FileLoad()->ValueCopy(*QVFileLoadSet, TFLItem::Of<TQVElement>(copy),
                              TFLItem::Of<TQVElement>(this));
    // The value copy can bring the original's position along, so the move to 0, 0 has to follow
    // it.
    copy->SetLeft(0);
    copy->SetTop(0);
    copy->SyncEditComp();
    return copy;
}

void TQVElement::ResizeSelf(int w, int h)
{
    // One side above the maximum drops the whole resize, while a negative side is merely raised to
    // 0.
    if (w > MaxGeometry || h > MaxGeometry)
        return;
    resize(std::max(0, w), std::max(0, h));
    // A hidden widget gets its resize event only when shown; lay out now.
    Relayout();
    GeometrySet();
}

void TQVElement::SetBckGndColor(uint32_t c)
{
    m_bckGndColor = c;
    update();
    SyncEditComp();
}

void TQVElement::SetDenom(const QString &s)
{
    m_denom = CutText(s, MaxDenomLength);
    UpdateCaption();
    SyncEditComp();
}

void TQVElement::SetSource(const QString &s)
{
    Source = CutText(s, MaxSourceLength);
    SourceChanged();
    SyncEditComp();
}

void TQVElement::GeometrySet()
{
    SyncEditComp();
    // Runs even while syncing is suspended: SetSyncSuspended holds back Sync, not the redrawing of
    // the selection marks.
    if (EditComp)
        EditComp->GeometryChanged();
}

void TQVElement::SetLeft(int v)
{
    if (v > MaxGeometry)
        return;
    move(v, y());
    GeometrySet();
}

void TQVElement::SetTop(int v)
{
    if (v > MaxGeometry)
        return;
    move(x(), v);
    GeometrySet();
}

void TQVElement::SetWidth(int v)
{
    if (v > MaxGeometry)
        return;
    resize(v, height());
    // A hidden widget gets its resize event only when shown; lay out now.
    Relayout();
    GeometrySet();
}

void TQVElement::SetHeight(int v)
{
    if (v > MaxGeometry)
        return;
    resize(width(), v);
    Relayout();
    GeometrySet();
}

void TQVElement::SetFrameColor(uint32_t c)
{
    m_frameColor = c;
    // Also replaces a compile-state colour on display; it returns with the next ShowCompileState.
    m_penColor = c;
    update();
    SyncEditComp();
}

void TQVElement::SetFrameWidth(int w)
{
    m_frameWidth = ClampTo(w, 0, MaxFrameWidth);
    update();
    Relayout();
    SyncEditComp();
}

void TQVElement::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, ToQColor(m_bckGndColor));
    const int w = std::max(0, m_frameWidth);
    if (w == 0 || r.isEmpty())
        return;
    // The line lies inside the bounds with square corners: four bands of width w.
    const QColor pen = ToQColor(m_penColor);
    const int W = r.width();
    const int H = r.height();
    // With 100 by 40 pixels and w = 6 the bands cover rows 0 to 5 and 34 to 39, and columns 0 to 5
    // and 94 to 99. The min and max calls keep a frame thicker than the widget inside its bounds.
    p.fillRect(0, 0, W, std::min(w, H), pen);
    p.fillRect(0, std::max(0, H - w), W, std::min(w, H), pen);
    p.fillRect(0, 0, std::min(w, W), H, pen);
    p.fillRect(std::max(0, W - w), 0, std::min(w, W), H, pen);
}

void TQVElement::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Relayout();
}

TActivity TQVElement::SendCommand(const TFormulaBase &out, QChar type,
                                  const std::optional<QString> &payload)
{
    TActivity state;
    TTerminal *term = Terminal();
    // The order of the tests decides the outcome: a missing connection gives NotSent without a
    // message, even if the formula is faulty too. Refused is left for a faulty formula or missing
    // payload on a connection that could have sent.
    if (!term || !term->Connected) {
        state = TActivity::NotSent;
    } else if (const QString why = term->NotSentReason(); !why.isEmpty()) {
        // A replay feeds the instruments: the frame has no device to go to.
        state = TActivity::NotSent;
        m_sendProblem = why;
        ShowSendRefusal(*this, why);
    } else if (!out.CompiledOk || !payload) {
        state = TActivity::Refused;
        ShowSendRefusal(*this, out.CompiledOk
                                   ? QStringLiteral("Nicht gesendet: Der Wert ist keine Zahl.")
                                   : QStringLiteral("Nicht gesendet: Die Formel ist fehlerhaft."));
    } else {
        // Channel 3, type F and payload "2.5" give "#3F2.5;". The channel comes from out, which
        // may be a sub-element, while marker and messages belong to this instrument.
        const QString command = u'#' + QString::number(out.OutChannel) + type + *payload + u';';
        state = term->Send(out.OutChannel, command) ? TActivity::Sent : TActivity::NotSent;
    }
    new TAnim(this, int(state));
    return state;
}

TActivity TQVElement::SendNumber(const TFormulaBase &out, double v)
{
    QString text;
    // A device cannot read "Nan" or "+Inf": such a number is refused, not sent.
    const bool ok = std::isfinite(v) && FloatToTextCheck(v, text);
    // An unusable number travels on as a missing payload, so SendCommand still tests the
    // connection first.
    return SendCommand(out, u'F', ok ? std::optional<QString>(text) : std::nullopt);
}
