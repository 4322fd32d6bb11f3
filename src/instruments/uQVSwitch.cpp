/*
 * Runs a bar of switches that are all created once and then shown or hidden as the count changes.
 * A click reaches ButtonClick, which changes the pressed states as the mode demands and sends the
 * result as an "F" command. PanelResize derives the layout from the caption switches, the
 * direction and the count, so the methods that change these call it. The caption rows and file
 * entries are shared between bars, and BringIndexedInStep fits them to the bar in use.
 */
#include "uQVSwitch.h"

#include "uDebugTrace.h"
#include "uQVDrawing.h"
#include "uSwitch.h"

namespace {
QString CaptionKey(int p)
{
    // Describe declares the keys with this name and BringIndexedInStep finds the entries by it, so
    // both must go through here.
    return QStringLiteral("caption") + QString::number(p);
}
} // namespace

TQVSwitch::TQVSwitch(QWidget *owner) : TQVKind(owner)
{
    InputKind = 3;
    resize(120, 50);
    SetBckGndColor(0x00EEEEEE);
    CaptionLabel = new QLabel(this);
    CaptionLabel->setTextFormat(Qt::PlainText);
    CaptionLabel->hide();
    for (int i = 0; i < MaxSwitches; ++i) {
        auto *s = new TSwitch(this);
        // i is captured by value, so each switch reports its own position.
        connect(s, &TSwitch::Clicked, this, [this, i] { ButtonClick(i); });
        Switches[size_t(i)] = s;
    }
    Switches[0]->SetCaption(QStringLiteral("Aus"));
    Switches[1]->SetCaption(QStringLiteral("Ein"));
    Switches[0]->SetPressed(true);
    // Lays out the switches, so they must all have been created by now.
    PanelResize();
    CreateEditComp();
}

void TQVSwitch::Send(const QString &v)
{
    SendCommand(*this, u'F', v);
}

void TQVSwitch::ButtonClick(int i)
{
    if (i < 0 || i >= m_switchCount)
        return;
    TSwitch *s = Switches[size_t(i)];
    if (m_switchMode == ModeXor) {
        // A click on the selected switch changes nothing and sends nothing, so the user cannot
        // release it without pressing another.
        if (i == m_selectedIndex)
            return;
        // The old switch is released before m_selectedIndex moves on, since that index is the only
        // record of which one it was.
        Switches[size_t(m_selectedIndex)]->SetPressed(false);
        m_selectedIndex = i;
        s->SetPressed(true);
        Send(QString::number(i));
    } else if (m_switchMode == ModeSwitchBar) {
        // Toggled first, so that the new state is sent: switch 2 gives "21" when it goes down and
        // "20" when it comes up.
        s->SetPressed(!s->Pressed());
        Send(QString::number(i) + (s->Pressed() ? u'1' : u'0'));
    } else {
        s->SetPressed(!s->Pressed());
        // Switch j counts as bit j, so switches 1 and 3 pressed give 2 + 8 = 10. Switches beyond
        // the count are hidden and left out, even if still pressed.
        int sum = 0;
        for (int j = 0; j < m_switchCount; ++j)
            if (Switches[size_t(j)]->Pressed())
                sum += 1 << j;
        Send(QString::number(sum));
    }
}

void TQVSwitch::UpdateCaption()
{
    QString t;
    // The name "Licht" and the source "#5" give "Licht=#5"; the source alone keeps its sign,
    // "=#5".
    if (ShowName() && ShowSource())
        t = Denom() + u'=' + Source;
    else if (ShowName())
        t = Denom();
    else if (ShowSource())
        t = u'=' + Source;
    CaptionLabel->setText(t);
    PanelResize();
}

void TQVSwitch::PanelResize()
{
    const int fw = FrameWidth();
    int c = 0;
    if (ShowName() || ShowSource()) {
        const int textHeight = TextHeightOf(CaptionLabel->font());
        CaptionLabel->setGeometry(fw + 4, fw + 2, std::max(0, width() - 2 * fw - 8), textHeight);
        CaptionLabel->show();
        c = textHeight + 4;
    } else {
        CaptionLabel->hide();
    }
    if (c != m_captionHeight) {
        // The caption's room is added to the bar; the resize lays the switches out again.
        const int grow = c - m_captionHeight;
        // Stored before SetHeight, because the resize comes back into this method and must find no
        // difference, or the bar would grow again. With a text height of 15, c is 19: a bar 50
        // high becomes 69, and goes back to 50 when the caption is switched off.
        m_captionHeight = c;
        SetHeight(height() + grow);
    }
    const int top = fw + m_captionHeight;
    const int iw = std::max(0, width() - 2 * fw);
    const int ih = std::max(0, height() - top - fw);
    // SetSwitchCount keeps the count at 1 or more, which the divisions below rely on.
    const int n = m_switchCount;
    // The first (rest) switches are one pixel wider (taller), so the switches fill the inside.
    const int base = (m_isVert ? ih : iw) / n;
    // For an inside width of 118 and 4 switches, base is 29 and rest is 2, which gives widths of
    // 30, 30, 29 and 29.
    int rest = (m_isVert ? ih : iw) % n;
    int pos = m_isVert ? top : fw;
    for (int i = 0; i < n; ++i) {
        int len = base;
        if (rest > 0) {
            ++len;
            --rest;
        }
        TSwitch *s = Switches[size_t(i)];
        if (m_isVert)
            s->setGeometry(fw, pos, iw, len);
        else
            s->setGeometry(pos, top, len, ih);
        s->show();
        pos += len;
    }
    // Surplus switches are hidden, not deleted, so their captions are still there when the count
    // grows again.
    for (int i = n; i < MaxSwitches; ++i)
        Switches[size_t(i)]->hide();
}

