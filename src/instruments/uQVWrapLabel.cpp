/*
 * Replaces QLabel's painting with one drawText call whose wrap mode can break inside a word; a
 * frame set on the label is not drawn.
 */
#include "uQVWrapLabel.h"

#include <QPainter>
#include <QTextOption>

TQVWrapLabel::TQVWrapLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

void TQVWrapLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    QTextOption option(alignment());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    p.drawText(QRectF(contentsRect()), text(), option);
}
