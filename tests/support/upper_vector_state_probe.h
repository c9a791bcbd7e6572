#pragma once
// Reads and sets the processor's mark "upper halves of the vector registers in use" (XINUSE, read
// with XGETBV 1), for the tests of calculations that must not start their SSE arithmetic with it set.
#include <optional>
#include <ostream>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

// Whether the upper halves of YMM0-15 are marked in use; nullopt where the processor cannot tell.
inline std::optional<bool> UpperVectorStateInUse()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__builtin_cpu_supports("avx") || !__get_cpuid_count(0xD, 1, &eax, &ebx, &ecx, &edx) || !(eax & (1u << 2)))
        return std::nullopt;
    unsigned low = 0, high = 0;
    asm volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(1));
    return (low & (1u << 2)) != 0;  // state component 2: the upper halves of YMM0-15
#else
    return std::nullopt;
#endif
}

// Leaves the upper halves in use, as Qt's string hash and image fill do. Only where
// UpperVectorStateInUse() can tell (the processor has AVX).
inline void MarkUpperVectorStateInUse()
{
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("vpcmpeqd %%ymm0, %%ymm0, %%ymm0" ::: "xmm0");
#endif
}

// Whether this processor shows the mark set after MarkUpperVectorStateInUse() and cleared after a
// vzeroupper; a test of the state has nothing to go by where it does not.
inline bool UpperVectorStateObservable()
{
#if defined(__x86_64__) || defined(__i386__)
    if (!UpperVectorStateInUse())
        return false;
    MarkUpperVectorStateInUse();
    const std::optional<bool> marked = UpperVectorStateInUse();
    asm volatile("vzeroupper");
    const std::optional<bool> cleared = UpperVectorStateInUse();
    return marked == true && cleared == false;
#else
    return false;
#endif
}

// A row of a table of calculations that must run with the upper halves unused: its name (the test's)
// and what it runs on the table's inputs.
template <typename TInputs>
struct TCalculationCase {
    std::string Name;
    void (*Run)(TInputs&);
};

template <typename TInputs>
void PrintTo(const TCalculationCase<TInputs>& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

// The mark after the case ran on Inputs, started with the upper halves in use.
template <typename TInputs>
std::optional<bool> UpperVectorStateAfter(const TCalculationCase<TInputs>& Case, TInputs& Inputs)
{
    MarkUpperVectorStateInUse();
    Case.Run(Inputs);
    return UpperVectorStateInUse();
}
