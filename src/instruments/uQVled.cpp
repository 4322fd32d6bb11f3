#include "uQVled.h"

#include "uEENumberRows.h"
#include "uEEPickerRows.h"
#include "uEERows.h"
#include "uFLBind.h"
#include "uFileLoader.h"
#include "uQVNumericDisp.h"
#include "uQVSharedSettings.h"

namespace {
TFontValue CaptionFont()
{
    TFontValue f;
    f.Color = TQVled::CaptionColor;
    return f;
}
} // namespace

TQVled::TQVled(QWidget *owner) : TQVElement(owner)
{
    TypeTag = QStringLiteral("TQVled");
    InputKind = 1;
    QVFileLoadSet = s_section;
    std::copy(std::begin(DefaultColors), std::end(DefaultColors), m_colors.begin());
    resize(50, 50);
    CaptionLabel = new QLabel(this);
    CaptionLabel->setAlignment(Qt::AlignCenter);
    ApplyFontValue(CaptionLabel, CaptionFont());
    Relayout();
    CreateEditComp();
    Value = 0;
    ValueIsNumber = true;
    TimerRefresh = false; // the face follows each value itself
    connect(this, &TQVled::FaceDue, this, &TQVled::ApplyFace, Qt::QueuedConnection);
    SetBckGndColor(m_colors[0]);
}

TQVled *TQVled::CreateNew()
{
    return CreateOnCurrentSheet<TQVled>();
}

void TQVled::SetValue(double v)
{
    TQVElement::SetValue(v);
    // One request stands for every value that arrives before it is served.
    if (m_faceQueued.exchange(true, std::memory_order_acq_rel))
        return;
    m_faceUpdates.fetch_add(1, std::memory_order_relaxed);
    emit FaceDue();
}

void TQVled::ApplyFace()
{
    // Cleared before reading, so a value stored after the read queues the next update.
    m_faceQueued.store(false, std::memory_order_release);
    const TValueSnapshot v = TakeValue();
    const uint32_t c = m_colors[std::size_t(ChooseLook(v.Value, m_colorQty))];
    if (c != GetBckGndColor())
        SetBckGndColor(c);
}

void TQVled::ResetValue()
{
    TQVElement::ResetValue();
    ApplyFace();
}

void TQVled::UpdateCaption()
{
    CaptionLabel->setText(NameSourceCaption(Denom(), Source, m_showName, m_showSource));
}

void TQVled::Relayout()
{
    const int w = FrameWidth();
    CaptionLabel->setGeometry(w, w, std::max(0, width() - 2 * w), std::max(0, height() - 2 * w));
}

uint32_t TQVled::LedColor(int index) const
{
    return index >= 0 && index <= MaxLooks ? m_colors[std::size_t(index)] : 0;
}

void TQVled::SetLedColor(int index, uint32_t c)
{
    if (index < 0 || index > MaxLooks)
        return;
    m_colors[std::size_t(index)] = c;
    ApplyFace();
    SyncEditComp();
}

int TQVled::ColorQty() const
{
    s_lookRows.Apply(m_colorQty);
    return m_colorQty;
}

void TQVled::SetColorQty(int n)
{
    n = ClampLookCount(n);
    if (n == m_colorQty)
        return;
    m_colorQty = n;
    s_lookRows.Apply(n);
    SyncEditComp();
}

void TQVled::SetShowName(bool b)
{
    m_showName = b;
    UpdateCaption();
    SyncEditComp();
}

void TQVled::SetShowSource(bool b)
{
    m_showSource = b;
    UpdateCaption();
    SyncEditComp();
}

TFontValue TQVled::Font() const
{
    return FromQFont(CaptionLabel->font(), m_fontColor);
}

void TQVled::SetFont(const TFontValue &f)
{
    m_fontColor = f.Color;
    ApplyFontValue(CaptionLabel, f);
    Relayout();
    SyncEditComp();
}

TQVElement *TQVled::Duplicate()
{
    return DuplicateInto(CreateNew());
}

void TQVled::EEInit()
{
    using C = TQVled;
    s_listing = TPropertyEditor::CreateListing();
    if (!s_listing)
        return;
    const auto colour =
        EEBind<C>([](C &c) { return c.LedColor(TPropertyEditor::CurrentIndex()); },
                  [](C &c, uint32_t v) { c.SetLedColor(TPropertyEditor::CurrentIndex(), v); });
    TEEETitel::Add(QStringLiteral("LED-Anzeige"));
    TEEELinie::Add();
    TEEEZeichenUAuswahl::Add(QStringLiteral("Name"), QStringLiteral("Zeigen"),
                             EEBind<C>(&C::Denom, &C::SetDenom),
                             EEBind<C>(&C::ShowName, &C::SetShowName));
    TEEEEingangUAuswahl::Add(EEBind<C>(&C::GetSource, &C::SetSource),
                             EEBind<C>(&C::ShowSource, &C::SetShowSource));
    TEEELinie::Add();
    AddGeometryRows();
    TEEELinie::Add();
    TEEEIntFeld::Add(QStringLiteral("Anzahl Farben"), EEBind<C>(&C::ColorQty, &C::SetColorQty));
    TEEEFarbe::Add(QStringLiteral("Nachtfarbe (=0)"), colour); // index 0
    for (int n = 1; n <= MaxLooks; ++n)
        s_lookRows.SetRow(n, TEEEFarbe::Add(QStringLiteral("Leuchtfarbe (=%1)").arg(n), colour));
    TEEELinie::Add();
    TEEEFont::Add(QStringLiteral("Schriftart"), EEBind<C>(&C::Font, &C::SetFont));
    AddFrameLineRows();
    TEEELinie::Add();
    TEEEBeschreibung::Add(
        200, QStringLiteral(
                 "Einzelne LED. Die Anzahl der Leuchtfarben kann bis maximal 10 Farben "
                 "eingestellt werden. Jeder Farbe ist ein Index zugeordnet (0;1;2;3...) über "
                 "welchen sie über den Eingang angewählt werden kann. Ein Eingangswert von 0 "
                 "zeigt die Nachtfarbe, ein Wert von 1 die Leuchtfarbe 1 usw.. Zwischenwerte "
                 "werden aufgerundet. Die Anzeige wird direkt übernommen und sollte daher nicht "
                 "übertrieben oft aktualisiert werden."));
    TEEELinie::Add();
    s_lookRows.Apply(1);
    TPropertyEditor::ArrangeRows();
}

void TQVled::FLInit(TFileLoad &loader)
{
    using C = TQVled;
    s_section =
        loader.AddSet(QStringLiteral("QVLED"), [] { return TFLItem::Of<TQVElement>(CreateNew()); });
    TFLBinder<TQVElement> b(s_section);
    b.String(QStringLiteral("denom"), &C::Denom, &C::SetDenom);
    b.String(QStringLiteral("source"), &C::GetSource, &C::SetSource);
    b.Bool(QStringLiteral("showDenom"), &C::ShowName, &C::SetShowName);
    b.Bool(QStringLiteral("showSource"), &C::ShowSource, &C::SetShowSource);
    BindGeometryKeys(b);
    // The count comes before the colours: its getter leaves out the colours not in use.
    b.Integer(QStringLiteral("colorQty"), &C::ColorQty, &C::SetColorQty);
    b.ColorAt(QStringLiteral("ledOff"), 0, &C::LedColor, &C::SetLedColor);
    for (int n = 1; n <= MaxLooks; ++n)
        b.ColorAt(QStringLiteral("ledColor%1").arg(n), n, &C::LedColor, &C::SetLedColor);
    BindFontKey<C>(b);
    BindFrameLineKeys(b);
}
