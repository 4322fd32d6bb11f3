// A libFuzzer target: QUELVI_FUZZ_ENTRY names the harness it runs.
#include "FuzzCheck.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzz::QUELVI_FUZZ_ENTRY(data, size);
}

#ifdef QUELVI_FUZZ_WIDGETS
// QUELVI_FUZZ_DICT=path: write the dictionary of the registered sections and keys, then end.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (const char *path = std::getenv("QUELVI_FUZZ_DICT"))
        std::exit(fuzz::WriteOpenDictionary(path) ? 0 : 1);
    return 0;
}
#endif
