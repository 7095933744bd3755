#pragma once

// A new thread starts with the vector registers' state of the thread that started it. When that
// state holds live upper halves of the 256-bit registers (left behind by a library's AVX code,
// a GL driver's or an image codec's, that did not clear them), every 128-bit vector instruction
// of the new thread is made to wait on those halves, and numeric loops built for SSE2, as ours
// are, run at half their speed or less for the thread's whole life. A render after a picture
// was saved took 2.3 times the first one's time. Threads that do numeric work clear the upper
// halves before they start it. The registers are not preserved across calls, so this is safe at
// any call; on processors without AVX it does nothing.
inline void NaClearUpperVectorState() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx) __asm__ volatile("vzeroupper" ::: "memory");
#endif
}
