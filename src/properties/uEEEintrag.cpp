#include "uEEEintrag.h"

#include "uQVColor.h"

TEEEintrag::TEEEintrag(QWidget *parent, const QString &caption, int height)
    : QWidget(parent), m_caption(caption.left(MaxCaptionLength))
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
    label->setGeometry(left, top, width, height);
    return label;
}

QLineEdit *TEEEintrag::MakeEdit(int left, int top, int width, std::function<void()> done)
{
    auto *edit = new QLineEdit(this);
    edit->setGeometry(left, top, width, 20);
    const std::size_t i = m_edits.size();
    m_edits.push_back({edit, std::move(done)});
    connect(edit, &QLineEdit::textEdited, this, [this, i] { m_edits[i].Dirty = true; });
    connect(edit, &QLineEdit::editingFinished, this, [this, i] { Finish(i); });
    return edit;
}

void TEEEintrag::Finish(std::size_t i)
{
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
