/*
 * Carries a value from the decoding thread to the colour of the face. SetValue stores it and emits
 * FaceDue unless a request is already waiting; the queued connection runs ServeFace on the
 * user-interface thread, and ApplyFace picks the colour from m_colors. A reset, a new colour and a
 * new count call ApplyFace directly, so they show without waiting for a value. The colour rows in
 * s_lookRows are shared by all LEDs and follow the LED whose count was read or set last.
 */
#include "uQVled.h"

namespace {
TFontValue StartFont()
{
    TFontValue f;
    f.Color = TQVled::CaptionColor;
    return f;
}
} // namespace

TQVled::TQVled(QWidget *owner) : TQVKind(owner)
{
    InputKind = 1;
    std::copy(std::begin(DefaultColors), std::end(DefaultColors), m_colors.begin());
    resize(50, 50);
    CaptionLabel = new QLabel(this);
    CaptionLabel->setTextFormat(Qt::PlainText);
    CaptionLabel->setAlignment(Qt::AlignCenter);
    InitFontColor(CaptionColor);
    ApplyFontValue(CaptionLabel, StartFont());
    Relayout();
    CreateEditComp();
    Value = 0;
    ValueIsNumber = true;
    TimerRefresh = false; // the face follows each value itself
    // Queued is stated outright: with Qt's default connection, an emit on the object's own thread
    // would run ServeFace inside SetValue, while DecodeLock is still held.
    connect(this, &TQVled::FaceDue, this, &TQVled::ServeFace, Qt::QueuedConnection);
    SetBckGndColor(m_colors[0]);
}

void TQVled::SetValue(double v)
{
    // The value is stored before the flag is tested. A flag found set means ApplyFace has yet to
    // clear it and reads the value afterwards, so this value is met too; the other way round, the
    // last value of a burst could stay unshown.
    TQVElement::SetValue(v);
    // One request stands for every value that arrives before it is served.
    if (m_faceQueued.exchange(true, std::memory_order_acq_rel))
        return;
    // Values 1, 2 and 3 arriving before ServeFace runs add 1 here, and the face takes its colour
    // from 3 alone.
    m_faceUpdates.fetch_add(1, std::memory_order_relaxed);
    emit FaceDue();
}

void TQVled::ServeFace()
{
    // Counted before the flag is cleared, so queued minus served never exceeds one.
    m_faceServed.fetch_add(1, std::memory_order_relaxed);
    ApplyFace();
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
    CaptionLabel->setText(NameSourceCaption(Denom(), Source, ShowName(), ShowSource()));
}

void TQVled::Relayout()
{
    const int w = FrameWidth();
    // A frame of 5 leaves 40 by 40 of a 50 by 50 LED; a frame wider than half the LED would give a
    // negative size, which is held at 0.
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
    // The changed colour may be the one on show, so the face is worked out again at once.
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
    // Clamped before the comparison, so a count out of range that clamps to the present one ends
    // here without touching rows or face.
    n = ClampLookCount(n);
    if (n == m_colorQty)
        return;
    // Must be set before ApplyFace, which passes it to ChooseLook.
    m_colorQty = n;
    s_lookRows.Apply(n);
    ApplyFace(); // the value may pick another colour among the ones now in use
    SyncEditComp();
}

void TQVled::ApplyFont(const TFontValue &f)
{
    ApplyFontValue(CaptionLabel, f);
    Relayout();
}

void TQVled::Describe(TKindSettings<TQVled> &s)
{
    using C = TQVled;
    using S = TKindSettings<C>;
    // One pair of accessors serves every colour row: the index is not captured but asked of the
    // property editor at each call. The file keys below are tied to fixed indexes instead,
    // "ledColor3" to colour 3.
    const auto colour =
        EEBind<C>([](C &c) { return c.LedColor(TPropertyEditor::CurrentIndex()); },
                  [](C &c, uint32_t v) { c.SetLedColor(TPropertyEditor::CurrentIndex(), v); });
    s.CaptionStart(QStringLiteral("LED-Anzeige"), "showDenom");
    s.Line();
    s.Geometry();
    s.Line();
    s.Int(QStringLiteral("Anzahl Farben"), "colorQty", &C::ColorQty, &C::SetColorQty);
    s.Custom([=] { return TEEEFarbe::Add(QStringLiteral("Nachtfarbe (=0)"), colour); }, // index 0
             {S::ColorAtKey(QStringLiteral("ledOff"), 0, &C::LedColor, &C::SetLedColor)});
    for (int n = 1; n <= MaxLooks; ++n)
        s.Custom(
            [=] {
                TEEEFarbe *row = TEEEFarbe::Add(QStringLiteral("Leuchtfarbe (=%1)").arg(n), colour);
                s_lookRows.SetRow(n, row);
                return row;
            },
            {S::ColorAtKey(QStringLiteral("ledColor%1").arg(n), n, &C::LedColor, &C::SetLedColor)});
    s.Line();
    s.Font();
    s.FrameLine();
    s.Line();
    s.Description(
        200, QStringLiteral(
                 "Einzelne LED. Die Anzahl der Leuchtfarben kann bis maximal 10 Farben "
                 "eingestellt werden. Jeder Farbe ist ein Index zugeordnet (0;1;2;3...) über "
                 "welchen sie über den Eingang angewählt werden kann. Ein Eingangswert von 0 "
                 "zeigt die Nachtfarbe, ein Wert von 1 die Leuchtfarbe 1 usw.. Zwischenwerte "
                 "werden aufgerundet. Die Anzeige wird direkt übernommen und sollte daher nicht "
                 "übertrieben oft aktualisiert werden."));
    s.Line();
    // One colour is also the count a new LED starts with.
    s.AfterRows([] { s_lookRows.Apply(1); });
    // The count comes before the colours: its getter leaves out the colours not in use.
    QStringList order{"denom",    "source", "showDenom", "showSource",
                      "position", "size",   "colorQty",  "ledOff"};
    for (int n = 1; n <= MaxLooks; ++n)
        order << QStringLiteral("ledColor%1").arg(n);
    order << QStringList{"font", "frameColor", "framewidth"};
    s.FileOrder(order);
}
