#pragma once
// Shared test helpers: waiting on a condition while the event loop runs, UTF-8 bytes, the
// threads that run.
#include <QByteArray>
#include <chrono>
#include <functional>

namespace testsupport {
// The bytes of a UTF-8 literal (u8"Grüße") as a device sends them.
inline QByteArray U8(const char8_t *text)
{
    return QByteArray(reinterpret_cast<const char *>(text));
}

// Processes events until pred() holds or the timeout passes; returns pred().
bool WaitFor(const std::function<bool()> &pred, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Threads of this process that carry the given name.
int ThreadsNamed(const QByteArray &name);
} // namespace testsupport
