#pragma once
// A broken property ends the run so that libFuzzer keeps the input that broke it.
#include <cstdlib>

inline void Check(bool Ok)
{
    if (!Ok)
        std::abort();
}
