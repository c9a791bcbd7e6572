#include "records/upper_vector_state.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace {

// The only VEX-encoded code of the program, reached only where the processor and the system have AVX:
// field laptops without it must never execute it.
__attribute__((target("avx"))) void ZeroUpperHalves()
{
    _mm256_zeroupper();
}

bool AvxUsable()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}

}  // namespace

void ClearUpperVectorState() noexcept
{
    static const bool avx = AvxUsable();
    if (avx)
        ZeroUpperHalves();
}

#else

void ClearUpperVectorState() noexcept {}

#endif
