/*
 * Shows a value as the length of a bar between two scale ends, and lets the user set a value by
 * moving the bar. A refresh converts the element's value to a fraction and hands it to Gauge; a
 * release converts the bar position back, stores it under the decode lock and sends it through
 * OutLine. The layout runs in a fixed order: the caption sets its height, the scale-end labels are
 * measured, then the gauge takes the remaining room and the labels are placed against it. Setters
 * that change the range or the labels must go through that order again.
 */
#include "uQVBargraph.h"

#include "uPropertyEditor.h"
#include "uQVConvert.h"
#include "uQVDrawing.h"
#include "uQVGaugeSettings.h"
#include "uQVScale.h"

#include <algorithm>
#include <cmath>

namespace {
QLabel *MakeLabel(QWidget *parent, Qt::Alignment align)
{
    auto *l = new QLabel(parent);
    // Captions contain formula text; as plain text, a formula with "<" in it is not taken for
    // markup.
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(align | Qt::AlignVCenter);
    l->hide();
    return l;
}

// The scale's end in the general number format, without decimal shaping.
QString MarkText(double v)
{
    QString t;
    FloatToTextCheck(v, t);
    return t;
}
} // namespace

TQVBargraph::TQVBargraph(QWidget *owner) : TQVKind(owner)
{
    InputKind = 1;
    OutLine = CreateSubElement(this, 3);
    SetBckGndColor(0x00A6A6A6);
    resize(50, 100);
    Gauge = new TBargraph(this);
    Gauge->move(0, 0);
    Gauge->SetMode(TBargraph::ModeInOut);
    Gauge->SetVertical(true);
    Gauge->SetBarBckGndColor(0x00707070);
    Gauge->SetLightColor(0x000080FF);
    Gauge->SetDarkColor(0x00E9E9E9);
    Gauge->SetBarPos(0.5);
    // Worked out at each call instead of stored, so it follows the latest value and the current
    // scale ends.
    Gauge->RestPos = [this] { return ValueToFraction(TakeValue().Value); };
    connect(Gauge, &TQVGauge::Released, this, [this] { SendBar(); });
    NameLabel = MakeLabel(this, Qt::AlignLeft);
    NameLabel->setGeometry(8, 8, width() - 16, height() - 16);
    MinLabel = MakeLabel(this, Qt::AlignLeft);
    MaxLabel = MakeLabel(this, Qt::AlignRight);
    // Relayout touches the gauge and all three labels, so they must exist by now.
    Relayout();
    CreateEditComp();
    Value = 0;
    ValueIsNumber = true;
    TimerRefresh = true;
    UpdateCaption();
}

double TQVBargraph::ValueToFraction(double v) const
{
    return ScaleFraction(v, m_minScale, m_maxScale);
}

// Relaxed order is enough because the flag stands alone and announces no other data. SendBar and
// ResetValue write Value directly and so still work in output mode, where this method drops the
// number.
void TQVBargraph::SetValue(double v)
{
    if (m_outputOnly.load(std::memory_order_relaxed))
        return; // the bar shows only what the user set
    TQVElement::SetValue(v);
}

void TQVBargraph::UpdateDisplay()
{
    TQVElement::UpdateDisplay();
    // Flag and number come from the same snapshot, so they belong together.
    const TValueSnapshot v = TakeValue();
    // While the user drags, the bar stays under the mouse; a release takes over anyway.
    if (v.ValueIsNumber && !Gauge->Dragging())
        Gauge->SetBarPos(ValueToFraction(v.Value));
}

void TQVBargraph::ResetValue()
{
    {
        // The block ends the lock before UpdateDisplay, so no drawing happens while it is held.
        auto lock = LockDecode();
        Value = 0;
    }
    UpdateDisplay();
}

// Called when the bar is released. The value is stored as well as sent, so that the next refresh
// leaves the bar where the user put it; the lock is given up before sending.
TActivity TQVBargraph::SendBar()
{
    const double v = ScaleValue(Gauge->BarPos(), m_minScale, m_maxScale);
    {
        auto lock = LockDecode();
        Value = v;
    }
    return SendNumber(*OutLine, v);
}

