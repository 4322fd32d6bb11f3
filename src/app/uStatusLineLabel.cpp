#include "uStatusLineLabel.h"

#include "uQVColor.h"
#include "uStatusLine.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

TStatusLineLabel::TStatusLineLabel(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("StatusLine"));
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setIndent(6);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, ToQColor(TextColour));
    setPalette(pal);
    TStatusLine::SetListener([this](const QString &text) { Show(text); });
    Show(TStatusLine::Text());
    qApp->installEventFilter(this);
}

TStatusLineLabel::~TStatusLineLabel()
{
    qApp->removeEventFilter(this);
    TStatusLine::SetListener({});
}

void TStatusLineLabel::Show(const QString &text)
{
    m_text = text;
    Fit();
}

void TStatusLineLabel::Fit()
{
    const int room = std::max(0, width() - 2 * indent());
    const QString line = m_text.simplified(); // one line, whatever the reason's own breaks
    const QString shown = fontMetrics().elidedText(line, Qt::ElideRight, room);
    setText(shown);
    setToolTip(shown == line ? QString() : m_text);
}

void TStatusLineLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    Fit();
}

bool TStatusLineLabel::eventFilter(QObject *watched, QEvent *event)
{
    // Before the press or key reaches its target: what it does may be refused anew. An event
    // the target leaves to its parent passes here again (a mouse event as a copy); that is
    // still the same action.
    TAction action;
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *m = static_cast<const QMouseEvent *>(event);
        action = {event->type(), m->timestamp(), m->globalPosition(), int(m->button())};
    } else if (event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<const QKeyEvent *>(event);
        action = {event->type(), k->timestamp(), QPointF(), k->key()};
    } else {
        return QLabel::eventFilter(watched, event);
    }
    if (m_delivering && *m_delivering == action)
        return QLabel::eventFilter(watched, event);
    if (!m_delivering)
        QTimer::singleShot(0, this, [this] { m_delivering.reset(); });
    m_delivering = action;
    TStatusLine::Clear();
    return QLabel::eventFilter(watched, event);
}
