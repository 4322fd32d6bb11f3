/*
 * Writes trace lines of one to three strings to a Qt logging category whose debug level starts
 * disabled.
 */
#include "uDebugTrace.h"

Q_LOGGING_CATEGORY(lcTrace, "quelvi.trace", QtInfoMsg)

namespace qvtrace {
void Write(const QString &a) { qCDebug(lcTrace).noquote() << a; }
void Write(const QString &a, const QString &b) { qCDebug(lcTrace).noquote() << a << b; }
void Write(const QString &a, const QString &b, const QString &c)
{
    qCDebug(lcTrace).noquote() << a << b << c;
}
} // namespace qvtrace
