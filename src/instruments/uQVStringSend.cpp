/*
 * Lets the user type a text and sends it to one channel as an "S" command. A click on the button
 * and Enter in the box both end in Send, which has CheckTextPayload judge the text and then either
 * shows a refusal or passes it to SendCommand. UpdateCaption sets CaptionHeight, and Relayout
 * places the child widgets from that height, the frame width and the widget's size.
 */
#include "uQVStringSend.h"

#include "uQVButtonGlyph.h"
#include "uQVColor.h"
#include "uQVDrawing.h"
#include "uSendAnim.h"
#include "uSendRefusal.h"
#include "uTerminal.h"
#include "uWireText.h"

#include <QApplication>
#include <QKeyEvent>

namespace {
constexpr uint32_t TextFrameColor = 0x00707070;

void SetBackground(QWidget *w, QPalette::ColorRole role, uint32_t c)
{
    // palette() gives a read-only reference, so a copy is changed and set back.
    QPalette pal = w->palette();
    pal.setColor(role, ToQColor(c));
    w->setPalette(pal);
}

QString RefusalText(TTextRefusal r)
{
    switch (r) {
    case TTextRefusal::Semicolon:
        return QStringLiteral("Nicht gesendet: \";\" würde den Befehl beim Empfänger vorzeitig "
                              "beenden.");
    case TTextRefusal::TooLong:
        return QStringLiteral("Nicht gesendet: Der Befehl wäre länger als %1 Bytes.")
            .arg(MaxFrameLength);
    // None ends in the empty string, which Send uses to clear the tooltip.
    case TTextRefusal::None:
        break;
    }
    return QString();
}
} // namespace

TTextRefusal CheckTextPayload(int channel, const QString &text)
{
    // The receiver ends a frame at the first ";" and has no escape for it. A "#" needs no care:
    // once a frame has begun, the receiver takes "#" as an ordinary character.
    if (text.contains(u';'))
        return TTextRefusal::Semicolon;
    // The limit holds for the whole frame in wire bytes, so the frame is built as it would be
    // sent: channel 5 with "Test12" gives "#5STest12;", 10 bytes. A longer channel number leaves
    // less room for the text.
    const QString frame = u'#' + QString::number(channel) + u'S' + text + u';';
    if (TextToWire(frame).size() > MaxFrameLength)
        return TTextRefusal::TooLong;
    return TTextRefusal::None;
}

TQVStringSend::TQVStringSend(QWidget *owner) : TQVKind(owner)
{
    InputKind = 3;
    resize(200, 50);

    // Created before the edit and the button, so it lies beneath them; it shows as a thin edge
    // around the edit, which has no frame of its own.
    TextFrame = new QWidget(this);
    // A plain child QWidget does not fill itself with its palette colour unless told to.
    TextFrame->setAutoFillBackground(true);
    SetBackground(TextFrame, QPalette::Window, TextFrameColor);

    InputEdit = new QLineEdit(this);
    InputEdit->setFrame(false);
    InputEdit->installEventFilter(this);
    m_editBackColor = FromQColor(QApplication::palette().color(QPalette::Base));
    SetBackground(InputEdit, QPalette::Base, m_editBackColor);
    // A corrected text is no longer the refused one.
    connect(InputEdit, &QLineEdit::textEdited, this, [this] { InputEdit->setToolTip(QString()); });

    ButtonImage = BuiltInPicture(QStringLiteral("ausgang4"), 120);
    SendButton = new QToolButton(this);
    // Without focus on the button, a click leaves the keyboard in the text box.
    SendButton->setFocusPolicy(Qt::NoFocus);
    connect(SendButton, &QToolButton::clicked, this, [this] { Send(); });

    NameLabel = new QLabel(this);
    NameLabel->setTextFormat(Qt::PlainText);
    NameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    NameLabel->hide();

    // Relayout uses the four child widgets and ButtonImage, so it can run only once they exist.
    Relayout();
    CreateEditComp();
}