void TQVBargraph::ShowCompileState()
{
    // By the formulas the mode uses, as for the analog display.
    if (!IsSubElement)
        SetFramePenColor(ModeCompileStateColor(Mode(), *this, *OutLine));
}

// With name "T1" and source "a+b" the caption reads "T1 =a+b". A caption height of 0 tells
// Relayout that there is no caption line.
void TQVBargraph::UpdateCaption()
{
    if (ShowName() || ShowSource()) {
        QString c;
        if (ShowName())
            c += Denom();
        if (ShowSource())
            c += QStringLiteral(" =") + Source;
        NameLabel->setText(c);
        m_captionHeight = TextHeightOf(NameLabel->font());
        // Relayout keeps the label's current height, so it has to be right before that call.
        NameLabel->resize(NameLabel->width(), m_captionHeight);
        NameLabel->show();
    } else {
        m_captionHeight = 0;
        NameLabel->hide();
    }
    UpdateMarks();
    Relayout();
}

// Measures the labels, then places them against the gauge's present geometry. Relayout therefore
// calls this again after moving the gauge.
void TQVBargraph::UpdateMarks()
{
    const int w = FrameWidth();
    const int W = width(), H = height();
    const QString unit = ShowUnit() ? UnitText() : QString();
    const int th = TextHeightOf(MinLabel->font());
    for (auto [label, v] : {std::pair{MinLabel, m_minScale}, std::pair{MaxLabel, m_maxScale}}) {
        const QString t = MarkText(v) + unit;
        label->setText(t);
        label->resize(TextWidthOf(t, label->font()), th);
    }
    // Measured even while the marks are hidden, because SetShowMarks needs the size to grow the
    // instrument before they appear. The area sizes below are 0 when hidden, which gives the gauge
    // that room. Label widths of 20 and 35 make a column of 41: 2 pixels before the label, 4 after
    // the wider one.
    m_markWidth = std::max(MinLabel->width(), MaxLabel->width()) + 6;
    m_markTextHeight = th;
    m_markAreaWidth = m_showMarks ? m_markWidth : 0;
    m_markAreaHeight = m_showMarks ? m_markTextHeight : 0;
    if (!m_showMarks) {
        MinLabel->hide();
        MaxLabel->hide();
        return;
    }
    MinLabel->show();
    const int cx = ClearanceX(), cy = ClearanceY();
    const QRect g = Gauge->geometry();
    bool maxFits;
    if (Gauge->Vertical()) {
        MinLabel->move(g.width() + w + 2, H - w - cy - MaxLabel->height() + 4);
        MaxLabel->move(MinLabel->x(), g.y() + cy - 4);
        // The lower label has priority and stays; the upper one gives way when both would not fit.
        // With a clearance of 5 and labels 16 high, a gauge of 60 leaves 60 - 10 - 32 - 2 = 16 and
        // shows both, while one of 40 gives -4 and hides the maximum.
        maxFits = g.height() - 2 * cy - 2 * MinLabel->height() - 2 >= 0;
    } else {
        MinLabel->move(cx + w, g.y() + g.height());
        MaxLabel->move(W - w - cx - MaxLabel->width(), MinLabel->y());
        maxFits = W - 2 * cx - 2 * w - MinLabel->width() - MaxLabel->width() - 4 >= 0;
    }
    MaxLabel->setVisible(maxFits);
}

void TQVBargraph::Relayout()
{
    const int w = FrameWidth();
    const int W = width(), H = height();
    // With a frame of 2 and a caption height of 16 the gauge starts at 23; the caption covers 5 to
    // 21, leaving a gap of 2.
    const int top = m_captionHeight != 0 ? w + m_captionHeight + 5 : w;
    NameLabel->setGeometry(w + 6, w + 3, std::max(0, W - 2 * w - 6), NameLabel->height());
    // The marks take width beside a vertical bar and height below a horizontal one. The lower
    // bound of 0 keeps sizes from turning negative in a very small instrument.
    if (Gauge->Vertical())
        Gauge->setGeometry(w, top, std::max(0, W - 2 * w - m_markAreaWidth),
                           std::max(0, H - top - w));
    else
        Gauge->setGeometry(w, top, std::max(0, W - 2 * w),
                           std::max(0, H - top - w - m_markAreaHeight));
    UpdateMarks();
}

