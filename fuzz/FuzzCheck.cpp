/*
 * Check hands a failure to one process-wide handler and then returns, so the caller runs on; while
 * no handler is set, or an empty one, it aborts.
 */
#include "FuzzCheck.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {

namespace {
std::function<void(const char *)> &Handler()
{
    static std::function<void(const char *)> handler;
    return handler;
}
} // namespace

void SetFailHandler(std::function<void(const char *what)> handler) { Handler() = std::move(handler); }

void Check(bool ok, const char *what)
{
    if (ok)
        return;
    if (Handler()) {
        Handler()(what);
        return;
    }
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

} // namespace fuzz
