/*
 * Puts the element's name before the reason, or shows the reason alone when the name is empty.
 */
#include "uSendRefusal.h"

#include "uQVControls.h"
#include "uStatusLine.h"

void ShowSendRefusal(const TQVElement &e, const QString &reason)
{
    const QString name = e.Denom();
    TStatusLine::Show(name.isEmpty() ? reason : name + QStringLiteral(": ") + reason);
}