int TQVSwitch::SwitchCount() const
{
    // Reading the count has an effect: it fits the shared rows and entries to this bar, so that
    // they are right before the captions are shown or written.
    BringIndexedInStep(m_switchCount);
    return m_switchCount;
}

void TQVSwitch::SetSwitchCount(int n)
{
    // A count out of range is moved to the nearest limit, so 0 becomes 1.
    n = std::clamp(n, 1, MaxSwitches);
    if (n == m_switchCount)
        return;
    m_switchCount = n;
    PanelResize();
    BringIndexedInStep(n);
    SyncEditComp();
}

void TQVSwitch::BringIndexedInStep(int n)
{
    // Rows and entries are shared by every switch bar: they follow the bar being shown, read
    // or written.
    bool changed = false;
    // Starts at 1 because a bar has at least one switch and caption 0 is thus in use throughout.
    // With n = 3, rows 1 and 2 are shown and those from 3 on are hidden.
    for (int p = 1; p < MaxSwitches; ++p) {
        if (TEEEZeichenfeld *row = s_captionRows[size_t(p)]; row && row->isHidden() != (p >= n)) {
            row->setHidden(p >= n);
            changed = true;
        }
    }
    // The rows are stacked again only if one of them changed and this kind's listing is the
    // current one; otherwise another kind's listing would be arranged for nothing.
    if (changed && Listing() && TPropertyEditor::CurrentListing() == Listing())
        TPropertyEditor::ArrangeRows();
    const TFLSet *set =
        FileLoad() ? FileLoad()->FindSet(QString::fromLatin1(SectionName)) : nullptr;
    // Without a loaded file description there are no entries to switch, and only the rows have
    // been adapted.
    if (!set)
        return;
    for (int p = 1; p < MaxSwitches; ++p)
        if (TFLEintrag *e = set->Find(CaptionKey(p)))
            e->SaveEnabled = p < n;
}

void TQVSwitch::SetIsVert(int v)
{
    if ((v != 0 && v != 1) || v == IsVert())
        return;
    // Taken before the direction changes, because the new size is built from the first switch: two
    // switches of 60 x 50 without frame or caption turn a bar of 120 x 50 into one of 60 x 100.
    const QSize s0 = Switches[0]->size();
    const int fw = FrameWidth();
    const int n = m_switchCount;
    // Set before ResizeSelf, so that a layout caused by the resize already uses the new direction.
    m_isVert = v == 1;
    if (m_isVert)
        ResizeSelf(s0.width() + 2 * fw, s0.height() * n + 2 * fw + m_captionHeight);
    else
        ResizeSelf(s0.width() * n + 2 * fw, s0.height() + 2 * fw + m_captionHeight);
    PanelResize();
    SyncEditComp();
    // Turning the bar changes its width and height too, which a row other than "Ausrichtung"
    // shows.
    TPropertyEditor::Refresh();
}

QString TQVSwitch::CaptionAt(int p) const
{
    return p >= 0 && p < MaxSwitches ? Switches[size_t(p)]->Caption() : QString();
}

void TQVSwitch::SetCaption(int p, const QString &text)
{
    // Stricter than CaptionAt, which reads up to MaxSwitches: a caption at or beyond the count is
    // dropped with a trace, so the count must be set first.
    if (p < 0 || p >= m_switchCount) {
        QV_TRACE(QStringLiteral("FEHLER,TQVSwitch.SetCaption: Falscher Index"));
        return;
    }
    Switches[size_t(p)]->SetCaption(text);
    SyncEditComp();
}

QFont TQVSwitch::CaptionFont() const
{
    // ApplyFont gives the same font to each switch, so the first can speak for them all.
    return Switches[0]->font();
}

