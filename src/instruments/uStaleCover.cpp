/*
 * Tells whether an element has a formula that failed to compile, and lays a translucent sheet over
 * the element on request. The sheet itself is the only record of that state: ShowStale creates or
 * deletes it, and StaleShown looks for it among the element's children.
 */
#include "uStaleCover.h"

#include "uQVControls.h"

#include <QEvent>
#include <QPainter>

namespace {
TStaleCover *CoverOf(const TQVElement &e)
{
    // Direct children only, or the cover of a nested element would be taken for this one's.
    return e.findChild<TStaleCover *>(QString(), Qt::FindDirectChildrenOnly);
}
} // namespace

bool HasStaleValue(const TQVElement &e)
{
    for (const TNamedFormula &f : e.CompileFormulas())
        if (f.Formula && !f.Formula->CompiledOk && !f.Formula->SourceEmpty)
            return true;
    return false;
}

void ShowStale(TQVElement &e, bool stale)
{
    TStaleCover *cover = CoverOf(e);
    if (stale && !cover)
        (new TStaleCover(e))->show();
    else if (!stale && cover)
        delete cover;
}

bool StaleShown(const TQVElement &e)
{
    return CoverOf(e) != nullptr;
}

TStaleCover::TStaleCover(TQVElement &e) : QWidget(&e)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(e.rect());
    raise();
    e.installEventFilter(this);
}

void TStaleCover::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(240, 240, 240, 170));
}

bool TStaleCover::eventFilter(QObject *watched, QEvent *event)
{
    // The cover follows the element's size by itself, and is raised again because a child added
    // later would otherwise lie above it.
    if (event->type() == QEvent::Resize)
        setGeometry(static_cast<QWidget *>(watched)->rect());
    else if (event->type() == QEvent::ChildAdded)
        raise();
    return QWidget::eventFilter(watched, event);
}
