#pragma once

// Asking the processor, in tests, whether the upper halves of this thread's 256-bit vector
// registers hold anything, and making them hold something as a library's AVX code can leave them.

#if defined(__x86_64__)
// Whether the processor reports which register states are in use (XGETBV with ECX = 1).
inline bool upperStateReadable() {
    if (!__builtin_cpu_supports("avx")) return false;
    unsigned eax, ebx, ecx, edx;
    __asm__ volatile("cpuid" : "=a"(eax), "=b"(ebx), "=c"(ecx), "=d"(edx) : "a"(0xD), "c"(1));
    return (eax & 4) != 0;
}
// Whether the upper halves of the 256-bit registers hold anything in this thread.
inline bool upperStateInUse() {
    unsigned eax, edx;
    __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(1));
    return (eax & 4) != 0;
}
// Leaves a live upper half in this thread; true when the processor now reports it.
inline bool makeUpperStateDirty() {
    const float one = 1.0f;
    __asm__ volatile("vbroadcastss %0, %%ymm15" : : "m"(one) : "xmm15");
    return upperStateInUse();
}
#endif