void TQVStringSend::UpdateCaption()
{
    QString t;
    // With both switches on, the name "Motor" and the source "#5" give "Motor => #5"; an empty
    // part is left out.
    if (ShowName() && !Denom().isEmpty())
        t = Denom() + u' ';
    if (ShowSource() && !Source.isEmpty())
        t += QStringLiteral("=> ") + Source;
    NameLabel->setText(t);
    // The switches decide here, not the text, so the caption keeps its room even when the text is
    // empty.
    if (ShowName() || ShowSource()) {
        CaptionHeight = TextHeightOf(NameLabel->font());
        NameLabel->show();
    } else {
        CaptionHeight = 0;
        NameLabel->hide();
    }
    Relayout();
}

void TQVStringSend::Relayout()
{
    const int fw = FrameWidth();
    const int W = width(), H = height();
    const int h = CaptionHeight;
    const int frameTop = h <= 0 ? fw : fw + h + 5;
    const int frameWidth = std::max(0, W - 2 * fw);
    const int frameHeight = std::max(0, H - frameTop - fw);
    TextFrame->setGeometry(fw, frameTop, frameWidth, frameHeight);
    NameLabel->setGeometry(fw + 6, fw + 3, std::max(0, W - 2 * fw - 6), std::max(0, h));
    // The button is a square at the right end and the edit gets the rest. With W = 200, H = 50, fw
    // = 1 and no caption, the frame is 198 x 48 at (1, 1), the edit is 149 wide from x = 2, and
    // the button is 50 x 50 at (150, 0), one pixel beyond the frame above, below and to the right.
    const int editWidth = std::max(0, frameWidth - frameHeight - 1);
    InputEdit->setGeometry(fw + 1, frameTop + 1, editWidth, std::max(0, frameHeight - 2));
    const int side = frameHeight + 2;
    SendButton->setGeometry(editWidth + fw, frameTop - 1, side, side);
    SetButtonGlyph(SendButton, ButtonImage, side - 4, ButtonGlyph);
}

bool TQVStringSend::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == InputEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Send();
            return true; // the box takes no line break
        }
    }
    return TQVElement::eventFilter(watched, event);
}

TActivity TQVStringSend::Send()
{
    const QString text = InputEdit->text();
    const TTextRefusal refusal = CheckTextPayload(OutChannel, text);
    // Set before the result is tested, so that a text that passes clears the reason left by an
    // earlier refusal.
    InputEdit->setToolTip(RefusalText(refusal));
    if (refusal != TTextRefusal::None) {
        ShowSendRefusal(*this, InputEdit->toolTip());
        new TAnim(this, int(TActivity::Refused));
        return TActivity::Refused;
    }
    return SendCommand(*this, u'S', text);
}

void TQVStringSend::SetEditText(const QString &s)
{
    // The text is not checked here: one with ";" can be set or loaded and is refused only by Send.
    InputEdit->setText(s);
    SyncEditComp();
}

void TQVStringSend::SetEditBackColor(uint32_t c)
{
    m_editBackColor = c;
    SetBackground(InputEdit, QPalette::Base, c);
    SyncEditComp();
}

void TQVStringSend::Describe(TKindSettings<TQVStringSend> &s)
{
    using C = TQVStringSend;
    s.CaptionStart(QStringLiteral("Zeichenausgabe"), "showName", TFormulaRow::Output);
    s.Line();
    s.Geometry();
    s.Line();
    s.Font();
    s.BckGndColor();
    s.Color(QStringLiteral("Farbe Schriftfeld"), "editBackColor", &C::EditBackColor,
            &C::SetEditBackColor);
    s.FrameLine();
    s.Line();
    s.Description(120,
                  QStringLiteral("Sendet beliebige im Textfeld eingegebene Zeichenfolge an den in "
                                 "Signalausgang angegebenen Kanal.\r\nBsp: Zeichenfolge \"Test12\" "
                                 "und Ausgang \"#5\" resultiert in Ausgabe \"#5STest12;\""));
    s.Line();
    // The text has a file key but no property row, as it is edited in the instrument itself.
    s.Key(TKindSettings<C>::StringKey("edittext", &C::EditText, &C::SetEditText));
    // Has to name exactly the keys declared above, or BuildSection stops the program; a new
    // setting needs its key here too.
    s.FileOrder({"denom", "source", "showName", "showSource", "position", "size", "font",
                 "bckGndColor", "editBackColor", "frameColor", "framewidth", "edittext"});
}
