#pragma once
// The fuzz harnesses: one function per target that takes one input. libFuzzer calls them from
// the fuzz targets; the ordinary suites replay the kept inputs through the same functions.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace fuzz {

// A broken invariant. By default it aborts, which the fuzzer reports with the input; the suites
// install a handler that fails the running test instead.
void Check(bool ok, const char *what);
void SetFailHandler(std::function<void(const char *what)> handler);

// Received bytes, as a serial stream in pieces and as datagrams, through framing to Decode.
int Receive(const uint8_t *data, size_t size);
// Formula text through lexer, parser, compile and evaluation.
int Formula(const uint8_t *data, size_t size);
// Project-file text through the file reader with the port sections and one section of every
// entry kind; what is read is written, read and written again and must not change.
int Project(const uint8_t *data, size_t size);
// Project-file text opened by the main window as "Öffnen" does (widgets, offscreen).
int Open(const uint8_t *data, size_t size);
// Destroys the main window that Open made (before the application object goes).
void ReleaseOpen();
// Writes a libFuzzer dictionary of every section name and key that start-up registers, so the
// open target knows the keys of every kind, also of kinds added later.
bool WriteOpenDictionary(const char *path);

} // namespace fuzz
