/*
 * Lets the user type a number and sends it to a channel. Key presses in the box pass through
 * eventFilter, which swallows characters that Admits refuses and turns Enter into Send; the button
 * calls Send as well. Send checks the whole text, since the filter sees only single keys. Relayout
 * sets name, box, unit and button side by side and runs again whenever the typed text or the
 * caption changes.
 */
#include "uQVNumericOut.h"

#include "uQVButtonGlyph.h"
#include "uQVCaptionRow.h"
#include "uQVConvert.h"
#include "uQVDrawing.h"

#include <QKeyEvent>

namespace {
TFontValue SmallFont()
{
    TFontValue f;
    f.Size = 9;
    return f;
}
} // namespace

TQVNumericOut::TQVNumericOut(QWidget *owner) : TQVKind(owner)
{
    InputKind = 3;
    resize(200, 40);
    SetBckGndColor(0x00F0F0F0);
    m_intOnly = false;
    const TFontValue font = SmallFont();

    InputEdit = new QLineEdit(QStringLiteral("0"), this);
    InputEdit->setGeometry(8, 8, width() - 16, height() - 16);
    InputEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Routes the box's events through eventFilter below before the box handles them.
    InputEdit->installEventFilter(this);
    ApplyFontValue(InputEdit, font);
    // A longer number takes its room from the caption.
    connect(InputEdit, &QLineEdit::textChanged, this, [this] { Relayout(); });

    UnitLabel = new QLabel(this);
    UnitLabel->setTextFormat(Qt::PlainText);
    UnitLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    ApplyFontValue(UnitLabel, font);
    NameLabel = new QLabel(this);
    NameLabel->setTextFormat(Qt::PlainText);
    NameLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ApplyFontValue(NameLabel, font);

    // Kept at full size, so that each Relayout scales from the source and not from an already
    // scaled glyph.
    ButtonImage = BuiltInPicture(QStringLiteral("ausgang4"), 100);

    SendButton = new QToolButton(this);
    SendButton->setGeometry(8, 8, width() - 16, height() - 16);
    // A click on the button leaves the keyboard focus in the input box, so typing can go on.
    SendButton->setFocusPolicy(Qt::NoFocus);
    connect(SendButton, &QToolButton::clicked, this, [this] { Send(); });

    // Has to wait until the box, both labels and the button exist, as it places all of them.
    Relayout();
    CreateEditComp();
    Value = 0;
    ValueIsNumber = true;
}

void TQVNumericOut::ResetValue()
{
    SetValueLocked(0);
    UpdateDisplay();
}

void TQVNumericOut::UpdateCaption()
{
    NameLabel->setText(CaptionText(*this, ShowName(), ShowSource()));
    if (ShowUnit()) {
        // Measured before Relayout, which takes the unit's room from m_unitWidth; 0 means there is
        // no unit.
        m_unitWidth = TextWidthOf(UnitText(), UnitLabel->font());
        UnitLabel->setText(UnitText());
    } else {
        m_unitWidth = 0;
        UnitLabel->setText(QString());
    }
    Relayout();
}

void TQVNumericOut::Relayout()
{
    const int w = FrameWidth();
    const int W = width(), H = height();
    // The button is a square as high as the space inside the frame. In a box of 200 x 40 with a
    // frame of 2, the side is 36 and the button starts at 162.
    const int side = std::max(0, H - 2 * w);
    SendButton->setGeometry(W - w - side, w, side, side);

    // In the same box a unit 20 wide starts at 139 and ends 3 pixels before the button. The input
    // box then ends at 134, or at 162 without a unit.
    const int unitLeft = W - w - 3 - m_unitWidth - side;
    UnitLabel->setGeometry(unitLeft, w + 3, m_unitWidth, std::max(0, H - 2 * w - 3));

    // The name from w + 3, the input box 5 pixels after it (at w without a name) up to the unit
    // or the button.
    TCaptionRow row;
    row.CaptionLeft = w + 3;
    row.ValueRight = m_unitWidth > 0 ? unitLeft - 5 : W - w - side;
    row.Gap = 5;
    row.ValueLeftAlone = w;
    row.CaptionTop = w + 3;
    row.CaptionHeight = std::max(0, H - 2 * w - 3);
    row.ValueTop = w;
    row.ValueHeight = side;
    PlaceCaptionRow(row, NameLabel, InputEdit, NameLabel->text(), InputEdit->text());

    SetButtonGlyph(SendButton, ButtonImage, side - 4, ButtonGlyph);
}

// Judges one character, not the number: "1-2" can be typed and is caught only in Send.
bool TQVNumericOut::Admits(QChar c) const
{
    if ((c >= u'0' && c <= u'9') || c == u'-' || c == u'\b')
        return true;
    return !m_intOnly && (c == u',' || c == u'.' || c == u'E' || c == u'e');
}

bool TQVNumericOut::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != InputEdit || event->type() != QEvent::KeyPress)
        return TQVElement::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        Send();
        return true; // no line break in the box
    }
    const QString text = key->text();
    // Keys without a character (arrows, Delete) and control chords (paste) pass: pasted text
    // is checked when sent.
    if (text.isEmpty() || text.at(0) < u' ' || text.at(0) == QChar(0x7F))
        return false;
    // A key press may bring several characters; one refused character drops the whole press.
    for (QChar c : text)
        if (!Admits(c))
            return true;
    // False hands the key on to the input box, which inserts it.
    return false;
}

TActivity TQVNumericOut::Send()
{
    const QString typed = InputEdit->text();
    double v = 0;
    // The parsed number serves only as a check. Invalid text is passed on as nullopt, so the
    // command never carries it.
    const bool valid = StrToFloatCheck(typed, v);
    // The text goes out exactly as typed, separator included.
    return SendCommand(*this, u'F', valid ? std::optional<QString>(typed) : std::nullopt);
}

void TQVNumericOut::ApplyFont(const TFontValue &f)
{
    ApplyFontValue(InputEdit, f);
    ApplyFontValue(UnitLabel, f);
    ApplyFontValue(NameLabel, f);
    // The unit's width depends on the font, so it has to be measured again after the change.
    UpdateCaption();
    Relayout();
}

void TQVNumericOut::Describe(TKindSettings<TQVNumericOut> &s)
{
    using C = TQVNumericOut;
    s.CaptionStart(QStringLiteral("Numerische Ausgabe"), "showName", TFormulaRow::Output);
    s.UnitShow();
    s.Line();
    s.Geometry();
    s.Line();
    s.Bool(QStringLiteral("Nur Ganzzahlen"), QString(), "intOnly", &C::IntOnly, &C::SetIntOnly);
    s.Line();
    s.Font();
    s.Frame();
    s.Line();
    s.Description(
        100, QStringLiteral("Zur Ausgabe von Zahlenwerten an den angegebenen Kanal. Die "
                            "Formatierung erfolgt als Zahlenwert (F). Bsp: Ausgang \"#5\" führt "
                            "mit Eingabe von 12,3 zum Befehl \"#5F12,3;\""));
    s.Line();
    s.FileOrder({"denom", "source", "unit", "position", "size", "showName", "showSource",
                 "showUnit", "intOnly", "font", "bckGndColor", "frameColor", "framewidth"});
}
