/*
 * Turns the events of a child QPushButton into commands. Two paths exclude each other through
 * m_doubleNotify: the clicked signal sends a single 1, while the event filter sends 1 on a press
 * and 0 at its end. The second path keeps its state in m_held, set before the 1 goes out and
 * cleared before the 0, so each 1 is followed by one 0 whichever event ends the press.
 */
#include "uQVButton.h"

#include <QFocusEvent>
#include <QMouseEvent>

TQVButton::TQVButton(QWidget *owner) : TQVKind(owner)
{
    InputKind = 3;
    resize(100, 50);
    SetBckGndColor(0x00707070);
    ButtonControl = new QPushButton(QStringLiteral("Start"), this);
    // The filter is needed for on/off mode: clicked comes only after a release inside the button
    // and says nothing of the press.
    ButtonControl->installEventFilter(this);
    connect(ButtonControl, &QPushButton::clicked, this, &TQVButton::B1MouseClick);
    Relayout();
    CreateEditComp();
}

TQVButton::~TQVButton()
{
    // Backstop: no press outlives the instrument.
    EndPress();
    // The child button is deleted later, by the base class; events it gets until then must not
    // reach this filter.
    ButtonControl->removeEventFilter(this);
}

void TQVButton::B1MouseClick()
{
    // In on/off mode clicked follows the release, so without this test a 1 would go out after the
    // closing 0.
    if (!m_doubleNotify)
        SendCommand(*this, u'F', QStringLiteral("1"));
}

void TQVButton::B1MouseDown()
{
    if (!m_doubleNotify || m_held)
        return; // a second button going down does not press again
    m_held = true;
    SendCommand(*this, u'F', QStringLiteral("1"));
}

void TQVButton::B1MouseUp()
{
    EndPress();
}

void TQVButton::EndPress()
{
    if (!m_held)
        return;
    // Cleared before sending, so a call that comes back here during SendCommand finds no press to
    // end.
    m_held = false;
    SendCommand(*this, u'F', QStringLiteral("0"));
}

bool TQVButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != ButtonControl)
        return TQVElement::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: // a quick second press is a press like any other
        B1MouseDown();
        break;
    case QEvent::MouseButtonRelease:
        // Wherever the pointer is: the release comes here even outside the button.
        if (static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton)
            B1MouseUp();
        break;
    // The release may never come: the window loses the focus or goes away, a popup takes the
    // mouse, or the button is hidden or disabled (edit mode, another sheet).
    case QEvent::WindowDeactivate:
    case QEvent::Hide:
        EndPress();
        break;
    case QEvent::FocusOut: {
        const Qt::FocusReason r = static_cast<QFocusEvent *>(event)->reason();
        if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason)
            EndPress();
        break;
    }
    case QEvent::EnabledChange:
        if (!ButtonControl->isEnabled())
            EndPress();
        break;
    default:
        break;
    }
    // False lets the button handle the event as well, so it still draws itself pressed and emits
    // clicked.
    return false;
}

// With name "Start" and formula "#5" the button reads "Start =#5", with the formula alone "=#5",
// and with both switched off nothing.
void TQVButton::UpdateCaption()
{
    QString t;
    if (ShowName() && ShowSource())
        t = Denom() + QStringLiteral(" =") + Source;
    else if (ShowName())
        t = Denom();
    else if (ShowSource())
        t = u'=' + Source;
    ButtonControl->setText(t);
}

void TQVButton::Relayout()
{
    // The button overlaps the frame by one pixel on each side: at width 100 and frame 2 it starts
    // at 1 and is 98 wide.
    const int fw = FrameWidth();
    ButtonControl->setGeometry(fw - 1, fw - 1, std::max(0, width() - 2 * fw + 2),
                               std::max(0, height() - 2 * fw + 2));
}

void TQVButton::SetDoubleNotify(bool b)
{
    // Leaving on/off mode during a press sends the outstanding 0 at once.
    if (!b)
        EndPress();
    m_doubleNotify = b;
    SyncEditComp();
}

void TQVButton::ApplyFont(const TFontValue &f)
{
    ButtonControl->setFont(ToQFont(f));
    QPalette pal = ButtonControl->palette();
    pal.setColor(QPalette::ButtonText, ToQColorOr(f.Color, Qt::black));
    ButtonControl->setPalette(pal);
}

void TQVButton::Describe(TKindSettings<TQVButton> &s)
{
    using C = TQVButton;
    s.CaptionStart(QStringLiteral("Taster"), "showDenom", TFormulaRow::Output);
    s.Line();
    s.Geometry();
    s.Line();
    s.Bool(QStringLiteral("Ein-Aus-Signal"), QStringLiteral("Aktiv"), "doubleNotify",
           &C::DoubleNotify, &C::SetDoubleNotify);
    s.Line();
    s.Font();
    s.FrameLine();
    s.Line();
    s.Description(
        140, QStringLiteral("Sendet beim Drücken des Tasters den Wert 1 als Zahlenwert (\"F\"). "
                            "Im Modus \"Ein-Aus-Signal\" wird beim Durchdrücken des Tasters der "
                            "Wert 1 und beim Loslassen der Wert 0 gesendet.\r\nBsp: Mit Ausgang "
                            "\"#5\" erzeugt ein Drücken den Befehl \"#5F1;\""));
    s.Line();
    s.FileOrder({"denom", "source", "showDenom", "showSource", "position", "size", "doubleNotify",
                 "font", "frameColor", "framewidth"});
}
