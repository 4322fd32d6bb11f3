/*
 * Builds the text, formula, switch and choice rows and the rows that only display something. A row
 * with a value reads it through its accessor in ShowValue and writes it in the callback of its
 * control, with no check in between: text, switch state and list position are stored as they are.
 * The formula rows are text rows with a mark, a row colour and a call to WatchFormula, whose flag
 * is false for an input and true for an output.
 */
#include "uEERows.h"

#include "uQVColor.h"

#include <algorithm>

namespace {
// The "=" or "=>" in front of a formula field: it ends where the field begins, and a font that
// needs more than the given width makes it start further left rather than lose a character.
QLabel *MakeMark(QWidget *row, const QString &text, int left, int width)
{
    auto *label = new QLabel(text, row);
    // The margin counts twice, once for each side of the text.
    const int need = label->fontMetrics().horizontalAdvance(text) + 2 * label->margin();
    const int w = std::max(width, need);
    // The right edge stays at left + width. With left 128, width 8 and a text that needs 12, the
    // label starts at 124 and still ends at 136.
    label->setGeometry(left + width - w, 10, w, 20);
    return label;
}
} // namespace

TEEETitel::TEEETitel(QWidget *parent, const QString &caption) : TEEEintrag(parent, caption)
{
    // No field stands beside a title, so its caption may reach as far as 210.
    CaptionLabel()->setGeometry(10, 10, 200, 20);
    QFont f = CaptionLabel()->font();
    f.setBold(true);
    CaptionLabel()->setFont(f);
}

// The row is one pixel high, so it takes almost no room in the stack of rows.
TEEELinie::TEEELinie(QWidget *parent) : TEEEintrag(parent, QString(), 1)
{
    CaptionLabel()->hide();
    auto *line = new QWidget(this);
    line->setGeometry(10, 0, 350, 1);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, ToQColor(0xC0C0C0));
    line->setPalette(pal);
    // A plain child widget does not paint its palette's background unless told to; without this
    // the line would not be seen.
    line->setAutoFillBackground(true);
}

TEEEBeschreibung::TEEEBeschreibung(QWidget *parent, int height, const QString &text)
    : TEEEintrag(parent, QString(), height)
{
    CaptionLabel()->hide();
    Memo = new QPlainTextEdit(this);
    Memo->setGeometry(6, 10, 360, height);
    Memo->setReadOnly(true);
    Memo->setFrameShape(QFrame::NoFrame);
    Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // With both scroll bars off, the caller has to pass a height that fits the wrapped text.
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport paints no background of its own, so what lies behind the text shows through.
    Memo->viewport()->setAutoFillBackground(false);
    QString t = text;
    // The pairs go first; a lone carriage return replaced before them would turn "\r\n" into two
    // line breaks.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    Memo->setPlainText(t);
}

TEEEZeichenfeld::TEEEZeichenfeld(QWidget *parent, const QString &caption, TEEAccessor<QString> acc)
    : TEEEintrag(parent, caption), m_acc(std::move(acc))
{
    Edit = MakeEdit(140, 7, 220, [this] {
        // The index is published before Set, so that it is in place when the accessor runs.
        PublishIndex();
        m_acc.Set(Obj(), Edit->text());
    });
}

void TEEEZeichenfeld::ShowValue(QObject *object)
{
    PublishIndex();
    Edit->setText(m_acc.Get(object));
}

TEEEZeichenUAuswahl::TEEEZeichenUAuswahl(QWidget *parent, const QString &caption,
                                         const QString &switchCaption, TEEAccessor<QString> text,
                                         TEEAccessor<bool> sw)
    : TEEEintrag(parent, caption), m_text(std::move(text)), m_switch(std::move(sw))
{
    Edit = MakeEdit(140, 7, 150, [this] { m_text.Set(Obj(), Edit->text()); });
    Check = MakeCheck(switchCaption, 300, 9, 60);
    // The clicked signal comes from a user's click and not from setChecked, so ShowValue does not
    // write the switch back to the object.
    connect(Check, &QCheckBox::clicked, this, [this](bool on) { m_switch.Set(Obj(), on); });
}

void TEEEZeichenUAuswahl::ShowValue(QObject *object)
{
    Edit->setText(m_text.Get(object));
    Check->setChecked(m_switch.Get(object));
}

TEEEEingangUAuswahl::TEEEEingangUAuswahl(QWidget *parent, TEEAccessor<QString> text,
                                         TEEAccessor<bool> sw)
    : TEEEZeichenUAuswahl(parent, QStringLiteral("Eingang"), QStringLiteral("Zeigen"),
                          std::move(text), std::move(sw))
{
    MakeMark(this, QStringLiteral("="), 128, 8);
    SetRowColor(InputRowColor);
    // Edit already exists here, because the base class constructor has run.
    WatchFormula(Edit, false);
}

TEEEAusgangUAuswahl::TEEEAusgangUAuswahl(QWidget *parent, TEEAccessor<QString> text,
                                         TEEAccessor<bool> sw)
    : TEEEZeichenUAuswahl(parent, QStringLiteral("Signalausgang"), QStringLiteral("Zeigen"),
                          std::move(text), std::move(sw))
{
    // The wider mark starts further left than the input's "=": its box runs from 118 to 130.
    MakeMark(this, QStringLiteral("=>"), 118, 12);
    SetRowColor(OutputRowColor);
    WatchFormula(Edit, true);
}

TEEEEingang::TEEEEingang(QWidget *parent, const QString &caption, const QString &mark, int markLeft,
                         int markWidth, uint32_t colour, TEEAccessor<QString> acc)
    : TEEEintrag(parent, caption), m_acc(std::move(acc))
{
    MakeMark(this, mark, markLeft, markWidth);
    Edit = MakeEdit(140, 7, 220, [this] { m_acc.Set(Obj(), Edit->text()); });
    SetRowColor(colour);
    WatchFormula(Edit, false);
}

void TEEEEingang::ShowValue(QObject *object)
{
    Edit->setText(m_acc.Get(object));
}

TEEEAuswahlFeld::TEEEAuswahlFeld(QWidget *parent, const QString &caption,
                                 const QString &switchCaption, TEEAccessor<bool> acc)
    : TEEEintrag(parent, caption), m_acc(std::move(acc))
{
    Check = MakeCheck(switchCaption, 145, 9, 60);
    connect(Check, &QCheckBox::clicked, this, [this](bool on) { m_acc.Set(Obj(), on); });
}

void TEEEAuswahlFeld::ShowValue(QObject *object)
{
    Check->setChecked(m_acc.Get(object));
}

TEEEAuswahlbox::TEEEAuswahlbox(QWidget *parent, const QString &caption, const QStringList &items,
                               TEEAccessor<int> acc)
    : TEEEintrag(parent, caption), m_acc(std::move(acc))
{
    Box = new QComboBox(this);
    Box->setEditable(false);
    Box->addItems(items);
    // The height comes from the box itself, so it fits the style and font in use.
    Box->setGeometry(140, 6, 220, Box->sizeHint().height());
    // The activated signal reports a choice by the user and not setCurrentIndex, so ShowValue does
    // not write back. Positions count from 0 in the order of items.
    connect(Box, &QComboBox::activated, this, [this](int pos) {
        PublishIndex();
        m_acc.Set(Obj(), pos);
    });
}

void TEEEAuswahlbox::ShowValue(QObject *object)
{
    PublishIndex();
    // A value of -1 leaves the box without a chosen item.
    Box->setCurrentIndex(m_acc.Get(object));
}