void TQVBargraph::Grow(int dw, int dh)
{
    ResizeSelf(width() + dw, height() + dh);
}

void TQVBargraph::SwitchCaption(bool &member, bool b)
{
    if (member == b)
        return;
    // Must be read before the assignment, since member can be one of the flags behind it. The
    // height changes only when the line appears or vanishes: adding the source to a visible name
    // just rebuilds the text.
    const bool lineBefore = ShowName() || ShowSource();
    member = b;
    const bool lineAfter = ShowName() || ShowSource();
    if (lineBefore != lineAfter)
        Grow(0, (lineAfter ? 1 : -1) * TextHeightOf(NameLabel->font()));
    UpdateCaption();
}

void TQVBargraph::SetShowMarks(bool b)
{
    if (m_showMarks == b)
        return;
    m_showMarks = b;
    const int sign = b ? 1 : -1;
    if (Gauge->Vertical())
        Grow(sign * m_markWidth, 0);
    else
        Grow(0, sign * m_markTextHeight);
    UpdateCaption();
    SyncEditComp();
    TPropertyEditor::Refresh();
}

void TQVBargraph::SetMinScale(double v)
{
    if (!std::isfinite(v))
        return; // a scale needs a number at each end
    // The new number can be wider, so the labels are measured before the gauge is laid out. The
    // bar position is not set here; UpdateDisplay converts the value with the new range when it
    // next runs.
    m_minScale = v;
    UpdateMarks();
    Relayout();
    Gauge->update();
    SyncEditComp();
}

void TQVBargraph::SetMaxScale(double v)
{
    if (!std::isfinite(v))
        return;
    m_maxScale = v;
    UpdateMarks();
    Relayout();
    Gauge->update();
    SyncEditComp();
}

// The gauge holds this value, as it does for the setters down to SetBarBckGndColor; no copy is
// kept here.
void TQVBargraph::SetStepQty(int n)
{
    Gauge->SetStepQty(n);
    SyncEditComp();
}

void TQVBargraph::SetStepClearance(int v)
{
    Gauge->SetStepClearance(v);
    SyncEditComp();
}

void TQVBargraph::SetClearanceX(int v)
{
    Gauge->SetClearanceX(v);
    SyncEditComp();
}

void TQVBargraph::SetClearanceY(int v)
{
    Gauge->SetClearanceY(v);
    SyncEditComp();
}

void TQVBargraph::SetEffectA(bool b)
{
    Gauge->SetEffectA(b);
    SyncEditComp();
}

void TQVBargraph::SetEffectB(bool b)
{
    Gauge->SetEffectB(b);
    SyncEditComp();
}

void TQVBargraph::SetLightColor(uint32_t c)
{
    Gauge->SetLightColor(c);
    SyncEditComp();
}

void TQVBargraph::SetDarkColor(uint32_t c)
{
    Gauge->SetDarkColor(c);
    SyncEditComp();
}

void TQVBargraph::SetBarBckGndColor(uint32_t c)
{
    Gauge->SetBarBckGndColor(c);
    SyncEditComp();
}

void TQVBargraph::SetMode(int mode)
{
    Gauge->SetMode(mode);
    // Taken from the gauge after setting, so the flag matches the mode it really holds. SetValue
    // reads this atomic copy and need not touch the widget.
    m_outputOnly.store(Gauge->Mode() == TBargraph::ModeOut, std::memory_order_relaxed);
}

