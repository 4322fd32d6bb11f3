#include "uQVBargraph.h"

#include "uEENumberRows.h"
#include "uEEPickerRows.h"
#include "uEERows.h"
#include "uFLBind.h"
#include "uFileLoader.h"
#include "uPropertyEditor.h"
#include "uQVConvert.h"
#include "uQVDrawing.h"
#include "uQVGaugeSettings.h"
#include "uQVNumericDisp.h"
#include "uQVScale.h"
#include "uQVSharedSettings.h"

#include <algorithm>
#include <cmath>

namespace {
QLabel *MakeLabel(QWidget *parent, Qt::Alignment align)
{
    auto *l = new QLabel(parent);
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

TQVBargraph::TQVBargraph(QWidget *owner) : TQVElement(owner)
{
    TypeTag = QStringLiteral("TQVBargraph");
    QVFileLoadSet = s_section;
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
    Gauge->RestPos = [this] { return ValueToFraction(TakeValue().Value); };
    connect(Gauge, &TQVGauge::Released, this, [this] { SendBar(); });
    NameLabel = MakeLabel(this, Qt::AlignLeft);
    NameLabel->setGeometry(8, 8, width() - 16, height() - 16);
    MinLabel = MakeLabel(this, Qt::AlignLeft);
    MaxLabel = MakeLabel(this, Qt::AlignRight);
    Relayout();
    CreateEditComp();
    Value = 0;
    ValueIsNumber = true;
    TimerRefresh = true;
    UpdateCaption();
}

TQVBargraph *TQVBargraph::CreateNew()
{
    return CreateOnCurrentSheet<TQVBargraph>();
}

TQVElement *TQVBargraph::Duplicate()
{
    return DuplicateInto(CreateNew());
}

double TQVBargraph::ValueToFraction(double v) const
{
    return ScaleFraction(v, m_minScale, m_maxScale);
}

void TQVBargraph::SetValue(double v)
{
    if (m_outputOnly.load(std::memory_order_relaxed))
        return; // the bar shows only what the user set
    TQVElement::SetValue(v);
}

void TQVBargraph::UpdateDisplay()
{
    TQVElement::UpdateDisplay();
    const TValueSnapshot v = TakeValue();
    // While the user drags, the bar stays under the mouse; a release takes over anyway.
    if (v.ValueIsNumber && !Gauge->Dragging())
        Gauge->SetBarPos(ValueToFraction(v.Value));
}

void TQVBargraph::ResetValue()
{
    {
        auto lock = LockDecode();
        Value = 0;
    }
    UpdateDisplay();
}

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

void TQVBargraph::UpdateCaption()
{
    if (m_showName || m_showSource) {
        QString c;
        if (m_showName)
            c += Denom();
        if (m_showSource)
            c += QStringLiteral(" =") + Source;
        NameLabel->setText(c);
        m_captionHeight = TextHeightOf(NameLabel->font());
        NameLabel->resize(NameLabel->width(), m_captionHeight);
        NameLabel->show();
    } else {
        m_captionHeight = 0;
        NameLabel->hide();
    }
    UpdateMarks();
    Relayout();
}

void TQVBargraph::UpdateMarks()
{
    const int w = FrameWidth();
    const int W = width(), H = height();
    const QString unit = m_showUnit ? m_unitText : QString();
    const int th = TextHeightOf(MinLabel->font());
    for (auto [label, v] : {std::pair{MinLabel, m_minScale}, std::pair{MaxLabel, m_maxScale}}) {
        const QString t = MarkText(v) + unit;
        label->setText(t);
        label->resize(TextWidthOf(t, label->font()), th);
    }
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
    const int top = m_captionHeight != 0 ? w + m_captionHeight + 5 : w;
    NameLabel->setGeometry(w + 6, w + 3, std::max(0, W - 2 * w - 6), NameLabel->height());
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

void TQVBargraph::SetCaptionSwitch(bool &member, bool &other, bool b)
{
    if (member == b)
        return;
    member = b;
    // The caption line comes or goes with the first of the two switches.
    if (!other)
        Grow(0, (b ? 1 : -1) * TextHeightOf(NameLabel->font()));
    UpdateCaption();
    SyncEditComp();
}

void TQVBargraph::SetShowName(bool b)
{
    SetCaptionSwitch(m_showName, m_showSource, b);
}

void TQVBargraph::SetShowSource(bool b)
{
    SetCaptionSwitch(m_showSource, m_showName, b);
}

void TQVBargraph::SetShowUnit(bool b)
{
    m_showUnit = b;
    UpdateCaption();
    SyncEditComp();
}

void TQVBargraph::SetUnitText(const QString &s)
{
    m_unitText = s.left(MaxUnitLength);
    UpdateCaption();
    SyncEditComp();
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
    m_outputOnly.store(Gauge->Mode() == TBargraph::ModeOut, std::memory_order_relaxed);
}

void TQVBargraph::SetOrientation(int o)
{
    const bool vertical = o != 0;
    if (vertical == Gauge->Vertical())
        return;
    // The bar turns: its length becomes the other side of the instrument.
    const int w = FrameWidth();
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

void TQVBargraph::EEInit()
{
    using C = TQVBargraph;
    s_listing = TPropertyEditor::CreateListing();
    if (!s_listing)
        return;
    TEEETitel::Add(QStringLiteral("Balkenanzeige"));
    TEEELinie::Add();
    TEEEZeichenUAuswahl::Add(QStringLiteral("Name"), QStringLiteral("Zeigen"),
                             EEBind<C>(&C::Denom, &C::SetDenom),
                             EEBind<C>(&C::ShowName, &C::SetShowName));
    TEEEEingangUAuswahl::Add(EEBind<C>(&C::GetSource, &C::SetSource),
                             EEBind<C>(&C::ShowSource, &C::SetShowSource));
    TEEEAusgang::Add(EEBind<C>(&C::OutSource, &C::SetOutSource));
    TEEEZeichenUAuswahl::Add(QStringLiteral("Einheit"), QStringLiteral("Zeigen"),
                             EEBind<C>(&C::UnitText, &C::SetUnitText),
                             EEBind<C>(&C::ShowUnit, &C::SetShowUnit));
    TEEELinie::Add();
    AddModeRows(EEBind<C>(&C::Mode, &C::SetMode), EEBind<C>(&C::Orientation, &C::SetOrientation));
    TEEELinie::Add();
    AddGeometryRows();
    TEEELinie::Add();
    TEEEAuswahlFeld::Add(QStringLiteral("Skalenbeschriftung"), QStringLiteral("Zeigen"),
                         EEBind<C>(&C::ShowMarks, &C::SetShowMarks));
    TEEELinie::Add();
    TEEERealPaar::Add(QStringLiteral("Skalenbereich"), QStringLiteral("Min"), QStringLiteral("Max"),
                      EEBind<C>(&C::MinScale, &C::SetMinScale),
                      EEBind<C>(&C::MaxScale, &C::SetMaxScale));
    TEEELinie::Add();
    TEEEIntFeld::Add(QStringLiteral("Anzahl Stufen"), EEBind<C>(&C::StepQty, &C::SetStepQty));
    TEEEIntFeld::Add(QStringLiteral("Stufenabstand"),
                     EEBind<C>(&C::StepClearance, &C::SetStepClearance));
    TEEEIntPaar::Add(QStringLiteral("Randabstand"), QStringLiteral("X="), QStringLiteral("Y="),
                     EEBind<C>(&C::ClearanceX, &C::SetClearanceX),
                     EEBind<C>(&C::ClearanceY, &C::SetClearanceY));
    TEEELinie::Add();
    TEEEAuswahlFeld::Add(QStringLiteral("Leuchteffekt"), QStringLiteral("Leuchtfarbe"),
                         EEBind<C>(&C::EffectA, &C::SetEffectA));
    TEEEAuswahlFeld::Add(QStringLiteral("Leuchteffekt"), QStringLiteral("Schattenfarbe"),
                         EEBind<C>(&C::EffectB, &C::SetEffectB));
    TEEELinie::Add();
    TEEEFarbe::Add(QStringLiteral("Leuchtfarbe"), EEBind<C>(&C::LightColor, &C::SetLightColor));
    TEEEFarbe::Add(QStringLiteral("Schattenfarbe"), EEBind<C>(&C::DarkColor, &C::SetDarkColor));
    TEEEFarbe::Add(QStringLiteral("Balkenhintergrund"),
                   EEBind<C>(&C::BarBckGndColor, &C::SetBarBckGndColor));
    AddFrameRows();
    TEEELinie::Add();
    TEEEBeschreibung::Add(
        140, QStringLiteral("Die Balkenanzeige kann als Anzeigeinstrument oder zur Ausgabe "
                            "verwendet werden (entsprechend Modus einstellen). Bei Verwendung als "
                            "Ausgabe wird der Wert bei Loslassen der Maustaste gesendet.\r\nDieses "
                            "Instrument verarbeitet und sendet als Zahlenwert (\"F\") formatierte "
                            "Werte. "));
    TEEELinie::Add();
    TPropertyEditor::ArrangeRows();
}

void TQVBargraph::FLInit(TFileLoad &loader)
{
    using C = TQVBargraph;
    // The one section name in mixed case; files compare it exactly.
    s_section = loader.AddSet(QStringLiteral("QVBarGraph"),
                              [] { return TFLItem::Of<TQVElement>(CreateNew()); });
    TFLBinder<TQVElement> b(s_section);
    b.String(QStringLiteral("denom"), &C::Denom, &C::SetDenom);
    b.String(QStringLiteral("inSource"), &C::GetSource, &C::SetSource);
    b.String(QStringLiteral("outSource"), &C::OutSource, &C::SetOutSource);
    b.String(QStringLiteral("unit"), &C::UnitText, &C::SetUnitText);
    b.Bool(QStringLiteral("showName"), &C::ShowName, &C::SetShowName);
    b.Bool(QStringLiteral("showSource"), &C::ShowSource, &C::SetShowSource);
    b.Bool(QStringLiteral("showUnit"), &C::ShowUnit, &C::SetShowUnit);
    BindModeKeys<C>(b);
    b.Bool(QStringLiteral("showMarks"), &C::ShowMarks, &C::SetShowMarks);
    BindGeometryKeys(b);
    b.Real(QStringLiteral("minScale"), &C::MinScale, &C::SetMinScale);
    b.Real(QStringLiteral("maxScale"), &C::MaxScale, &C::SetMaxScale);
    b.Integer(QStringLiteral("stepQty"), &C::StepQty, &C::SetStepQty);
    b.Integer(QStringLiteral("stepClearance"), &C::StepClearance, &C::SetStepClearance);
    b.IntXY(QStringLiteral("clearance"), &C::ClearanceX, &C::SetClearanceX, &C::ClearanceY,
            &C::SetClearanceY);
    b.Bool(QStringLiteral("effectA"), &C::EffectA, &C::SetEffectA);
    b.Bool(QStringLiteral("effectB"), &C::EffectB, &C::SetEffectB);
    BindBckGndColorKey(b);
    b.Color(QStringLiteral("scaleBckGndColor"), &C::BarBckGndColor, &C::SetBarBckGndColor);
    b.Color(QStringLiteral("lightColor"), &C::LightColor, &C::SetLightColor);
    b.Color(QStringLiteral("darkColor"), &C::DarkColor, &C::SetDarkColor);
    BindFrameLineKeys(b);
}
