#pragma once
// Shared test helpers: waiting on a condition while the event loop runs.
#include <chrono>
#include <functional>

namespace testsupport {
// Processes events until pred() holds or the timeout passes; returns pred().
bool WaitFor(const std::function<bool()> &pred, std::chrono::milliseconds timeout = std::chrono::seconds(10));
} // namespace testsupport
