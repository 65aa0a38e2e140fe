#pragma once

#include <cstdio>
#include <cstdlib>

// A property the fuzzed code broke: print it and abort, which libFuzzer and the replay both report.
#define PELLORA_FUZZ_CHECK(condition)                                                                        \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);               \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)
