/*
 * Builds the controls of a property row and decides when typed text is applied. MakeEdit stores
 * each field with its callback; typing marks it dirty, and editingFinished or FlushEdits leads to
 * Finish, which clears the mark and runs the callback. WatchFormula adds a message that follows a
 * field's text and can change the row's height, after which the listing is arranged again.
 */
#include "uEEEintrag.h"

#include "uFormulaCheck.h"
#include "uQVColor.h"
#include "uQVConvert.h"

#include <algorithm>

namespace {
constexpr int MessageTop = 30;
constexpr int MessageWidth = 350;
constexpr uint32_t MessageColour = 0x0000B0; // dark red
} // namespace

TEEEintrag::TEEEintrag(QWidget *parent, const QString &caption, int height)
    : QWidget(parent), m_caption(CutText(caption, MaxCaptionLength)), m_baseHeight(height)
{
    setGeometry(0, 0, RowWidth, height);
    m_captionLabel = MakeLabel(m_caption, 10, 10, 130, 20);
}

void TEEEintrag::SetRowColor(uint32_t colour)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(colour));
    setPalette(pal);
    setAutoFillBackground(true);
}

QLabel *TEEEintrag::MakeLabel(const QString &text, int left, int top, int width, int height)
{
    auto *label = new QLabel(text, this);
    // A wider desktop font widens the label rather than cutting its text.
    width = std::max(width, label->fontMetrics().horizontalAdvance(text) + 1);
    label->setGeometry(left, top, width, height);
    return label;
}

QCheckBox *TEEEintrag::MakeCheck(const QString &text, int left, int top, int width)
{
    auto *check = new QCheckBox(text, this);
    width = std::max(width, check->sizeHint().width());
    // Kept inside the row: it moves left as far as it has grown beyond the row's edge.
    left = std::min(left, RowWidth - width - 2);
    // For example, a switch that needs 100 at left 300 moves to 380 - 100 - 2 = 278.
    check->setGeometry(left, top, width, 20);
    return check;
}

QLineEdit *TEEEintrag::MakeEdit(int left, int top, int width, std::function<void()> done)
{
    auto *edit = new QLineEdit(this);
    edit->setGeometry(left, top, width, 20);
    // The handlers capture the position, not a pointer to the element, because a later push_back
    // may move the elements. Fields are only appended, so the position stays valid.
    const std::size_t i = m_edits.size();
    m_edits.push_back({edit, std::move(done)});
    connect(edit, &QLineEdit::textEdited, this, [this, i] { m_edits[i].Dirty = true; });
    connect(edit, &QLineEdit::editingFinished, this, [this, i] { Finish(i); });
    return edit;
}

void TEEEintrag::Finish(std::size_t i)
{
    // Cleared before Done runs, so a FlushEdits reached from inside the callback does not apply
    // the same field again.
    m_edits[i].Dirty = false;
    // A field shown read-only (a size that follows from the picture) applies nothing.
    if (m_edits[i].Edit->isReadOnly())
        return;
    m_edits[i].Done();
}

void TEEEintrag::FlushEdits()
{
    for (std::size_t i = 0; i < m_edits.size(); ++i)
        if (m_edits[i].Dirty)
            Finish(i);
}

void TEEEintrag::WatchFormula(QLineEdit *edit, bool singleChannel)
{
    m_singleChannel = singleChannel;
    // The label and its connection are made once per row; a further call changes only the channel
    // mode.
    if (m_formulaMessage)
        return;
    m_formulaMessage = new QLabel(this);
    // Plain text keeps a "<" in a message from being taken for markup.
    m_formulaMessage->setTextFormat(Qt::PlainText);
    m_formulaMessage->setObjectName(QStringLiteral("FormulaMessage"));
    m_formulaMessage->setWordWrap(true);
    m_formulaMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette pal = m_formulaMessage->palette();
    pal.setColor(QPalette::WindowText, ToQColor(MessageColour));
    m_formulaMessage->setPalette(pal);
    m_formulaMessage->hide();
    // Every change, typed or shown, so the message never lags the text.
    connect(edit, &QLineEdit::textChanged, this, &TEEEintrag::ShowFormulaMessage);
}

void TEEEintrag::ShowFormulaMessage(const QString &source)
{
    int kind = InputOutChannel;
    if (!m_singleChannel) {
        // An object that is null or no TFormulaBase, or whose own kind is InputOutChannel, is
        // checked as InputDisplay.
        const auto *formula = dynamic_cast<const TFormulaBase *>(Obj());
        kind = formula && formula->InputKind != InputOutChannel ? formula->InputKind : InputDisplay;
    }
    const QString message = CheckFormula(source, kind).Message;
    // isHidden tells whether the label itself was hidden, even while the whole row is not on
    // screen; isVisible would be false then and defeat this shortcut.
    if (message == m_formulaMessage->text() && m_formulaMessage->isHidden() == message.isEmpty())
        return;
    m_formulaMessage->setText(message);
    int h = m_baseHeight;
    if (message.isEmpty()) {
        m_formulaMessage->hide();
    } else {
        const int textHeight = m_formulaMessage->heightForWidth(MessageWidth);
        m_formulaMessage->setGeometry(10, MessageTop, MessageWidth, textHeight);
        m_formulaMessage->show();
        // With a base height of 40, a message 15 high gives 30 + 15 + 6 = 51; an empty message
        // returns the row to its base height.
        h = std::max(m_baseHeight, MessageTop + textHeight + 6);
    }
    if (h == height())
        return;
    resize(width(), h);
    // The listing is looked up below the row's parent; if there is none, the row is only resized.
    if (auto *listing = parentWidget() ? parentWidget()->findChild<TEEListing *>() : nullptr)
        TPropertyEditor::ArrangeRows(listing);
}
