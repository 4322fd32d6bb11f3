#include "uQVButton.h"

#include "uEENumberRows.h"
#include "uEEPickerRows.h"
#include "uEERows.h"
#include "uFLBind.h"
#include "uFileLoader.h"
#include "uQVNumericDisp.h"
#include "uQVSharedSettings.h"

#include <QFocusEvent>
#include <QMouseEvent>

TQVButton::TQVButton(QWidget *owner) : TQVElement(owner)
{
    TypeTag = QStringLiteral("TQVButton");
    InputKind = 3;
    QVFileLoadSet = s_section;
    resize(100, 50);
    SetBckGndColor(0x00707070);
    ButtonControl = new QPushButton(QStringLiteral("Start"), this);
    ButtonControl->installEventFilter(this);
    connect(ButtonControl, &QPushButton::clicked, this, &TQVButton::B1MouseClick);
    Relayout();
    CreateEditComp();
}

TQVButton::~TQVButton()
{
    // Backstop: no press outlives the instrument.
    EndPress();
    ButtonControl->removeEventFilter(this);
}

TQVButton *TQVButton::CreateNew()
{
    return CreateOnCurrentSheet<TQVButton>();
}

void TQVButton::B1MouseClick()
{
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
    return false;
}

void TQVButton::UpdateCaption()
{
    QString t;
    if (m_showName && m_showSource)
        t = Denom() + QStringLiteral(" =") + Source;
    else if (m_showName)
        t = Denom();
    else if (m_showSource)
        t = u'=' + Source;
    ButtonControl->setText(t);
}

void TQVButton::Relayout()
{
    const int fw = FrameWidth();
    ButtonControl->setGeometry(fw - 1, fw - 1, std::max(0, width() - 2 * fw + 2),
                               std::max(0, height() - 2 * fw + 2));
}

void TQVButton::SetShowName(bool b)
{
    m_showName = b;
    UpdateCaption();
    SyncEditComp();
}

void TQVButton::SetShowSource(bool b)
{
    m_showSource = b;
    UpdateCaption();
    SyncEditComp();
}

void TQVButton::SetDoubleNotify(bool b)
{
    if (!b)
        EndPress();
    m_doubleNotify = b;
    SyncEditComp();
}

TFontValue TQVButton::Font() const
{
    return FromQFont(ButtonControl->font(), m_fontColor);
}

void TQVButton::SetFont(const TFontValue &f)
{
    m_fontColor = f.Color;
    ButtonControl->setFont(ToQFont(f));
    QPalette pal = ButtonControl->palette();
    pal.setColor(QPalette::ButtonText, ToQColorOr(f.Color, Qt::black));
    ButtonControl->setPalette(pal);
    SyncEditComp();
}

TQVElement *TQVButton::Duplicate()
{
    return DuplicateInto(CreateNew());
}

void TQVButton::EEInit()
{
    using C = TQVButton;
    s_listing = TPropertyEditor::CreateListing();
    if (!s_listing)
        return;
    TEEETitel::Add(QStringLiteral("Taster"));
    TEEELinie::Add();
    AddNameAndOutputRows<C>();
    TEEELinie::Add();
    AddGeometryRows();
    TEEELinie::Add();
    TEEEAuswahlFeld::Add(QStringLiteral("Ein-Aus-Signal"), QStringLiteral("Aktiv"),
                         EEBind<C>(&C::DoubleNotify, &C::SetDoubleNotify));
    TEEELinie::Add();
    TEEEFont::Add(QStringLiteral("Schriftart"), EEBind<C>(&C::Font, &C::SetFont));
    AddFrameLineRows();
    TEEELinie::Add();
    TEEEBeschreibung::Add(
        140, QStringLiteral("Sendet beim Drücken des Tasters den Wert 1 als Zahlenwert (\"F\"). "
                            "Im Modus \"Ein-Aus-Signal\" wird beim Durchdrücken des Tasters der "
                            "Wert 1 und beim Loslassen der Wert 0 gesendet.\r\nBsp: Mit Ausgang "
                            "\"#5\" erzeugt ein Drücken den Befehl \"#5F1;\""));
    TEEELinie::Add();
    TPropertyEditor::ArrangeRows();
}

void TQVButton::FLInit(TFileLoad &loader)
{
    using C = TQVButton;
    s_section = loader.AddSet(QStringLiteral("QVBUTTON"),
                              [] { return TFLItem::Of<TQVElement>(CreateNew()); });
    TFLBinder<TQVElement> b(s_section);
    BindNameKeys(b);
    b.Bool(QStringLiteral("showDenom"), &C::ShowName, &C::SetShowName);
    b.Bool(QStringLiteral("showSource"), &C::ShowSource, &C::SetShowSource);
    BindGeometryKeys(b);
    b.Bool(QStringLiteral("doubleNotify"), &C::DoubleNotify, &C::SetDoubleNotify);
    BindFontKey<C>(b);
    BindFrameLineKeys(b);
}
