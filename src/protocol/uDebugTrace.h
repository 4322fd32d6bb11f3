#pragma once
// Diagnostic trace. Off by default; enable with QT_LOGGING_RULES="quelvi.trace=true".
// The macro evaluates its arguments only when the category is enabled, so a disabled trace
// costs one flag test.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcTrace)

#define QV_TRACE(...) \
    do { \
        if (lcTrace().isDebugEnabled()) \
            ::qvtrace::Write(__VA_ARGS__); \
    } while (0)

// For the per-frame paths: the category is tested once into a flag, and each trace line
// then costs a test of that flag.
#define QV_TRACE_IF(on, ...) \
    do { \
        if (on) \
            ::qvtrace::Write(__VA_ARGS__); \
    } while (0)

namespace qvtrace {
void Write(const QString &a);
void Write(const QString &a, const QString &b);
void Write(const QString &a, const QString &b, const QString &c);
} // namespace qvtrace