void TQVBargraph::SetOrientation(int o)
{
    const bool vertical = o != 0;
    if (vertical == Gauge->Vertical())
        return;
    // The bar turns: its length becomes the other side of the instrument.
    const int w = FrameWidth();
    // Read before anything is resized, as the layout overwrites them. With a frame of 2 and
    // neither caption nor marks, a 50 x 100 instrument has a 46 x 96 gauge and becomes 100 x 50.
    const int gw = Gauge->width(), gh = Gauge->height();
    Gauge->SetVertical(vertical);
    if (vertical)
        ResizeSelf(2 * w + gh + m_markAreaWidth, 2 * w + m_captionHeight + gw);
    else
        ResizeSelf(2 * w + gh, 2 * w + m_captionHeight + gw + m_markAreaHeight);
    UpdateCaption();
    Relayout();
    SyncEditComp();
    TPropertyEditor::Refresh();
}

void TQVBargraph::SetOutSource(const QString &s)
{
    OutLine->SetSource(s);
    SourceChanged();
    SyncEditComp();
}

void TQVBargraph::Describe(TKindSettings<TQVBargraph> &s)
{
    using C = TQVBargraph;
    s.CaptionStart(QStringLiteral("Balkenanzeige"), "showName", TFormulaRow::Input, "inSource");
    s.Output("outSource", &C::OutSource, &C::SetOutSource);
    s.UnitShow();
    s.Line();
    ModeSettings(s);
    s.Line();
    s.Geometry();
    s.Line();
    s.Bool(QStringLiteral("Skalenbeschriftung"), QStringLiteral("Zeigen"), "showMarks",
           &C::ShowMarks, &C::SetShowMarks);
    s.Line();
    s.RealPair(QStringLiteral("Skalenbereich"), QStringLiteral("Min"), QStringLiteral("Max"),
               "minScale", &C::MinScale, &C::SetMinScale, "maxScale", &C::MaxScale,
               &C::SetMaxScale);
    s.Line();
    s.Int(QStringLiteral("Anzahl Stufen"), "stepQty", &C::StepQty, &C::SetStepQty);
    s.Int(QStringLiteral("Stufenabstand"), "stepClearance", &C::StepClearance,
          &C::SetStepClearance);
    // Both clearances share the single key "clearance".
    s.IntPairXY(QStringLiteral("Randabstand"), QStringLiteral("X="), QStringLiteral("Y="),
                "clearance", &C::ClearanceX, &C::SetClearanceX, &C::ClearanceY, &C::SetClearanceY);
    s.Line();
    s.Bool(QStringLiteral("Leuchteffekt"), QStringLiteral("Leuchtfarbe"), "effectA", &C::EffectA,
           &C::SetEffectA);
    s.Bool(QStringLiteral("Leuchteffekt"), QStringLiteral("Schattenfarbe"), "effectB", &C::EffectB,
           &C::SetEffectB);
    s.Line();
    s.Color(QStringLiteral("Leuchtfarbe"), "lightColor", &C::LightColor, &C::SetLightColor);
    s.Color(QStringLiteral("Schattenfarbe"), "darkColor", &C::DarkColor, &C::SetDarkColor);
    s.Color(QStringLiteral("Balkenhintergrund"), "scaleBckGndColor", &C::BarBckGndColor,
            &C::SetBarBckGndColor);
    s.Frame();
    s.Line();
    s.Description(
        140, QStringLiteral("Die Balkenanzeige kann als Anzeigeinstrument oder zur Ausgabe "
                            "verwendet werden (entsprechend Modus einstellen). Bei Verwendung als "
                            "Ausgabe wird der Wert bei Loslassen der Maustaste gesendet.\r\nDieses "
                            "Instrument verarbeitet und sendet als Zahlenwert (\"F\") formatierte "
                            "Werte. "));
    s.Line();
    // This order is separate from that of the rows above: "showName" belongs to the first row but
    // comes after "outSource" and "unit" here.
    s.FileOrder(
        {"denom",     "inSource",    "outSource",        "unit",          "showName",  "showSource",
         "showUnit",  "mode",        "orientation",      "showMarks",     "position",  "size",
         "minScale",  "maxScale",    "stepQty",          "stepClearance", "clearance", "effectA",
         "effectB",   "bckGndColor", "scaleBckGndColor", "lightColor",    "darkColor", "frameColor",
         "framewidth"});
}