void TQVSwitch::ApplyFont(const TFontValue &f)
{
    const QFont font = ToQFont(f);
    // Includes the hidden switches, so that they match when the count grows.
    for (TSwitch *s : Switches) {
        s->setFont(font);
        s->SetTextColor(f.Color);
    }
}

void TQVSwitch::Describe(TKindSettings<TQVSwitch> &s)
{
    using C = TQVSwitch;
    using S = TKindSettings<C>;
    s.CaptionStart(QStringLiteral("Schalterleiste"), "showDenom", TFormulaRow::Output);
    s.Line();
    // The position in the list is the value passed to the accessors, so captions and file names
    // must stay in step: 0 is "Horizontal" and "horz", 1 is "Vertikal" and "vert".
    s.Choice(QStringLiteral("Ausrichtung"),
             {QStringLiteral("Horizontal"), QStringLiteral("Vertikal")}, "orientation",
             {QStringLiteral("horz"), QStringLiteral("vert")}, &C::IsVert, &C::SetIsVert);
    s.Choice(QStringLiteral("Modus"),
             {QStringLiteral("XOR - Radioleiste"), QStringLiteral("Schalterleiste"),
              QStringLiteral("DIP-Schalter")},
             "mode",
             {QStringLiteral("xor"), QStringLiteral("switchbar"), QStringLiteral("dipSwitch")},
             &C::SwitchMode, &C::SetSwitchMode);
    s.Line();
    s.Geometry();
    s.Line();
    s.Int(QStringLiteral("Schaltflächen"), "switchQty", &C::SwitchCount, &C::SetSwitchCount);
    // The listing is made for the kind, not for one bar, so a row and a key are declared for each
    // possible switch and BringIndexedInStep later hides what a bar does not use.
    for (int p = 0; p < MaxSwitches; ++p)
        s.Custom(
            [p]() -> TEEEintrag * {
                TEEEZeichenfeld *row = TEEEZeichenfeld::Add(
                    QStringLiteral("Beschriftung (=%1)").arg(p),
                    EEBind<C>([](C &c) { return c.CaptionAt(TPropertyEditor::CurrentIndex()); },
                              [](C &c, const QString &text) {
                                  c.SetCaption(TPropertyEditor::CurrentIndex(), text);
                              }));
                if (!row)
                    return nullptr;
                // The accessors take their position from CurrentIndex and not from p, so the row
                // has to carry it.
                row->Index = p;
                row->setHidden(p >= 2); // a new bar has two switches
                // Kept so that BringIndexedInStep can reach the row when the count changes.
                s_captionRows[size_t(p)] = row;
                return row;
            },
            {S::StringAtKey(CaptionKey(p), p, &C::CaptionAt, &C::SetCaption)});
    s.Line();
    s.Font();
    s.Frame();
    s.Line();
    s.Description(
        450,
        QStringLiteral(
            "Schalterleiste mit 1 bis 10 Schaltelementen. Es sind drei unterschiedliche Modi "
            "möglich:\r1. Im XOR-Modus ist immer nur ein Schalter gedrückt, wird ein anderer "
            "Schalter gedrückt, löst sich automatisch der zuvor gedrückte. In diesem Modus wird "
            "der Index (0..9) als Wert an die Schnittstelle geschickt. Zum Beispiel mit #5 als "
            "Ausgang ergibt sich der Befehl #5F2; wenn der dritte Schalter von links (bzw. oben) "
            "gedrückt wurde.\r2. Im Modus \"Schaltleiste\" können auch mehrere Schalter "
            "gleichzeitig gedrückt sein. Beim Drücken wird die Schalternummer gefolgt vom "
            "Zustand (0 oder 1) gesendet. Bei Drücken des dritten Schalters ergibt sich #5F20;, "
            "wenn er zuvor schon gedrückt war, ansonsten #5F21; (ist nun gedrückt).\r3. Beim "
            "Modus DIP-Schalter können ebenfalls mehrere Schalter gleichzeitig gedrückt sein. "
            "Der Schalterindex wird binär interpretiert (2 hoch Index) und bei Druck einer Taste "
            "gesendet. Bei gedrückten Tasten 0 und 2 ergibt sich der Wert 5 (=1+4) für den "
            "Ausgang (z.B. #5F5;)."));
    s.Line();
    // The count is read before the captions, so that each caption line finds the count it
    // belongs to.
    QStringList order{"denom", "source",   "showDenom", "showSource", "orientation",
                      "mode",  "position", "size",      "switchQty"};
    for (int p = 0; p < MaxSwitches; ++p)
        order << CaptionKey(p);
    order << QStringList{"font", "bckGndColor", "frameColor", "framewidth"};
    s.FileOrder(order);
}
